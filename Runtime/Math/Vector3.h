/*
 * A plain value type of three floats. It has member compound operators and free functions for
 * arithmetic, products, length, component-wise min, max and abs, lerp, and tolerant comparison.
 * The named constants are defined in Vector3.cpp. Nothing here checks for zero lengths or
 * out-of-range indices.
 */
#pragma once
// Three-component float vector; serialized as "Vector3f" with fields x, y, z.
#include "Runtime/Math/FloatConversion.h"

struct Vector3f {
  float x, y, z;

  constexpr Vector3f() : x(0.0f), y(0.0f), z(0.0f) {}
  constexpr Vector3f(float inX, float inY, float inZ) : x(inX), y(inY), z(inZ) {}
  // Reads v[0], v[1] and v[2], so v must point to at least three floats.
  explicit Vector3f(const float* v) : x(v[0]), y(v[1]), z(v[2]) {}

  // Any index other than 0 or 1 yields z, so 2, 5 and -1 all give z.
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  const float& operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

  // Callers treat the result as three consecutive floats, the same layout the pointer constructor
  // reads.
  float* GetPtr() { return &x; }
  const float* GetPtr() const { return &x; }

  Vector3f& operator+=(const Vector3f& v) { x += v.x; y += v.y; z += v.z; return *this; }
  Vector3f& operator-=(const Vector3f& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
  Vector3f& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
  // Division by zero follows IEEE rules, giving infinities or NaN.
  Vector3f& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }
  Vector3f operator-() const { return Vector3f(-x, -y, -z); }

  // Exact comparison: 0 equals -0, and a NaN component never compares equal. Use
  // CompareApproximately when a tolerance is needed.
  bool operator==(const Vector3f& v) const { return x == v.x && y == v.y && z == v.z; }
  bool operator!=(const Vector3f& v) const { return !(*this == v); }

  static const float epsilon;  // length tolerance: 0.00001
  static const Vector3f zero;
  static const Vector3f one;
  static const Vector3f xAxis;
  static const Vector3f yAxis;
  static const Vector3f zAxis;
  static const Vector3f infinityVec;
};

inline Vector3f operator+(const Vector3f& a, const Vector3f& b) { return Vector3f(a.x + b.x, a.y + b.y, a.z + b.z); }
inline Vector3f operator-(const Vector3f& a, const Vector3f& b) { return Vector3f(a.x - b.x, a.y - b.y, a.z - b.z); }
inline Vector3f operator*(const Vector3f& v, float s) { return Vector3f(v.x * s, v.y * s, v.z * s); }
inline Vector3f operator*(float s, const Vector3f& v) { return Vector3f(v.x * s, v.y * s, v.z * s); }
inline Vector3f operator/(const Vector3f& v, float s) { return Vector3f(v.x / s, v.y / s, v.z / s); }

inline float Dot(const Vector3f& a, const Vector3f& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Right-handed formula. Example: Cross(xAxis, yAxis) = (0·0−0·1, 0·0−1·0, 1·1−0·0) = zAxis.
inline Vector3f Cross(const Vector3f& a, const Vector3f& b) {
  return Vector3f(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
inline float SqrMagnitude(const Vector3f& v) { return Dot(v, v); }
inline float Magnitude(const Vector3f& v) { return std::sqrt(SqrMagnitude(v)); }
// No zero-length test: a zero vector gives NaN components.
inline Vector3f Normalize(const Vector3f& v) { return v / Magnitude(v); }
inline Vector3f Scale(const Vector3f& a, const Vector3f& b) { return Vector3f(a.x * b.x, a.y * b.y, a.z * b.z); }
inline Vector3f Abs(const Vector3f& v) { return Vector3f(Abs(v.x), Abs(v.y), Abs(v.z)); }
inline Vector3f Min(const Vector3f& a, const Vector3f& b) {
  return Vector3f(FloatMin(a.x, b.x), FloatMin(a.y, b.y), FloatMin(a.z, b.z));
}
inline Vector3f Max(const Vector3f& a, const Vector3f& b) {
  return Vector3f(FloatMax(a.x, b.x), FloatMax(a.y, b.y), FloatMax(a.z, b.z));
}
// t is not clamped: t=0 gives from, t=1 gives to, and t=2 extrapolates past to.
inline Vector3f Lerp(const Vector3f& from, const Vector3f& to, float t) { return to * t + from * (1.0f - t); }
// Requires each component pair to match. The default tolerance of 0.000001 is smaller than
// Vector3f::epsilon.
inline bool CompareApproximately(const Vector3f& a, const Vector3f& b, float epsilon = 0.000001f) {
  return CompareApproximately(a.x, b.x, epsilon) && CompareApproximately(a.y, b.y, epsilon) &&
         CompareApproximately(a.z, b.z, epsilon);
}

// A unit vector perpendicular to the unit vector n.
Vector3f OrthoNormalVectorFast(const Vector3f& n);
// Normalises *normal (the x axis when it is about zero) and makes *tangent a
// unit vector perpendicular to it.
void OrthoNormalize(Vector3f* normal, Vector3f* tangent);
// Spherical interpolation of direction and linear interpolation of length.
Vector3f Slerp(const Vector3f& from, const Vector3f& to, float t);
