/*
 * Registers seven classes with the class registry, one RegisterClass call each, in a fixed order
 * inside RegisterSettingsClasses.
 */
#include "Runtime/Misc/SettingsClassRegistration.h"

#include "Runtime/BaseClasses/ObjectDefines.h"

DECLARE_REGISTER_CLASS(PlayerSettings)
DECLARE_REGISTER_CLASS(BuildSettings)
DECLARE_REGISTER_CLASS(QualitySettings)
DECLARE_REGISTER_CLASS(TextAsset)
DECLARE_REGISTER_CLASS(ResourceManager)
DECLARE_REGISTER_CLASS(AssetBundle)
DECLARE_REGISTER_CLASS(PreloadData)

void RegisterSettingsClasses() {
  RegisterClass_PlayerSettings();
  RegisterClass_BuildSettings();
  RegisterClass_QualitySettings();
  RegisterClass_TextAsset();
  RegisterClass_ResourceManager();
  RegisterClass_AssetBundle();
  RegisterClass_PreloadData();
}
