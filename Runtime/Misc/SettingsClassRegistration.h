#pragma once
// Registers the classes of the settings-and-resources layer (PlayerSettings,
// BuildSettings, QualitySettings, TextAsset, ResourceManager) with the class
// registry. Called once by the start-up registration, before the registry
// is completed.
void RegisterSettingsClasses();
