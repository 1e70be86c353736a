/*
 * Implements Matrix4x4f's transform and projection builders, right-multiplying products, batch
 * transforms and a general inverse. The Set methods overwrite all sixteen elements and take
 * rotations from QuaternionToMatrix. Translate, Scale and MultiplyInPlace compose onto the current
 * matrix, and products go through MultiplyMatrices4x4_VFP.
 */
#include "Runtime/Math/Matrix4x4.h"

#include <utility>

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/MatrixMultiply.h"
#include "Runtime/Math/Quaternion.h"

const Matrix4x4f Matrix4x4f::identity{IdentityTag()};

Matrix4x4f::Matrix4x4f(const Matrix3x3f& other) { *this = other; }

Matrix4x4f& Matrix4x4f::operator=(const Matrix3x3f& other) {
  for (int c = 0; c < 3; ++c) {
    for (int r = 0; r < 3; ++r) Get(r, c) = other.Get(r, c);
    Get(3, c) = 0.0f;
  }
  Get(0, 3) = Get(1, 3) = Get(2, 3) = 0.0f;
  Get(3, 3) = 1.0f;
  return *this;
}

Matrix4x4f& Matrix4x4f::Copy(const Matrix4x4f& other) {
  for (int i = 0; i < 16; ++i) m_Data[i] = other.m_Data[i];
  return *this;
}

Matrix4x4f& Matrix4x4f::SetIdentity() {
  *this = identity;
  return *this;
}

Matrix4x4f& Matrix4x4f::SetScale(const Vector3f& scale) {
  SetIdentity();
  Get(0, 0) = scale.x;
  Get(1, 1) = scale.y;
  Get(2, 2) = scale.z;
  return *this;
}

Matrix4x4f& Matrix4x4f::SetTranslate(const Vector3f& translation) {
  SetIdentity();
  Get(0, 3) = translation.x;
  Get(1, 3) = translation.y;
  Get(2, 3) = translation.z;
  return *this;
}

Matrix4x4f& Matrix4x4f::SetTR(const Vector3f& position, const Quaternionf& rotation) {
  QuaternionToMatrix(rotation, *this);
  Get(0, 3) = position.x;
  Get(1, 3) = position.y;
  Get(2, 3) = position.z;
  return *this;
}

// Multiplying TR by S on the right scales column j by scale[j]; rows 0 to 2 are enough because row
// 3 of those columns is zero.
Matrix4x4f& Matrix4x4f::SetTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale) {
  SetTR(position, rotation);
  for (int r = 0; r < 3; ++r) {
    Get(r, 0) *= scale.x;
    Get(r, 1) *= scale.y;
    Get(r, 2) *= scale.z;
  }
  return *this;
}

// (T R)^-1 = R^-1 T(-p), and the conjugate is the inverse rotation only for a unit quaternion.
// Example: identity rotation with p = (1,0,0) gives translation (-1,0,0).
Matrix4x4f& Matrix4x4f::SetTRInverse(const Vector3f& position, const Quaternionf& rotation) {
  QuaternionToMatrix(Conjugate(rotation), *this);
  const Vector3f t = MultiplyVector3(-position);
  Get(0, 3) = t.x;
  Get(1, 3) = t.y;
  Get(2, 3) = t.z;
  return *this;
}

// M T(t) changes only column 3, adding M's first three columns weighted by t; row 3 is included
// for projective matrices.
Matrix4x4f& Matrix4x4f::Translate(const Vector3f& translation) {
  for (int r = 0; r < 4; ++r)
    Get(r, 3) += Get(r, 0) * translation.x + Get(r, 1) * translation.y + Get(r, 2) * translation.z;
  return *this;
}

Matrix4x4f& Matrix4x4f::Scale(const Vector3f& scale) {
  for (int r = 0; r < 4; ++r) {
    Get(r, 0) *= scale.x;
    Get(r, 1) *= scale.y;
    Get(r, 2) *= scale.z;
  }
  return *this;
}

Matrix4x4f& Matrix4x4f::MultiplyInPlace(const Matrix4x4f& inM) {
  Matrix4x4f result;
  MultiplyMatrices4x4_VFP(m_Data, inM.m_Data, result.m_Data);
  *this = result;
  return *this;
}

// Maps the x and y ranges onto -1..1, and z = -zNear to -1 and z = -zFar to 1. Example: zNear 1
// and zFar 3 give (2,2) = -1 and (2,3) = -2, so z = -1 maps to -1 and z = -3 maps to 1.
Matrix4x4f& Matrix4x4f::SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar) {
  for (float& v : m_Data) v = 0.0f;
  const float deltaX = right - left;
  const float deltaY = top - bottom;
  const float deltaZ = zFar - zNear;
  Get(0, 0) = 2.0f / deltaX;
  Get(1, 1) = 2.0f / deltaY;
  Get(2, 2) = -2.0f / deltaZ;
  Get(0, 3) = -(right + left) / deltaX;
  Get(1, 3) = -(top + bottom) / deltaY;
  Get(2, 3) = -(zFar + zNear) / deltaZ;
  Get(3, 3) = 1.0f;
  return *this;
}

// Cotangent of half the vertical field of view, with (0,0) then divided by aspect. Example: 90
// degrees and aspect 2 give a cotangent of 1 and (0,0) = 0.5.
Matrix4x4f& Matrix4x4f::SetPerspective(float fieldOfViewYDegrees, float aspect, float zNear, float zFar) {
  const float cotangent = 1.0f / std::tan(Deg2Rad(fieldOfViewYDegrees * 0.5f));
  SetPerspectiveCotan(cotangent, zNear, zFar);
  Get(0, 0) = cotangent / aspect;
  return *this;
}

// (3,2) = -1 makes w = -z, and deltaZ is negative. A point at z = -zNear reaches clip z = -zNear
// with w = zNear, which divides to -1.
Matrix4x4f& Matrix4x4f::SetPerspectiveCotan(float cotangent, float zNear, float zFar) {
  for (float& v : m_Data) v = 0.0f;
  const float deltaZ = zNear - zFar;
  Get(0, 0) = cotangent;
  Get(1, 1) = cotangent;
  Get(2, 2) = (zFar + zNear) / deltaZ;
  Get(2, 3) = 2.0f * zNear * zFar / deltaZ;
  Get(3, 2) = -1.0f;
  return *this;
}

void Matrix4x4f::TransformPoints3x4(const Vector3f* in, Vector3f* out, int count) const {
  for (int i = 0; i < count; ++i) out[i] = MultiplyPoint3(in[i]);
}

bool Matrix4x4f::Invert_Full(const Matrix4x4f& in, Matrix4x4f& out) {
  // Augmented rows [M | I]; rows are swapped through the pointer table.
  float rows[4][8];
  float* row[4];
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      rows[r][c] = in.Get(r, c);
      rows[r][4 + c] = (r == c) ? 1.0f : 0.0f;
    }
    row[r] = rows[r];
  }

  // Forward elimination takes the largest remaining entry of column c as the pivot. Only an exact
  // zero pivot counts as singular, and out is zeroed before returning.
  for (int c = 0; c < 4; ++c) {
    int pivot = c;
    for (int r = c + 1; r < 4; ++r)
      if (Abs(row[r][c]) > Abs(row[pivot][c])) pivot = r;
    if (row[pivot][c] == 0.0f) {
      for (float& v : out.m_Data) v = 0.0f;
      return false;
    }
    std::swap(row[c], row[pivot]);
    for (int r = c + 1; r < 4; ++r) {
      const float m = row[r][c] / row[c][c];
      if (m == 0.0f) continue;
      for (int k = c + 1; k < 8; ++k)
        if (row[c][k] != 0.0f) row[r][k] -= m * row[c][k];
    }
  }

  // Back substitution from the last row up scales each pivot to 1 and removes the row from the
  // rows above. Row c is zero before its pivot, so columns before c stay unchanged and only the
  // right half needs updating.
  for (int c = 3; c >= 0; --c) {
    const float s = 1.0f / row[c][c];
    for (int k = 4; k < 8; ++k) row[c][k] *= s;
    for (int r = 0; r < c; ++r) {
      const float m = row[r][c];
      for (int k = 4; k < 8; ++k) row[r][k] -= m * row[c][k];
    }
  }

  // Written last, after in was fully copied into rows, so in and out may be the same matrix.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out.Get(r, c) = row[r][4 + c];
  return true;
}

// Written as a negated less-than so that a NaN difference also returns false.
bool CompareApproximately(const Matrix4x4f& lhs, const Matrix4x4f& rhs, float tolerance) {
  for (int i = 0; i < 16; ++i)
    if (!(Abs(lhs[i] - rhs[i]) < tolerance)) return false;
  return true;
}

void MultiplyMatrixArrayWithBase4x4(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b,
                                    Matrix4x4f* out, int count) {
  for (int i = 0; i < count; ++i) {
    Matrix4x4f temp;
    MultiplyMatrices4x4_VFP(base->m_Data, a[i].m_Data, temp.m_Data);
    MultiplyMatrices4x4_VFP(temp.m_Data, b[i].m_Data, out[i].m_Data);
  }
}

void TransformDirectionsByMatrix(const Matrix4x4f& matrix, const Vector3f* in, Vector3f* out, int count) {
  for (int i = 0; i < count; ++i) out[i] = matrix.MultiplyVector3(in[i]);
}
