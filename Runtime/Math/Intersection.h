#pragma once
// Culling tests of boxes against planes, spheres and other boxes.
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Plane.h"

// Squared distance from point to the box; 0 inside.
float CalculateSqrDistance(const Vector3f& point, const AABB& box);
// True when the squared distance is strictly below radius squared.
bool IntersectAABBSphere(const AABB& box, const Vector3f& center, float radius);
// Conservative: false only when the box lies wholly on the outer side of one
// of the planes; a box touching a plane from outside passes.
bool IntersectAABBPlaneBounds(const AABB& box, const Plane* planes, int planeCount);
// IntersectAABBPlaneBounds with the six frustum planes.
bool IntersectAABBFrustum(const AABB& box, const Plane* frustumPlanes);
// Strict on every axis: boxes that only touch do not intersect.
bool IntersectAABBAABB(const AABB& a, const AABB& b);
