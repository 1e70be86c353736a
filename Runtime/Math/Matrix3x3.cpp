/*
 * Builds, combines and inverts 3x3 matrices and turns a rotation matrix into Euler angles. Every
 * Set method writes all nine elements. Invert widens the matrix to a Matrix4x4f, inverts it with
 * Invert_Full and copies the upper-left block back. MatrixToEuler picks a branch from element
 * (1,2) and wraps each angle with MakePositive.
 */
#include "Runtime/Math/Matrix3x3.h"

#include <utility>

#include "Runtime/Math/Matrix4x4.h"

namespace {
// Shifts the angle by one full turn only outside the small tolerance band, so -0.00005 stays while
// -0.5 becomes about 5.78. One step is enough for the asin and atan2 results it is given, which
// lie within [-pi, pi].
float MakePositive(float angle) {
  const float kNegativeFlip = -0.0001f;
  const float kPositiveFlip = kPI * 2.0f - 0.0001f;
  if (angle < kNegativeFlip)
    angle += 2.0f * kPI;
  else if (angle > kPositiveFlip)
    angle -= 2.0f * kPI;
  return angle;
}
}  // namespace

const Matrix3x3f Matrix3x3f::identity{IdentityTag()};

Matrix3x3f::Matrix3x3f(const Matrix4x4f& other) { *this = other; }

Matrix3x3f& Matrix3x3f::operator=(const Matrix4x4f& other) {
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) Get(r, c) = other.Get(r, c);
  return *this;
}

Matrix3x3f& Matrix3x3f::SetIdentity() {
  *this = identity;
  return *this;
}

Matrix3x3f& Matrix3x3f::SetZero() {
  for (float& v : m_Data) v = 0.0f;
  return *this;
}

Matrix3x3f& Matrix3x3f::SetScale(const Vector3f& scale) {
  SetZero();
  Get(0, 0) = scale.x;
  Get(1, 1) = scale.y;
  Get(2, 2) = scale.z;
  return *this;
}

Matrix3x3f& Matrix3x3f::SetBasis(const Vector3f& inX, const Vector3f& inY, const Vector3f& inZ) {
  const Vector3f* columns[3] = {&inX, &inY, &inZ};
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) Get(r, c) = (*columns[c])[r];
  return *this;
}

// Rodrigues' formula. Example: pi/2 about (0,0,1) gives c 0, s 1, t 1, so (1,0) is 1 and (0,1) is
// -1, and x maps to y.
Matrix3x3f& Matrix3x3f::SetAxisAngle(const Vector3f& axis, float angle) {
  const float s = std::sin(angle);
  const float c = std::cos(angle);
  const float t = 1.0f - c;
  const float x = axis.x, y = axis.y, z = axis.z;
  Get(0, 0) = t * x * x + c;
  Get(0, 1) = t * x * y - s * z;
  Get(0, 2) = t * x * z + s * y;
  Get(1, 0) = t * x * y + s * z;
  Get(1, 1) = t * y * y + c;
  Get(1, 2) = t * y * z - s * x;
  Get(2, 0) = t * x * z - s * y;
  Get(2, 1) = t * y * z + s * x;
  Get(2, 2) = t * z * z + c;
  return *this;
}

Matrix3x3f& Matrix3x3f::SetFromToRotation(const Vector3f& from, const Vector3f& to) {
  // Summed in double so the 1e-6 thresholds are not lost to float rounding; nearly equal
  // directions give the identity.
  const double e = double(from.x) * to.x + double(from.y) * to.y + double(from.z) * to.z;
  if (e > 0.999999) return SetIdentity();

  if (e < -0.999999) {
    // Half turn about an axis perpendicular to from.
    Vector3f left(0.0f, from.z, -from.y);
    // (0, from.z, -from.y) is perpendicular to from but vanishes when from is near the x axis;
    // from = (1,0,0) falls back to (0,0,1).
    if (left.y * left.y + left.z * left.z < 0.000001f) left = Vector3f(-from.z, 0.0f, from.x);
    left = Normalize(left);
    const Vector3f up = Cross(from, left);
    // 2 up upT - I: keeps up, flips from and left.
    for (int c = 0; c < 3; ++c)
      for (int r = 0; r < 3; ++r) Get(r, c) = 2.0f * up[r] * up[c] - (r == c ? 1.0f : 0.0f);
    return *this;
  }

  // Computes e I + [v]x + h v vT; for unit inputs Dot(v,v) = 1 - e^2, so h = 1/(1+e). Example:
  // from x to y gives e 0, v (0,0,1), h 1, and (1,0) = 1.
  const Vector3f v = Cross(from, to);
  const float fe = float(e);
  const float h = float((1.0 - e) / double(Dot(v, v)));
  Get(0, 0) = fe + h * v.x * v.x;
  Get(0, 1) = h * v.x * v.y - v.z;
  Get(0, 2) = h * v.x * v.z + v.y;
  Get(1, 0) = h * v.x * v.y + v.z;
  Get(1, 1) = fe + h * v.y * v.y;
  Get(1, 2) = h * v.y * v.z - v.x;
  Get(2, 0) = h * v.x * v.z - v.y;
  Get(2, 1) = h * v.y * v.z + v.x;
  Get(2, 2) = fe + h * v.z * v.z;
  return *this;
}

Matrix3x3f& Matrix3x3f::Transpose() {
  std::swap(Get(0, 1), Get(1, 0));
  std::swap(Get(0, 2), Get(2, 0));
  std::swap(Get(1, 2), Get(2, 1));
  return *this;
}

// The product goes into a temporary, so inM may be this matrix itself.
Matrix3x3f& Matrix3x3f::MultiplyInPlace(const Matrix3x3f& inM) {
  Matrix3x3f result;
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r)
      result.Get(r, c) = Get(r, 0) * inM.Get(0, c) + Get(r, 1) * inM.Get(1, c) + Get(r, 2) * inM.Get(2, c);
  *this = result;
  return *this;
}

bool Matrix3x3f::Invert() {
  // Zero translation and (3,3) = 1 make the upper-left block of the 4x4 inverse equal to the 3x3
  // inverse.
  Matrix4x4f wide(*this);
  const bool success = Matrix4x4f::Invert_Full(wide, wide);
  *this = wide;
  return success;
}

bool Matrix3x3f::InvertTranspose() {
  const bool success = Invert();
  // Transposes even after a failed inversion; the zeroed matrix stays zero.
  Transpose();
  return success;
}

bool MatrixToEuler(const Matrix3x3f& matrix, Vector3f& euler) {
  // For Ry Rx Rz, element (1,2) is -sin x; beyond ±0.999, x lies within about 2.6 degrees of ±90
  // degrees.
  const float a = matrix.Get(1, 2);
  bool unique = true;
  if (a < 0.999f && a > -0.999f) {
    euler.x = std::asin(-a);
    euler.y = std::atan2(matrix.Get(0, 2), matrix.Get(2, 2));
    euler.z = std::atan2(matrix.Get(1, 0), matrix.Get(1, 1));
  } else if (a <= -0.999f) {
    // Gimbal lock: only y - z is determined.
    euler.x = kPI * 0.5f;
    euler.y = std::atan2(matrix.Get(0, 1), matrix.Get(0, 0));
    euler.z = 0.0f;
    unique = false;
  } else {
    // Gimbal lock: only y + z is determined.
    euler.x = -kPI * 0.5f;
    euler.y = std::atan2(-matrix.Get(0, 1), matrix.Get(0, 0));
    euler.z = 0.0f;
    unique = false;
  }
  euler.x = MakePositive(euler.x);
  euler.y = MakePositive(euler.y);
  euler.z = MakePositive(euler.z);
  return unique;
}
