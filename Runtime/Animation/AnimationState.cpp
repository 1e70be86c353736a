/*
 * Advances an animation state through its clip. Each update turns elapsed global time into state
 * time, wraps it by the wrap mode, fires the clip events crossed on the way and then steps the
 * weight fade. Event handlers may set the time, change the speed or destroy the component or clip,
 * so before each call the walk records the time-set counter and the instance IDs, and checks them
 * afterwards. The range, stop time and event flag come from the clip and are refreshed for every
 * user when the clip changes. The curve array is either owned or shared from another state.
 */
#include "Runtime/Animation/AnimationState.h"

#include <cmath>
#include <limits>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationScriptHost.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace {

constexpr float kStateInfinity = std::numeric_limits<float>::infinity();

enum WalkResult { kWalkCompleted, kWalkStopped, kWalkGone };

// a - floor(a / length) * length in double precision; a zero length wraps
// to the start.
double RepeatTimeDouble(double a, double length) {
  // Example: a of -0.25 with length 1 gives -0.25 - (-1)*1 = 0.75. A zero length would divide by
  // zero, so it returns 0 instead.
  if (length == 0.0) return 0.0;
  return a - std::floor(a / length) * length;
}

// Gives the whole period of the range that a time quotient falls in. Positive quotients truncate;
// negative ones are lowered by just under one before truncating, so -0.5 gives -1 and -1.0 stays
// -1.
long PeriodOf(double quotient) {
  return quotient < 0.0 ? static_cast<long>(quotient - 0.99999994) : static_cast<long>(quotient);
}

int SignOf(float value) { return value > 0.0f ? 1 : (value < 0.0f ? -1 : 0); }

double CurrentTime() {
  const TimeManager* time = GetTimeManager();
  return time ? time->GetCurTime() : 0.0;
}

}  // namespace

// Times inside [start, end) pass through. Outside that range, modes 1 and 8 clamp to the nearer
// end, 2 repeats from start, 4 ping-pongs from start, and any other mode leaves the time as it is.
// Example: range 1..3, mode 2, t 4.5 gives 1 + RepeatTime(3.5, 2) = 2.5.
float WrapStateTime(float t, std::pair<float, float> range, int wrapMode) {
  const float start = range.first;
  const float end = range.second;
  if (!(t >= end || t < start)) return t;
  switch (wrapMode) {
    case 1:
    case 8: return t >= end ? end : start;
    case 2: return start + RepeatTime(t - start, end - start);
    case 4: return start + PingPongTime(t - start, end - start);
    default: return t;
  }
}

AnimationState::AnimationState() = default;

// Unlinks the state from the clip's user list so OnClipChanged no longer reaches it, and hands any
// managed wrapper handle back to the script host.
AnimationState::~AnimationState() {
  m_Clip = nullptr;
  FreeCurves();
  m_UsersLink.RemoveFromList();
  if (m_WrapperHandle) GetAnimationScriptHost().ReleaseStateWrapper(m_WrapperHandle);
  m_WrapperHandle = 0;
}

// The clip's range is copied before SetWrapMode and SetTime run, because the wrapped time and the
// stop time are derived from the range fields.
void AnimationState::Init(const std::string& name, AnimationClip* clip, double enableTime, int wrapMode,
                          bool isClone) {
  m_IsClone = isClone;
  m_Clip = clip;
  bool hasEvents = false;
  if (clip) {
    const std::pair<float, float> range = clip->GetRange();
    m_RangeStart = range.first;
    m_RangeEnd = range.second;
    clip->GetUsers().PushBack(m_UsersLink);
    hasEvents = !clip->GetEvents().empty();
  }
  m_Name = name;
  m_EventIndex = -1;
  m_SyncEventIndex = true;
  m_NoFurtherEvent = false;
  m_Time = 0.0;
  m_BlendMode = kBlendMode;
  m_Layer = 0;
  m_EnableTime = enableTime;
  m_Speed = 1.0f;
  m_Flags = static_cast<uint8_t>(kOwnsCurves | (hasEvents ? kHasEvents : 0));
  m_Weight = 0.0f;
  m_FadeOutLength = 0.0f;
  m_WrappedTime = 0.0f;
  SetWrapMode(wrapMode);
  SetTime(0.0);
  m_DirtyMask = kDirtyBindCurves | kDirtySort;
}

// Enabling a disabled state restarts its enable time at now. The first update then measures
// elapsed time from the enabling rather than from an old update.
void AnimationState::SetEnabled(bool enabled) {
  if (enabled && !GetEnabled()) m_EnableTime = CurrentTime();
  if (enabled)
    m_Flags |= kEnabled;
  else
    m_Flags &= static_cast<uint8_t>(~kEnabled);
}

// Besides storing the time, this makes the next event walk rebuild its index from the new wrapped
// time. It also bumps m_TimeSetCount, which the update and the event walk compare to learn that a
// handler set the time.
void AnimationState::SetTime(double time) {
  m_Time = time;
  m_WrappedTime = WrapStateTime(static_cast<float>(time), GetRange(), m_WrapMode);
  m_SyncEventIndex = true;
  m_NoFurtherEvent = false;
  ++m_TimeSetCount;
}

// Modes 0 and 1 stop at the range end that the speed heads towards. Modes 2, 4 and 8 get an
// infinite stop time in the playing direction. Any other mode uses the range end.
void AnimationState::UpdateStopTime() {
  const bool backward = m_Speed < 0.0f;
  switch (m_WrapMode) {
    case 0:
    case 1: m_StopTime = backward ? m_RangeStart : m_RangeEnd; break;
    case 2:
    case 4:
    case 8: m_StopTime = backward ? -kStateInfinity : kStateInfinity; break;
    default: m_StopTime = m_RangeEnd; break;
  }
}

void AnimationState::SetWrapMode(int mode) {
  m_WrapMode = mode;
  m_WrappedTime = WrapStateTime(static_cast<float>(m_Time), GetRange(), m_WrapMode);
  UpdateStopTime();
}

// The fade speed is the weight change per second: fading from weight 0 to target 1 over 0.5 s
// gives 2. Lengths up to 0.001 multiply by 1000 instead of dividing.
void AnimationState::FadeTo(float target, float length, bool stopWhenFaded) {
  const float newSpeed = static_cast<double>(length) > 0.001 ? (target - m_Weight) / length : (target - m_Weight) * 1000.0f;
  // A fade already running toward the same target keeps its speed when that speed is faster, so a
  // repeated request cannot slow it down.
  if (!(IsFading() && std::fabs(m_FadeTarget - target) < 0.0001f && std::fabs(m_FadeSpeed) > std::fabs(newSpeed)))
    m_FadeSpeed = newSpeed;
  m_FadeTarget = target;
  m_Flags |= kFading;
  if (stopWhenFaded)
    m_Flags |= kStopWhenFaded;
  else
    m_Flags &= static_cast<uint8_t>(~kStopWhenFaded);
  // UpdateFading sets this mark again right after calling FadeTo for its automatic fade-out.
  m_Flags &= static_cast<uint8_t>(~kFadeBlend);
  // A near-zero speed, as when the target equals the weight, becomes 1000. The next update with
  // elapsed time then reaches the target and ends the fade.
  if (std::fabs(m_FadeSpeed) < 0.0001f) m_FadeSpeed = 1000.0f;
}

void AnimationState::SetWeightImmediate(float weight) {
  m_Weight = weight;
  m_Flags &= static_cast<uint8_t>(~(kFading | kFadeBlend | kStopWhenFaded));
}

// An enabled state marked for auto cleanup is flagged for cleanup. The time is reset through
// SetTime, so an event walk in progress sees the time-set counter move.
void AnimationState::Stop() {
  if (GetEnabled() && (m_Flags & kAutoCleanup)) m_Flags |= kShouldCleanup;
  m_Flags &= static_cast<uint8_t>(~kEnabled);
  SetTime(0.0);
  m_Flags &= static_cast<uint8_t>(~(kFading | kStopWhenFaded));
}

// Returns true only when a fade that stops the state finishes in this call.
bool AnimationState::UpdateFading(float delta) {
  // For modes below 2, a fade to zero over m_FadeOutLength starts once the time comes within that
  // length of the stop time. Example: stop time 2, length 0.3, playing forward: at time 1.8 (past
  // 1.7) the fade starts. kFadeBlend keeps the fade from restarting on every update.
  if (!(m_Flags & kFadeBlend) && m_WrapMode < 2) {
    const bool due = m_Speed >= 0.0f ? m_Time > static_cast<double>(m_StopTime) - m_FadeOutLength
                                     : m_Time < static_cast<double>(m_StopTime) + m_FadeOutLength;
    if (due) {
      FadeTo(0.0f, m_FadeOutLength, true);
      m_Flags |= kFadeBlend;
    }
  }
  if (IsFading()) {
    // The fade advances by real elapsed time, not by the speed-scaled step, and is clamped to the
    // target when it overshoots.
    m_Weight += delta * m_FadeSpeed;
    if ((m_FadeSpeed > 0.0f && m_Weight > m_FadeTarget) || (m_FadeSpeed <= 0.0f && m_Weight < m_FadeTarget)) {
      m_Weight = m_FadeTarget;
      m_Flags &= static_cast<uint8_t>(~(kFading | kFadeBlend));
      if (m_Flags & kStopWhenFaded) {
        // The wrapped time is saved before Stop resets the time, so SetupUnstoppedState can swap
        // it back in.
        m_SavedWrappedTime = m_WrappedTime;
        Stop();
        return true;
      }
    }
  }
  return false;
}

// Fires events from the current index up to and including toTime. Returns kWalkCompleted when no
// further event is in reach, kWalkStopped when a handler set the time, and kWalkGone when the
// component or clip was destroyed. from and fromTime are the wrapped time and state time where
// this walk starts.
int AnimationState::FireEvents(float toTime, bool forward, Animation& owner, float from, double fromTime) {
  AnimationClip* clip = m_Clip;
  if (!clip) return kWalkCompleted;
  const int count = static_cast<int>(clip->GetEvents().size());
  if (m_SyncEventIndex && m_NoFurtherEvent) {
    // A handler stopped the state on its event: that event is next.
    m_SyncEventIndex = false;
    m_NoFurtherEvent = false;
  } else if (m_SyncEventIndex) {
    // Forward takes the first event at or after the wrapped time; backward takes the last one at
    // or before it. Example: events at 0.5 and 1.0 with wrapped time 0.7 give index 1 forward and
    // 0 backward.
    const AnimationClip::Events& events = clip->GetEvents();
    const float w = m_WrappedTime;
    if (forward) {
      m_EventIndex = count;
      for (int i = 0; i < count; ++i)
        if (events[static_cast<size_t>(i)].time >= w) {
          m_EventIndex = i;
          break;
        }
    } else {
      m_EventIndex = -1;
      for (int i = count - 1; i >= 0; --i)
        if (events[static_cast<size_t>(i)].time <= w) {
          m_EventIndex = i;
          break;
        }
    }
    m_NoFurtherEvent = m_EventIndex < 0 || m_EventIndex >= count;
    m_SyncEventIndex = false;
  }
  const int speedSign = SignOf(m_Speed);
  while (m_EventIndex >= 0 && m_EventIndex < count) {
    AnimationEvent& event = clip->GetEvents()[static_cast<size_t>(m_EventIndex)];
    // Events exactly at toTime fire; the walk ends at the first event beyond it.
    if (forward ? event.time > toTime : event.time < toTime) break;
    const float eventTime = event.time;
    // Captured before the call: the IDs detect destruction, and the counter and time show whether
    // and how the handler moved the state.
    const int ownerID = owner.GetInstanceID();
    const int clipID = clip->GetInstanceID();
    const uint32_t timeSets = m_TimeSetCount;
    const double timeBefore = m_Time;
    FireAnimationEvent(event, *this, owner);
    // A handler may have destroyed the component (and with it this state)
    // or the clip: nothing of either is touched again.
    if (!StillExists(ownerID, &owner)) return kWalkGone;
    if (!StillExists(clipID, clip) || m_Clip != clip) return kWalkGone;
    // The handler left the time alone, so the walk moves on to the next event in its direction.
    if (m_TimeSetCount == timeSets) {
      m_EventIndex += forward ? 1 : -1;
      continue;
    }
    // The time is compared in single precision, the precision scripts see.
    const bool sameTime = static_cast<float>(m_Time) == static_cast<float>(timeBefore);
    if (sameTime && SignOf(m_Speed) != speedSign) {
      // The handler only reversed (or halted) the state: it stands on this
      // event, and the time it has not yet walked is dropped.
      m_WrappedTime = eventTime;
      // Places the state time on the event, measured from the walk's start. Example: fromTime
      // 10.0, from 0.2, event at 0.5, playing forward gives m_Time 10.3.
      m_Time = fromTime + speedSign * static_cast<double>(std::fabs(eventTime - from));
      // Halted: the index is left on this event, and the flags make the next walk keep the index
      // rather than rebuild it.
      if (m_Speed == 0.0f) {
        m_SyncEventIndex = true;
        m_NoFurtherEvent = true;
      } else {
        // Reversed: the index steps one event in the new direction, so the event just fired does
        // not fire again at once.
        m_EventIndex -= forward ? 1 : -1;
        m_SyncEventIndex = false;
        m_NoFurtherEvent = false;
      }
    }
    // Any other time set by a handler leaves SetTime's resync to the next walk and abandons the
    // rest of this one.
    return kWalkStopped;
  }
  return kWalkCompleted;
}

// Returns true only when the fade stops the state. It returns false when an event handler
// destroyed the component or the clip.
bool AnimationState::UpdateAnimationState(double globalTime, Animation& owner) {
  const float delta = static_cast<float>(globalTime - m_EnableTime);
  m_EnableTime = globalTime;
  const float step = delta * m_Speed;
  // A zero step (no elapsed time, or zero speed) neither wraps nor fires events, but the fade
  // below still runs.
  if (step != 0.0f) {
    const double oldTime = m_Time;
    m_Time += step;
    const float w = m_WrappedTime;
    float next = w + step;
    const float start = m_RangeStart;
    const float end = m_RangeEnd;
    const bool forward = m_Speed >= 0.0f;
    const bool events = HasEvents() && m_Clip != nullptr;
    const uint32_t timeSets = m_TimeSetCount;
    bool gone = false;
    // One walk of the events; false unless it completed. Once the walk
    // reports the component or clip gone, this state is not touched again.
    // A walk after a turn starts at the turn point, `turned` seconds of
    // state time after the update's start.
    auto walk = [&](float to, bool walkForward, float from, float turned) {
      if (gone) return false;
      const double fromTime = oldTime + (forward ? 1.0 : -1.0) * static_cast<double>(turned);
      const int result = FireEvents(to, walkForward, owner, from, fromTime);
      gone = result == kWalkGone;
      return result == kWalkCompleted;
    };
    switch (m_WrapMode) {
      // Repeat: outside the range, next is wrapped from the unwrapped time, the events up to the
      // crossed end fire, and then the walk restarts from the far end. Example: range 0..1,
      // wrapped time 0.9, m_Time 5.2: events from 0.9 to 1 fire, then from 0 to 0.2. Only one wrap
      // is walked, however long the step.
      case 2:
        if (start <= next && next < end) {
          if (events) walk(next, forward, w, 0.0f);
        } else {
          const bool below = next < start;
          next = start + static_cast<float>(RepeatTimeDouble(m_Time - start, static_cast<double>(end) - start));
          const float turn = below ? start : end;
          // The second walk runs only when the first completed, so a handler that set the time or
          // destroyed something ends the events here.
          if (events && walk(turn, !below, w, 0.0f)) {
            const int count = static_cast<int>(m_Clip->GetEvents().size());
            m_EventIndex = below ? count - 1 : 0;
            m_SyncEventIndex = false;
            m_NoFurtherEvent = false;
            walk(next, !below, below ? end : start, std::fabs(turn - w));
          }
        }
        break;
      case 1:
      case 8:
        // The wrapped time holds at the nearer end, while the events are walked to the unclamped
        // time so every remaining event fires.
        next = static_cast<float>(m_Time < start ? start : (m_Time > end ? end : m_Time));
        if (events) walk(static_cast<float>(m_Time), forward, w, 0.0f);
        break;
      // The wrapped time moves by the step without wrapping or clamping.
      case 0:
        if (events) walk(next, forward, w, 0.0f);
        break;
      // p0 and p1 number the range lengths that the old and new times lie in, and an odd p1
      // reverses the direction. Example: range 0..1, old time 0.8, new time 1.3 forward: events up
      // to 1 fire, then events back from 1 to 0.7.
      case 4: {
        const double length = static_cast<double>(end) - start;
        next = start + PingPongTime(static_cast<float>(m_Time - start), end - start);
        if (!events) break;
        const long p0 = length > 0.0 ? PeriodOf((oldTime - start) / length) : 0;
        const long p1 = length > 0.0 ? PeriodOf((m_Time - start) / length) : 0;
        bool newForward = forward;
        if (p1 % 2 != 0) newForward = !newForward;
        if (p0 == p1) {
          walk(next, newForward, w, 0.0f);
        } else if (!newForward) {
          if (walk(end, true, w, 0.0f)) {
            const AnimationClip::Events& list = m_Clip->GetEvents();
            int index = static_cast<int>(list.size()) - 1;
            // An event exactly at the turning end already fired on the way up, so the backward
            // walk starts one event before it.
            if (index > 0 && list.back().time == end) --index;
            m_EventIndex = index;
            m_SyncEventIndex = false;
            m_NoFurtherEvent = false;
            walk(next, false, end, std::fabs(end - w));
          }
        } else {
          if (walk(start, false, w, 0.0f)) {
            const AnimationClip::Events& list = m_Clip->GetEvents();
            int index = 0;
            // Likewise, an event exactly at start already fired on the way down and is skipped.
            if (list.size() > 1 && list.front().time == start) index = 1;
            m_EventIndex = index;
            m_SyncEventIndex = false;
            m_NoFurtherEvent = false;
            walk(next, true, start, std::fabs(w - start));
          }
        }
        break;
      }
      default:
        ErrorString("Unknown wrapMode");
        next = w;
        break;
    }
    // The component or its clip went away inside an event handler: this
    // state may be gone; nothing more is done.
    if (gone) return false;
    // A handler that set the time already updated the wrapped time through SetTime, so next is not
    // applied over it.
    if (m_TimeSetCount == timeSets) m_WrappedTime = next;
  }
  return UpdateFading(delta);
}

// Shares the source's curve array without owning it. FreeCurves will not delete it, so the source
// must keep the array alive while this state uses it.
void AnimationState::CloneFrom(const AnimationState& source) {
  FreeCurves();
  m_Curves = source.m_Curves;
  m_Flags &= static_cast<uint8_t>(~kOwnsCurves);
}

// Must be paired with CleanupUnstoppedState. This swaps in the wrapped time saved when a fade
// stopped the state, sets the weight aside for a fixed small weight and enables the state; the
// cleanup swaps both back and disables it.
void AnimationState::SetupUnstoppedState() {
  std::swap(m_WrappedTime, m_SavedWrappedTime);
  m_SavedWeight = m_Weight;
  m_Weight = 0.0001001f;
  m_Flags |= kEnabled;
}

void AnimationState::CleanupUnstoppedState() {
  std::swap(m_WrappedTime, m_SavedWrappedTime);
  m_Weight = m_SavedWeight;
  m_Flags &= static_cast<uint8_t>(~kEnabled);
}

// The curves are value-initialized and owned by this state. A count of zero or less leaves no
// array.
void AnimationState::AllocateCurves(int count) {
  FreeCurves();
  m_Curves = count > 0 ? new Curve[static_cast<size_t>(count)]() : nullptr;
  m_Flags |= kOwnsCurves;
}

// Only an owned array is deleted; the pointer is cleared either way.
void AnimationState::FreeCurves() {
  if (m_Flags & kOwnsCurves) delete[] m_Curves;
  m_Curves = nullptr;
}

// Refreshes each user's range, event flag and stop time from the changed clip, and marks its
// curves for rebinding. A null clip detaches every user and empties the list.
void AnimationState::OnClipChanged(AnimationClip* clip, List<AnimationState>& users) {
  for (AnimationState& state : users) {
    if (clip) {
      const std::pair<float, float> range = clip->GetRange();
      state.m_RangeStart = range.first;
      state.m_RangeEnd = range.second;
      if (!clip->GetEvents().empty())
        state.m_Flags |= kHasEvents;
      else
        state.m_Flags &= static_cast<uint8_t>(~kHasEvents);
      state.UpdateStopTime();
    } else {
      state.m_Clip = nullptr;
      state.m_Flags &= static_cast<uint8_t>(~kHasEvents);
    }
    state.m_DirtyMask |= kDirtyBindCurves;
  }
  if (!clip) users.Clear();
}
