#pragma once
// Behaviour: the base of the components that can be switched on and off
// (scripts, cameras, lights, audio, GUI layers ...). A behaviour takes part in
// the per-frame passes only while it is enabled and its game object is
// active; joining and leaving the update lists happens in
// UpdateEnabledState, through the subclass's AddToManager and
// RemoveFromManager. Main thread only.
#include <cstdint>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/TransferMetaFlags.h"

class Behaviour : public Korvo::Component {
  REGISTER_DERIVED_ABSTRACT_CLASS(Behaviour, Korvo::Component)
  DECLARE_OBJECT_SERIALIZE(Behaviour)
 public:
  // New behaviours start enabled.
  Behaviour(BaseAllocator* allocator, ObjectCreationMode mode);

  // The class hooks create and destroy the four behaviour managers.
  static void InitializeClass();
  static void CleanupClass();

  // The operations of the update, fixed-update and late-update passes.
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void LateUpdate() {}
  // Stores the flag and joins or leaves the managers accordingly.
  virtual void SetEnabled(bool enabled);
  // Joins or leaves whatever update lists the class uses.
  virtual void AddToManager() = 0;
  virtual void RemoveFromManager() = 0;

  // Joins the managers when enabled and active.
  void PostLoad(int mode) override;
  // Leaves the managers, whatever the operation.
  void Deactivate(int operation) override;

  bool GetEnabled() const { return m_Enabled != 0; }
  bool IsAddedToManager() const { return m_IsAdded != 0; }
  // Joins the managers when enabled and active is true, leaves them
  // otherwise; nothing when the state already matches.
  void UpdateEnabledState(bool active);

 private:
  uint8_t m_Enabled = 1;
  uint8_t m_IsAdded = 0;
};

template <class TransferFunction>
void Behaviour::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  transfer.Transfer(m_Enabled, "m_Enabled", kMetaSwitch | kHideInEditorMask);
  transfer.Align();
}
