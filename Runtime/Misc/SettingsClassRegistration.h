#pragma once
// Registers the settings managers of the serialization library
// (PlayerSettings, BuildSettings, QualitySettings) with the class registry.
// Called once by the start-up registration, before InitializeAllClasses.
void RegisterSettingsClasses();
