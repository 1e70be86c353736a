/*
 * Vector, quaternion and pose arithmetic shared by the kits. A pose is applied to a point as
 * rotation, then translation. Composing poses and inverting them both assume unit quaternions,
 * because the conjugate serves as the inverse.
 */
#pragma once
// Pose arithmetic the kits share (quaternions of unit length).
#include <cmath>

#include "Platform/PhysicsKit/PhysicsKit.h"

namespace physkit {

inline Vec3 operator+(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(const Vec3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline Quat operator*(const Quat& a, const Quat& b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
          a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
inline Quat Conjugate(const Quat& q) { return {-q.x, -q.y, -q.z, q.w}; }
// Rotates v using t = 2(u×v), then v + w·t + u×t. For example, 90° about z is (0,0,0.7071,0.7071);
// applied to v=(1,0,0) it gives t=(0,1.414,0), and the result is (0,1,0).
inline Vec3 Rotate(const Quat& q, const Vec3& v) {
  const Vec3 u{q.x, q.y, q.z};
  const Vec3 t = Cross(u, v) * 2.0f;
  return v + t * q.w + Cross(u, t);
}
inline Pose operator*(const Pose& a, const Pose& b) { return {a.position + Rotate(a.rotation, b.position), a.rotation * b.rotation}; }
// Undoes the pose so that p * Inverse(p) is the identity. For p at (1,0,0) with no rotation, the
// inverse is at (-1,0,0).
inline Pose Inverse(const Pose& p) {
  const Quat inv = Conjugate(p.rotation);
  return {Rotate(inv, p.position * -1.0f), inv};
}

}  // namespace physkit
