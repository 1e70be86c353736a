/*
 * A four-component counterpart of Vector3f with a smaller set of operations. It offers
 * construction, including from a Vector3f plus w, indexing, exact equality, addition, subtraction,
 * scaling by a float, dot product and unclamped lerp. There are no compound operators, division or
 * length helpers.
 */
#pragma once
// Four-component float vector; serialized as "Vector4f" with fields x, y, z, w.
#include "Runtime/Math/FloatConversion.h"
#include "Runtime/Math/Vector3.h"

struct Vector4f {
  float x, y, z, w;

  constexpr Vector4f() : x(0.0f), y(0.0f), z(0.0f), w(0.0f) {}
  constexpr Vector4f(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}
  // Extends a three-vector with a chosen w. Example: point (1,2,3) with w=1 gives (1,2,3,1).
  Vector4f(const Vector3f& v, float inW) : x(v.x), y(v.y), z(v.z), w(inW) {}

  // Any index other than 0, 1 or 2 yields w.
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
  const float& operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }

  float* GetPtr() { return &x; }
  const float* GetPtr() const { return &x; }

  bool operator==(const Vector4f& v) const { return x == v.x && y == v.y && z == v.z && w == v.w; }
  bool operator!=(const Vector4f& v) const { return !(*this == v); }
};

inline Vector4f operator+(const Vector4f& a, const Vector4f& b) {
  return Vector4f(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w);
}
inline Vector4f operator-(const Vector4f& a, const Vector4f& b) {
  return Vector4f(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w);
}
inline Vector4f operator*(const Vector4f& v, float s) { return Vector4f(v.x * s, v.y * s, v.z * s, v.w * s); }
inline float Dot(const Vector4f& a, const Vector4f& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
// Same formula as the Vector3f Lerp, and equally unclamped.
inline Vector4f Lerp(const Vector4f& from, const Vector4f& to, float t) { return to * t + from * (1.0f - t); }
