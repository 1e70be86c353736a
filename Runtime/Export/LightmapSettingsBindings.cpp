// Internal calls of KorvoEngine.LightmapSettings: scripts replace the
// scene's lightmaps with pairs of textures.
#include <vector>

#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingArrays.h"
#include "Runtime/Scripting/ScriptingCallBarrier.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace {

// The instance id of the texture a LightmapData field holds; 0 for none,
// for a destroyed texture and for anything that is no Texture2D.
int TextureIDOfField(MonoObject* data, const char* fieldName) {
  MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(data), fieldName);
  if (!field) return 0;
  MonoObject* wrapper = nullptr;
  mono_field_get_value(data, field, &wrapper);
  const Texture2D* texture = ScriptingObjectTo<Texture2D>(wrapper);
  return texture ? texture->GetInstanceID() : 0;
}

// Without a loaded level there is no list to replace.
void LightmapSettings_set_lightmaps(MonoArray* array) {
  if (!array) RaiseNullReferenceException("%s", "");
  const int count = GetMonoArrayLength(array);
  // Checked before anything is allocated: raising leaves this frame at once.
  for (int i = 0; i < count; ++i)
    if (!GetScriptingArrayElement(array, size_t(i))) RaiseNullReferenceException("%s", "");
  std::vector<LightmapData> lightmaps(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    MonoObject* data = GetScriptingArrayElement(array, size_t(i));
    lightmaps[i].m_Lightmap.SetInstanceID(TextureIDOfField(data, "m_Lightmap"));
    lightmaps[i].m_IndirectLightmap.SetInstanceID(TextureIDOfField(data, "m_IndirectLightmap"));
  }
  if (LightmapSettings* settings = GetLightmapSettings()) settings->SetLightmaps(lightmaps);
}

const InternalCall kLightmapSettingsCalls[] = {
    {"KorvoEngine.LightmapSettings::set_lightmaps", SCRIPTING_CALL(LightmapSettings_set_lightmaps)},
};

}  // namespace

InternalCallTable GetLightmapSettingsBindings() { return MakeInternalCallTable(kLightmapSettingsCalls); }
