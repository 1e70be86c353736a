/*
 * Keeps a behaviour's place in the managers in step with its enabled flag and its game object's
 * active state. SetEnabled, PostLoad and Deactivate all go through UpdateEnabledState, which
 * records the new membership in m_IsAdded and then calls the subclass's AddToManager or
 * RemoveFromManager.
 */
#include "Runtime/BaseClasses/Behaviour.h"

#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/ObjectSerialize.h"

IMPLEMENT_CLASS_HAS_INIT(Behaviour)

Behaviour::Behaviour(BaseAllocator* allocator, ObjectCreationMode mode) : Component(allocator, mode) {}

void Behaviour::InitializeClass() { CreateBehaviourManagers(); }

void Behaviour::CleanupClass() { DestroyBehaviourManagers(); }

void Behaviour::UpdateEnabledState(bool active) {
  const bool shouldRun = active && GetEnabled();
  if (shouldRun == IsAddedToManager()) return;
  if (shouldRun) {
    // Set before AddToManager, so IsAddedToManager already reports the new state during the
    // subclass's call.
    m_IsAdded = 1;
    AddToManager();
  } else {
    m_IsAdded = 0;
    RemoveFromManager();
  }
}

void Behaviour::SetEnabled(bool enabled) {
  if (enabled == GetEnabled()) return;
  m_Enabled = enabled ? 1 : 0;
  UpdateEnabledState(IsActive());
}

void Behaviour::PostLoad(int mode) {
  Super::PostLoad(mode);
  UpdateEnabledState(IsActive());
}

void Behaviour::Deactivate(int operation) {
  Super::Deactivate(operation);
  UpdateEnabledState(false);
}

IMPLEMENT_OBJECT_SERIALIZE(Behaviour)
