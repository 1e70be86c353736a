// Internal calls of KorvoEngine.ParticleEmitter: switching emission.
#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/Filters/Particles/ParticleEmitter.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Scripting/ScriptingCallBarrier.h"

namespace {

// Backs the managed emit setter; a null or destroyed wrapper raises the null-object error, so
// SetEmit never runs on null.
void ParticleEmitter_set_emit(MonoObject* self, mono_bool emit) {
  ParticleEmitter* emitter = ScriptingObjectTo<ParticleEmitter>(self);
  if (!emitter) RaiseNullExceptionObject(self);
  // Any nonzero managed boolean counts as true.
  emitter->SetEmit(emit != 0);
}

// GetParticleEmitterBindings hands this one-entry table over for registration.
const InternalCall kParticleEmitterCalls[] = {
    {"KorvoEngine.ParticleEmitter::set_emit", SCRIPTING_CALL(ParticleEmitter_set_emit)},
};

}  // namespace

InternalCallTable GetParticleEmitterBindings() { return MakeInternalCallTable(kParticleEmitterCalls); }
