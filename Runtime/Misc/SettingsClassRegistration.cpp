#include "Runtime/Misc/SettingsClassRegistration.h"

#include "Runtime/BaseClasses/ObjectDefines.h"

DECLARE_REGISTER_CLASS(PlayerSettings)
DECLARE_REGISTER_CLASS(BuildSettings)
DECLARE_REGISTER_CLASS(QualitySettings)

void RegisterSettingsClasses() {
  RegisterClass_PlayerSettings();
  RegisterClass_BuildSettings();
  RegisterClass_QualitySettings();
}
