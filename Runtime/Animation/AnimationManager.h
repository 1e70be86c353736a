#pragma once
// AnimationManager: the global manager (slot 8) that drives the animation
// components. It stores no fields of its own.
#include "Runtime/BaseClasses/GameManager.h"

class AnimationManager : public GlobalGameManager {
  REGISTER_DERIVED_CLASS(AnimationManager, GlobalGameManager)
  DECLARE_OBJECT_SERIALIZE(AnimationManager)

 public:
  AnimationManager(BaseAllocator* allocator, ObjectCreationMode mode) : GlobalGameManager(allocator, mode) {}
  ~AnimationManager() override = default;
};

// The manager of slot 8; null before the global managers are loaded.
AnimationManager* GetAnimationManager();

template <class TransferFunction>
void AnimationManager::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
}
