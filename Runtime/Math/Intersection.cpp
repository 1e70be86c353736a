/*
 * Tests boxes against points, spheres, planes and other boxes, all in centre and half-size form.
 */
#include "Runtime/Math/Intersection.h"

float CalculateSqrDistance(const Vector3f& point, const AABB& box) {
  const Vector3f d = point - box.m_Center;
  float sqrDistance = 0.0f;
  for (int i = 0; i < 3; ++i) {
    // This is the distance beyond the box face along axis i. Axes where the point is inside add
    // nothing. Example: centre 0, extent 1 and point (3,0.5,0) give 4.
    const float beyond = Abs(d[i]) - box.m_Extent[i];
    if (beyond > 0.0f) sqrDistance += beyond * beyond;
  }
  return sqrDistance;
}

bool IntersectAABBSphere(const AABB& box, const Vector3f& center, float radius) {
  // The test is strict, so a sphere that only touches the box does not count.
  return CalculateSqrDistance(center, box) < radius * radius;
}

bool IntersectAABBPlaneBounds(const AABB& box, const Plane* planes, int planeCount) {
  const Vector3f& c = box.m_Center;
  const Vector3f& e = box.m_Extent;
  for (int i = 0; i < planeCount; ++i) {
    const Vector3f& n = planes[i].normal;
    const float distance = Dot(n, c) + planes[i].distance;
    // This is the box's reach along the normal. The box is rejected only when even its farthest
    // corner lies behind the plane.
    const float radius = Abs(n.x) * e.x + Abs(n.y) * e.y + Abs(n.z) * e.z;
    if (distance + radius < 0.0f) return false;
  }
  return true;
}

bool IntersectAABBFrustum(const AABB& box, const Plane* frustumPlanes) {
  return IntersectAABBPlaneBounds(box, frustumPlanes, 6);
}

bool IntersectAABBAABB(const AABB& a, const AABB& b) {
  for (int i = 0; i < 3; ++i)
    if (!(Abs(b.m_Center[i] - a.m_Center[i]) < a.m_Extent[i] + b.m_Extent[i])) return false;
  return true;
}
