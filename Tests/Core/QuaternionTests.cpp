#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Quaternion.h"

namespace {

// Angle difference folded into (-pi, pi].
float AngleDifference(float a, float b) { return std::remainder(a - b, 2.0f * kPI); }

// Same rotation: q and -q are the same rotation.
void ExpectSameRotation(const Quaternionf& expected, const Quaternionf& actual, float tolerance) {
  EXPECT_NEAR(std::fabs(Dot(expected, actual)), 1.0f, tolerance)
      << actual.x << " " << actual.y << " " << actual.z << " " << actual.w;
}

void ExpectVectorNear(const Vector3f& expected, const Vector3f& actual, float tolerance) {
  EXPECT_NEAR(expected.x, actual.x, tolerance);
  EXPECT_NEAR(expected.y, actual.y, tolerance);
  EXPECT_NEAR(expected.z, actual.z, tolerance);
}

Matrix3x3f AxisAngle(const Vector3f& axis, float angle) {
  Matrix3x3f m;
  m.SetAxisAngle(axis, angle);
  return m;
}

TEST(EulerToQuaternion, ComposesRyRxRz) {
  const Vector3f euler(0.4f, 1.1f, -0.7f);
  Matrix3x3f expected = AxisAngle(Vector3f::yAxis, euler.y);
  expected *= AxisAngle(Vector3f::xAxis, euler.x);
  expected *= AxisAngle(Vector3f::zAxis, euler.z);

  Matrix3x3f actual;
  QuaternionToMatrix(EulerToQuaternion(euler), actual);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(expected[i], actual[i], 1e-6f) << i;

  // Z is applied first: x turns to y about Z, then y turns to z about X.
  const Quaternionf q = EulerToQuaternion(Vector3f(kPI / 2, 0, kPI / 2));
  ExpectVectorNear(Vector3f(0, 0, 1), RotateVectorByQuaternion(q, Vector3f(1, 0, 0)), 1e-6f);
}

TEST(QuaternionToEuler, RoundTripsOverAGrid) {
  // x in [0, pi/2) short of the gimbal band, y and z over the whole turn.
  const float xs[] = {0.0f, 0.25f, 0.8f, 1.2f, 1.5f};
  int checked = 0;
  for (float x : xs) {
    for (int iy = 0; iy < 12; ++iy) {
      for (int iz = 0; iz < 12; ++iz) {
        const Vector3f euler(x, iy * (2.0f * kPI / 12.0f), iz * (2.0f * kPI / 12.0f) + 0.05f);
        const Vector3f back = QuaternionToEuler(EulerToQuaternion(euler));
        ASSERT_NEAR(AngleDifference(back.x, euler.x), 0.0f, 1e-3f) << x << " " << euler.y << " " << euler.z;
        ASSERT_NEAR(AngleDifference(back.y, euler.y), 0.0f, 1e-3f) << x << " " << euler.y << " " << euler.z;
        ASSERT_NEAR(AngleDifference(back.z, euler.z), 0.0f, 1e-3f) << x << " " << euler.y << " " << euler.z;
        // Results are made positive.
        for (int i = 0; i < 3; ++i) {
          EXPECT_GT(back[i], -0.0001f - 1e-6f);
          EXPECT_LE(back[i], 2.0f * kPI - 0.0001f + 1e-6f);
        }
        ++checked;
      }
    }
  }
  EXPECT_EQ(checked, 5 * 12 * 12);
}

TEST(QuaternionToEuler, IdentityAndNegativeAngleWrap) {
  ExpectVectorNear(Vector3f(0, 0, 0), QuaternionToEuler(Quaternionf::identity()), 1e-6f);
  const Vector3f e = QuaternionToEuler(AxisAngleToQuaternion(Vector3f::yAxis, Deg2Rad(-10.0f)));
  EXPECT_NEAR(e.y, 2.0f * kPI - 0.1745329f, 1e-5f);
  EXPECT_NEAR(e.x, 0.0f, 1e-6f);
  EXPECT_NEAR(e.z, 0.0f, 1e-6f);
}

TEST(MatrixToEuler, GimbalCasesReportNotUniqueAndKeepTheRotation) {
  // +90 degrees about X: m(1,2) = -1.
  Vector3f euler;
  EXPECT_FALSE(MatrixToEuler(AxisAngle(Vector3f::xAxis, kPI / 2), euler));
  EXPECT_NEAR(euler.x, kPI / 2, 1e-6f);
  EXPECT_EQ(euler.z, 0.0f);

  // Both locks with some y and z: the angles found give the same rotation.
  const Vector3f inputs[] = {Vector3f(kPI / 2, 0.7f, 0.3f), Vector3f(-kPI / 2, 0.7f, 0.3f),
                             Vector3f(3 * kPI / 2, 2.0f, 5.0f)};
  for (const Vector3f& input : inputs) {
    Matrix3x3f m;
    QuaternionToMatrix(EulerToQuaternion(input), m);
    EXPECT_FALSE(MatrixToEuler(m, euler));
    EXPECT_EQ(euler.z, 0.0f);
    ExpectSameRotation(EulerToQuaternion(input), EulerToQuaternion(euler), 1e-5f);
  }
}

TEST(MatrixToQuaternion, EveryBranchRoundTrips) {
  // Positive trace, and each axis with the largest diagonal element.
  const Quaternionf inputs[] = {
      AxisAngleToQuaternion(Normalize(Vector3f(1, 2, 3)), 0.5f),
      AxisAngleToQuaternion(Normalize(Vector3f(1, 0.1f, 0.2f)), 3.0f),
      AxisAngleToQuaternion(Normalize(Vector3f(0.1f, 1, 0.2f)), 3.0f),
      AxisAngleToQuaternion(Normalize(Vector3f(0.2f, 0.1f, 1)), 3.0f),
      AxisAngleToQuaternion(Vector3f::zAxis, kPI),
  };
  for (const Quaternionf& q : inputs) {
    Matrix3x3f m;
    QuaternionToMatrix(q, m);
    Quaternionf back;
    MatrixToQuaternion(m, back);
    EXPECT_NEAR(Magnitude(back), 1.0f, 1e-6f);
    ExpectSameRotation(q, back, 1e-6f);
  }
}

TEST(FromToQuaternion, MapsFromOntoToIncludingOpposites) {
  struct Case {
    Vector3f from, to;
  } cases[] = {
      {Vector3f(1, 0, 0), Vector3f(0, 1, 0)},
      {Vector3f(2, 1, -1), Vector3f(-1, 3, 0.5f)},
      {Vector3f(0, 0, 4), Vector3f(0, 0, -1)},   // opposite, axis from y and z
      {Vector3f(5, 0, 0), Vector3f(-1, 0, 0)},   // opposite along x: the other axis choice
      {Vector3f(1, 1, 1), Vector3f(2, 2, 2)},    // parallel
  };
  for (const Case& c : cases) {
    const Quaternionf q = FromToQuaternion(c.from, c.to);
    EXPECT_NEAR(Magnitude(q), 1.0f, 1e-5f);
    ExpectVectorNear(Normalize(c.to), RotateVectorByQuaternion(q, Normalize(c.from)), 1e-5f);
  }
  EXPECT_EQ(FromToQuaternion(Vector3f(0, 0, 0), Vector3f(1, 0, 0)), Quaternionf::identity());
}

TEST(LookRotation, BuildsTheFrameAndRefusesDegenerateInput) {
  Quaternionf q;
  ASSERT_TRUE(LookRotationToQuaternion(Vector3f(0, 0, 5), Vector3f(0, 1, 0), &q));
  ExpectSameRotation(Quaternionf::identity(), q, 1e-6f);

  ASSERT_TRUE(LookRotationToQuaternion(Vector3f(1, 0, 0), Vector3f(0, 2, 0.3f), &q));
  ExpectVectorNear(Vector3f(1, 0, 0), RotateVectorByQuaternion(q, Vector3f::zAxis), 1e-6f);
  // up is perpendicular to view here, so it becomes the y axis as given.
  ExpectVectorNear(Normalize(Vector3f(0, 2, 0.3f)), RotateVectorByQuaternion(q, Vector3f::yAxis), 1e-6f);

  // Parallel to up, or no view at all: false and the output is untouched.
  const Quaternionf untouched(0.1f, 0.2f, 0.3f, 0.4f);
  q = untouched;
  EXPECT_FALSE(LookRotationToQuaternion(Vector3f(0, 3, 0), Vector3f(0, 1, 0), &q));
  EXPECT_FALSE(LookRotationToQuaternion(Vector3f(0, 0, 0), Vector3f(0, 1, 0), &q));
  EXPECT_EQ(q, untouched);
}

TEST(QuaternionSlerp, ShorterArcAndNearbyLerp) {
  const Quaternionf a = AxisAngleToQuaternion(Vector3f::yAxis, 0.2f);
  const Quaternionf b = AxisAngleToQuaternion(Vector3f::yAxis, 1.8f);
  // Far apart: the true spherical path with constant speed.
  for (float t : {0.0f, 0.25f, 0.5f, 1.0f})
    ExpectSameRotation(AxisAngleToQuaternion(Vector3f::yAxis, 0.2f + 1.6f * t), Slerp(a, b, t), 1e-6f);
  // The negated target gives the same path, not the long way round.
  ExpectSameRotation(AxisAngleToQuaternion(Vector3f::yAxis, 1.0f), Slerp(a, -b, 0.5f), 1e-6f);

  // Closer than acos(0.95): normalised linear interpolation.
  const Quaternionf c = AxisAngleToQuaternion(Vector3f::yAxis, 0.4f);
  const Quaternionf s = Slerp(a, c, 0.3f);
  const Quaternionf expected = Normalize(a * 0.7f + c * 0.3f);
  EXPECT_TRUE(CompareApproximately(expected, s, 1e-6f));

  // q and -q are the same rotation: the result is q for every t.
  const Quaternionf q = Normalize(Quaternionf(0.3f, -0.2f, 0.5f, 0.7f));
  for (float t : {0.0f, 0.3f, 0.5f, 1.0f}) EXPECT_TRUE(CompareApproximately(q, Slerp(q, -q, t), 1e-6f)) << t;
}

}  // namespace
