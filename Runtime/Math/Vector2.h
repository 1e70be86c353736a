/*
 * Gives Vector2f inline arithmetic, dot product, length, component-wise product, interpolation and
 * tolerance comparison. The compound operators change the vector and return it, and all the others
 * return new values.
 */
#pragma once
// Two-component float vector; serialized as "Vector2f" with fields x, y.
#include "Runtime/Math/FloatConversion.h"

struct Vector2f {
  float x, y;

  constexpr Vector2f() : x(0.0f), y(0.0f) {}
  constexpr Vector2f(float inX, float inY) : x(inX), y(inY) {}

  // Any index other than 0 yields y, so operator[](2) returns y rather than failing.
  float& operator[](int i) { return i == 0 ? x : y; }
  const float& operator[](int i) const { return i == 0 ? x : y; }

  Vector2f& operator+=(const Vector2f& v) { x += v.x; y += v.y; return *this; }
  Vector2f& operator-=(const Vector2f& v) { x -= v.x; y -= v.y; return *this; }
  Vector2f& operator*=(float s) { x *= s; y *= s; return *this; }
  Vector2f& operator/=(float s) { x /= s; y /= s; return *this; }
  Vector2f operator-() const { return Vector2f(-x, -y); }

  // Exact float equality; computed values need CompareApproximately instead.
  bool operator==(const Vector2f& v) const { return x == v.x && y == v.y; }
  bool operator!=(const Vector2f& v) const { return !(*this == v); }

  static const Vector2f zero;
  static const Vector2f infinityVec;
  static const Vector2f xAxis;
  static const Vector2f yAxis;
};

inline Vector2f operator+(const Vector2f& a, const Vector2f& b) { return Vector2f(a.x + b.x, a.y + b.y); }
inline Vector2f operator-(const Vector2f& a, const Vector2f& b) { return Vector2f(a.x - b.x, a.y - b.y); }
inline Vector2f operator*(const Vector2f& v, float s) { return Vector2f(v.x * s, v.y * s); }
inline Vector2f operator*(float s, const Vector2f& v) { return Vector2f(v.x * s, v.y * s); }
inline Vector2f operator/(const Vector2f& v, float s) { return Vector2f(v.x / s, v.y / s); }

inline float Dot(const Vector2f& a, const Vector2f& b) { return a.x * b.x + a.y * b.y; }
// Comparing squared lengths avoids the square root taken in Magnitude.
inline float SqrMagnitude(const Vector2f& v) { return Dot(v, v); }
inline float Magnitude(const Vector2f& v) { return std::sqrt(SqrMagnitude(v)); }
inline Vector2f Scale(const Vector2f& a, const Vector2f& b) { return Vector2f(a.x * b.x, a.y * b.y); }
// t is not clamped: from (0,0) to (2,4), t 0.5 gives (1,2) and t 2 extrapolates to (4,8).
inline Vector2f Lerp(const Vector2f& from, const Vector2f& to, float t) { return to * t + from * (1.0f - t); }
// Both components must pass the scalar test with the same epsilon.
inline bool CompareApproximately(const Vector2f& a, const Vector2f& b, float epsilon = 0.000001f) {
  return CompareApproximately(a.x, b.x, epsilon) && CompareApproximately(a.y, b.y, epsilon);
}
