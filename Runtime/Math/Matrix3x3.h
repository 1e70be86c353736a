#pragma once
// 3x3 float matrix, column-major: element (row r, column c) at index r + 3c.
#include "Runtime/Math/Vector3.h"

class Matrix4x4f;

class Matrix3x3f {
 public:
  float m_Data[9];

  Matrix3x3f() = default;
  // The upper-left 3x3 part.
  explicit Matrix3x3f(const Matrix4x4f& other);

  float& Get(int row, int column) { return m_Data[row + column * 3]; }
  const float& Get(int row, int column) const { return m_Data[row + column * 3]; }
  float& operator[](int index) { return m_Data[index]; }
  const float& operator[](int index) const { return m_Data[index]; }
  float* GetPtr() { return m_Data; }
  const float* GetPtr() const { return m_Data; }

  Matrix3x3f& operator=(const Matrix4x4f& other);

  Matrix3x3f& SetIdentity();
  Matrix3x3f& SetZero();
  Matrix3x3f& SetScale(const Vector3f& scale);
  // The three vectors become columns 0, 1 and 2.
  Matrix3x3f& SetBasis(const Vector3f& inX, const Vector3f& inY, const Vector3f& inZ);
  // axis must be of unit length; angle in radians.
  Matrix3x3f& SetAxisAngle(const Vector3f& axis, float angle);
  // The rotation taking the unit vector from onto the unit vector to.
  Matrix3x3f& SetFromToRotation(const Vector3f& from, const Vector3f& to);

  Matrix3x3f& Transpose();
  // this = this * inM
  Matrix3x3f& MultiplyInPlace(const Matrix3x3f& inM);
  Matrix3x3f& operator*=(const Matrix3x3f& inM) { return MultiplyInPlace(inM); }

  // False (and an all-zero matrix) when the matrix is singular.
  bool Invert();
  bool InvertTranspose();

  Vector3f MultiplyVector3(const Vector3f& v) const {
    return Vector3f(m_Data[0] * v.x + m_Data[3] * v.y + m_Data[6] * v.z,
                    m_Data[1] * v.x + m_Data[4] * v.y + m_Data[7] * v.z,
                    m_Data[2] * v.x + m_Data[5] * v.y + m_Data[8] * v.z);
  }
  Vector3f MultiplyPoint3(const Vector3f& v) const { return MultiplyVector3(v); }

  static const Matrix3x3f identity;

 private:
  struct IdentityTag {};
  constexpr explicit Matrix3x3f(IdentityTag) : m_Data{1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f} {}
};

// Euler angles (radians, rotation Ry Rx Rz) of a rotation matrix, each in
// about (-0.0001, 2 pi - 0.0001]. Returns false in the two gimbal-lock cases
// (x of +-pi/2), where z is 0 and y carries the whole remaining rotation.
bool MatrixToEuler(const Matrix3x3f& matrix, Vector3f& euler);
