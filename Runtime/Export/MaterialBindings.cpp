// Internal calls of KorvoEngine.Material. Property names arrive as managed
// strings and are turned into property ids here.
#include <string>

#include "External/pixwright/Library/FastPropertyName.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/Export/LastSetPass.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Misc/LevelKeepHost.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingCallBarrier.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace {

// Every material call below starts here: a null or destroyed wrapper raises before the material is
// touched, so the returned reference is never null.
Material& Self(MonoObject* self) {
  Material* material = ScriptingObjectTo<Material>(self);
  if (!material) RaiseNullExceptionObject(self);
  return *material;
}

// Converts the managed name on every call and maps it to the id the material's property lookups
// use.
int PropertyID(MonoString* name) { return GetPropertyNameID(MonoStringToCpp(name).c_str()); }

// Script-made materials and shaders survive level loads while the world plays.
void KeepIfPlaying(Object* object) {
  // Outside play, nothing is marked to be kept.
  if (object && IsWorldPlaying()) GetLevelKeepHost().DontDestroyOnLoad(*object);
}

void Material_Internal_CreateWithShader(MonoObject* created, MonoObject* shaderObject) {
  Shader* shader = ScriptingObjectTo<Shader>(shaderObject);
  // The shader is checked first, so a null shader raises before any material is made.
  if (!shader) RaiseNullExceptionObject(shaderObject);
  Material* material = Material::CreateMaterial(shader, 0);
  KeepIfPlaying(material);
  // Ties the new native material to the managed object the script just constructed.
  BindScriptingWrapper(created, material);
}

void Material_Internal_CreateWithString(MonoObject* created, MonoString* contents) {
  // Building from shader text can fail and return null.
  Material* material = Material::CreateMaterialFromShaderText(MonoStringToCpp(contents), 0);
  if (material) {
    // The shader built from the text is kept as well as the material, so both survive a level load
    // together.
    KeepIfPlaying(material->GetShaderPPtr().Deref());
    KeepIfPlaying(material);
  }
  // The wrapper is bound even when creation failed and material is null.
  BindScriptingWrapper(created, material);
}

MonoObject* Material_get_shader(MonoObject* self) {
  return ObjectToScriptingObject(Self(self).GetShaderPPtr().Deref());
}

int Material_get_passCount(MonoObject* self) { return Self(self).GetPassCount(); }

// A pass outside 0 .. passCount - 1 is refused with the same message for
// either side: a negative index would otherwise reach the shader's pass list.
mono_bool Material_SetPass(MonoObject* self, int pass) {
  Material& material = Self(self);
  const int passCount = material.GetPassCount();
  // Example: with 2 passes, 0 and 1 go on, while 2 and -1 are logged and answer false.
  if (pass < 0 || pass >= passCount) {
    ErrorStringObject(Format("Trying to access pass %d, but material '%s' subshader (0) has only %d valid passes.",
                             pass, material.GetName(), passCount),
                      &material);
    return false;
  }
  LastSetPassRecord& record = GetLastSetPass();
  // The shader id is written before SetPass. If SetPass gives no channel set, the record holds the
  // shader with null channels, and DrawMeshNow2 refuses that record.
  record.shaderInstanceID = material.GetShaderPPtr().GetInstanceID();
  record.channels = material.SetPass(pass);
  // True only when the pass produced a channel set.
  return record.channels != nullptr;
}

MonoString* Material_GetTag(MonoObject* self, MonoString* tag, mono_bool searchFallbacks, MonoString* defaultValue) {
  Material& material = Self(self);
  return CreateMonoStringOrEmpty(
      material.GetTag(MonoStringToCpp(tag), searchFallbacks == 0, MonoStringToCpp(defaultValue)));
}

// Each property call turns the name into an id, then asks the material.
mono_bool Material_HasProperty(MonoObject* self, MonoString* name) { return Self(self).HasProperty(PropertyID(name)); }
float Material_GetFloat(MonoObject* self, MonoString* name) { return Self(self).GetFloat(PropertyID(name)); }
void Material_SetFloat(MonoObject* self, MonoString* name, float value) {
  Self(self).SetFloat(PropertyID(name), value);
}
ColorRGBA Material_GetColor(MonoObject* self, MonoString* name) { return Self(self).GetColor(PropertyID(name)); }
void Material_INTERNAL_CALL_SetColor(MonoObject* self, MonoString* name, const ColorRGBA* color) {
  Self(self).SetColor(PropertyID(name), *color);
}
void Material_INTERNAL_CALL_SetMatrix(MonoObject* self, MonoString* name, const Matrix4x4f* matrix) {
  Self(self).SetMatrix(PropertyID(name), *matrix);
}

MonoObject* Material_GetTexture(MonoObject* self, MonoString* name) {
  // A property with no texture comes back through ObjectToScriptingObject as whatever it makes of
  // null.
  return ObjectToScriptingObject(Self(self).GetTexture(PropertyID(name)));
}
// A destroyed texture's wrapper sets none.
void Material_SetTexture(MonoObject* self, MonoString* name, MonoObject* texture) {
  Self(self).SetTexture(PropertyID(name), ScriptingObjectTo<Texture>(texture));
}

// Pastes the method name into both the managed name and the native function name, so an entry only
// builds when a matching Material_ function exists.
#define MATERIAL_CALL(name) {"KorvoEngine.Material::" #name, SCRIPTING_CALL(Material_##name)}
const InternalCall kMaterialCalls[] = {
    MATERIAL_CALL(Internal_CreateWithShader),
    MATERIAL_CALL(Internal_CreateWithString),
    MATERIAL_CALL(get_shader),
    MATERIAL_CALL(get_passCount),
    MATERIAL_CALL(SetPass),
    MATERIAL_CALL(GetTag),
    MATERIAL_CALL(HasProperty),
    MATERIAL_CALL(GetFloat),
    MATERIAL_CALL(SetFloat),
    MATERIAL_CALL(GetColor),
    MATERIAL_CALL(INTERNAL_CALL_SetColor),
    MATERIAL_CALL(INTERNAL_CALL_SetMatrix),
    MATERIAL_CALL(GetTexture),
    MATERIAL_CALL(SetTexture),
};
#undef MATERIAL_CALL

}  // namespace

// Wraps the static table for registration.
InternalCallTable GetMaterialBindings() { return MakeInternalCallTable(kMaterialCalls); }
