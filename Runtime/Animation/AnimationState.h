#pragma once
// AnimationState: the playback record of one clip inside one Animation
// component: time, weight, fading, wrap mode, the event cursor and the table
// of clip curves that drive the component's bound curves. Owned by its
// Animation; not serialized. Main thread only.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/IntrusiveList.h"

class Animation;
class AnimationClip;

class AnimationState {
 public:
  // Flags.
  enum {
    kFading = 1,
    kEnabled = 2,
    kStopWhenFaded = 4,
    kAutoCleanup = 8,  // destroy when stopped (queued clones)
    kOwnsCurves = 16,
    kFadeBlend = 32,  // end fade started
    kShouldCleanup = 64,  // marked for destruction
    kHasEvents = 128,
  };
  enum { kDirtyBindCurves = 1, kDirtySort = 2 };
  enum { kBlendMode = 0, kAdditive = 1 };
  typedef void* Curve;  // a clip curve record's curve (see the binder)

  AnimationState();
  ~AnimationState();
  AnimationState(const AnimationState&) = delete;
  AnimationState& operator=(const AnimationState&) = delete;

  void Init(const std::string& name, AnimationClip* clip, double enableTime, int wrapMode, bool isClone);

  void SetEnabled(bool enabled);
  bool GetEnabled() const { return (m_Flags & kEnabled) != 0; }
  void SetTime(double time);
  double GetTime() const { return m_Time; }
  float GetWrappedTime() const { return m_WrappedTime; }
  void SetWrapMode(int mode);
  int GetWrapMode() const { return m_WrapMode; }
  void FadeTo(float target, float length, bool stopWhenFaded);
  void SetWeightImmediate(float weight);
  void SetWeight(float weight) { m_Weight = weight; }
  float GetWeight() const { return m_Weight; }
  void SetEndFadeLength(float length) { m_FadeOutLength = length; }
  float GetEndFadeLength() const { return m_FadeOutLength; }
  void Stop();
  void SetSpeed(float speed) { m_Speed = speed; }
  float GetSpeed() const { return m_Speed; }
  void SetLayer(int layer) { m_Layer = layer; }
  int GetLayer() const { return m_Layer; }
  void SetBlendMode(int mode) { m_BlendMode = mode; }
  int GetBlendMode() const { return m_BlendMode; }
  float GetFadeSpeed() const { return m_FadeSpeed; }
  bool IsFading() const { return (m_Flags & kFading) != 0; }
  double GetEnableTime() const { return m_EnableTime; }
  float GetStopTime() const { return m_StopTime; }

  // Advances by the global time since the last advance; true when the state
  // stopped itself in this call. Returns early (false) when an event
  // handler destroyed the owner or this state's clip: the owner's update
  // checks its own liveness afterwards.
  bool UpdateAnimationState(double globalTime, Animation& owner);

  void CloneFrom(const AnimationState& source);
  void SetupUnstoppedState();
  void CleanupUnstoppedState();
  void AllocateCurves(int count);
  void FreeCurves();
  Curve* GetCurves() const { return m_Curves; }

  AnimationClip* GetClip() const { return m_Clip; }
  const std::string& GetName() const { return m_Name; }
  const std::string& GetParentName() const { return m_ParentName; }
  void SetParentName(const std::string& name) { m_ParentName = name; }
  bool IsClone() const { return m_IsClone; }
  int GetDirtyMask() const { return m_DirtyMask; }
  void ClearDirtyMask() { m_DirtyMask = 0; }
  void SetDirtyMask(int mask) { m_DirtyMask = mask; }
  uint8_t GetFlags() const { return m_Flags; }
  void SetFlags(uint8_t flags) { m_Flags = flags; }
  bool ShouldAutoCleanupNow() const { return (m_Flags & kShouldCleanup) != 0; }
  void SetAutoCleanup() { m_Flags |= kAutoCleanup; }
  void ForceAutoCleanup() { m_Flags |= kShouldCleanup; }
  std::pair<float, float> GetRange() const { return {m_RangeStart, m_RangeEnd}; }
  bool HasEvents() const { return (m_Flags & kHasEvents) != 0; }
  float GetSavedWrappedTime() const { return m_SavedWrappedTime; }

  // The clip-changed hook: states re-read their clip (or lose it).
  static void OnClipChanged(AnimationClip* clip, List<AnimationState>& users);

  // The managed wrapper's handle (0 none), kept by the bindings.
  uint32_t GetWrapperHandle() const { return m_WrapperHandle; }
  void SetWrapperHandle(uint32_t handle) { m_WrapperHandle = handle; }

  // Events fired while this state is being advanced (for tests).
  int GetEventIndex() const { return m_EventIndex; }

 private:
  friend class Animation;
  bool UpdateFading(float delta);
  void UpdateStopTime();
  // Walks the clip's events up to toTime: 0 completed, 1 stopped because a
  // handler set the time, 2 the component or the clip is gone (this state
  // may be destroyed: the caller touches nothing more). The walk's segment
  // starts at wrapped time `from`, which is unwrapped time `fromTime`; a
  // handler that reverses the speed puts the time back on its event there.
  int FireEvents(float toTime, bool forward, Animation& owner, float from, double fromTime);

  uint32_t m_WrapperHandle = 0;
  Curve* m_Curves = nullptr;
  float m_Weight = 0.0f;
  float m_WrappedTime = 0.0f;
  double m_Time = 0.0;
  double m_EnableTime = 0.0;
  int m_Layer = 0;
  float m_Speed = 1.0f;
  float m_StopTime = 0.0f;
  float m_FadeOutLength = 0.0f;
  float m_FadeTarget = 0.0f;
  uint8_t m_Flags = 0;
  bool m_IsClone = false;
  bool m_SyncEventIndex = true;
  // Set by a search that found no event ahead. Set together with the sync
  // request it means "walk on from the cursor" (a handler stopped the state
  // on its event).
  bool m_NoFurtherEvent = false;
  int m_EventIndex = -1;
  int m_DirtyMask = kDirtyBindCurves | kDirtySort;
  int m_WrapMode = 0;
  int m_BlendMode = kBlendMode;
  float m_FadeSpeed = 0.0f;
  float m_SavedWrappedTime = 0.0f;
  float m_SavedWeight = 0.0f;
  float m_RangeStart = 0.0f;
  float m_RangeEnd = 0.0f;
  AnimationClip* m_Clip = nullptr;
  ListNode<AnimationState> m_UsersLink{this};
  std::string m_Name;
  std::string m_ParentName;
  // Counts SetTime calls, so an event walk sees a handler's time change.
  uint32_t m_TimeSetCount = 0;
};

// The wrapped time of t within range for a wrap mode (see the .cpp).
float WrapStateTime(float t, std::pair<float, float> range, int wrapMode);
