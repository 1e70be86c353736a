/*
 * Keeps the animation components in a per-frame list and a fixed-step list, and updates the list
 * that matches the time manager's state with the current time. Without a time manager the time is
 * 0 and the per-frame list is used.
 */
#include "Runtime/Animation/AnimationManager.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/ObjectSerialize.h"

IMPLEMENT_CLASS(AnimationManager)
IMPLEMENT_OBJECT_SERIALIZE(AnimationManager)

AnimationManager::~AnimationManager() {
  m_Animations.Clear();
  m_FixedAnimations.Clear();
}

void AnimationManager::AddAnimation(Animation& animation, bool fixedStep) {
  (fixedStep ? m_FixedAnimations : m_Animations).PushBack(animation.GetManagerLink());
}

void AnimationManager::Update() {
  const TimeManager* time = GetTimeManager();
  const double now = time ? time->GetCurTime() : 0.0;
  AnimationList& list = time && time->IsInFixedStep() ? m_FixedAnimations : m_Animations;
  AnimationList pending;
  // The live list is swapped out so each link can be pushed back before its update. The loop
  // relies on that push taking the link off pending.
  pending.Swap(list);
  while (!pending.empty()) {
    Animation& animation = *pending.front().GetData();
    list.PushBack(animation.GetManagerLink());
    animation.UpdateAnimation(now);
  }
}

AnimationManager* GetAnimationManager() {
  return static_cast<AnimationManager*>(GetManagerFromContext(ManagerContext::kAnimationManager));
}
