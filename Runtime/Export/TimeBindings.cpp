// Internal calls of KorvoEngine.Time: the time manager's active clock. Before
// the global managers are loaded there is no clock and every value is 0.
#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Scripting/ScriptingCallBarrier.h"

namespace {

// The manager's current time is narrowed to float for scripts, so it loses precision as the value
// grows.
float Time_get_time() {
  const TimeManager* time = GetTimeManager();
  return time ? static_cast<float>(time->GetCurTime()) : 0.0f;
}

float Time_get_deltaTime() {
  const TimeManager* time = GetTimeManager();
  return time ? time->GetDeltaTime() : 0.0f;
}

// This time is also narrowed to float, and reads 0 without a manager.
float Time_get_timeSinceLevelLoad() {
  const TimeManager* time = GetTimeManager();
  return time ? static_cast<float>(time->GetTimeSinceLevelLoad()) : 0.0f;
}

// Without a manager the frame count reads 0, like the other values.
int Time_get_frameCount() {
  const TimeManager* time = GetTimeManager();
  return time ? time->GetFrameCount() : 0;
}

// Unlike the other getters, a missing manager reports a scale of 1, meaning normal speed, not 0.
float Time_get_timeScale() {
  const TimeManager* time = GetTimeManager();
  return time ? time->GetTimeScale() : 1.0f;
}

// The manager refuses (and reports) negative scales and 100 or more.
void Time_set_timeScale(float scale) {
  // Without a manager the new scale is dropped; nothing keeps it for when a manager appears.
  if (TimeManager* time = GetTimeManager()) time->SetTimeScale(scale);
}

// Real time is narrowed to float, like the other clocks.
float Time_get_realtimeSinceStartup() {
  const TimeManager* time = GetTimeManager();
  return time ? static_cast<float>(time->GetRealtimeSinceStartup()) : 0.0f;
}

// The entries are written out by hand, binding each "KorvoEngine.Time::" name to the function of
// the same suffix.
const InternalCall kTimeCalls[] = {
    {"KorvoEngine.Time::get_time", SCRIPTING_CALL(Time_get_time)},
    {"KorvoEngine.Time::get_deltaTime", SCRIPTING_CALL(Time_get_deltaTime)},
    {"KorvoEngine.Time::get_timeSinceLevelLoad", SCRIPTING_CALL(Time_get_timeSinceLevelLoad)},
    {"KorvoEngine.Time::get_frameCount", SCRIPTING_CALL(Time_get_frameCount)},
    {"KorvoEngine.Time::get_timeScale", SCRIPTING_CALL(Time_get_timeScale)},
    {"KorvoEngine.Time::set_timeScale", SCRIPTING_CALL(Time_set_timeScale)},
    {"KorvoEngine.Time::get_realtimeSinceStartup", SCRIPTING_CALL(Time_get_realtimeSinceStartup)},
};

}  // namespace

InternalCallTable GetTimeBindings() { return MakeInternalCallTable(kTimeCalls); }
