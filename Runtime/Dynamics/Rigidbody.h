#pragma once
// Rigidbody: makes its game object a dynamic body of the physics kit. It
// owns one kit actor (user data: this body) on which the colliders of its
// game object and of descendants without a nearer body put their shapes;
// it keeps its settings in step with the actor, follows its Transform when
// something other than the physics manager moves it, keeps the actor of an
// inactive game object in the second scene (state saved), and takes part in
// the manager's write-back (depth lists) and interpolation. Without an actor
// the setters only store their value. Main thread only.
#include <cstdint>
#include <memory>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

class Transform;

class Rigidbody : public Korvo::Component {
  REGISTER_DERIVED_CLASS(Rigidbody, Korvo::Component)
  DECLARE_OBJECT_SERIALIZE(Rigidbody)
 public:
  enum Interpolation { kNoInterpolation = 0, kInterpolate = 1, kExtrapolate = 2 };

  Rigidbody(BaseAllocator* allocator, ObjectCreationMode mode);
  ~Rigidbody() override;
  static void InitializeClass();
  static void CleanupClass() {}

  void Reset() override;
  void PostLoad(int mode) override;
  void Deactivate(int operation) override;
  void SupportedMessagesDidChange(uint32_t mask) override;

  float GetMass() const { return m_Mass; }
  void SetMass(float mass);
  float GetDrag() const { return m_Drag; }
  void SetDrag(float drag);
  float GetAngularDrag() const { return m_AngularDrag; }
  void SetAngularDrag(float drag);
  bool GetUseGravity() const { return m_UseGravity; }
  void SetUseGravity(bool use);
  bool GetIsKinematic() const { return m_IsKinematic; }
  void SetIsKinematic(bool kinematic);
  int GetConstraints() const { return m_Constraints; }
  // Keeps only the freeze bits 0x7E.
  void SetConstraints(int bits);
  int GetCollisionDetectionMode() const { return m_CollisionDetection; }
  void SetCollisionDetectionMode(int mode);
  int GetInterpolation() const { return m_Interpolate; }
  void SetInterpolation(int mode);

  Vector3f GetPosition() const;
  Quaternionf GetRotation() const;
  Vector3f GetVelocity() const;
  Vector3f GetAngularVelocity() const;
  void SetVelocity(const Vector3f& velocity);
  void SetAngularVelocity(const Vector3f& velocity);
  void SetPosition(const Vector3f& position);
  void SetRotation(const Quaternionf& rotation);
  void AddForce(const Vector3f& force, physkit::ForceMode mode = physkit::ForceMode::kForce);
  void AddRelativeForce(const Vector3f& force, physkit::ForceMode mode = physkit::ForceMode::kForce);
  void AddTorque(const Vector3f& torque, physkit::ForceMode mode = physkit::ForceMode::kForce);
  void AddRelativeTorque(const Vector3f& torque, physkit::ForceMode mode = physkit::ForceMode::kForce);
  bool IsKinematic() const;
  bool IsSleeping() const;

  // Actor management.
  void CreateActor(bool inMainScene);
  void ReleaseActor(bool recreateColliders);
  void UpdateMassDistribution();
  void UpdateInterpolationNode();
  void SetPoseFromTransform();
  void TransformChanged(int mask);

  physkit::Actor* GetActor() const { return m_Actor; }
  bool IsInMainScene() const { return m_InMainScene; }
  bool IsTransformDriven() const { return m_TransformDriven; }
  RigidbodyInterpolationNode* GetInterpolationNode() const { return m_Interpolation.get(); }
  ListNode<Rigidbody>& GetDepthNode() { return m_DepthNode; }
  Transform& GetTransform() const;
  // A game object read from damaged data may have no transform: no actor is
  // made for it then.
  bool HasTransform() const;

 private:
  void ApplySettings();

  ListNode<Rigidbody> m_DepthNode;
  physkit::Actor* m_Actor = nullptr;
  float m_Mass = 1.0f;
  float m_Drag = 0.0f;
  float m_AngularDrag = 0.05f;
  bool m_InMainScene = false;
  bool m_UseGravity = true;
  bool m_IsKinematic = false;
  int32_t m_Constraints = 0;
  int32_t m_CollisionDetection = 0;
  int32_t m_AppliedCollisionDetection = 0;
  uint8_t m_Interpolate = 0;
  bool m_TransformDriven = false;
  std::unique_ptr<RigidbodyInterpolationNode> m_Interpolation;
};

// The kit's actor group for a supported-messages mask: 2 with
// OnCollisionStay, 1 with OnCollisionEnter or OnCollisionExit, else 0.
uint16_t ContactReportGroup(uint32_t supportedMessages);

template <class TransferFunction>
void Rigidbody::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  transfer.Transfer(m_Mass, "m_Mass", kMetaSetting);
  transfer.Transfer(m_Drag, "m_Drag", kMetaSetting);
  transfer.Transfer(m_AngularDrag, "m_AngularDrag", kMetaSetting);
  transfer.Transfer(m_UseGravity, "m_UseGravity", kMetaSetting);
  transfer.Transfer(m_IsKinematic, "m_IsKinematic");
  transfer.Transfer(m_Interpolate, "m_Interpolate");
  transfer.Align();
  TransferIntField(transfer, m_Constraints, "m_Constraints", kHideInEditorMask);
  TransferIntField(transfer, m_CollisionDetection, "m_CollisionDetection");
}
