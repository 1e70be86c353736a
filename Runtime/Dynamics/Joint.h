#pragma once
// Joint connects the Rigidbody of its game object to a connected body (or
// to the world) through a kit joint; HingeJoint, the one concrete joint,
// makes a kit revolute joint with optional spring, motor and limits. Anchor
// and axis are given in the joint's own Transform space and become the kit's
// local frames of both bodies when the joint is made. A joint the kit breaks
// receives "OnJointBreak" and is destroyed (PhysicsReports.h). Main thread.
#include <limits>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/ClassIDPPtr.h"
#include "Runtime/Serialize/SerializeTraitsBase.h"
#include "Runtime/Serialize/TransferIntField.h"
#include "Runtime/Serialize/TransferMetaFlags.h"

class Rigidbody;

struct JointLimits {
  float min = 0.0f;  // degrees
  float minBounce = 0.0f;
  float minHardness = 0.0f;
  float max = 0.0f;  // degrees
  float maxBounce = 0.0f;
  float maxHardness = 0.0f;
  DECLARE_SERIALIZE_RECORD(JointLimits)
};

struct JointSpring {
  float spring = 0.0f;
  float damper = 0.0f;
  float targetPosition = 0.0f;  // degrees
  DECLARE_SERIALIZE_RECORD(JointSpring)
};

struct JointMotor {
  float targetVelocity = 0.0f;  // degrees per second
  float force = 0.0f;
  int32_t freeSpin = 0;
  DECLARE_SERIALIZE_RECORD(JointMotor)
};

class Joint : public Korvo::Component {
  REGISTER_DERIVED_ABSTRACT_CLASS(Joint, Korvo::Component)
  DECLARE_OBJECT_SERIALIZE(Joint)
 public:
  Joint(BaseAllocator* allocator, ObjectCreationMode mode);
  ~Joint() override;

  void PostLoad(int mode) override;
  void CheckConsistency() override;
  void Reset() override;
  void Deactivate(int operation) override;

  virtual void SetAxis(const Vector3f& axis) = 0;
  virtual void SetAnchor(const Vector3f& anchor) = 0;
  // The world anchor, and the orthonormal world axis and normal.
  virtual void CalculateGlobalAnchorAndAxis(Vector3f& anchor, Vector3f& axis, Vector3f& normal);
  virtual void Create() = 0;

  const Vector3f& GetAnchor() const { return m_Anchor; }
  const Vector3f& GetAxis() const { return m_Axis; }
  float GetBreakForce() const { return m_BreakForce; }
  void SetBreakForce(float force) { m_BreakForce = force; }
  float GetBreakTorque() const { return m_BreakTorque; }
  void SetBreakTorque(float torque) { m_BreakTorque = torque; }
  // The connected body when it is loaded (or loads), else null.
  Rigidbody* GetConnectedBody() const;
  void SetConnectedBody(int instanceID) { m_ConnectedBody = ClassIDPPtr<ClassID(Rigidbody)>(instanceID); }

  void ReleaseKitJoint();
  // The kit released the joint itself (it broke).
  void ForgetKitJoint() { m_KitJoint = nullptr; }
  physkit::Joint* GetKitJoint() const { return m_KitJoint; }

 protected:
  enum { kSetupAxes = 1, kSetupAnchors = 2 };
  void SetupLocalFrames(physkit::RevoluteJointDesc& desc, int what);
  // False without a Rigidbody (or its actor) on the joint's game object.
  bool SetupJointDesc(physkit::RevoluteJointDesc& desc);

  physkit::Joint* m_KitJoint = nullptr;
  Vector3f m_Anchor;
  Vector3f m_Axis{1.0f, 0.0f, 0.0f};
  bool m_FramesSet = false;
  // The connected actor the local frames were worked out against.
  physkit::Actor* m_FramedAgainst = nullptr;
  float m_BreakForce = std::numeric_limits<float>::infinity();
  float m_BreakTorque = std::numeric_limits<float>::infinity();
  ClassIDPPtr<ClassID(Rigidbody)> m_ConnectedBody;
};

class HingeJoint : public Joint {
  REGISTER_DERIVED_CLASS(HingeJoint, Joint)
  DECLARE_OBJECT_SERIALIZE(HingeJoint)
 public:
  HingeJoint(BaseAllocator* allocator, ObjectCreationMode mode);
  void SetAxis(const Vector3f& axis) override;
  void SetAnchor(const Vector3f& anchor) override;
  void Create() override;

  JointLimits m_Limits;
  JointSpring m_Spring;
  JointMotor m_Motor;
  bool m_UseLimits = false;
  bool m_UseMotor = false;
  bool m_UseSpring = false;
};

template <class TransferFunction>
void JointLimits::Transfer(TransferFunction& transfer) {
  transfer.Transfer(min, "min", kMetaSetting);
  transfer.Transfer(max, "max", kMetaSetting);
  transfer.Transfer(minBounce, "minBounce", kMetaSetting);
  transfer.Transfer(maxBounce, "maxBounce", kMetaSetting);
}

template <class TransferFunction>
void JointSpring::Transfer(TransferFunction& transfer) {
  transfer.Transfer(spring, "spring", kMetaSetting);
  transfer.Transfer(damper, "damper", kMetaSetting);
  transfer.Transfer(targetPosition, "targetPosition", kMetaSetting);
}

template <class TransferFunction>
void JointMotor::Transfer(TransferFunction& transfer) {
  transfer.Transfer(targetVelocity, "targetVelocity", kMetaSetting);
  transfer.Transfer(force, "force");
  TransferIntField(transfer, freeSpin, "freeSpin", kMetaSwitch);
}

// The Joint part wraps the hinge's own fields: connected body, anchor and
// axis first, the break force and torque last.
template <class TransferFunction>
void Joint::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
}

template <class TransferFunction>
void HingeJoint::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  transfer.Transfer(m_ConnectedBody, "m_ConnectedBody", kMetaSetting);
  transfer.Transfer(m_Anchor, "m_Anchor", kMetaSetting);
  transfer.Transfer(m_Axis, "m_Axis", kMetaSetting);
  transfer.Transfer(m_UseSpring, "m_UseSpring");
  transfer.Align();
  transfer.Transfer(m_Spring, "m_Spring");
  transfer.Transfer(m_UseMotor, "m_UseMotor");
  transfer.Align();
  transfer.Transfer(m_Motor, "m_Motor");
  transfer.Transfer(m_UseLimits, "m_UseLimits");
  transfer.Align();
  transfer.Transfer(m_Limits, "m_Limits");
  transfer.Transfer(m_BreakForce, "m_BreakForce");
  transfer.Transfer(m_BreakTorque, "m_BreakTorque");
}
