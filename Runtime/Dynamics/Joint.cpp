/*
 * Implements the joint base and the hinge. Create fills a kit revolute description from the hinge
 * settings, converting degrees to radians. SetupJointDesc then binds the actors of the own and
 * connected bodies, releasing the kit joint when either actor changed. SetupLocalFrames turns the
 * world anchor, axis and normal from CalculateGlobalAnchorAndAxis into each body's frame. PostLoad
 * builds the joint when active, while Deactivate and the destructor release it. SetAxis and
 * SetAnchor patch only the frames of a live joint.
 */
#include "Runtime/Dynamics/Joint.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Serialize/ObjectSerialize.h"

IMPLEMENT_CLASS(Joint)
IMPLEMENT_OBJECT_SERIALIZE(Joint)
IMPLEMENT_CLASS(HingeJoint)
IMPLEMENT_OBJECT_SERIALIZE(HingeJoint)

namespace {

// The largest finite float; FiniteOrLargest hands it to the kit in place of an infinite break
// limit.
const float kJointLargestFloat = 3.4028235e38f;
// Multiply degrees by this to get radians: 90 degrees gives about 1.5708.
const float kDegreesToRadians = 2.0f * 3.14159265358979f / 360.0f;

// Only positive infinity is replaced, so the default infinite m_BreakForce reaches the kit as the
// largest finite float; any finite value passes unchanged.
float FiniteOrLargest(float value) { return value == std::numeric_limits<float>::infinity() ? kJointLargestFloat : value; }

}  // namespace

Joint::Joint(BaseAllocator* allocator, ObjectCreationMode mode) : Component(allocator, mode) {}

Rigidbody* Joint::GetConnectedBody() const {
  return m_ConnectedBody.IsNull() ? nullptr : dynamic_korvo_cast<Rigidbody>(m_ConnectedBody.Deref());
}

Joint::~Joint() { ReleaseKitJoint(); }

void Joint::ReleaseKitJoint() {
  if (m_KitJoint == nullptr) return;
  // The pointer is cleared even without a main scene, so a second call does nothing.
  if (physkit::Scene* scene = GetMainPhysicsScene()) scene->ReleaseJoint(*m_KitJoint);
  m_KitJoint = nullptr;
}

void Joint::PostLoad(int mode) {
  Super::PostLoad(mode);
  // Create reuses an existing kit joint when the actors are unchanged; an inactive joint drops its
  // kit joint instead.
  if (IsActive())
    Create();
  else
    ReleaseKitJoint();
}

void Joint::CheckConsistency() {
  Super::CheckConsistency();
  Korvo::GameObject* gameObject = GetGameObjectPtr();
  Rigidbody* own = gameObject ? gameObject->QueryComponent<Rigidbody>() : nullptr;
  // A joint connected to its own game object's Rigidbody is reset to no connected body, which ties
  // it to the world.
  if (own && GetConnectedBody() == own) m_ConnectedBody = ClassIDPPtr<ClassID(Rigidbody)>();
}

void Joint::Reset() {
  Super::Reset();
  AABB bounds;
  // x and z stay zero and y sits at the top of the local bounds: centre y 1 with extent y 0.5
  // gives anchor (0, 1.5, 0).
  if (GetGameObjectPtr() && CalculateLocalAABB(GetGameObject(), bounds))
    m_Anchor = Vector3f(0.0f, bounds.GetCenter().y + bounds.GetExtent().y, 0.0f);
  else
    m_Anchor = Vector3f(0.0f, 0.0f, 0.0f);
  m_Axis = Vector3f(1.0f, 0.0f, 0.0f);
}

void Joint::Deactivate(int operation) {
  Super::Deactivate(operation);
  ReleaseKitJoint();
}

// The normal is (−anchor) × axis, made orthonormal to the axis; for an
// anchor at the origin or on the axis that product vanishes and
// OrthoNormalize picks a unit normal perpendicular to the axis.
void Joint::CalculateGlobalAnchorAndAxis(Vector3f& anchor, Vector3f& axis, Vector3f& normal) {
  const Transform& transform = *GetGameObject().QueryComponent<Transform>();
  anchor = transform.TransformPoint(m_Anchor);
  Vector3f localAxis = m_Axis;
  // An axis with squared length under 1e-5 falls back to x, so OrthoNormalize gets a usable
  // direction.
  if (SqrMagnitude(localAxis) < 1e-5f) localAxis = Vector3f(1.0f, 0.0f, 0.0f);
  Vector3f localNormal = Cross(-m_Anchor, localAxis);
  OrthoNormalize(&localAxis, &localNormal);
  axis = transform.TransformDirection(localAxis);
  normal = transform.TransformDirection(localNormal);
}

void Joint::SetupLocalFrames(physkit::RevoluteJointDesc& desc, int what) {
  Vector3f anchor, axis, normal;
  CalculateGlobalAnchorAndAxis(anchor, axis, normal);
  // Entry 0 is the joint's own Transform and entry 1 the connected body's; a null entry means
  // world space, where the values go in unchanged.
  const Transform* transforms[2] = {GetGameObject().QueryComponent<Transform>(), nullptr};
  if (Rigidbody* connected = GetConnectedBody())
    if (connected->IsActive() && desc.actors[1] != nullptr) transforms[1] = &connected->GetTransform();
  for (int i = 0; i < 2; ++i) {
    const Transform* t = transforms[i];
    if (what & kSetupAnchors)
      desc.localAnchor[i] = ToKit(t ? t->InverseTransformDirection(anchor - t->GetPosition()) : anchor);
    if (what & kSetupAxes) {
      desc.localAxis[i] = ToKit(t ? t->InverseTransformDirection(axis) : axis);
      desc.localNormal[i] = ToKit(t ? t->InverseTransformDirection(normal) : normal);
    }
  }
}

bool Joint::SetupJointDesc(physkit::RevoluteJointDesc& desc) {
  desc.maxForce = FiniteOrLargest(m_BreakForce);
  desc.maxTorque = FiniteOrLargest(m_BreakTorque);
  desc.userData = this;
  Rigidbody* own = GetGameObject().QueryComponent<Rigidbody>();
  if (own == nullptr) return false;
  // The own body's actor is made and posed from its Transform before it is read; if the body still
  // has no actor, no joint is built.
  own->CreateActor(true);
  own->SetPoseFromTransform();
  if (own->GetActor() == nullptr) return false;
  // The old actor is compared before it is overwritten, so a change of either actor is detected.
  bool changed = desc.actors[0] != own->GetActor();
  desc.actors[0] = own->GetActor();
  physkit::Actor* other = nullptr;
  Rigidbody* connected = GetConnectedBody();
  if (connected && connected->IsActive()) {
    connected->CreateActor(true);
    connected->SetPoseFromTransform();
    other = connected->GetActor();
  }
  changed = changed || desc.actors[1] != other;
  desc.actors[1] = other;
  // A kit joint bound to other actors is released, so Create makes a new one instead of loading
  // this description into it.
  if (changed) ReleaseKitJoint();
  // Frames are worked out on the first setup, after a release, or when the connected actor
  // differs. Otherwise the frames saved from the live kit joint, including any set by SetAxis or
  // SetAnchor, are kept.
  if (!m_FramesSet || m_KitJoint == nullptr || m_FramedAgainst != other) {
    SetupLocalFrames(desc, kSetupAnchors | kSetupAxes);
    m_FramesSet = true;
    m_FramedAgainst = other;
  }
  return true;
}

HingeJoint::HingeJoint(BaseAllocator* allocator, ObjectCreationMode mode) : Joint(allocator, mode) {}

void HingeJoint::Create() {
  physkit::Scene* scene = GetMainPhysicsScene();
  if (scene == nullptr || GetGameObjectPtr() == nullptr) return;
  physkit::RevoluteJointDesc desc;
  // Starting from the live joint's description keeps its actors and local frames for
  // SetupJointDesc to compare against.
  if (m_KitJoint && m_KitJoint->IsRevolute()) m_KitJoint->SaveToDesc(desc);
  desc.motorVelocity = m_Motor.targetVelocity * kDegreesToRadians;
  desc.motorForce = m_Motor.force;
  desc.motorFreeSpin = m_Motor.freeSpin != 0;
  physkit::JointLimit low{m_Limits.min * kDegreesToRadians, m_Limits.minBounce, m_Limits.minHardness};
  physkit::JointLimit high{m_Limits.max * kDegreesToRadians, m_Limits.maxBounce, m_Limits.maxHardness};
  // Reversed limits are swapped whole, bounce and hardness included: min 30 and max -10 become low
  // -10 and high 30, in radians.
  if (low.value > high.value) std::swap(low, high);
  desc.limitLow = low;
  desc.limitHigh = high;
  desc.spring = m_Spring.spring;
  desc.damper = m_Spring.damper;
  desc.springTarget = m_Spring.targetPosition * kDegreesToRadians;
  desc.flags = (m_UseLimits ? physkit::kRevoluteLimitEnabled : 0u) | (m_UseMotor ? physkit::kRevoluteMotorEnabled : 0u) |
               (m_UseSpring ? physkit::kRevoluteSpringEnabled : 0u);
  // Without an own Rigidbody actor nothing is made, and an existing kit joint is left as it was.
  if (!SetupJointDesc(desc)) return;
  // After SetupJointDesc, m_KitJoint is null if the actors changed, so the joint is either updated
  // in place or created anew.
  if (m_KitJoint) {
    m_KitJoint->LoadFromDesc(desc);
  } else {
    m_KitJoint = scene->CreateJoint(desc);
  }
}

void HingeJoint::SetAxis(const Vector3f& axis) {
  m_Axis = axis;
  // Without a live kit joint only m_Axis is stored; the next Create works out the frames from it.
  if (!IsActive() || m_KitJoint == nullptr) return;
  physkit::RevoluteJointDesc desc;
  m_KitJoint->SaveToDesc(desc);
  // Only the axes and normals are rewritten; the anchors in the saved description stay.
  SetupLocalFrames(desc, kSetupAxes);
  m_KitJoint->LoadFromDesc(desc);
}

void HingeJoint::SetAnchor(const Vector3f& anchor) {
  m_Anchor = anchor;
  if (!IsActive() || m_KitJoint == nullptr) return;
  physkit::RevoluteJointDesc desc;
  m_KitJoint->SaveToDesc(desc);
  SetupLocalFrames(desc, kSetupAnchors);
  m_KitJoint->LoadFromDesc(desc);
}
