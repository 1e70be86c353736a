// Internal calls of KorvoEngine.Shader.
#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingCallBarrier.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace {

// Turns the managed wrapper into its native Shader, and raises the script null exception when the
// wrapper has no native shader behind it.
Shader& Self(MonoObject* self) {
  Shader* shader = ScriptingObjectTo<Shader>(self);
  if (!shader) RaiseNullExceptionObject(self);
  return *shader;
}

// Before the script mapper exists, every lookup gives null. Otherwise the managed name is
// converted to a C++ string and passed to the mapper's FindShader.
MonoObject* Shader_Find(MonoString* name) {
  ScriptMapper* mapper = GetScriptMapper();
  return mapper ? ObjectToScriptingObject(mapper->FindShader(MonoStringToCpp(name))) : nullptr;
}

mono_bool Shader_get_isSupported(MonoObject* self) { return Self(self).IsSupported(); }
void Shader_set_maximumLOD(MonoObject* self, int level) { Self(self).SetMaximumLOD(level); }
// Keywords are global: each one is switched for every shader at once, so these two calls take no
// shader instance.
void Shader_EnableKeyword(MonoString* name) { EnableGlobalShaderKeyword(MonoStringToCpp(name)); }
void Shader_DisableKeyword(MonoString* name) { DisableGlobalShaderKeyword(MonoStringToCpp(name)); }

#define SHADER_CALL(name) {"KorvoEngine.Shader::" #name, SCRIPTING_CALL(Shader_##name)}
// SHADER_CALL pastes the name into both sides, so SHADER_CALL(Find) binds
// "KorvoEngine.Shader::Find" to Shader_Find.
const InternalCall kShaderCalls[] = {
    SHADER_CALL(Find),
    SHADER_CALL(get_isSupported),
    SHADER_CALL(set_maximumLOD),
    SHADER_CALL(EnableKeyword),
    SHADER_CALL(DisableKeyword),
};
#undef SHADER_CALL

}  // namespace

InternalCallTable GetShaderBindings() { return MakeInternalCallTable(kShaderCalls); }
