#pragma once
// TimeManager: the global manager (slot 7) that owns the game's clocks. The
// dynamic clock follows real time once per frame, scaled by the time scale
// and bounded by the maximum allowed timestep; the fixed clock advances in
// fixed steps behind it and never runs ahead of it. Readers see the active
// clock: the fixed one during a fixed step, the dynamic one otherwise. Its
// stored settings are the fixed time step, the upper bound of one frame's
// advance and the time scale. Real time is GetTimeSinceStartup. Main thread.
#include <cstdint>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialize/TransferMetaFlags.h"

class TimeManager : public GlobalGameManager {
  REGISTER_DERIVED_CLASS(TimeManager, GlobalGameManager)
  DECLARE_OBJECT_SERIALIZE(TimeManager)

 public:
  // One clock: its current and previous time and the step between them.
  struct TimeHolder {
    double currentTime = 0.0;
    double lastTime = 0.0;
    float deltaTime = 0.0f;
    float smoothDeltaTime = 0.0f;
    float inverseDeltaTime = 0.0f;
  };

  TimeManager(BaseAllocator* allocator, ObjectCreationMode mode);
  ~TimeManager() override = default;

  // The fixed clock's smoothed and inverse step follow its step.
  void PostLoad(int mode) override;
  // Clamps the fixed step into [0.0001, 10] and keeps the maximum allowed
  // timestep at least as large.
  void CheckConsistency() override;

  // Advances the dynamic clock; once per frame.
  virtual void Update();
  // Takes the next fixed step when one is due (the fixed clock becomes the
  // active one); false, with the dynamic clock active again, when none is.
  bool StepFixedTime();
  // Waits so that frames start no more often than limit per second; no
  // waiting for a limit of 0 or below.
  void Sync(int limit);
  // The real time at which the limiter last let a frame start.
  double GetLastSyncTime() const { return m_LastSyncTime; }
  // Both clocks back to 0; the next Update only counts the frame, the one
  // after advances by a nominal 0.02 s, the first fixed step runs at 0.
  void ResetTime();
  // The time since level load restarts at 0.
  void DidLoadLevel();
  // The next Update advances by 0.02 s times the time scale instead of the
  // real time that passed (after a pause).
  void RequestNominalStep() { m_UseNominalStep = true; }

  // Values below 100 and not negative are stored; others are reported and
  // the scale is kept. 0 stops game time.
  void SetTimeScale(float scale);
  float GetTimeScale() const { return m_TimeScale; }

  // Seconds of real time since ResetTime.
  double GetRealtimeSinceStartup() const;

  // What scripts read: the active clock's time and step.
  double GetCurTime() const { return m_ActiveTime.currentTime; }
  float GetDeltaTime() const { return m_ActiveTime.deltaTime; }
  float GetSmoothDeltaTime() const { return m_ActiveTime.smoothDeltaTime; }
  float GetInvDeltaTime() const { return m_ActiveTime.inverseDeltaTime; }
  double GetTimeSinceLevelLoad() const { return m_ActiveTime.currentTime + m_LevelLoadOffset; }
  int GetFrameCount() const { return m_FrameCount; }
  int GetRenderFrameCount() const { return m_RenderFrameCount; }
  int GetSceneFrameCount() const { return m_SceneFrameCount; }
  void IncreaseSceneFrameCount() { ++m_SceneFrameCount; }
  bool IsInFixedStep() const { return m_InFixedStep; }

  const TimeHolder& GetDynamicTime() const { return m_DynamicTime; }
  const TimeHolder& GetFixedTime() const { return m_FixedTime; }
  double GetZeroTime() const { return m_ZeroTime; }

  // The fixed clock's step ("Fixed Timestep").
  float GetFixedDeltaTime() const { return m_FixedTime.deltaTime; }
  void SetFixedDeltaTime(float step);
  float GetMaximumTimestep() const { return m_MaximumTimestep; }
  void SetMaximumTimestep(float step) { m_MaximumTimestep = step; }

 private:
  void SetTime(double time);

  TimeHolder m_FixedTime;
  TimeHolder m_DynamicTime;
  TimeHolder m_ActiveTime;
  bool m_FirstFrameAfterReset = true;
  bool m_UseNominalStep = true;
  bool m_FirstFixedFrameAfterReset = true;
  int m_FrameCount = 0;
  int m_RenderFrameCount = 0;
  int m_SceneFrameCount = 0;
  double m_ZeroTime = 0.0;
  double m_StartupTime = 0.0;
  double m_LevelLoadOffset = 0.0;
  double m_RealLastTime = 0.0;
  bool m_InFixedStep = false;
  float m_TimeScale = 1.0f;
  float m_MaximumTimestep = 1.0f / 3.0f;
  double m_LastSyncTime = 0.0;
};

// The manager of slot 7; null before the global managers are loaded.
TimeManager* GetTimeManager();

template <class TransferFunction>
void TimeManager::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  transfer.Transfer(m_FixedTime.deltaTime, "Fixed Timestep", kMetaSetting);
  transfer.Transfer(m_MaximumTimestep, "Maximum Allowed Timestep", kMetaSetting);
  transfer.Transfer(m_TimeScale, "m_TimeScale", kMetaSetting);
}
