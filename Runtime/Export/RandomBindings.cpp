// Internal calls of KorvoEngine.Random, all on the scripts' generator.
#include <ctime>

#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/Export/ScriptRandom.h"

RandomGenerator gScriptRandom(static_cast<uint32_t>(std::time(nullptr)));

namespace {

float Random_get_value() { return gScriptRandom.GetFloat(); }
float Random_Range(float min, float max) { return gScriptRandom.Range(min, max); }
int Random_RandomRangeInt(int min, int max) { return gScriptRandom.RangeInt(min, max); }
Vector3f Random_get_insideUnitSphere() { return RandomPointInsideUnitSphere(gScriptRandom); }

const InternalCall kRandomCalls[] = {
    {"KorvoEngine.Random::get_value", reinterpret_cast<const void*>(&Random_get_value)},
    {"KorvoEngine.Random::Range", reinterpret_cast<const void*>(&Random_Range)},
    {"KorvoEngine.Random::RandomRangeInt", reinterpret_cast<const void*>(&Random_RandomRangeInt)},
    {"KorvoEngine.Random::get_insideUnitSphere", reinterpret_cast<const void*>(&Random_get_insideUnitSphere)},
};

}  // namespace

InternalCallTable GetRandomBindings() { return MakeInternalCallTable(kRandomCalls); }
