// Internal calls of KorvoEngine.Skybox.
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingCallBarrier.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Shaders/Material.h"

namespace {

// Turns the managed wrapper into its native Skybox, and raises the script null exception when
// there is none.
Skybox& Self(MonoObject* self) {
  Skybox* skybox = ScriptingObjectTo<Skybox>(self);
  if (!skybox) RaiseNullExceptionObject(self);
  return *skybox;
}

// Returns the wrapper of the material the skybox currently holds.
MonoObject* Skybox_get_material(MonoObject* self) { return ObjectToScriptingObject(Self(self).GetMaterial()); }

// A null or destroyed material stores no reference.
void Skybox_set_material(MonoObject* self, MonoObject* material) {
  // The skybox is resolved before the material, so a dead skybox raises even when the material
  // passed in is valid.
  Skybox& skybox = Self(self);
  skybox.SetMaterial(ScriptingObjectTo<Material>(material));
}

// Each managed name is written out in full here, because there is no macro for this table.
const InternalCall kSkyboxCalls[] = {
    {"KorvoEngine.Skybox::get_material", SCRIPTING_CALL(Skybox_get_material)},
    {"KorvoEngine.Skybox::set_material", SCRIPTING_CALL(Skybox_set_material)},
};

}  // namespace

InternalCallTable GetSkyboxBindings() { return MakeInternalCallTable(kSkyboxCalls); }
