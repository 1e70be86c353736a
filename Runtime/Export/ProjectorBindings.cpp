// Internal calls of KorvoEngine.Projector. The setters store the field and
// nothing more: the projector reads its fields afresh whenever it draws,
// and a new material's queue applies from its next join.
#include "Runtime/Camera/Projector.h"
#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingCallBarrier.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Shaders/Material.h"

namespace {

// Every call here goes through this check, so a null or destroyed projector wrapper raises the
// null-object error before any field is touched.
Projector& Self(MonoObject* self) {
  Projector* projector = ScriptingObjectTo<Projector>(self);
  if (!projector) RaiseNullExceptionObject(self);
  return *projector;
}

// No range check happens here; the near and far values are stored as given.
void Projector_set_nearClipPlane(MonoObject* self, float value) { Self(self).SetNearClipPlane(value); }

void Projector_set_farClipPlane(MonoObject* self, float value) { Self(self).SetFarClipPlane(value); }

// Any nonzero managed boolean switches to orthographic.
void Projector_set_orthographic(MonoObject* self, mono_bool value) { Self(self).SetOrthographic(value != 0); }

void Projector_set_orthographicSize(MonoObject* self, float value) { Self(self).SetOrthographicSize(value); }

// The layer mask is reinterpreted bit for bit: -1 becomes 0xFFFFFFFF, every layer set.
void Projector_set_ignoreLayers(MonoObject* self, int layers) { Self(self).SetIgnoreLayers(uint32_t(layers)); }

// Wraps whatever GetMaterial returns at the time of the call.
MonoObject* Projector_get_material(MonoObject* self) { return ObjectToScriptingObject(Self(self).GetMaterial()); }

// A null or destroyed material stores no reference.
void Projector_set_material(MonoObject* self, MonoObject* material) {
  Projector& projector = Self(self);
  Material* native = ScriptingObjectTo<Material>(material);
  // The projector keeps the material by instance ID, not by pointer, so it holds no native pointer
  // to the material.
  projector.SetMaterialInstanceID(native ? native->GetInstanceID() : 0);
}

// Each entry binds a managed member name to the native function of the same suffix;
// GetProjectorBindings returns this table.
const InternalCall kProjectorCalls[] = {
    {"KorvoEngine.Projector::set_nearClipPlane", SCRIPTING_CALL(Projector_set_nearClipPlane)},
    {"KorvoEngine.Projector::set_farClipPlane", SCRIPTING_CALL(Projector_set_farClipPlane)},
    {"KorvoEngine.Projector::set_orthographic", SCRIPTING_CALL(Projector_set_orthographic)},
    {"KorvoEngine.Projector::set_orthographicSize", SCRIPTING_CALL(Projector_set_orthographicSize)},
    {"KorvoEngine.Projector::set_ignoreLayers", SCRIPTING_CALL(Projector_set_ignoreLayers)},
    {"KorvoEngine.Projector::get_material", SCRIPTING_CALL(Projector_get_material)},
    {"KorvoEngine.Projector::set_material", SCRIPTING_CALL(Projector_set_material)},
};

}  // namespace

InternalCallTable GetProjectorBindings() { return MakeInternalCallTable(kProjectorCalls); }
