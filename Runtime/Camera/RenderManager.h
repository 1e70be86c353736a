#pragma once
// RenderManager: the global manager (slot 6) that owns the live cameras and
// the order in which they render. It stores no fields of its own.
#include "Runtime/BaseClasses/GameManager.h"

class RenderManager : public GlobalGameManager {
  REGISTER_DERIVED_CLASS(RenderManager, GlobalGameManager)
  DECLARE_OBJECT_SERIALIZE(RenderManager)

 public:
  RenderManager(BaseAllocator* allocator, ObjectCreationMode mode) : GlobalGameManager(allocator, mode) {}
  ~RenderManager() override = default;
};

// The manager of slot 6; null before "mainData" has been preloaded.
RenderManager* GetRenderManager();

template <class TransferFunction>
void RenderManager::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
}
