// Internal calls of KorvoEngine.QualitySettings: the pixel-light limit of
// the current quality level.
#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Scripting/ScriptingCallBarrier.h"

namespace {

// Before the settings are loaded there is no level: 0, and nothing is set.
int QualitySettings_get_pixelLightCount() {
  const QualitySettings* settings = GetQualitySettings();
  return settings ? settings->GetCurrent().pixelLightCount : 0;
}

void QualitySettings_set_pixelLightCount(int count) {
  if (QualitySettings* settings = GetQualitySettings())
    settings->GetQualityForIndex(settings->GetCurrentIndex()).pixelLightCount = count;
}

#define QUALITY_CALL(name) \
  { "KorvoEngine.QualitySettings::" #name, SCRIPTING_CALL(QualitySettings_##name) }
const InternalCall kQualitySettingsCalls[] = {
    QUALITY_CALL(get_pixelLightCount),
    QUALITY_CALL(set_pixelLightCount),
};

}  // namespace

InternalCallTable GetQualitySettingsBindings() { return MakeInternalCallTable(kQualitySettingsCalls); }
