/*
 * Converts quaternions to and from matrices, Euler angles, axis-angle pairs, from-to rotations and
 * look rotations, and interpolates rotations. WriteRotation holds the single quaternion-to-matrix
 * formula, which the 3x3 and 4x4 overloads share through a column stride. FromToQuaternion,
 * QuaternionToEuler and the look rotations all pass through a Matrix3x3f and read the result back
 * with MatrixToQuaternion or MatrixToEuler.
 */
#include "Runtime/Math/Quaternion.h"

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"

namespace {
// Writes the rotation of q into the upper-left 3x3 part of a column-major
// matrix whose columns are stride floats apart.
void WriteRotation(const Quaternionf& q, float* m, int stride) {
  // Doubled components give the 2xy-style terms directly; q is assumed to be of unit length and is
  // not normalised here.
  const float x = q.x * 2.0f, y = q.y * 2.0f, z = q.z * 2.0f;
  const float xx = q.x * x, yy = q.y * y, zz = q.z * z;
  const float xy = q.x * y, xz = q.x * z, yz = q.y * z;
  const float wx = q.w * x, wy = q.w * y, wz = q.w * z;

  m[0] = 1.0f - (yy + zz);
  m[1] = xy + wz;
  m[2] = xz - wy;

  m[stride + 0] = xy - wz;
  m[stride + 1] = 1.0f - (xx + zz);
  m[stride + 2] = yz + wx;

  m[2 * stride + 0] = xz + wy;
  m[2 * stride + 1] = yz - wx;
  m[2 * stride + 2] = 1.0f - (xx + yy);
}
}  // namespace

// Half-angle form. Example: angle pi about (0,0,1) gives (0, 0, 1, 0).
Quaternionf AxisAngleToQuaternion(const Vector3f& axis, float angle) {
  const float halfAngle = angle * 0.5f;
  const float s = std::sin(halfAngle);
  return Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(halfAngle));
}

Vector3f RotateVectorByQuaternion(const Quaternionf& q, const Vector3f& v) {
  // v + 2 w (u x v) + 2 u x (u x v), u the vector part.
  const Vector3f u(q.x, q.y, q.z);
  const Vector3f t = Cross(u, v) * 2.0f;
  return v + t * q.w + Cross(u, t);
}

void QuaternionToMatrix(const Quaternionf& q, Matrix3x3f& m) { WriteRotation(q, m.m_Data, 3); }

void QuaternionToMatrix(const Quaternionf& q, Matrix4x4f& m) {
  WriteRotation(q, m.m_Data, 4);
  // WriteRotation fills only the 3x3 part, so the remaining seven elements are set here.
  m.Get(3, 0) = m.Get(3, 1) = m.Get(3, 2) = 0.0f;
  m.Get(0, 3) = m.Get(1, 3) = m.Get(2, 3) = 0.0f;
  m.Get(3, 3) = 1.0f;
}

void MatrixToQuaternion(const Matrix3x3f& m, Quaternionf& q) {
  const float trace = m.Get(0, 0) + m.Get(1, 1) + m.Get(2, 2);
  // A positive trace keeps sqrt(trace + 1) away from zero. Example: the identity has trace 3,
  // which gives s = 2, w = 1 and x = y = z = 0.
  if (trace > 0.0f) {
    float s = std::sqrt(trace + 1.0f);
    q.w = s * 0.5f;
    s = 0.5f / s;
    q.x = (m.Get(2, 1) - m.Get(1, 2)) * s;
    q.y = (m.Get(0, 2) - m.Get(2, 0)) * s;
    q.z = (m.Get(1, 0) - m.Get(0, 1)) * s;
  } else {
    // Otherwise the largest diagonal element i gives the largest square root, and kNext picks the
    // other two axes in cyclic order. Example: a half turn about x, with diagonal (1, -1, -1),
    // gives i 0, s 2, x 1 and w 0.
    static const int kNext[3] = {1, 2, 0};
    int i = 0;
    if (m.Get(1, 1) > m.Get(0, 0)) i = 1;
    if (m.Get(2, 2) > m.Get(i, i)) i = 2;
    const int j = kNext[i];
    const int k = kNext[j];
    float s = std::sqrt(m.Get(i, i) - m.Get(j, j) - m.Get(k, k) + 1.0f);
    float* axis[3] = {&q.x, &q.y, &q.z};
    *axis[i] = s * 0.5f;
    s = 0.5f / s;
    q.w = (m.Get(k, j) - m.Get(j, k)) * s;
    *axis[j] = (m.Get(j, i) + m.Get(i, j)) * s;
    *axis[k] = (m.Get(k, i) + m.Get(i, k)) * s;
  }
  // Removes the scale left by a matrix that is not exactly orthonormal.
  q = Normalize(q);
}

Quaternionf EulerToQuaternion(const Vector3f& euler) {
  const float cx = std::cos(euler.x * 0.5f), sx = std::sin(euler.x * 0.5f);
  const float cy = std::cos(euler.y * 0.5f), sy = std::sin(euler.y * 0.5f);
  const float cz = std::cos(euler.z * 0.5f), sz = std::sin(euler.z * 0.5f);
  const Quaternionf qx(sx, 0.0f, 0.0f, cx);
  const Quaternionf qy(0.0f, sy, 0.0f, cy);
  const Quaternionf qz(0.0f, 0.0f, sz, cz);
  return (qy * qx) * qz;
}

Vector3f QuaternionToEuler(const Quaternionf& q) {
  Matrix3x3f m;
  QuaternionToMatrix(q, m);
  Vector3f euler;
  // The gimbal-lock flag from MatrixToEuler is discarded.
  MatrixToEuler(m, euler);
  return euler;
}

Quaternionf FromToQuaternion(const Vector3f& from, const Vector3f& to) {
  const float fromLength = Magnitude(from);
  const float toLength = Magnitude(to);
  // The lengths are checked before the divisions, because SetFromToRotation expects unit vectors.
  if (fromLength < Vector3f::epsilon || toLength < Vector3f::epsilon) return Quaternionf::identity();
  Matrix3x3f m;
  m.SetFromToRotation(from / fromLength, to / toLength);
  Quaternionf q;
  MatrixToQuaternion(m, q);
  return q;
}

bool LookRotationToMatrix(const Vector3f& view, const Vector3f& up, Matrix3x3f* m) {
  const float viewLength = Magnitude(view);
  if (viewLength < Vector3f::epsilon) return false;
  const Vector3f z = view / viewLength;

  // up cross z is zero when up is parallel to view.
  Vector3f x = Cross(up, z);
  const float xLength = Magnitude(x);
  if (xLength < Vector3f::epsilon) return false;
  x /= xLength;

  const Vector3f y = Cross(z, x);
  // y is of unit length for perpendicular unit z and x; this test rejects results that lost that
  // to rounding or to non-finite input.
  if (!(Abs(SqrMagnitude(y) - 1.0f) < 0.000001f)) return false;

  m->SetBasis(x, y, z);
  return true;
}

bool LookRotationToQuaternion(const Vector3f& view, const Vector3f& up, Quaternionf* res) {
  Matrix3x3f m;
  if (!LookRotationToMatrix(view, up, &m)) return false;
  MatrixToQuaternion(m, *res);
  return true;
}

Quaternionf Lerp(const Quaternionf& q1, const Quaternionf& q2, float t) {
  // -q2 is the same rotation, and choosing the one with a non-negative dot takes the shorter arc.
  // The linear blend shrinks in length, so it is normalised.
  const Quaternionf target = Dot(q1, q2) < 0.0f ? -q2 : q2;
  return Normalize(q1 * (1.0f - t) + target * t);
}

Quaternionf Slerp(const Quaternionf& q1, const Quaternionf& q2, float t) {
  float d = Dot(q1, q2);
  Quaternionf target = q2;
  if (d < 0.0f) {
    target = -q2;
    d = -d;
  }
  // A d of 0.95 is an angle of about 0.32 rad, where sin(angle) becomes small, so Lerp is used
  // there. target already has a non-negative dot and is not flipped again.
  if (d >= 0.95f) return Lerp(q1, target, t);
  const float angle = std::acos(d);
  return (q1 * std::sin(angle * (1.0f - t)) + target * std::sin(angle * t)) / std::sin(angle);
}
