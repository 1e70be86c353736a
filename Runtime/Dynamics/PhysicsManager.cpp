#include "Runtime/Dynamics/PhysicsManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/ObjectSerialize.h"

IMPLEMENT_CLASS(PhysicsManager)
IMPLEMENT_OBJECT_SERIALIZE(PhysicsManager)

PhysicsManager::PhysicsManager(BaseAllocator* allocator, ObjectCreationMode mode)
    : GlobalGameManager(allocator, mode), m_LayerCollisionMatrix(kNumLayers, 0xFFFFFFFFu) {
  SetMinPenetrationForPenalty(0.01f);
}

// The physics kit is not part of this program yet: these are its answers
// while it does not exist.
float PhysicsManager::GetBounceThreshold() const { return 0.0f; }
void PhysicsManager::SetBounceThreshold(float) {}
float PhysicsManager::GetSleepVelocity() const { return 0.0f; }
void PhysicsManager::SetSleepVelocity(float) {}
float PhysicsManager::GetSleepAngularVelocity() const { return 0.0f; }
void PhysicsManager::SetSleepAngularVelocity(float) {}
float PhysicsManager::GetMaxAngularVelocity() const { return 0.0f; }
void PhysicsManager::SetMaxAngularVelocity(float) {}
float PhysicsManager::GetMinPenetrationForPenalty() const { return 1.0f; }
void PhysicsManager::SetMinPenetrationForPenalty(float) {}

PhysicsManager* GetPhysicsManager() {
  return static_cast<PhysicsManager*>(GetManagerFromContext(ManagerContext::kPhysicsManager));
}
