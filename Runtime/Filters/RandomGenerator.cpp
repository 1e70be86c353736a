/*
 * Implements the shared xorshift generator and the random shapes drawn from it. Seeding spreads
 * one word over four, Get advances the 128-bit state, and GetFloat and Range build on Get. The
 * point samplers build on Range and GetFloat, so each shape uses a fixed number of draws in a
 * fixed order (two for a point on the sphere, three for the others).
 */
#include "Runtime/Filters/RandomGenerator.h"

#include <cmath>
#include <cstring>

namespace {

constexpr uint32_t kSeedMultiplier = 1812433253u;

// Slightly above 2^-23, so that 23 set bits scale to exactly 1.0.
float UnitScale() {
  const uint32_t bits = 0x34000001u;
  float value;
  std::memcpy(&value, &bits, sizeof(value));
  return value;
}

// The float 0x3EAAAAAB: a cube root keeps the points uniform in the volume.
constexpr float kOneThird = 0.33333334f;
constexpr float kTwoPi = 6.2831855f;

}  // namespace

void RandomGenerator::SetSeed(uint32_t seed) {
  x = seed;
  y = x * kSeedMultiplier + 1u;
  z = y * kSeedMultiplier + 1u;
  w = z * kSeedMultiplier + 1u;
}

uint32_t RandomGenerator::Get() {
  // The xorshift step: the oldest word, shifted and mixed, is combined with the newest word, and
  // the state moves down one slot.
  const uint32_t t = x ^ (x << 11);
  x = y;
  y = z;
  z = w;
  w = w ^ (w >> 19) ^ t ^ (t >> 8);
  return w;
}

float RandomGenerator::GetFloat() {
  static const float scale = UnitScale();
  const float bits23 = static_cast<float>(Get() & 0x007FFFFFu);
  return bits23 * scale;
}

float RandomGenerator::Range(float a, float b) {
  const float t = GetFloat();
  // Example: a = 2, b = 4 and t = 0.25 give 0.75 * 4 + 0.25 * 2 = 3.5.
  const float towardsB = (1.0f - t) * b;
  const float towardsA = t * a;
  return towardsB + towardsA;
}

int32_t RandomGenerator::RangeInt(int32_t a, int32_t b) {
  // The difference taken unsigned: the widest ranges do not overflow.
  const uint32_t ua = static_cast<uint32_t>(a);
  const uint32_t ub = static_cast<uint32_t>(b);
  // Example: a = -1 and b = 2 give ub - ua = 3 after wrap-around, so the result is -1, 0 or 1.
  if (a < b) return static_cast<int32_t>(ua + Get() % (ub - ua));
  if (a > b) return static_cast<int32_t>(ua - Get() % (ua - ub));
  return a;
}

Vector3f RandomPointOnUnitSphere(RandomGenerator& generator) {
  const float z = generator.Range(-1.0f, 1.0f);
  const float angle = generator.Range(0.0f, kTwoPi);
  // A uniform z in [-1, 1] with a uniform angle spreads the points evenly over the sphere's
  // surface.
  const float r = std::sqrt(1.0f - z * z);
  return Vector3f(r * std::cos(angle), r * std::sin(angle), z);
}

Vector3f RandomPointInsideUnitSphere(RandomGenerator& generator) {
  const Vector3f p = RandomPointOnUnitSphere(generator);
  // The third draw sets the radius; the first two set the direction.
  const float s = std::pow(generator.GetFloat(), kOneThird);
  return p * s;
}

Vector3f RandomPointInsideEllipsoid(RandomGenerator& generator, const Vector3f& extents) {
  return Scale(RandomPointInsideUnitSphere(generator), extents);
}

Vector3f RandomPointBetweenEllipsoids(RandomGenerator& generator, const Vector3f& extents, float minRange) {
  const Vector3f q = Scale(RandomPointOnUnitSphere(generator), extents);
  // Example: minRange 0.125 gives cube roots in [0.5, 1], so radii run from half the extents out
  // to the surface.
  const float s = std::pow(generator.Range(minRange, 1.0f), kOneThird);
  return q * s;
}

Vector3f RandomPointInsideCube(RandomGenerator& generator, const Vector3f& extents) {
  const float px = generator.Range(-extents.x, extents.x);
  const float py = generator.Range(-extents.y, extents.y);
  const float pz = generator.Range(-extents.z, extents.z);
  return Vector3f(px, py, pz);
}
