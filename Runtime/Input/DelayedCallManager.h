#pragma once
// DelayedCallManager: the global manager (slot 9) that runs callbacks for
// objects at a later time. It stores no fields of its own.
#include "Runtime/BaseClasses/GameManager.h"

class DelayedCallManager : public GlobalGameManager {
  REGISTER_DERIVED_CLASS(DelayedCallManager, GlobalGameManager)
  DECLARE_OBJECT_SERIALIZE(DelayedCallManager)

 public:
  DelayedCallManager(BaseAllocator* allocator, ObjectCreationMode mode) : GlobalGameManager(allocator, mode) {}
  ~DelayedCallManager() override = default;
};

// The manager of slot 9; null before the global managers are loaded.
DelayedCallManager* GetDelayedCallManager();

template <class TransferFunction>
void DelayedCallManager::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
}
