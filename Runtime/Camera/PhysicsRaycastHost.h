#pragma once
// Installed by: Runtime/Dynamics/PhysicsManager.cpp (SetPhysicsRaycastHost, while the manager exists); tests install their own.
// What the lens flares ask of physics: whether a ray is blocked by a
// collider. The physics layer installs its implementation over its
// manager's ray test; until then, and while no physics manager exists, the
// neutral answer is "no hit", so every flare on screen counts as visible.
#include <cstdint>

#include "Runtime/Math/Vector3.h"

class PhysicsRaycastHost {
 public:
  virtual ~PhysicsRaycastHost() = default;
  // Whether any collider on a layer of layerMask is hit within distance
  // along the ray (direction has unit length; an infinite distance means
  // the largest float).
  virtual bool RaycastTest(const Vector3f& origin, const Vector3f& direction, float distance, uint32_t layerMask) {
    (void)origin;
    (void)direction;
    (void)distance;
    (void)layerMask;
    return false;
  }
};

// Never null.
PhysicsRaycastHost& GetPhysicsRaycastHost();
// Not owned; null restores the neutral host.
void SetPhysicsRaycastHost(PhysicsRaycastHost* host);
