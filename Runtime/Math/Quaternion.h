#pragma once
// Rotation quaternion (x, y, z, w) with w last; serialized as "Quaternionf".
#include "Runtime/Math/Vector3.h"

class Matrix3x3f;
class Matrix4x4f;

struct Quaternionf {
  float x, y, z, w;

  constexpr Quaternionf() : x(0.0f), y(0.0f), z(0.0f), w(1.0f) {}
  constexpr Quaternionf(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}

  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
  const float& operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }

  float* GetPtr() { return &x; }
  const float* GetPtr() const { return &x; }

  Quaternionf& operator+=(const Quaternionf& q) { x += q.x; y += q.y; z += q.z; w += q.w; return *this; }
  Quaternionf& operator-=(const Quaternionf& q) { x -= q.x; y -= q.y; z -= q.z; w -= q.w; return *this; }
  Quaternionf& operator*=(float s) { x *= s; y *= s; z *= s; w *= s; return *this; }
  Quaternionf& operator/=(float s) { x /= s; y /= s; z /= s; w /= s; return *this; }
  Quaternionf& operator*=(const Quaternionf& q);
  Quaternionf operator-() const { return Quaternionf(-x, -y, -z, -w); }

  bool operator==(const Quaternionf& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
  bool operator!=(const Quaternionf& q) const { return !(*this == q); }

  static constexpr Quaternionf identity() { return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f); }
};

inline Quaternionf operator+(const Quaternionf& a, const Quaternionf& b) {
  return Quaternionf(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w);
}
inline Quaternionf operator-(const Quaternionf& a, const Quaternionf& b) {
  return Quaternionf(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w);
}
inline Quaternionf operator*(const Quaternionf& q, float s) { return Quaternionf(q.x * s, q.y * s, q.z * s, q.w * s); }
inline Quaternionf operator*(float s, const Quaternionf& q) { return q * s; }
inline Quaternionf operator/(const Quaternionf& q, float s) { return Quaternionf(q.x / s, q.y / s, q.z / s, q.w / s); }
// The rotation b followed by a.
inline Quaternionf operator*(const Quaternionf& a, const Quaternionf& b) {
  return Quaternionf(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                     a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}
inline Quaternionf& Quaternionf::operator*=(const Quaternionf& q) { return *this = *this * q; }

inline float Dot(const Quaternionf& a, const Quaternionf& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
inline float SqrMagnitude(const Quaternionf& q) { return Dot(q, q); }
inline float Magnitude(const Quaternionf& q) { return std::sqrt(SqrMagnitude(q)); }
inline Quaternionf Normalize(const Quaternionf& q) { return q / Magnitude(q); }
// The identity for a length below 0.00001 or one that is not finite (a
// quaternion holding an infinity or NaN has no direction to keep).
inline Quaternionf NormalizeSafe(const Quaternionf& q) {
  const float length = Magnitude(q);
  if (!(length >= 0.00001f) || !std::isfinite(length)) return Quaternionf::identity();
  return q / length;
}
inline Quaternionf Conjugate(const Quaternionf& q) { return Quaternionf(-q.x, -q.y, -q.z, q.w); }
inline Quaternionf Inverse(const Quaternionf& q) { return Conjugate(q) / SqrMagnitude(q); }
inline bool CompareApproximately(const Quaternionf& a, const Quaternionf& b, float epsilon = 0.000001f) {
  return CompareApproximately(a.x, b.x, epsilon) && CompareApproximately(a.y, b.y, epsilon) &&
         CompareApproximately(a.z, b.z, epsilon) && CompareApproximately(a.w, b.w, epsilon);
}

// axis of unit length; angle in radians.
Quaternionf AxisAngleToQuaternion(const Vector3f& axis, float angle);
Vector3f RotateVectorByQuaternion(const Quaternionf& q, const Vector3f& v);

void QuaternionToMatrix(const Quaternionf& q, Matrix3x3f& m);
// Rotation part of q with zero translation.
void QuaternionToMatrix(const Quaternionf& q, Matrix4x4f& m);
// The rotation of a rotation matrix, normalised.
void MatrixToQuaternion(const Matrix3x3f& m, Quaternionf& q);

// Euler angles in radians, rotation Ry Rx Rz (about Z first, Y last).
Quaternionf EulerToQuaternion(const Vector3f& euler);
Vector3f QuaternionToEuler(const Quaternionf& q);

// Identity when either vector is about zero length.
Quaternionf FromToQuaternion(const Vector3f& from, const Vector3f& to);

// The rotation whose z axis is view and whose y axis lies in the plane of
// view and up. Returns false, leaving the output untouched, when view is about
// zero or parallel to up.
bool LookRotationToMatrix(const Vector3f& view, const Vector3f& up, Matrix3x3f* m);
bool LookRotationToQuaternion(const Vector3f& view, const Vector3f& up, Quaternionf* res);

// Normalised linear interpolation along the shorter arc.
Quaternionf Lerp(const Quaternionf& q1, const Quaternionf& q2, float t);
// Spherical interpolation along the shorter arc; close rotations use Lerp.
Quaternionf Slerp(const Quaternionf& q1, const Quaternionf& q2, float t);
