/*
 * Registers the manager base classes, clears every manager-context slot that still points at a
 * manager being destroyed, and supplies a default name and raycast result.
 */
#include "Runtime/BaseClasses/GameManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"

IMPLEMENT_CLASS(GameManager)
IMPLEMENT_CLASS(GlobalGameManager)
IMPLEMENT_CLASS(LevelGameManager)

GameManager::~GameManager() {
  ManagerContext& context = GetManagerContext();
  for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
    if (context.m_Managers[slot] == this) context.m_Managers[slot] = nullptr;
}

const char* GameManager::GetName() const { return GetClassName().c_str(); }

bool GameManager::RaycastTest(const Ray&, float, int) { return false; }
