#pragma once
// The xorshift generator with 128 bits of state that the particle systems
// and the scripts' Random class share: fast, and exactly repeatable for a
// given seed. All state arithmetic is unsigned 32-bit with wrap-around.
// Not locked: every user runs on the main thread.
#include <cstdint>

#include "Runtime/Math/Vector3.h"

class RandomGenerator {
 public:
  explicit RandomGenerator(uint32_t seed = 0) { SetSeed(seed); }

  // x = seed, then each following word is the previous times 1812433253 plus 1.
  void SetSeed(uint32_t seed);
  // The next 32-bit value.
  uint32_t Get();
  // The low 23 bits of Get scaled into [0, 1]; both ends are reachable.
  float GetFloat();
  // (1 - t) * b + t * a for t = GetFloat: t = 0 gives b.
  float Range(float a, float b);
  // [a, b) when a < b, (b, a] when a > b; a itself, drawing nothing, when equal.
  int32_t RangeInt(int32_t a, int32_t b);

  // The four state words, public so that a saved state can be restored.
  uint32_t x, y, z, w;
};

// Two values drawn, z first.
Vector3f RandomPointOnUnitSphere(RandomGenerator& generator);
// Three values drawn.
Vector3f RandomPointInsideUnitSphere(RandomGenerator& generator);
Vector3f RandomPointInsideEllipsoid(RandomGenerator& generator, const Vector3f& extents);
// minRange 0 fills the ellipsoid, 1 keeps to its surface; above 1 lies outside.
Vector3f RandomPointBetweenEllipsoids(RandomGenerator& generator, const Vector3f& extents, float minRange);
// Drawn x, y, z in that order.
Vector3f RandomPointInsideCube(RandomGenerator& generator, const Vector3f& extents);
