#pragma once
// ConstantForce pushes the Rigidbody of its game object at every fixed step
// with four constant vectors: a world force, a force in the body's frame, a
// world torque and a torque in the body's frame. It lives in the fixed-step
// behaviour list while enabled and active, so it acts in the fixed-step
// behaviour pass, before that step's simulation. Without a Rigidbody (or
// its actor), or on a kinematic one, it does nothing.
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/Math/Vector3.h"

class ConstantForce : public Behaviour {
  REGISTER_DERIVED_CLASS(ConstantForce, Behaviour)
  DECLARE_OBJECT_SERIALIZE(ConstantForce)
 public:
  ConstantForce(BaseAllocator* allocator, ObjectCreationMode mode);
  ~ConstantForce() override;
  void Reset() override;
  void FixedUpdate() override;
  void AddToManager() override;
  void RemoveFromManager() override;

  Vector3f m_Force;
  Vector3f m_RelativeForce;
  Vector3f m_Torque;
  Vector3f m_RelativeTorque;

 private:
  BehaviourListNode m_FixedNode;
};

template <class TransferFunction>
void ConstantForce::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  transfer.Transfer(m_Force, "m_Force");
  transfer.Transfer(m_RelativeForce, "m_RelativeForce");
  transfer.Transfer(m_Torque, "m_Torque");
  transfer.Transfer(m_RelativeTorque, "m_RelativeTorque");
}
