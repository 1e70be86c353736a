/*
 * Wraps a kit dynamic actor for a game object and keeps it in step with the stored settings and
 * the Transform. The settings setters store their field and, when an actor exists, apply it at
 * once. Otherwise the fields wait for CreateActor, which builds the actor from them, or from the
 * old actor's saved body state when moving between the two scenes. Transform change messages push
 * the pose into the actor: dynamic bodies are teleported, kinematic ones get a kinematic move.
 * PostLoad puts an active body in the main scene and an inactive one in the second scene,
 * reapplies settings and joins the manager's depth and interpolation lists.
 */
#include "Runtime/Dynamics/Rigidbody.h"

#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Serialize/ObjectSerialize.h"

IMPLEMENT_CLASS_HAS_INIT(Rigidbody)
IMPLEMENT_OBJECT_SERIALIZE(Rigidbody)

uint16_t ContactReportGroup(uint32_t supportedMessages) {
  // Stay handlers win over enter/exit ones: a mask with both gives group 2, enter/exit alone gives
  // 1, and neither gives 0.
  if (supportedMessages & Korvo::GameObject::kSupportsCollisionStay) return 2;
  if (supportedMessages & Korvo::GameObject::kSupportsEnterExitCollision) return 1;
  return 0;
}

void Rigidbody::InitializeClass() { REGISTER_MESSAGE(Rigidbody, kTransformChanged, TransformChanged); }

Rigidbody::Rigidbody(BaseAllocator* allocator, ObjectCreationMode mode)
    : Component(allocator, mode), m_DepthNode(this) {}

Rigidbody::~Rigidbody() {
  // Cleans up attached colliders' shapes without rebuilding them, then leaves the depth list.
  ReleaseActor(false);
  m_DepthNode.RemoveFromList();
}

Transform& Rigidbody::GetTransform() const { return *GetGameObject().QueryComponent<Transform>(); }

bool Rigidbody::HasTransform() const { return HasLoadedTransform(*this); }

void Rigidbody::Reset() {
  Super::Reset();
  // With an actor, the defaults go through the setters so the kit actor changes too; without one,
  // only the fields are written.
  if (m_Actor) {
    SetMass(1.0f);
    SetAngularDrag(0.05f);
    SetDrag(0.0f);
    SetConstraints(0);
    SetIsKinematic(false);
    SetUseGravity(true);
    SetCollisionDetectionMode(0);
    SetInterpolation(kNoInterpolation);
  } else {
    m_Mass = 1.0f;
    m_AngularDrag = 0.05f;
    m_Drag = 0.0f;
    m_Constraints = 0;
    m_IsKinematic = false;
    m_UseGravity = true;
    m_CollisionDetection = 0;
    m_Interpolate = kNoInterpolation;
  }
}

void Rigidbody::SetMass(float mass) {
  m_Mass = mass;
  if (m_Actor) UpdateMassDistribution();
}

void Rigidbody::SetDrag(float drag) {
  m_Drag = drag;
  if (m_Actor) m_Actor->SetLinearDamping(drag);
}

void Rigidbody::SetAngularDrag(float drag) {
  m_AngularDrag = drag;
  if (m_Actor) m_Actor->SetAngularDamping(drag);
}

void Rigidbody::SetUseGravity(bool use) {
  m_UseGravity = use;
  if (m_Actor == nullptr) return;
  // Turning gravity back on wakes the actor; turning it off does not wake it.
  if (use) {
    m_Actor->ClearBodyFlag(physkit::kBodyDisableGravity);
    m_Actor->WakeUp(0.4f);
  } else {
    m_Actor->RaiseBodyFlag(physkit::kBodyDisableGravity);
  }
}

void Rigidbody::SetIsKinematic(bool kinematic) {
  m_IsKinematic = kinematic;
  if (m_Actor) {
    if (kinematic)
      m_Actor->RaiseBodyFlag(physkit::kBodyKinematic);
    else
      m_Actor->ClearBodyFlag(physkit::kBodyKinematic);
  }
  // m_TransformDriven is cleared here, and is set again only when the Transform poses a kinematic
  // actor.
  UpdateInterpolationNode();
  m_TransformDriven = false;
}

void Rigidbody::SetConstraints(int bits) {
  // Only bits within the kit's frozen mask are stored. Clearing the actor's frozen flags before
  // raising the stored ones removes any flag no longer set.
  m_Constraints = bits & physkit::kBodyFrozen;
  if (m_Actor == nullptr) return;
  m_Actor->ClearBodyFlag(physkit::kBodyFrozen);
  m_Actor->RaiseBodyFlag(static_cast<uint32_t>(m_Constraints));
}

// The colliders on the actor are built again, so their CCD skeletons and
// flags follow the mode.
void Rigidbody::SetCollisionDetectionMode(int mode) {
  // The guard reads the applied mode, which ApplySettings sets to -1 to force a rebuild.
  if (mode == m_AppliedCollisionDetection) return;
  m_CollisionDetection = mode;
  m_AppliedCollisionDetection = mode;
  if (m_Actor == nullptr) return;
  // Ids are gathered before any rebuild, so the shape list is not walked while rebuilding may
  // change it. A dead id is skipped.
  std::vector<int> colliders;
  for (int i = 0; i < m_Actor->GetShapeCount(); ++i)
    if (Collider* collider = static_cast<Collider*>(m_Actor->GetShape(i)->GetUserData()))
      colliders.push_back(collider->GetInstanceID());
  for (int id : colliders)
    if (Collider* collider = dynamic_korvo_cast<Collider>(IDToPointer(id))) collider->Recreate();
}

void Rigidbody::SetInterpolation(int mode) {
  m_Interpolate = static_cast<uint8_t>(mode);
  UpdateInterpolationNode();
}

// Without an actor, these readers give zero or identity.
Vector3f Rigidbody::GetPosition() const { return m_Actor ? FromKit(m_Actor->GetGlobalPose().position) : Vector3f(); }
Quaternionf Rigidbody::GetRotation() const {
  return m_Actor ? FromKit(m_Actor->GetGlobalPose().rotation) : Quaternionf::identity();
}
Vector3f Rigidbody::GetVelocity() const { return m_Actor ? FromKit(m_Actor->GetLinearVelocity()) : Vector3f(); }
Vector3f Rigidbody::GetAngularVelocity() const { return m_Actor ? FromKit(m_Actor->GetAngularVelocity()) : Vector3f(); }

void Rigidbody::SetVelocity(const Vector3f& velocity) {
  if (m_Actor) m_Actor->SetLinearVelocity(ToKit(velocity));
}

void Rigidbody::SetAngularVelocity(const Vector3f& velocity) {
  if (m_Actor) m_Actor->SetAngularVelocity(ToKit(velocity));
}

void Rigidbody::SetPosition(const Vector3f& position) {
  if (m_Actor == nullptr) return;
  // A kinematic body is teleported and also given a kinematic move to the same target, and is no
  // longer marked as Transform-driven. A dynamic body is teleported, and its interpolation node is
  // marked as directly set.
  if (m_IsKinematic) {
    m_Actor->SetGlobalPosition(ToKit(position));
    m_Actor->MoveGlobalPosition(ToKit(position));
    m_TransformDriven = false;
  } else {
    if (m_Interpolation) m_Interpolation->poseSetDirectly = true;
    m_Actor->SetGlobalPosition(ToKit(position));
  }
}

void Rigidbody::SetRotation(const Quaternionf& rotation) {
  if (m_Actor == nullptr) return;
  if (m_IsKinematic) {
    m_Actor->SetGlobalOrientation(ToKit(rotation));
    m_Actor->MoveGlobalOrientation(ToKit(rotation));
    m_TransformDriven = false;
  } else {
    if (m_Interpolation) m_Interpolation->poseSetDirectly = true;
    m_Actor->SetGlobalOrientation(ToKit(rotation));
  }
}

void Rigidbody::AddForce(const Vector3f& force, physkit::ForceMode mode) {
  // Forces and torques are ignored on kinematic bodies and before the actor exists.
  if (m_Actor && !m_IsKinematic) m_Actor->AddForce(ToKit(force), mode, true);
}
void Rigidbody::AddRelativeForce(const Vector3f& force, physkit::ForceMode mode) {
  if (m_Actor && !m_IsKinematic) m_Actor->AddLocalForce(ToKit(force), mode, true);
}
void Rigidbody::AddTorque(const Vector3f& torque, physkit::ForceMode mode) {
  if (m_Actor && !m_IsKinematic) m_Actor->AddTorque(ToKit(torque), mode, true);
}
void Rigidbody::AddRelativeTorque(const Vector3f& torque, physkit::ForceMode mode) {
  if (m_Actor && !m_IsKinematic) m_Actor->AddLocalTorque(ToKit(torque), mode, true);
}

// Reads the actor's flag, not m_IsKinematic, so it is false while there is no actor.
bool Rigidbody::IsKinematic() const { return m_Actor && m_Actor->ReadBodyFlag(physkit::kBodyKinematic); }
bool Rigidbody::IsSleeping() const { return m_Actor && m_Actor->IsSleeping(); }

void Rigidbody::CreateActor(bool inMainScene) {
  physkit::Scene* scene = inMainScene ? GetMainPhysicsScene() : GetSecondPhysicsScene();
  // Does nothing without the chosen scene or a loaded Transform, or when the actor already lives
  // in the requested scene.
  if (scene == nullptr || !HasTransform()) return;
  if (m_Actor && m_InMainScene == inMainScene) return;
  PhysicsManager* manager = GetPhysicsManager();
  physkit::BodyDesc body;
  // Solver iterations come from the manager, or 6 without one.
  body.solverIterationCount = manager ? manager->GetSolverIterationCount() : 6;
  if (m_Actor) {
    // Moving between scenes: the state goes along.
    m_Actor->SaveBodyToDesc(body);
    // Releases the old actor and rebuilds the active, enabled colliders with this body as
    // ignoreRigidbody, while m_Actor is null.
    ReleaseActor(true);
  } else {
    // A fresh actor starts from the stored fields with unit inertia. Constraints are masked to the
    // frozen bits as in SetConstraints.
    body.massSpaceInertia = {1.0f, 1.0f, 1.0f};
    body.mass = m_Mass;
    body.linearDamping = m_Drag;
    body.angularDamping = m_AngularDrag;
    body.flags = (m_UseGravity ? 0u : physkit::kBodyDisableGravity) | (m_IsKinematic ? physkit::kBodyKinematic : 0u) |
                 static_cast<uint32_t>(m_Constraints & physkit::kBodyFrozen);
  }
  physkit::ActorDesc desc;
  desc.body = &body;
  desc.userData = this;
  if (Korvo::GameObject* gameObject = GetGameObjectPtr()) {
    if (Transform* transform = gameObject->QueryComponent<Transform>())
      desc.globalPose = ToKitPose(transform->GetPosition(), transform->GetRotation());
  }
  m_Actor = scene->CreateActor(desc);
  m_InMainScene = inMainScene;
  // Only a main-scene actor gets its contact report group from the supported messages.
  if (m_Actor && inMainScene && GetGameObjectPtr())
    SupportedMessagesDidChange(GetGameObject().GetSupportedMessages());
  UpdateInterpolationNode();
}

void Rigidbody::ReleaseActor(bool recreateColliders) {
  if (m_Actor) {
    // Colliders are found through shape user data and remembered by id. They are cleaned up before
    // the actor is released.
    std::vector<int> colliders;
    for (int i = 0; i < m_Actor->GetShapeCount(); ++i)
      if (Collider* collider = static_cast<Collider*>(m_Actor->GetShape(i)->GetUserData()))
        colliders.push_back(collider->GetInstanceID());
    for (int id : colliders)
      if (Collider* collider = dynamic_korvo_cast<Collider>(IDToPointer(id))) collider->Cleanup();
    if (m_Actor) m_Actor->GetScene().ReleaseActor(*m_Actor);
    m_Actor = nullptr;
    // Only colliders that still exist and are active and enabled are rebuilt.
    if (recreateColliders)
      for (int id : colliders) {
        Collider* collider = dynamic_korvo_cast<Collider>(IDToPointer(id));
        if (collider && collider->IsActive() && collider->GetEnabled()) collider->Create(this);
      }
  }
  // Runs with or without an actor: interpolation is dropped, the applied collision mode is synced
  // to the stored one, and the body leaves the depth list.
  m_Interpolation.reset();
  m_AppliedCollisionDetection = m_CollisionDetection;
  m_DepthNode.RemoveFromList();
}

void Rigidbody::UpdateMassDistribution() {
  if (m_Actor == nullptr) return;
  // If any shape is not a trigger, the kit derives the mass properties from the shapes for total
  // mass m_Mass. With only triggers or no shapes, the actor gets m_Mass at its origin with unit
  // inertia.
  for (int i = 0; i < m_Actor->GetShapeCount(); ++i)
    if (!m_Actor->GetShape(i)->GetFlag(physkit::kShapeTrigger)) {
      m_Actor->UpdateMassFromShapes(0.0f, m_Mass);
      return;
    }
  m_Actor->SetMass(m_Mass);
  m_Actor->SetCMassOffsetLocalPosition({0.0f, 0.0f, 0.0f});
  m_Actor->SetMassSpaceInertiaTensor({1.0f, 1.0f, 1.0f});
}

void Rigidbody::UpdateInterpolationNode() {
  PhysicsManager* manager = GetPhysicsManager();
  // A node exists only for an interpolating body whose actor is in the main scene and that has a
  // manager.
  if (m_Interpolate == kNoInterpolation || m_Actor == nullptr || !m_InMainScene || manager == nullptr) {
    m_Interpolation.reset();
    return;
  }
  // An existing node is kept, so it joins the manager's list only once.
  if (m_Interpolation) return;
  m_Interpolation.reset(new RigidbodyInterpolationNode(this));
  manager->GetInterpolatedBodies().PushBack(*m_Interpolation);
}

void Rigidbody::SetPoseFromTransform() {
  if (m_Actor == nullptr) return;
  const Transform& transform = GetTransform();
  const physkit::Pose pose = ToKitPose(transform.GetPosition(), transform.GetRotation());
  m_Actor->SetGlobalPose(pose);
  // A kinematic actor is also moved to the same pose and marked as driven by the Transform.
  if (m_IsKinematic) {
    m_Actor->MoveGlobalPose(pose);
    m_TransformDriven = true;
  }
}

void Rigidbody::TransformChanged(int mask) {
  if (m_Actor == nullptr) return;
  PhysicsManager* manager = GetPhysicsManager();
  // With transform sync off, an awake dynamic body ignores Transform changes; kinematic and
  // sleeping bodies still follow them.
  if (manager && !manager->IsTransformSyncEnabled() && !m_IsKinematic && !m_Actor->IsSleeping()) return;
  const Transform& transform = GetTransform();
  // For animation-driven changes, a kinematic body skips the teleport and only gets the kinematic
  // move.
  const bool animated = (mask & kAnimationMovedPhysics) != 0;
  // Both position and rotation bits, or any scale change, take the full-pose path. A single bit
  // picks the orientation or position path: a mask with only kRotationChanged sets orientation
  // alone.
  if ((mask & (kPositionChanged | kRotationChanged)) == (kPositionChanged | kRotationChanged) ||
      (mask & kScaleChanged)) {
    const physkit::Pose pose = ToKitPose(transform.GetPosition(), transform.GetRotation());
    if (!m_IsKinematic) {
      m_Actor->SetGlobalPose(pose);
      if (m_Interpolation) m_Interpolation->poseSetDirectly = true;
    } else {
      if (!animated) m_Actor->SetGlobalPose(pose);
      m_Actor->MoveGlobalPose(pose);
      m_TransformDriven = true;
    }
  } else if (mask & kRotationChanged) {
    const physkit::Quat rotation = ToKit(transform.GetRotation());
    if (!m_IsKinematic) {
      m_Actor->SetGlobalOrientation(rotation);
      if (m_Interpolation) m_Interpolation->poseSetDirectly = true;
    } else {
      if (!animated) m_Actor->SetGlobalOrientation(rotation);
      m_Actor->MoveGlobalOrientation(rotation);
      m_TransformDriven = true;
    }
  } else if (mask & kPositionChanged) {
    const physkit::Vec3 position = ToKit(transform.GetPosition());
    if (!m_IsKinematic) {
      m_Actor->SetGlobalPosition(position);
      if (m_Interpolation) m_Interpolation->poseSetDirectly = true;
    } else {
      if (!animated) m_Actor->SetGlobalPosition(position);
      m_Actor->MoveGlobalPosition(position);
      m_TransformDriven = true;
    }
  }
}

void Rigidbody::ApplySettings() {
  SetIsKinematic(m_IsKinematic);
  SetMass(m_Mass);
  SetDrag(m_Drag);
  SetAngularDrag(m_AngularDrag);
  SetUseGravity(m_UseGravity);
  const int mode = m_CollisionDetection;
  // With the applied mode at -1, the mode setter does not return early unless the stored mode is
  // -1 itself, so the colliders are rebuilt.
  m_AppliedCollisionDetection = -1;
  SetCollisionDetectionMode(mode);
  SetConstraints(m_Constraints);
}

void Rigidbody::PostLoad(int mode) {
  Super::PostLoad(mode);
  const bool active = IsActive();
  // An inactive body's actor goes to the second scene.
  CreateActor(active);
  // Settings are reapplied unless bit 0 of mode is set.
  if ((mode & 1) == 0) ApplySettings();
  UpdateInterpolationNode();
  if (active) SetPoseFromTransform();
  if (!m_IsKinematic) m_TransformDriven = false;
  // When the object has just been activated, colliders in the hierarchy are told to rebuild.
  if ((mode & kPostLoadActivated) && HasTransform()) {
    MessageData data;
    GetTransform().SendMessageToHierarchy(kForceRecreateCollider, data);
  }
  // The node is removed before being re-added by the Transform's depth, so a repeated PostLoad
  // does not list it twice. Only a main-scene actor is added.
  m_DepthNode.RemoveFromList();
  PhysicsManager* manager = GetPhysicsManager();
  if (m_Actor && m_InMainScene && manager && GetGameObjectPtr()) manager->AddToDepthList(m_DepthNode, GetTransform().GetDepth());
}

void Rigidbody::Deactivate(int operation) {
  Super::Deactivate(operation);
  // Unless the game object is being destroyed, the actor moves to the second scene instead of
  // being released.
  if (operation != kWillDestroyGameObject) CreateActor(false);
  m_DepthNode.RemoveFromList();
}

void Rigidbody::SupportedMessagesDidChange(uint32_t mask) {
  Super::SupportedMessagesDidChange(mask);
  // The contact report group follows the supported messages whenever they change.
  if (m_Actor) m_Actor->SetGroup(ContactReportGroup(mask));
}
