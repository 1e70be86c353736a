/*
 * Tests small math helpers: the highest set bit of an integer, colour from bytes, rectangle
 * clamping, vector constants, building perpendicular unit vectors, and spherical interpolation of
 * Vector3f. Most checks use tolerances, since the results come from float arithmetic.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/HighestBit.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

namespace {

void ExpectVectorNear(const Vector3f& expected, const Vector3f& actual, float tolerance) {
  EXPECT_NEAR(expected.x, actual.x, tolerance);
  EXPECT_NEAR(expected.y, actual.y, tolerance);
  EXPECT_NEAR(expected.z, actual.z, tolerance);
}

TEST(HighestBit, EveryBitAndZero) {
  // Zero has no set bit, so the answer is -1. For 0x00012345 the top set bit is 0x10000, so the
  // answer is 16.
  EXPECT_EQ(HighestBit(0u), -1);
  for (int bit = 0; bit < 32; ++bit) {
    const uint32_t single = uint32_t(1) << bit;
    EXPECT_EQ(HighestBit(single), bit) << bit;
    // Lower bits never change the answer.
    EXPECT_EQ(HighestBit(single | (single - 1)), bit) << bit;
  }
  EXPECT_EQ(HighestBit(0xFFFFFFFFu), 31);
  EXPECT_EQ(HighestBit(0x00012345u), 16);
}

TEST(ColorRGBAFromBytes, DividesEachByteBy255) {
  const ColorRGBA c = ColorRGBAFromBytes(255, 0, 128, 255);
  EXPECT_EQ(c.r, 1.0f);
  EXPECT_EQ(c.g, 0.0f);
  // 128 / 255 is about 0.50196.
  EXPECT_NEAR(c.b, 0.50196f, 1e-5f);
  EXPECT_EQ(c.a, 1.0f);
}

TEST(Rectf, ClampIntersectsAndNeverGoesNegative) {
  struct Case {
    Rectf a, b, expected;
  } cases[] = {
      {Rectf(0, 0, 10, 10), Rectf(5, 2, 10, 3), Rectf(5, 2, 5, 3)},
      {Rectf(5, 2, 10, 3), Rectf(0, 0, 10, 10), Rectf(5, 2, 5, 3)},
      {Rectf(0, 0, 10, 10), Rectf(2, 2, 1, 1), Rectf(2, 2, 1, 1)},
      // Disjoint: side by side and apart on both axes.
      {Rectf(0, 0, 1, 1), Rectf(3, 0, 1, 1), Rectf(3, 0, 0, 1)},
      {Rectf(0, 0, 1, 1), Rectf(3, 4, 1, 1), Rectf(3, 4, 0, 0)},
  };
  for (const Case& c : cases) {
    Rectf r = c.a;
    r.Clamp(c.b);
    EXPECT_EQ(r, c.expected) << r.x << " " << r.y << " " << r.width << " " << r.height;
  }
}

TEST(Vector3f, ConstantsHaveTheirValues) {
  EXPECT_EQ(Vector3f::epsilon, 0.00001f);
  EXPECT_EQ(Vector3f::one, Vector3f(1, 1, 1));
  EXPECT_EQ(Vector3f::zAxis, Vector3f(0, 0, 1));
  EXPECT_TRUE(std::isinf(Vector3f::infinityVec.y) && Vector3f::infinityVec.y > 0);
  EXPECT_TRUE(std::isinf(Vector2f::infinityVec.x));
  EXPECT_EQ(Vector2f::yAxis, Vector2f(0, 1));
}

TEST(OrthoNormalVectorFast, IsUnitAndPerpendicularOnBothBranches) {
  const Vector3f normals[] = {Normalize(Vector3f(0.1f, 0.2f, 0.97f)), Normalize(Vector3f(0.8f, 0.5f, 0.1f)),
                              Vector3f(0, 0, -1), Vector3f(1, 0, 0), Normalize(Vector3f(-0.3f, 0.9f, 0.7f))};
  for (const Vector3f& n : normals) {
    // The normals include large-z and small-z cases, so both branches of the function are checked.
    const Vector3f o = OrthoNormalVectorFast(n);
    EXPECT_NEAR(Magnitude(o), 1.0f, 1e-6f);
    EXPECT_NEAR(Dot(o, n), 0.0f, 1e-6f);
  }
  // The branch with a large z has no x component.
  EXPECT_EQ(OrthoNormalVectorFast(Vector3f(0, 0, 1)).x, 0.0f);
  // A normal along x produces a result with no z component.
  EXPECT_EQ(OrthoNormalVectorFast(Vector3f(1, 0, 0)).z, 0.0f);
}

TEST(OrthoNormalize, HandlesParallelAndZeroInputs) {
  Vector3f n(0, 3, 0), t(2, 5, 0);
  // n becomes (0,1,0). t loses its part along n (the 5), leaving (2,0,0), which normalises to
  // (1,0,0).
  OrthoNormalize(&n, &t);
  ExpectVectorNear(Vector3f(0, 1, 0), n, 1e-6f);
  ExpectVectorNear(Vector3f(1, 0, 0), t, 1e-6f);

  // Tangent parallel to the normal: any perpendicular unit vector.
  n = Vector3f(0, 0, 2);
  t = Vector3f(0, 0, 5);
  OrthoNormalize(&n, &t);
  EXPECT_NEAR(Magnitude(t), 1.0f, 1e-6f);
  EXPECT_NEAR(Dot(n, t), 0.0f, 1e-6f);

  // A zero normal becomes the x axis.
  n = Vector3f(0, 0, 0);
  t = Vector3f(1, 1, 0);
  // The zero normal becomes (1,0,0). Removing that component from t = (1,1,0) leaves (0,1,0).
  OrthoNormalize(&n, &t);
  ExpectVectorNear(Vector3f(1, 0, 0), n, 0.0f + 1e-7f);
  ExpectVectorNear(Vector3f(0, 1, 0), t, 1e-6f);
}

TEST(Vector3Slerp, RotatesDirectionAndInterpolatesLength) {
  // Quarter turn from x (length 1) to y (length 3): halfway is 45 degrees, length 2.
  const Vector3f half = Slerp(Vector3f(1, 0, 0), Vector3f(0, 3, 0), 0.5f);
  // Halfway, the length is 2 at 45 degrees, so each coordinate is 2·cos45° = √2.
  ExpectVectorNear(Vector3f(std::sqrt(2.0f), std::sqrt(2.0f), 0), half, 1e-5f);

  // Nearly parallel and zero-length inputs interpolate linearly.
  ExpectVectorNear(Vector3f(2, 0, 0), Slerp(Vector3f(1, 0, 0), Vector3f(3, 0, 0), 0.5f), 1e-6f);
  ExpectVectorNear(Vector3f(0, 0.5f, 0), Slerp(Vector3f(0, 0, 0), Vector3f(0, 1, 0), 0.5f), 1e-6f);

  // Opposite vectors turn about some perpendicular axis.
  const Vector3f from(0, 0, 2);
  // The halfway vector keeps length 2 and is perpendicular to from; at t = 1 it reaches the target
  // exactly.
  const Vector3f mid = Slerp(from, Vector3f(0, 0, -2), 0.5f);
  EXPECT_NEAR(Magnitude(mid), 2.0f, 1e-5f);
  EXPECT_NEAR(Dot(mid, from), 0.0f, 1e-5f);
  ExpectVectorNear(Vector3f(0, 0, -2), Slerp(from, Vector3f(0, 0, -2), 1.0f), 1e-5f);
}

}  // namespace
