/*
 * Holds the process-wide manager context and its slot accessors, and resolves each slot's required
 * class id from the class name table.
 */
#include "Runtime/BaseClasses/ManagerContext.h"

#include "Runtime/BaseClasses/BaseObject.h"

namespace {

// Indexed by slot, so entry order must follow the Slot enum exactly: entry 17 is Scene because
// kScene is 17.
const char* const kSlotClassNames[ManagerContext::kManagerCount] = {
    "PlayerSettings",      "InputManager",          "TagManager",
    "AudioManager",        "ScriptMapper",          "MonoManager",
    "RenderManager",       "TimeManager",           "AnimationManager",
    "DelayedCallManager",  "PhysicsManager",        "BuildSettings",
    "NotificationManager", "QualitySettings",       "ResourceManager",
    "NetworkManager",      "MasterServerInterface", "Scene",
    "RenderSettings",      "HaloManager",           "LightmapSettings",
};

// Bounds check shared by the getter and setter; a slot such as -1 or 21 reads as null and is not
// written.
bool IsSlot(int slot) { return slot >= 0 && slot < ManagerContext::kManagerCount; }

}  // namespace

ManagerContext::ManagerContext() {
  for (int& classID : m_ManagerClassIDs) classID = -1;
}

ManagerContext& GetManagerContext() {
  // Never deleted, so the context stays reachable while other statics are destroyed.
  static ManagerContext* context = new ManagerContext;
  return *context;
}

Object* GetManagerFromContext(int slot) { return IsSlot(slot) ? GetManagerContext().m_Managers[slot] : nullptr; }

void SetManagerPtrInContext(int slot, Object* manager) {
  if (IsSlot(slot)) GetManagerContext().m_Managers[slot] = manager;
}

void ManagerContextInitializeClasses(ManagerContext& context) {
  for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot) context.m_ManagerClassIDs[slot] = -1;
  for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
    context.m_ManagerClassIDs[slot] = Object::StringToClassID(kSlotClassNames[slot]);
}
