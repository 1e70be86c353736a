/*
 * Defines the three particle generators with fixed seeds. Reseeding restores exactly those seeds,
 * so every sequence starts again from the same point.
 */
#include "Runtime/Filters/ParticleRandom.h"

namespace {
constexpr uint32_t kAnimatorSeed = 2;
constexpr uint32_t kSpawnSeed = 3;
constexpr uint32_t kEmissionSeed = 5;
}  // namespace

RandomGenerator gRandomParticleAnimator(kAnimatorSeed);
RandomGenerator gRandomParticleSpawn(kSpawnSeed);
RandomGenerator gRandomParticleEmission(kEmissionSeed);

void ReseedParticleRandomGenerators() {
  gRandomParticleAnimator.SetSeed(kAnimatorSeed);
  gRandomParticleSpawn.SetSeed(kSpawnSeed);
  gRandomParticleEmission.SetSeed(kEmissionSeed);
}
