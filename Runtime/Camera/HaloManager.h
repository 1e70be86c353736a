#pragma once
// HaloManager: the level manager (slot 19) that draws the halos of the
// scene. Its records are made at run time; it stores no fields of its own.
#include "Runtime/BaseClasses/GameManager.h"

class HaloManager : public LevelGameManager {
  REGISTER_DERIVED_CLASS(HaloManager, LevelGameManager)
  DECLARE_OBJECT_SERIALIZE(HaloManager)

 public:
  HaloManager(BaseAllocator* allocator, ObjectCreationMode mode) : LevelGameManager(allocator, mode) {}
  ~HaloManager() override = default;
};

// The manager of slot 19; null while no level is loaded.
HaloManager* GetHaloManager();

template <class TransferFunction>
void HaloManager::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
}
