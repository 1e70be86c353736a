#include "Runtime/Input/TimeManager.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManagerClock.h"
#include "Runtime/Serialize/ObjectSerialize.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_CLASS(TimeManager)
IMPLEMENT_OBJECT_SERIALIZE(TimeManager)

namespace {

constexpr float kNominalStep = 0.02f;
// The smallest step one frame advances; the single-precision value widened.
constexpr double kMinimumStep = static_cast<double>(1e-5f);

void UpdateDerived(TimeManager::TimeHolder& clock) {
  clock.inverseDeltaTime = clock.deltaTime > 1e-5f ? 1.0f / clock.deltaTime : 1.0f;
  clock.smoothDeltaTime =
      clock.smoothDeltaTime == 0.0f ? clock.deltaTime : clock.smoothDeltaTime * 0.8f + clock.deltaTime * 0.2f;
}

}  // namespace

TimeManager::TimeManager(BaseAllocator* allocator, ObjectCreationMode mode) : GlobalGameManager(allocator, mode) {
  m_FixedTime.deltaTime = 0.02f;
  m_DynamicTime.deltaTime = 0.02f;
  m_ActiveTime = m_DynamicTime;
}

void TimeManager::PostLoad(int mode) {
  Super::PostLoad(mode);
  m_FixedTime.smoothDeltaTime = m_FixedTime.deltaTime;
  m_FixedTime.inverseDeltaTime = 1.0f / m_FixedTime.deltaTime;
}

void TimeManager::CheckConsistency() {
  Super::CheckConsistency();
  m_FixedTime.deltaTime = std::min(std::max(m_FixedTime.deltaTime, 0.0001f), 10.0f);
  m_MaximumTimestep = std::max(m_MaximumTimestep, m_FixedTime.deltaTime);
}

void TimeManager::SetFixedDeltaTime(float step) {
  m_FixedTime.deltaTime = step;
  CheckConsistency();
  PostLoad(kPostLoadDefault);
}

void TimeManager::SetTime(double time) {
  TimeHolder& clock = m_DynamicTime;
  clock.lastTime = clock.currentTime;
  clock.currentTime = time;
  clock.deltaTime = time == 0.0 ? kNominalStep : static_cast<float>(time - clock.lastTime);
  UpdateDerived(clock);
  m_ActiveTime = clock;
  m_ZeroTime = GetTimeManagerClock().GetTimeSinceStartup() - clock.currentTime;
}

void TimeManager::Update() {
  ++m_FrameCount;
  ++m_RenderFrameCount;
  if (m_FirstFrameAfterReset) {
    m_FirstFrameAfterReset = false;
    return;
  }
  TimeHolder& clock = m_DynamicTime;
  if (m_UseNominalStep) {
    m_UseNominalStep = false;
    const float step = m_TimeScale * kNominalStep;
    SetTime(clock.currentTime + step);
    return;
  }
  const double real = GetTimeManagerClock().GetTimeSinceStartup() - m_ZeroTime;
  m_RealLastTime = real;
  const double elapsed = real - clock.currentTime;
  if (elapsed > m_MaximumTimestep) {
    const float step = m_MaximumTimestep * m_TimeScale;
    SetTime(clock.currentTime + step);
  } else if (elapsed < kMinimumStep) {
    SetTime(clock.currentTime + kMinimumStep);
  } else if (std::fabs(m_TimeScale - 1.0f) < 1e-6f) {
    // Unscaled: the clock is real time itself, so the zero time stays.
    clock.lastTime = clock.currentTime;
    clock.currentTime = real;
    clock.deltaTime = static_cast<float>(elapsed);
    UpdateDerived(clock);
    m_ActiveTime = clock;
  } else {
    SetTime(clock.currentTime + m_TimeScale * elapsed);
  }
}

bool TimeManager::StepFixedTime() {
  if (m_FixedTime.currentTime + m_FixedTime.deltaTime > m_DynamicTime.currentTime && !m_FirstFixedFrameAfterReset) {
    m_InFixedStep = false;
    m_ActiveTime = m_DynamicTime;
    return false;
  }
  m_FixedTime.lastTime = m_FixedTime.currentTime;
  if (!m_FirstFixedFrameAfterReset) m_FixedTime.currentTime += m_FixedTime.deltaTime;
  m_ActiveTime = m_FixedTime;
  m_FirstFixedFrameAfterReset = false;
  m_InFixedStep = true;
  return true;
}

void TimeManager::Sync(int limit) {
  const TimeManagerClock& clock = GetTimeManagerClock();
  const double now = clock.GetTimeSinceStartup();
  if (limit > 0) {
    const double frame = 1.0 / limit - 0.0001;
    if (now - m_LastSyncTime < frame) {
      // On the clock's own sleep: a simulated clock, whose frames already
      // come 1/N s apart, is never waited for in real time.
      clock.Sleep(frame - (now - m_LastSyncTime));
      // The sleep is coarse; spin for the rest, unless the clock stands still.
      double current = clock.GetTimeSinceStartup();
      double reference = current;
      for (int reads = 1; current - m_LastSyncTime < frame; ++reads) {
        if (reads % 1000 == 0) {
          if (current == reference) break;
          reference = current;
        }
        current = clock.GetTimeSinceStartup();
      }
      // A clock that stood still met the limit by itself: the next frame
      // is measured from now, never from a sync time ahead of it (which
      // would make every later wait longer than the last).
      m_LastSyncTime = std::min(m_LastSyncTime + frame, current);
      return;
    }
  }
  m_LastSyncTime = clock.GetTimeSinceStartup();
}

void TimeManager::ResetTime() {
  m_FixedTime.currentTime = m_FixedTime.lastTime = 0.0;
  m_DynamicTime.currentTime = m_DynamicTime.lastTime = 0.0;
  m_FrameCount = 0;
  m_RenderFrameCount = 0;
  m_FixedTime.inverseDeltaTime = 1.0f / m_FixedTime.deltaTime;
  m_DynamicTime.deltaTime = kNominalStep;
  m_DynamicTime.inverseDeltaTime = 1.0f / kNominalStep;
  m_DynamicTime.smoothDeltaTime = 0.0f;
  m_ActiveTime = m_DynamicTime;
  m_FirstFrameAfterReset = true;
  m_UseNominalStep = true;
  m_FirstFixedFrameAfterReset = true;
  m_ZeroTime = m_StartupTime = GetTimeManagerClock().GetTimeSinceStartup();
  m_LevelLoadOffset = 0.0;
  m_RealLastTime = 0.0;
}

void TimeManager::DidLoadLevel() { m_LevelLoadOffset = -m_DynamicTime.currentTime; }

void TimeManager::SetTimeScale(float scale) {
  // A negative scale would run game time backwards, so that nothing that
  // waits for a later time (delayed calls, coroutine waits) ever comes due.
  if (scale < 100.0f && scale >= 0.0f)
    m_TimeScale = scale;
  else
    ReportLogMessage("Time.timeScale is out of range. Needs to be between 0.01 and 100.", 0,
                     "Runtime/Input/TimeManager", 340, kError);
}

double TimeManager::GetRealtimeSinceStartup() const {
  return GetTimeManagerClock().GetTimeSinceStartup() - m_StartupTime;
}

TimeManager* GetTimeManager() { return static_cast<TimeManager*>(GetManagerFromContext(ManagerContext::kTimeManager)); }
