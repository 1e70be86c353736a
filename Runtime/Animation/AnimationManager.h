#pragma once
// AnimationManager: the global manager (slot 8) that drives the animation
// components. Components link themselves into one of its two lists: the
// fixed-step list (they animate physics) or the per-frame list. Update
// serves the list that matches the time manager's state. It stores no
// fields of its own.
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/IntrusiveList.h"

class Animation;

class AnimationManager : public GlobalGameManager {
  REGISTER_DERIVED_CLASS(AnimationManager, GlobalGameManager)
  DECLARE_OBJECT_SERIALIZE(AnimationManager)

 public:
  typedef List<Animation> AnimationList;

  AnimationManager(BaseAllocator* allocator, ObjectCreationMode mode) : GlobalGameManager(allocator, mode) {}
  // Unlinks every component.
  ~AnimationManager() override;

  // Each registered component of the fixed-step list while the time manager
  // is in a fixed step, else of the per-frame list, with the current time,
  // in registration order. A component unlinked during the pass is skipped;
  // one linked during it is first updated in the next pass.
  virtual void Update();

  // Links (after unlinking) the component's manager link into a list.
  void AddAnimation(Animation& animation, bool fixedStep);
  const AnimationList& GetFrameList() const { return m_Animations; }
  const AnimationList& GetFixedList() const { return m_FixedAnimations; }

 private:
  AnimationList m_Animations;
  AnimationList m_FixedAnimations;
};

// The manager of slot 8; null before the global managers are loaded.
AnimationManager* GetAnimationManager();

template <class TransferFunction>
void AnimationManager::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
}
