// The xorshift generator: its state and values after a seed, its ranges and
// the points it draws.
#include "Runtime/Filters/RandomGenerator.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Filters/ParticleRandom.h"

namespace {

// Comparing all four state words proves both the returned values and how many draws a call
// consumed.
void ExpectState(const RandomGenerator& r, uint32_t x, uint32_t y, uint32_t z, uint32_t w) {
  EXPECT_EQ(r.x, x);
  EXPECT_EQ(r.y, y);
  EXPECT_EQ(r.z, z);
  EXPECT_EQ(r.w, w);
}

TEST(RandomGenerator, SeedZeroGivesTheKnownStateAndFirstValue) {
  RandomGenerator r;
  r.SetSeed(0);
  // Seed 0 gives x = seed, y = 1 and the two constants that the closed form below yields for seed
  // 0.
  ExpectState(r, 0u, 1u, 1812433254u, 1900727103u);
  // With x = 0, t is 0, so the value is w ^ (w >> 19); here w >> 19 = 3625 and 1900727103 ^ 3625 =
  // 1900725526.
  EXPECT_EQ(r.Get(), 1900725526u);
}

TEST(RandomGenerator, SeedingFollowsTheClosedForm) {
  for (uint32_t seed : {1u, 2u, 3u, 5u, 12345u, 0xFFFFFFFFu}) {
    RandomGenerator r(seed);
    // The products wrap modulo 2^32, so the seed 0xFFFFFFFF checks the closed form under overflow
    // too.
    ExpectState(r, seed, seed * 1812433253u + 1u, seed * 88293849u + 1812433254u, seed * 1790253981u + 1900727103u);
  }
}

TEST(RandomGenerator, GetShiftsTheStateAlong) {
  RandomGenerator r(7);
  const RandomGenerator before = r;
  const uint32_t t = before.x ^ (before.x << 11);
  const uint32_t value = r.Get();
  EXPECT_EQ(value, before.w ^ (before.w >> 19) ^ t ^ (t >> 8));
  // Each Get shifts the four words down by one and stores the new value as w, so w is always the
  // last value returned.
  ExpectState(r, before.y, before.z, before.w, value);
}

TEST(RandomGenerator, GetFloatReachesZeroAndOne) {
  RandomGenerator r;
  // An all-zero state gives t = 0 and w ^ (w >> 19) = 0, so the draw is exactly 0.
  r.x = r.y = r.z = r.w = 0;  // the next value is 0
  EXPECT_EQ(r.GetFloat(), 0.0f);
  r.x = 0;
  r.w = 0x007FFFF0u;  // w ^ (w >> 19) has all 23 low bits set
  EXPECT_EQ(r.GetFloat(), 1.0f);
  r.x = 0;
  // Here w >> 19 = 8, and 0x00400008 ^ 8 = 0x00400000.
  r.w = 0x00400008u;  // the next value is 2^22
  EXPECT_EQ(r.GetFloat(), 4194304.0f * 1.1920930376163597e-07f);
}

TEST(RandomGenerator, RangeGivesTheSecondBoundAtZero) {
  RandomGenerator r;
  r.x = r.y = r.z = r.w = 0;
  // At a draw of 0 Range returns its second bound, and at a draw of 1 (below) its first, so the
  // result moves from max toward min as the draw grows.
  EXPECT_EQ(r.Range(3.0f, 7.0f), 7.0f);
  r.x = 0;
  r.w = 0x007FFFF0u;
  EXPECT_EQ(r.Range(3.0f, 7.0f), 3.0f);
  RandomGenerator s(9);
  // Equal bounds give that bound whatever is drawn.
  EXPECT_EQ(s.Range(2.0f, 2.0f), 2.0f);
}

TEST(RandomGenerator, IntegerRanges) {
  RandomGenerator r(11);
  const RandomGenerator before = r;
  EXPECT_EQ(r.RangeInt(5, 5), 5);
  ExpectState(r, before.x, before.y, before.z, before.w);  // nothing drawn
  bool reachedEnd = false;
  for (int i = 0; i < 1000; ++i) {
    const uint32_t w = r.w;
    // A range holding one value still draws, unlike equal bounds.
    EXPECT_EQ(r.RangeInt(0, 1), 0);
    EXPECT_NE(r.w, w);  // a value was drawn
    // With the bounds reversed the result lies in 1..3: the smaller bound is left out and the
    // larger one can come up.
    const int down = r.RangeInt(3, 0);
    EXPECT_GE(down, 1);
    EXPECT_LE(down, 3);
    reachedEnd |= down == 3;
    // In order, the lower bound is included and the upper one excluded.
    const int up = r.RangeInt(-5, 5);
    EXPECT_GE(up, -5);
    EXPECT_LT(up, 5);
  }
  EXPECT_TRUE(reachedEnd);
  // The difference is taken unsigned: the full int range does not overflow.
  const int wide = r.RangeInt(INT32_MIN, INT32_MAX);
  EXPECT_LT(wide, INT32_MAX);
  RandomGenerator a(4), b(4);
  // A twin generator shows the formula: min + Get() % (max - min), so RangeInt(10, 20) is 10 plus
  // a remainder below 10.
  EXPECT_EQ(a.RangeInt(10, 20), 10 + int(b.Get() % 10u));
}

TEST(RandomGenerator, PointsDrawTheirValuesInOrder) {
  RandomGenerator r(21);
  RandomGenerator copy = r;
  const Vector3f on = RandomPointOnUnitSphere(r);
  EXPECT_NEAR(Magnitude(on), 1.0f, 1e-5f);
  const float z = copy.Range(-1.0f, 1.0f);
  // The point takes z from its first draw and the angle from its second, and x = sqrt(1 -
  // z²)·cos(angle).
  const float angle = copy.Range(0.0f, 6.2831855f);
  EXPECT_EQ(on.z, z);
  EXPECT_EQ(on.x, std::sqrt(1.0f - z * z) * std::cos(angle));
  // Matching state afterwards shows that a point on the sphere consumes exactly those two draws.
  ExpectState(r, copy.x, copy.y, copy.z, copy.w);

  RandomGenerator inside(5), reference(5);
  const Vector3f p = RandomPointInsideUnitSphere(inside);
  const Vector3f q = RandomPointOnUnitSphere(reference);
  // The point inside the sphere is the point on the sphere scaled by the cube root of a third
  // draw, so it consumes three values.
  const float s = std::pow(reference.GetFloat(), 0.33333334f);
  EXPECT_EQ(p.x, q.x * s);
  EXPECT_LE(Magnitude(p), 1.0f + 1e-6f);
  ExpectState(inside, reference.x, reference.y, reference.z, reference.w);

  RandomGenerator zero(8), zeroReference(8);
  // A zero-sized ellipsoid gives the origin but consumes the same draws as a point inside the unit
  // sphere, so later values do not depend on the size.
  EXPECT_EQ(RandomPointInsideEllipsoid(zero, Vector3f::zero), Vector3f::zero);
  RandomPointInsideUnitSphere(zeroReference);
  ExpectState(zero, zeroReference.x, zeroReference.y, zeroReference.z, zeroReference.w);  // still consumed

  RandomGenerator beyond(13);
  for (int i = 0; i < 100; ++i)
    EXPECT_GT(Magnitude(RandomPointBetweenEllipsoids(beyond, Vector3f::one, 2.0f)), 1.0f);
  RandomGenerator cube(14), cubeReference(14);
  // Half-extents (1, 2, 3) give x in Range(-1, 1), y in Range(-2, 2) and z in Range(-3, 3), drawn
  // in that order.
  const Vector3f c = RandomPointInsideCube(cube, Vector3f(1, 2, 3));
  EXPECT_EQ(c.x, cubeReference.Range(-1, 1));
  EXPECT_EQ(c.y, cubeReference.Range(-2, 2));
  EXPECT_EQ(c.z, cubeReference.Range(-3, 3));
}

TEST(RandomGenerator, ParticleGeneratorsReseedToTheirFixedSeeds) {
  // Drawing once first moves each generator off its seeded state, so the reseed has something to
  // undo.
  gRandomParticleAnimator.Get();
  gRandomParticleSpawn.Get();
  gRandomParticleEmission.Get();
  ReseedParticleRandomGenerators();
  // The animator, spawn and emission generators return to seeds 2, 3 and 5.
  const RandomGenerator two(2), three(3), five(5);
  ExpectState(gRandomParticleAnimator, two.x, two.y, two.z, two.w);
  ExpectState(gRandomParticleSpawn, three.x, three.y, three.z, three.w);
  ExpectState(gRandomParticleEmission, five.x, five.y, five.z, five.w);
}

}  // namespace
