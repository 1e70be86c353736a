#pragma once
// Registers the classes of the input library (InputManager, TimeManager,
// DelayedCallManager) with the class registry. Called once by the start-up
// registration, before InitializeAllClasses.
void RegisterInputClasses();
