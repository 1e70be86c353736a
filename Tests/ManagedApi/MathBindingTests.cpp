// The native side of the math bindings, called through their registered
// table entries as the runtime calls them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Tests/Support/ConsoleCapture.h"

namespace {

// Scans every registered table in order, comparing names exactly; the first match wins, and null
// means no table has the name.
const void* FindCall(const char* name) {
  for (const InternalCallTable& table : GetBindingTables())
    for (size_t i = 0; i < table.count; ++i)
      if (std::strcmp(table.calls[i].name, name) == 0) return table.calls[i].function;
  return nullptr;
}

// Reinterprets the entry as F; F must match the signature the binding was registered with. A
// missing name records a failure but still returns null, so each test asserts before calling.
template <typename F>
F* Call(const char* name) {
  const void* function = FindCall(name);
  EXPECT_NE(function, nullptr) << name;
  return reinterpret_cast<F*>(const_cast<void*>(function));
}

// Exact component comparison without tolerance, since the cases expect bit-identical results.
void ExpectSame(const Quaternionf& expected, const Quaternionf& actual, const char* what) {
  EXPECT_EQ(expected.x, actual.x) << what;
  EXPECT_EQ(expected.y, actual.y) << what;
  EXPECT_EQ(expected.z, actual.z) << what;
  EXPECT_EQ(expected.w, actual.w) << what;
}

using QuaternionOfQuaternion = Quaternionf(const Quaternionf&);
using QuaternionInterpolation = Quaternionf(const Quaternionf&, const Quaternionf&, float);
using QuaternionOfTwoVectors = Quaternionf(const Vector3f&, const Vector3f&);
using QuaternionOfAngleAxis = Quaternionf(float, const Vector3f&);
using MatrixOfMatrix = Matrix4x4f(const Matrix4x4f&);
using VectorInterpolation = Vector3f(const Vector3f&, const Vector3f&, float);

// For (1, 2, 3, 4) the result is (-1, -2, -3, 4), not divided by the squared norm 30; (0, 0, 0, 2)
// stays w = 2 rather than 0.5.
TEST(MathBindings, QuaternionInverseOnlyFlipsTheVectorPart) {
  auto* inverse = Call<QuaternionOfQuaternion>("KorvoEngine.Quaternion::INTERNAL_CALL_Inverse");
  ASSERT_NE(inverse, nullptr);
  ExpectSame(Quaternionf(0, 0, 0, 2), inverse(Quaternionf(0, 0, 0, 2)), "(0, 0, 0, 2)");
  ExpectSame(Quaternionf(-1, -2, -3, 4), inverse(Quaternionf(1, 2, 3, 4)), "(1, 2, 3, 4)");
}

// Values past either end (1.5, -1) must equal the endpoints 1 and 0 exactly, so t is clamped
// before interpolating.
TEST(MathBindings, InterpolationsClampT) {
  const Quaternionf a = AxisAngleToQuaternion(Vector3f::xAxis, 0.3f);
  const Quaternionf b = AxisAngleToQuaternion(Vector3f::yAxis, 1.2f);
  const char* const interpolations[] = {"KorvoEngine.Quaternion::INTERNAL_CALL_Lerp",
                                        "KorvoEngine.Quaternion::INTERNAL_CALL_Slerp"};
  for (const char* name : interpolations) {
    auto* interpolate = Call<QuaternionInterpolation>(name);
    ASSERT_NE(interpolate, nullptr);
    ExpectSame(interpolate(a, b, 1.0f), interpolate(a, b, 1.5f), name);
    ExpectSame(interpolate(a, b, 0.0f), interpolate(a, b, -1.0f), name);
  }
  auto* slerp = Call<VectorInterpolation>("KorvoEngine.Vector3::INTERNAL_CALL_Slerp");
  ASSERT_NE(slerp, nullptr);
  // The two vectors have lengths 1 and 3, so the clamp is checked on an interpolation that also
  // changes length.
  const Vector3f from(1, 0, 0), to(0, 3, 0);
  EXPECT_EQ(slerp(from, to, 2.0f), slerp(from, to, 1.0f));
  EXPECT_EQ(slerp(from, to, -2.0f), slerp(from, to, 0.0f));
}

TEST(MathBindings, AngleAxisNormalisesTheAxisAndIgnoresAZeroOne) {
  auto* angleAxis = Call<QuaternionOfAngleAxis>("KorvoEngine.Quaternion::INTERNAL_CALL_AngleAxis");
  ASSERT_NE(angleAxis, nullptr);
  // An axis of length 2 gives the same result as length 1, so the axis is normalised.
  ExpectSame(angleAxis(90, Vector3f(0, 1, 0)), angleAxis(90, Vector3f(0, 2, 0)), "axis length");
  ExpectSame(Quaternionf::identity(), angleAxis(90, Vector3f(0, 0.000001f, 0)), "zero axis");
  // 90 degrees becomes (90 / 360) * 2 * pi = pi / 2, giving (0, sin(pi / 4), 0, cos(pi / 4)).
  const float radians = ((90.0f / 360.0f) * 2.0f) * 3.1415927f;
  ExpectSame(Quaternionf(0, std::sin(radians / 2), 0, std::cos(radians / 2)), angleAxis(90, Vector3f(0, 1, 0)),
             "quarter turn");
}

TEST(MathBindings, LookRotationFallsBackAndLogsAZeroForward) {
  auto* look = Call<QuaternionOfTwoVectors>("KorvoEngine.Quaternion::INTERNAL_CALL_LookRotation");
  ASSERT_NE(look, nullptr);
  {
    ConsoleCapture capture;
    // Forward parallel to up still gives a rotation that maps the z axis onto y, with nothing
    // logged.
    const Quaternionf q = look(Vector3f(0, 1, 0), Vector3f(0, 1, 0));
    const Vector3f forward = RotateVectorByQuaternion(q, Vector3f::zAxis);
    EXPECT_NEAR(forward.x, 0, 1e-6);
    EXPECT_NEAR(forward.y, 1, 1e-6);
    EXPECT_NEAR(forward.z, 0, 1e-6);
    EXPECT_EQ(capture.Text(), "");
  }
  ConsoleCapture capture;
  ExpectSame(Quaternionf::identity(), look(Vector3f(0, 0, 0), Vector3f(0, 1, 0)), "zero forward");
  EXPECT_EQ(capture.Count("Look rotation viewing vector is zero"), 1) << capture.Text();
  // FromToRotation with a zero vector returns identity without logging, unlike LookRotation.
  ConsoleCapture quiet;
  auto* fromTo = Call<QuaternionOfTwoVectors>("KorvoEngine.Quaternion::INTERNAL_CALL_FromToRotation");
  ASSERT_NE(fromTo, nullptr);
  ExpectSame(Quaternionf::identity(), fromTo(Vector3f(0, 0, 0), Vector3f(1, 0, 0)), "from-to of zero");
  EXPECT_EQ(quiet.Text(), "");
}

TEST(MathBindings, MatrixInverseOfASingularMatrixIsAllZero) {
  auto* inverse = Call<MatrixOfMatrix>("KorvoEngine.Matrix4x4::INTERNAL_CALL_Inverse");
  ASSERT_NE(inverse, nullptr);
  Matrix4x4f zero;
  std::memset(zero.m_Data, 0, sizeof(zero.m_Data));
  Matrix4x4f singular = Matrix4x4f::identity;
  // Zeroing one diagonal entry of the identity makes the matrix singular.
  singular.Get(2, 2) = 0;
  for (const Matrix4x4f& m : {zero, singular}) {
    const Matrix4x4f result = inverse(m);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(result[i], 0.0f) << i;
  }
  // The inverse of diagonal (2, 4, 8) is (0.5, 0.25, 0.125); the first and last entries are
  // checked.
  Matrix4x4f scale;
  scale.SetScale(Vector3f(2, 4, 8));
  const Matrix4x4f result = inverse(scale);
  EXPECT_EQ(result.Get(0, 0), 0.5f);
  EXPECT_EQ(result.Get(2, 2), 0.125f);
}

}  // namespace
