#pragma once
// PhysicsManager: the global manager (slot 10) that owns the physics kit. Its
// stored settings are the gravity, the default material, the kit's global
// thresholds, the solver iteration count, whether ray casts hit triggers and
// the layer collision matrix. Five of them live only in the kit: reading
// hands them to the kit, writing asks the kit for them.
#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/ClassIDPPtr.h"
#include "Runtime/Serialize/TransferIntField.h"
#include "Runtime/Serialize/TransferMetaFlags.h"

class PhysicsManager : public GlobalGameManager {
  REGISTER_DERIVED_CLASS(PhysicsManager, GlobalGameManager)
  DECLARE_OBJECT_SERIALIZE(PhysicsManager)

 public:
  enum { kNumLayers = 32 };

  PhysicsManager(BaseAllocator* allocator, ObjectCreationMode mode);
  ~PhysicsManager() override = default;

  const Vector3f& GetGravity() const { return m_Gravity; }
  bool GetRaycastsHitTriggers() const { return m_RaycastsHitTriggers; }
  int GetSolverIterationCount() const { return m_SolverIterationCount; }
  // Row i, bit j: whether layer i collides with layer j.
  const std::vector<uint32_t>& GetLayerCollisionMatrix() const { return m_LayerCollisionMatrix; }

  // The settings held by the kit. Without the kit the setters do nothing and
  // the getters answer 0 (the minimum penetration 1).
  float GetBounceThreshold() const;
  void SetBounceThreshold(float value);
  float GetSleepVelocity() const;
  void SetSleepVelocity(float value);
  float GetSleepAngularVelocity() const;
  void SetSleepAngularVelocity(float value);
  float GetMaxAngularVelocity() const;
  void SetMaxAngularVelocity(float value);
  float GetMinPenetrationForPenalty() const;
  void SetMinPenetrationForPenalty(float value);

 private:
  // Moves one kit-held setting through the transfer: its value comes from
  // the kit when writing and goes to the kit when reading.
  template <class TransferFunction>
  void TransferKitSetting(TransferFunction& transfer, const char* name, float (PhysicsManager::*get)() const,
                          void (PhysicsManager::*set)(float));

  Vector3f m_Gravity{0.0f, -9.81f, 0.0f};
  bool m_RaycastsHitTriggers = true;
  ClassIDPPtr<ClassID(PhysicMaterial)> m_DefaultMaterial;
  int32_t m_SolverIterationCount = 6;
  std::vector<uint32_t> m_LayerCollisionMatrix;
};

// The manager of slot 10; null before the global managers are loaded.
PhysicsManager* GetPhysicsManager();

template <class TransferFunction>
void PhysicsManager::TransferKitSetting(TransferFunction& transfer, const char* name,
                                        float (PhysicsManager::*get)() const, void (PhysicsManager::*set)(float)) {
  float value = (this->*get)();
  transfer.Transfer(value, name);
  if (transfer.IsReading()) (this->*set)(value);
}

template <class TransferFunction>
void PhysicsManager::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  transfer.Transfer(m_Gravity, "m_Gravity", kMetaSetting);
  transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial", kMetaSetting);
  TransferKitSetting(transfer, "m_BounceThreshold", &PhysicsManager::GetBounceThreshold,
                     &PhysicsManager::SetBounceThreshold);
  TransferKitSetting(transfer, "m_SleepVelocity", &PhysicsManager::GetSleepVelocity, &PhysicsManager::SetSleepVelocity);
  TransferKitSetting(transfer, "m_SleepAngularVelocity", &PhysicsManager::GetSleepAngularVelocity,
                     &PhysicsManager::SetSleepAngularVelocity);
  TransferKitSetting(transfer, "m_MaxAngularVelocity", &PhysicsManager::GetMaxAngularVelocity,
                     &PhysicsManager::SetMaxAngularVelocity);
  TransferKitSetting(transfer, "m_MinPenetrationForPenalty", &PhysicsManager::GetMinPenetrationForPenalty,
                     &PhysicsManager::SetMinPenetrationForPenalty);
  TransferIntField(transfer, m_SolverIterationCount, "m_SolverIterationCount");
  transfer.Transfer(m_RaycastsHitTriggers, "m_RaycastsHitTriggers");
  transfer.Align();
  transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix", kHideInEditorMask);
}
