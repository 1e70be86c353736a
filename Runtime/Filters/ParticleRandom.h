#pragma once
// The particle systems' generators, each with a fixed seed so that a scene's
// particle effects repeat identically for identical input. Seeded at program
// start and again, in the order 2, 3, 5, after every level load.
#include "Runtime/Filters/RandomGenerator.h"

extern RandomGenerator gRandomParticleAnimator;  // seed 2: the animator's random force
extern RandomGenerator gRandomParticleSpawn;     // seed 3: new particles of the ellipsoid emitter
extern RandomGenerator gRandomParticleEmission;  // seed 5: every emitter's emission rate

// For the level-loading step.
void ReseedParticleRandomGenerators();
