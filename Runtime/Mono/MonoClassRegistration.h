#pragma once
// Registers the classes of the scripting host library (MonoManager, MonoScript, MonoBehaviour) with the
// class registry. Called once by the start-up registration, before
// InitializeAllClasses.
void RegisterMonoClasses();
