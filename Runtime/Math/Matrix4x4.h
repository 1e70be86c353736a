#pragma once
// 4x4 float matrix, column-major: element (row r, column c) at index r + 4c;
// a transform's translation is in elements 12, 13 and 14. Points are column
// vectors: p' = M p. Clip space has z from -1 (near) to 1 (far).
#include "Runtime/Math/Vector3.h"

class Matrix3x3f;
struct Quaternionf;

class Matrix4x4f {
 public:
  float m_Data[16];

  Matrix4x4f() = default;
  // The 3x3 part with zero translation and (3,3) = 1.
  explicit Matrix4x4f(const Matrix3x3f& other);

  float& Get(int row, int column) { return m_Data[row + column * 4]; }
  const float& Get(int row, int column) const { return m_Data[row + column * 4]; }
  float& operator[](int index) { return m_Data[index]; }
  const float& operator[](int index) const { return m_Data[index]; }
  float* GetPtr() { return m_Data; }
  const float* GetPtr() const { return m_Data; }

  Matrix4x4f& operator=(const Matrix3x3f& other);
  Matrix4x4f& Copy(const Matrix4x4f& other);

  Matrix4x4f& SetIdentity();
  Matrix4x4f& SetScale(const Vector3f& scale);
  Matrix4x4f& SetTranslate(const Vector3f& translation);
  Matrix4x4f& SetTR(const Vector3f& position, const Quaternionf& rotation);
  // T R S.
  Matrix4x4f& SetTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);
  // The inverse of T R.
  Matrix4x4f& SetTRInverse(const Vector3f& position, const Quaternionf& rotation);

  // this = this * T(translation)
  Matrix4x4f& Translate(const Vector3f& translation);
  // this = this * S(scale)
  Matrix4x4f& Scale(const Vector3f& scale);
  // this = this * inM
  Matrix4x4f& MultiplyInPlace(const Matrix4x4f& inM);
  Matrix4x4f& operator*=(const Matrix4x4f& inM) { return MultiplyInPlace(inM); }

  Matrix4x4f& SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar);
  Matrix4x4f& SetPerspective(float fieldOfViewYDegrees, float aspect, float zNear, float zFar);
  Matrix4x4f& SetPerspectiveCotan(float cotangent, float zNear, float zFar);

  Vector3f GetPosition() const { return Vector3f(m_Data[12], m_Data[13], m_Data[14]); }

  // The upper 3x4 part applied to (p, 1); no perspective divide.
  Vector3f MultiplyPoint3(const Vector3f& v) const {
    return Vector3f(m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z + m_Data[12],
                    m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z + m_Data[13],
                    m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z + m_Data[14]);
  }
  // The upper-left 3x3 part applied to v.
  Vector3f MultiplyVector3(const Vector3f& v) const {
    return Vector3f(m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z,
                    m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z,
                    m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z);
  }
  // MultiplyPoint3 on count points; in and out may be the same array.
  void TransformPoints3x4(const Vector3f* in, Vector3f* out, int count) const;

  // General inverse by Gauss-Jordan elimination with partial pivoting. On a
  // singular matrix returns false and sets out to all zeros. in and out may
  // be the same matrix.
  static bool Invert_Full(const Matrix4x4f& in, Matrix4x4f& out);

  static const Matrix4x4f identity;

 private:
  struct IdentityTag {};
  constexpr explicit Matrix4x4f(IdentityTag)
      : m_Data{1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f} {}
};

// True when all 16 elements differ by less than tolerance.
bool CompareApproximately(const Matrix4x4f& lhs, const Matrix4x4f& rhs, float tolerance);

// out[i] = base * a[i] * b[i] for i below count; out must not alias a or b.
void MultiplyMatrixArrayWithBase4x4(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b,
                                    Matrix4x4f* out, int count);

// The upper-left 3x3 part of matrix applied to count vectors; in and out may
// be the same array.
void TransformDirectionsByMatrix(const Matrix4x4f& matrix, const Vector3f* in, Vector3f* out, int count);
