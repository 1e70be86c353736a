// Internal calls of KorvoEngine.Light.
#include "Runtime/Camera/Light.h"
#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingCallBarrier.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace {

float Light_get_range(MonoObject* self) {
  Light* light = ScriptingObjectTo<Light>(self);
  if (!light) RaiseNullExceptionObject(self);
  return light->GetRange();
}

// Ranges of 0 or less (and NaN) store 0; the light recomputes what it
// derives from its range.
void Light_set_range(MonoObject* self, float range) {
  Light* light = ScriptingObjectTo<Light>(self);
  if (!light) RaiseNullExceptionObject(self);
  light->SetRange(range);
}

const InternalCall kLightCalls[] = {
    {"KorvoEngine.Light::get_range", SCRIPTING_CALL(Light_get_range)},
    {"KorvoEngine.Light::set_range", SCRIPTING_CALL(Light_set_range)},
};

}  // namespace

InternalCallTable GetLightBindings() { return MakeInternalCallTable(kLightCalls); }
