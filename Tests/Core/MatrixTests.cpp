/*
 * Checks the 4x4 and 3x3 float matrix routines against a double-precision product and against
 * inputs whose answers can be worked out by hand. FromRows turns a row-by-row literal into a
 * matrix through Get(r, c), and ReferenceProduct computes the expected result of a multiplication.
 * Most of the 4x4 tests compare library output with these helpers through CompareApproximately.
 * The cases cover multiplication with aliased outputs, full inversion including singular inputs,
 * translation-rotation-scale composition, projection matrices, and 3x3 rotation, inversion and
 * widening.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/MatrixMultiply.h"
#include "Runtime/Math/Quaternion.h"

namespace {

// Row-major literal to a column-major matrix.
Matrix4x4f FromRows(const float (&rows)[16]) {
  // Each element is written through Get(r, c) from rows[r * 4 + c], so the literal reads the way a
  // matrix is written on paper; for example rows[1] lands in row 0, column 1.
  Matrix4x4f m;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m.Get(r, c) = rows[r * 4 + c];
  return m;
}

// Computes a times b as result(r, c) = sum over k of a(r, k) * b(k, c), accumulating in double so
// the expected values carry less rounding than the float code under test. For kA and kB, entry (0,
// 0) is 2*1 + 0*0 + 1*3 + 3*0.25 = 5.75.
Matrix4x4f ReferenceProduct(const Matrix4x4f& a, const Matrix4x4f& b) {
  Matrix4x4f result;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      double sum = 0;
      for (int k = 0; k < 4; ++k) sum += double(a.Get(r, k)) * b.Get(k, c);
      result.Get(r, c) = float(sum);
    }
  return result;
}

// kA ends in the row 0 0 0 1, while kB's last row is not 0 0 0 1, so products with kB also depend
// on the bottom row.
const Matrix4x4f kA = FromRows({2, 0, 1, 3, 0, 1, 4, -1, 5, 2, 0, 1, 0, 0, 0, 1});
const Matrix4x4f kB = FromRows({1, 2, 3, 4, 0, -1, 2, 0.5f, 3, 0, 1, 2, 0.25f, 1, 0, 1});

TEST(MultiplyMatrices4x4, FirstOperandTimesSecondAndAliasingEitherIsSafe) {
  Matrix4x4f out;
  // The raw entry pointers from GetPtr are multiplied in the order given, first times second.
  MultiplyMatrices4x4_VFP(kA.GetPtr(), kB.GetPtr(), out.GetPtr());
  const Matrix4x4f expected = ReferenceProduct(kA, kB);
  EXPECT_TRUE(CompareApproximately(expected, out, 1e-5f));
  // Not commutative: the order is a times b.
  EXPECT_FALSE(CompareApproximately(ReferenceProduct(kB, kA), out, 1e-3f));

  // Here the output aliases the first operand. The result still has to match, which holds only if
  // the routine reads every input entry it needs before overwriting it.
  Matrix4x4f a = kA;
  MultiplyMatrices4x4_VFP(a.GetPtr(), kB.GetPtr(), a.GetPtr());
  EXPECT_TRUE(CompareApproximately(expected, a, 1e-5f));
  // The same check with the output aliasing the second operand.
  Matrix4x4f b = kB;
  MultiplyMatrices4x4_VFP(kA.GetPtr(), b.GetPtr(), b.GetPtr());
  EXPECT_TRUE(CompareApproximately(expected, b, 1e-5f));

  Matrix4x4f m = kA;
  // MultiplyInPlace(kB) must give this matrix times kB, the same order as the free function.
  m.MultiplyInPlace(kB);
  EXPECT_TRUE(CompareApproximately(expected, m, 1e-5f));
}

TEST(MultiplyMatrixArrayWithBase4x4, BaseTimesATimesB) {
  // Entries are paired by index, so out[i] = base * a[i] * b[i]. Here out[0] = kA * kB * kA and
  // out[1] = kA * kA * identity.
  Matrix4x4f a[2] = {kB, kA};
  Matrix4x4f b[2] = {kA, Matrix4x4f::identity};
  Matrix4x4f out[2];
  MultiplyMatrixArrayWithBase4x4(&kA, a, b, out, 2);
  EXPECT_TRUE(CompareApproximately(ReferenceProduct(ReferenceProduct(kA, kB), kA), out[0], 1e-3f));
  EXPECT_TRUE(CompareApproximately(ReferenceProduct(kA, kA), out[1], 1e-4f));
}

TEST(InvertFull, InverseTimesMatrixIsIdentityAlsoInPlace) {
  Matrix4x4f inverse;
  // ASSERT stops the test if inversion fails, because the identity checks that follow would then
  // be meaningless. Both kA * inverse and inverse * kA must come out as identity.
  ASSERT_TRUE(Matrix4x4f::Invert_Full(kA, inverse));
  EXPECT_TRUE(CompareApproximately(Matrix4x4f::identity, ReferenceProduct(kA, inverse), 1e-5f));
  EXPECT_TRUE(CompareApproximately(Matrix4x4f::identity, ReferenceProduct(inverse, kA), 1e-5f));

  // A matrix whose first column needs pivoting (zero in the top-left corner).
  const Matrix4x4f pivoting = FromRows({0, 1, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 4, 0, 0, 1});
  // The copy lets one object serve as both input and output, which checks in-place inversion on
  // the case that needs pivoting.
  Matrix4x4f m = pivoting;
  ASSERT_TRUE(Matrix4x4f::Invert_Full(m, m));
  EXPECT_TRUE(CompareApproximately(Matrix4x4f::identity, ReferenceProduct(pivoting, m), 1e-5f));

  ASSERT_TRUE(Matrix4x4f::Invert_Full(Matrix4x4f::identity, inverse));
  EXPECT_TRUE(CompareApproximately(Matrix4x4f::identity, inverse, 1e-7f));
}

TEST(InvertFull, SingularMatrixAnswersFalseAndZeroes) {
  // Row 1 is all zeros, so the determinant is 0.
  const Matrix4x4f zeroRow = FromRows({1, 2, 3, 4, 0, 0, 0, 0, 5, 6, 7, 8, 1, 0, 0, 1});
  // Row 1 is twice row 0, which also makes the determinant 0.
  const Matrix4x4f dependentRows = FromRows({1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 1, 1, 0, 1, 0});
  for (const Matrix4x4f& singular : {zeroRow, dependentRows}) {
    // Starting from identity shows that a failed inversion overwrites the output: all 16 entries
    // must then read 0.
    Matrix4x4f out = Matrix4x4f::identity;
    EXPECT_FALSE(Matrix4x4f::Invert_Full(singular, out));
    for (int i = 0; i < 16; ++i) EXPECT_EQ(out[i], 0.0f) << i;
  }

  Matrix3x3f flat;
  // A zero on the diagonal of a scale matrix makes it singular, so Invert reports false.
  flat.SetScale(Vector3f(1, 0, 2));
  EXPECT_FALSE(flat.Invert());
  Matrix3x3f scale;
  // Inverting a diagonal scale takes the reciprocal of each diagonal entry: 1/4 = 0.25 and 1/8 =
  // 0.125.
  scale.SetScale(Vector3f(2, 4, 8));
  ASSERT_TRUE(scale.Invert());
  EXPECT_FLOAT_EQ(scale.Get(1, 1), 0.25f);
  EXPECT_FLOAT_EQ(scale.Get(2, 2), 0.125f);
}

TEST(Matrix4x4f, TRSAndTRInverseAreConsistent) {
  const Vector3f position(1, -2, 3);
  const Quaternionf rotation = AxisAngleToQuaternion(Normalize(Vector3f(1, 1, 0)), 0.9f);
  const Vector3f scale(2, 3, 4);

  Matrix4x4f t, r, s, trs;
  // Building T, R and S separately lets the test check that SetTRS equals T * R * S, so a point is
  // scaled first, then rotated, then moved.
  t.SetTranslate(position);
  r.SetTR(Vector3f(0, 0, 0), rotation);
  s.SetScale(scale);
  trs.SetTRS(position, rotation, scale);
  EXPECT_TRUE(CompareApproximately(ReferenceProduct(ReferenceProduct(t, r), s), trs, 1e-5f));
  // Exact equality is required here, so the translation must come back from the matrix bit for
  // bit.
  EXPECT_EQ(trs.GetPosition(), position);

  Matrix4x4f tr, inverse;
  tr.SetTR(position, rotation);
  // SetTRInverse must give the inverse of SetTR for the same position and rotation, checked by
  // inverse * tr being identity.
  inverse.SetTRInverse(position, rotation);
  EXPECT_TRUE(CompareApproximately(Matrix4x4f::identity, ReferenceProduct(inverse, tr), 1e-5f));

  // Translate and Scale post-multiply.
  Matrix4x4f m = trs;
  // The step acts in the matrix's local space, so m becomes trs * T(0.5, 1, -1).
  m.Translate(Vector3f(0.5f, 1, -1));
  Matrix4x4f step;
  step.SetTranslate(Vector3f(0.5f, 1, -1));
  EXPECT_TRUE(CompareApproximately(ReferenceProduct(trs, step), m, 1e-5f));
  // This resets m to trs, so the Scale check starts from the same matrix and not from the
  // translated one.
  m = trs;
  m.Scale(Vector3f(2, 0.5f, 3));
  step.SetScale(Vector3f(2, 0.5f, 3));
  EXPECT_TRUE(CompareApproximately(ReferenceProduct(trs, step), m, 1e-5f));

  // Points move, directions only turn.
  const Vector3f p(1, 1, 1);
  Vector3f points[1] = {p};
  // Input and output are the same array, which covers in-place transformation. The expected point
  // is scaled by (2, 3, 4), then rotated, then moved by the position.
  trs.TransformPoints3x4(points, points, 1);
  EXPECT_TRUE(CompareApproximately(points[0], RotateVectorByQuaternion(rotation, Scale(p, scale)) + position, 1e-5f));
  Vector3f directions[1] = {p};
  // Directions get the same rotation and scale but no translation, so the position drops out of
  // the expected value.
  TransformDirectionsByMatrix(trs, directions, directions, 1);
  EXPECT_TRUE(CompareApproximately(directions[0], RotateVectorByQuaternion(rotation, Scale(p, scale)), 1e-5f));
}

TEST(Matrix4x4f, ProjectionsMapNearAndFarToClipDepth) {
  Matrix4x4f perspective;
  perspective.SetPerspective(60.0f, 1.0f, 0.3f, 1000.0f);
  // With a 60 degree field of view, entry (1, 1) is 1 / tan(30 degrees) = 1.7320508.
  EXPECT_NEAR(perspective.Get(1, 1), 1.7320508f, 1e-5f);
  // With (3, 2) = -1 and (3, 3) = 0, the w computed by the lambda below is -viewZ.
  EXPECT_EQ(perspective.Get(3, 2), -1.0f);
  EXPECT_EQ(perspective.Get(3, 3), 0.0f);
  // The lambda applies only rows 2 and 3 to a point on the view axis and divides z by w, which
  // gives normalized depth. viewZ = -0.3 (the near plane) must give -1, and viewZ = -1000 (the far
  // plane) must give 1.
  auto clipDepth = [](const Matrix4x4f& m, float viewZ) {
    const float z = m.Get(2, 2) * viewZ + m.Get(2, 3);
    const float w = m.Get(3, 2) * viewZ + m.Get(3, 3);
    return z / w;
  };
  EXPECT_NEAR(clipDepth(perspective, -0.3f), -1.0f, 1e-5f);
  EXPECT_NEAR(clipDepth(perspective, -1000.0f), 1.0f, 1e-4f);

  Matrix4x4f wide;
  wide.SetPerspective(60.0f, 2.0f, 0.3f, 1000.0f);
  // Doubling the aspect ratio halves entry (0, 0) relative to the square case.
  EXPECT_NEAR(wide.Get(0, 0), 1.7320508f / 2.0f, 1e-5f);

  Matrix4x4f ortho;
  // The box spans x from -2 to 6, y from -1 to 3 and depth 1 to 11. The checks send its near
  // corner (-2, -1, -1) to (-1, -1, -1) and its far corner (6, 3, -11) to (1, 1, 1), with view z
  // negative in front.
  ortho.SetOrtho(-2, 6, -1, 3, 1, 11);
  EXPECT_TRUE(CompareApproximately(ortho.MultiplyPoint3(Vector3f(-2, -1, -1)), Vector3f(-1, -1, -1), 1e-6f));
  EXPECT_TRUE(CompareApproximately(ortho.MultiplyPoint3(Vector3f(6, 3, -11)), Vector3f(1, 1, 1), 1e-6f));
}

TEST(Matrix3x3f, FromToRotationMapsFromOntoTo) {
  struct Case {
    Vector3f from, to;
  } cases[] = {
      {Vector3f(1, 0, 0), Vector3f(0, 0, 1)},
      {Normalize(Vector3f(1, 2, 3)), Normalize(Vector3f(-3, 1, 0.5f))},
      {Normalize(Vector3f(0, 1, 1)), Normalize(Vector3f(0, -1, -1))},  // opposite
      {Vector3f(1, 0, 0), Vector3f(-1, 0, 0)},                         // opposite, other axis choice
  };
  // Each result must map from onto to and also be a rotation, checked by m times its transpose
  // being identity. For the two opposite pairs the cross product of from and to is zero, so the
  // axis of the half turn is not fixed by the inputs.
  for (const Case& c : cases) {
    Matrix3x3f m;
    m.SetFromToRotation(c.from, c.to);
    EXPECT_TRUE(CompareApproximately(m.MultiplyVector3(c.from), c.to, 1e-5f));
    // A rotation: orthonormal columns.
    Matrix3x3f product = m;
    Matrix3x3f transposed = m;
    transposed.Transpose();
    product *= transposed;
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(product[i], Matrix3x3f::identity[i], 1e-5f);
  }
}

TEST(Matrix3x3f, InvertTransposeAndWideningRoundTrip) {
  Matrix3x3f m;
  m.SetBasis(Vector3f(1, 2, 0), Vector3f(0, 1, 3), Vector3f(2, 0, 1));
  EXPECT_EQ(m.Get(1, 0), 2.0f);  // the first vector is column 0
  Matrix3x3f inverseTranspose = m;
  // InvertTranspose followed by Transpose leaves the plain inverse, so m times it must be
  // identity. The ASSERT stops early if m is reported singular.
  ASSERT_TRUE(inverseTranspose.InvertTranspose());
  inverseTranspose.Transpose();
  Matrix3x3f product = m;
  product *= inverseTranspose;
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(product[i], Matrix3x3f::identity[i], 1e-5f);

  // Widening keeps the 3x3 block and puts 1 at (3, 3); two of the zeros in row 3 and column 3 are
  // checked. Narrowing back must return all nine entries exactly.
  const Matrix4x4f wide(m);
  EXPECT_EQ(wide.Get(3, 3), 1.0f);
  EXPECT_EQ(wide.Get(0, 3), 0.0f);
  EXPECT_EQ(wide.Get(3, 0), 0.0f);
  const Matrix3x3f narrow(wide);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(narrow[i], m[i]);
}

}  // namespace
