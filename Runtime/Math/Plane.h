#pragma once
// A plane with a unit normal and a distance: p is on the inner side when
// Dot(normal, p) + distance >= 0. A view frustum is six planes whose normals
// point inwards.
#include "Runtime/Math/Vector3.h"

struct Plane {
  Vector3f normal;
  float distance;

  constexpr Plane() : distance(0.0f) {}
  constexpr Plane(const Vector3f& inNormal, float inDistance) : normal(inNormal), distance(inDistance) {}

  float GetDistanceToPoint(const Vector3f& p) const { return Dot(normal, p) + distance; }
  // A plane through point with the given unit normal.
  void SetNormalAndPosition(const Vector3f& inNormal, const Vector3f& point) {
    normal = inNormal;
    distance = -Dot(inNormal, point);
  }
};
