/*
 * Defines the shared constant vectors and the three helpers too long to inline.
 * OrthoNormalVectorFast builds a perpendicular by zeroing one component. OrthoNormalize falls back
 * to it when the tangent has no usable part off the normal. Slerp falls back to it when the
 * directions are opposite. Slerp rotates the unit start direction with a Matrix3x3 axis-angle
 * rotation, then rescales it.
 */
#include "Runtime/Math/Vector3.h"

#include <limits>

#include "Runtime/Math/Matrix3x3.h"

const float Vector3f::epsilon = 0.00001f;
const Vector3f Vector3f::zero(0.0f, 0.0f, 0.0f);
const Vector3f Vector3f::one(1.0f, 1.0f, 1.0f);
const Vector3f Vector3f::xAxis(1.0f, 0.0f, 0.0f);
const Vector3f Vector3f::yAxis(0.0f, 1.0f, 0.0f);
const Vector3f Vector3f::zAxis(0.0f, 0.0f, 1.0f);
const Vector3f Vector3f::infinityVec(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                                     std::numeric_limits<float>::infinity());

Vector3f OrthoNormalVectorFast(const Vector3f& n) {
  const float kHalfSqrt2 = 0.70710677f;
  // For a unit n with |z| above sqrt(1/2), y²+z² is above 0.5, so the divisor stays well away from
  // zero. Otherwise x²+y² is at least 0.5. Example: n=(0,0,1) gives k=1 and the result (0,-1,0).
  if (Abs(n.z) > kHalfSqrt2) {
    const float k = 1.0f / std::sqrt(n.y * n.y + n.z * n.z);
    return Vector3f(0.0f, -n.z * k, n.y * k);
  }
  const float k = 1.0f / std::sqrt(n.x * n.x + n.y * n.y);
  return Vector3f(-n.y * k, n.x * k, 0.0f);
}

void OrthoNormalize(Vector3f* normal, Vector3f* tangent) {
  const float kMinLength = 0.00001f;
  const float normalLength = Magnitude(*normal);
  if (normalLength > kMinLength)
    *normal /= normalLength;
  else
    *normal = Vector3f(1.0f, 0.0f, 0.0f);

  // Removes the projection onto the normal. Example: normal (1,0,0) and tangent (2,3,0) give
  // remainder (0,3,0), so the tangent becomes (0,1,0).
  const Vector3f remainder = *tangent - *normal * Dot(*normal, *tangent);
  const float remainderLength = Magnitude(remainder);
  // A tangent that is zero or parallel to the normal leaves no remainder, so any perpendicular is
  // taken.
  if (remainderLength < kMinLength)
    *tangent = OrthoNormalVectorFast(*normal);
  else
    *tangent = remainder / remainderLength;
}

Vector3f Slerp(const Vector3f& from, const Vector3f& to, float t) {
  const float kMinLength = 0.00001f;
  const float kParallel = 0.99999f;
  const float fromLength = Magnitude(from);
  const float toLength = Magnitude(to);
  // A zero-length vector has no direction to rotate.
  if (fromLength < kMinLength || toLength < kMinLength) return Lerp(from, to, t);

  const float cosine = Dot(from, to) / (fromLength * toLength);
  // Nearly equal directions would feed acos a value near 1 and give a cross product near zero.
  if (cosine > kParallel) return Lerp(from, to, t);

  const Vector3f unitFrom = from / fromLength;
  Matrix3x3f rotation;
  // For nearly opposite directions the cross product is near zero, so any perpendicular axis
  // serves and the turn is t half-turns.
  if (cosine < -kParallel) {
    rotation.SetAxisAngle(OrthoNormalVectorFast(unitFrom), t * kPI);
  } else {
    const float angle = std::acos(cosine);
    rotation.SetAxisAngle(Normalize(Cross(from, to)), t * angle);
  }
  const Vector3f rotated = rotation.MultiplyVector3(unitFrom);
  // The length moves linearly. Example: lengths 2 and 4 at t=0.5 give length 3.
  return rotated * (fromLength * (1.0f - t) + toLength * t);
}
