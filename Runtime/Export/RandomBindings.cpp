// Internal calls of KorvoEngine.Random, all on the scripts' generator.
#include <ctime>

#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/Export/ScriptRandom.h"
#include "Runtime/Scripting/ScriptingCallBarrier.h"

// One generator, seeded once from the wall-clock seconds at static initialization, serves every
// call below; they share its state, so each draw advances the sequence for all of them.
RandomGenerator gScriptRandom(static_cast<uint32_t>(std::time(nullptr)));

namespace {

float Random_get_value() { return gScriptRandom.GetFloat(); }
float Random_Range(float min, float max) { return gScriptRandom.Range(min, max); }
int Random_RandomRangeInt(int min, int max) { return gScriptRandom.RangeInt(min, max); }
// The point comes from the same shared generator and advances it like the other calls.
Vector3f Random_get_insideUnitSphere() { return RandomPointInsideUnitSphere(gScriptRandom); }

// Each entry binds a managed member of Random to the matching function above.
const InternalCall kRandomCalls[] = {
    {"KorvoEngine.Random::get_value", SCRIPTING_CALL(Random_get_value)},
    {"KorvoEngine.Random::Range", SCRIPTING_CALL(Random_Range)},
    {"KorvoEngine.Random::RandomRangeInt", SCRIPTING_CALL(Random_RandomRangeInt)},
    {"KorvoEngine.Random::get_insideUnitSphere", SCRIPTING_CALL(Random_get_insideUnitSphere)},
};

}  // namespace

InternalCallTable GetRandomBindings() { return MakeInternalCallTable(kRandomCalls); }
