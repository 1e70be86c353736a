#pragma once
// TimeManager: the global manager (slot 7) that owns the game's clocks. Its
// stored settings are the fixed time step, the upper bound of one frame's
// advance and the time scale.
#include "Runtime/BaseClasses/GameManager.h"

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

  // The fixed clock's step ("Fixed Timestep").
  float GetFixedDeltaTime() const { return m_FixedTime.deltaTime; }
  float GetMaximumTimestep() const { return m_MaximumTimestep; }
  float GetTimeScale() const { return m_TimeScale; }

 private:
  TimeHolder m_FixedTime;
  float m_TimeScale = 1.0f;
  float m_MaximumTimestep = 1.0f / 3.0f;
};

// The manager of slot 7; null before the global managers are loaded.
TimeManager* GetTimeManager();

template <class TransferFunction>
void TimeManager::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  transfer.Transfer(m_FixedTime.deltaTime, "Fixed Timestep", 0x800);
  transfer.Transfer(m_MaximumTimestep, "Maximum Allowed Timestep", 0x800);
  transfer.Transfer(m_TimeScale, "m_TimeScale", 0x800);
}
