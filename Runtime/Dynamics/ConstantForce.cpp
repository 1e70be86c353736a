/*
 * Pushes the game object's Rigidbody with the four stored vectors on each fixed step while
 * m_FixedNode sits in the fixed-behaviour manager's list. The destructor unlinks the node, so the
 * list keeps no entry for a destroyed component.
 */
#include "Runtime/Dynamics/ConstantForce.h"

#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Serialize/ObjectSerialize.h"

IMPLEMENT_CLASS(ConstantForce)
IMPLEMENT_OBJECT_SERIALIZE(ConstantForce)

ConstantForce::ConstantForce(BaseAllocator* allocator, ObjectCreationMode mode)
    : Behaviour(allocator, mode), m_FixedNode(this) {}

ConstantForce::~ConstantForce() { m_FixedNode.RemoveFromList(); }

void ConstantForce::Reset() {
  Super::Reset();
  m_Force = m_RelativeForce = m_Torque = m_RelativeTorque = Vector3f(0.0f, 0.0f, 0.0f);
}

void ConstantForce::AddToManager() {
  if (FixedBehaviourManager* manager = GetFixedBehaviourManager()) manager->AddBehaviour(m_FixedNode, 0);
}

void ConstantForce::RemoveFromManager() { m_FixedNode.RemoveFromList(); }

void ConstantForce::FixedUpdate() {
  // The body is looked up on every step, so a Rigidbody added or removed later needs no notice.
  Rigidbody* body = GetGameObject().QueryComponent<Rigidbody>();
  if (body == nullptr) return;
  body->AddForce(m_Force, physkit::ForceMode::kForce);
  body->AddRelativeForce(m_RelativeForce, physkit::ForceMode::kForce);
  body->AddTorque(m_Torque, physkit::ForceMode::kForce);
  body->AddRelativeTorque(m_RelativeTorque, physkit::ForceMode::kForce);
}
