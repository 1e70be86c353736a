#pragma once
// The scripts' generator behind KorvoEngine.Random: seeded once at program
// start from the wall clock (seconds) and never again; scripts cannot seed it.
#include "Runtime/Filters/RandomGenerator.h"

extern RandomGenerator gScriptRandom;
