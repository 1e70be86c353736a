/*
 * Base of the physics colliders: it owns at most one kit shape in m_Shape, and null means none.
 * CreateActor places a caller's shape description on one of two actors: a lone static actor of its
 * own, or the actor of the nearest active Rigidbody on the object or up its parents. Cleanup
 * releases whichever it was. Layer, trigger, material, enable, parenting and load events arrive
 * through messages and setters to keep that shape in step, and rebuild it when the body it belongs
 * on changes.
 */
#include "Runtime/Dynamics/Collider.h"

#include <cmath>
#include <limits>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Serialize/ObjectSerialize.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_CLASS_HAS_INIT(Collider)
IMPLEMENT_OBJECT_SERIALIZE(Collider)

namespace {

// Checks all seven position and rotation components for NaN or infinity.
bool Finite(const physkit::Pose& pose) {
  const float values[7] = {pose.position.x, pose.position.y, pose.position.z, pose.rotation.x,
                           pose.rotation.y, pose.rotation.z, pose.rotation.w};
  for (float v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

}  // namespace

void Collider::InitializeClass() {
  REGISTER_MESSAGE(Collider, kLayersChanged, OnLayersChanged);
  REGISTER_MESSAGE(Collider, kForceRecreateCollider, OnForceRecreate);
  REGISTER_MESSAGE(Collider, kTransformChanged, OnTransformChanged);
}

Collider::Collider(BaseAllocator* allocator, ObjectCreationMode mode) : Component(allocator, mode) {}

Collider::~Collider() { Collider::Cleanup(); }

Transform& Collider::GetTransform() const { return *GetGameObject().QueryComponent<Transform>(); }

bool HasLoadedTransform(const Korvo::Component& component) {
  const Korvo::GameObject* gameObject = component.GetGameObjectPtr();
  if (gameObject == nullptr) return false;
  // While a damaged game object is still being loaded, an entry's stored
  // class may not be its object's: only the object's own class counts.
  const Korvo::Component* transform = QueryComponentByClassID(*gameObject, ClassID(Transform));
  return transform && transform->IsDerivedFrom(ClassID(Transform));
}

bool Collider::HasTransform() const { return HasLoadedTransform(*this); }

void Collider::OnLayersChanged() {
  if (m_Shape) m_Shape->SetGroup(static_cast<uint16_t>(GetGameObject().GetLayer()));
}

void Collider::OnForceRecreate() { Create(nullptr); }

void Collider::OnTransformChanged(int mask) { TransformChanged(mask); }

// Prefers an active body on the object itself, then the nearest active one up the parents.
// ignoreRigidbody is never returned, and parents without a game object are stepped over.
Rigidbody* Collider::FindNewAttachedRigidbody(Rigidbody* ignoreRigidbody) {
  Korvo::GameObject* gameObject = GetGameObjectPtr();
  if (gameObject == nullptr) return nullptr;
  Rigidbody* own = gameObject->QueryComponent<Rigidbody>();
  if (own && own->IsActive() && own != ignoreRigidbody) return own;
  Transform* transform = gameObject->QueryComponent<Transform>();
  for (Transform* parent = transform ? transform->GetParent() : nullptr; parent; parent = parent->GetParent()) {
    Korvo::GameObject* parentObject = parent->GetGameObjectPtr();
    if (parentObject == nullptr) continue;
    Rigidbody* body = parentObject->QueryComponent<Rigidbody>();
    if (body && body->IsActive() && body != ignoreRigidbody) return body;
  }
  return nullptr;
}

// The physic material class is not part of this player: references never
// resolve, so every shape uses material 0.
uint16_t Collider::GetMaterialIndex() { return 0; }

void Collider::SetMaterial(PPtr<Object> material) {
  m_Material = ClassIDPPtr<ClassID(PhysicMaterial)>(material.GetInstanceID());
  // The stored reference does not change the shape's material, which stays index 0.
  if (m_Shape) m_Shape->SetMaterial(GetMaterialIndex());
}

void Collider::SetIsTrigger(bool trigger) {
  m_IsTrigger = trigger;
  if (m_Shape == nullptr) return;
  PhysicsManager* manager = GetPhysicsManager();
  // Without a physics manager, triggers count as hit by raycasts. Raycasting is therefore disabled
  // only for a trigger, and only when the manager says raycasts skip triggers.
  const bool hitTriggers = manager == nullptr || manager->GetRaycastsHitTriggers();
  m_Shape->SetFlag(physkit::kShapeTrigger, trigger);
  m_Shape->SetFlag(physkit::kShapeDisableRaycasting, trigger && !hitTriggers);
  if (Rigidbody* body = GetAttachedRigidbody()) body->UpdateMassDistribution();
}

void Collider::SetEnabled(bool enabled) {
  // Returns on an unchanged value. Otherwise the shape is released and rebuilt if the collider is
  // active and now enabled, so disabling leaves no shape.
  if (enabled == m_Enabled) return;
  m_Enabled = enabled;
  Cleanup();
  CreateIfNeeded();
}

void Collider::CreateIfNeeded() {
  if (m_Shape == nullptr && IsActive() && m_Enabled) Create(nullptr);
}

// Does nothing for a collider without a shape, so it never creates one that did not exist.
void Collider::Recreate() {
  if (m_Shape == nullptr) return;
  Cleanup();
  Create(nullptr);
}

Rigidbody* Collider::GetAttachedRigidbody() const {
  // The owning body is the actor's user data; null marks a lone actor, the same test Cleanup and
  // SupportedMessagesDidChange use.
  return m_Shape ? static_cast<Rigidbody*>(m_Shape->GetActor().GetUserData()) : nullptr;
}

AABB Collider::GetBounds() {
  if (m_Shape) {
    const physkit::Bounds bounds = m_Shape->GetWorldBounds();
    return AABB(MinMaxAABB(FromKit(bounds.min), FromKit(bounds.max)));
  }
  // Without a shape, the bounds are a zero-size box at the Transform's position.
  return AABB(GetTransform().GetPosition(), Vector3f(0.0f, 0.0f, 0.0f));
}

void Collider::Cleanup() {
  if (m_Shape == nullptr) return;
  physkit::Shape* shape = m_Shape;
  // m_Shape is cleared before any release, and the CCD skeleton is read before the shape goes and
  // freed afterwards. A shape on a body's actor is removed alone, while a lone actor is released
  // whole.
  m_Shape = nullptr;
  physkit::CCDSkeleton* skeleton = shape->GetCCDSkeleton();
  physkit::Actor& actor = shape->GetActor();
  if (actor.GetUserData() != nullptr)
    actor.ReleaseShape(*shape);
  else
    actor.GetScene().ReleaseActor(actor);
  if (skeleton)
    if (physkit::SDK* sdk = GetPhysicsSDK()) sdk->ReleaseCCDSkeleton(*skeleton);
}

bool Collider::GetRelativeToParentPose(Transform& colliderTransform, Transform& bodyTransform, physkit::Pose& out) {
  // The same Transform gives the identity pose. Otherwise the offset and rotation are expressed in
  // the body's frame, and a non-finite result is logged and refused.
  if (&colliderTransform == &bodyTransform) {
    out = physkit::Pose();
    return true;
  }
  const Quaternionf inverse = Inverse(bodyTransform.GetRotation());
  const Vector3f offset = colliderTransform.GetPosition() - bodyTransform.GetPosition();
  out = ToKitPose(RotateVectorByQuaternion(inverse, offset), Normalize(inverse * colliderTransform.GetRotation()));
  if (!Finite(out)) {
    ReportLogMessageString("Invalid parameter because it was infinity or nan.", 0, KORVO_FILE, __LINE__, kError, GetInstanceID());
    return false;
  }
  return true;
}

void Collider::TransformChanged(int mask) {
  // Only parenting changes matter here. The shape is rebuilt when the body it would now join
  // differs from the one it is on, including gaining or losing a body.
  if (m_Shape == nullptr || (mask & kParentingChanged) == 0) return;
  if (GetAttachedRigidbody() != FindNewAttachedRigidbody(nullptr)) Recreate();
}

void Collider::SetGlobalPoseFromTransform() {
  if (m_Shape == nullptr) return;
  const Transform& transform = GetTransform();
  m_Shape->SetGlobalPose(ToKitPose(transform.GetPosition(), transform.GetRotation()));
}

void Collider::SetStaticShapePose(const Vector3f& position, const Quaternionf& rotation) {
  if (m_Shape) m_Shape->SetGlobalPose(ToKitPose(position, rotation));
}

void Collider::UpdateAttachedPose(int mask, bool updateMass) {
  Rigidbody* body = GetAttachedRigidbody();
  if (m_Shape == nullptr || body == nullptr) return;
  physkit::Pose pose;
  if (GetRelativeToParentPose(GetTransform(), body->GetTransform(), pose)) m_Shape->SetLocalPose(pose);
  // Mass is recomputed when asked, when the body sits on another object, or when collider
  // parameters or scale changed. A pose change alone on the body's own object skips it.
  if (updateMass || body->GetGameObjectPtr() != GetGameObjectPtr() || (mask & kColliderParametersChanged) ||
      (mask & kScaleChanged))
    body->UpdateMassDistribution();
}

physkit::CCDSkeleton* Collider::CreateCCDSkeleton(float) { return nullptr; }

bool Collider::CreateActor(physkit::ShapeDesc& desc, bool applyMaterial, Rigidbody* ignoreRigidbody) {
  physkit::Scene* scene = GetMainPhysicsScene();
  if (scene == nullptr) return false;
  PhysicsManager* manager = GetPhysicsManager();
  if (m_IsTrigger) {
    desc.flags |= physkit::kShapeTrigger;
    if (manager && !manager->GetRaycastsHitTriggers()) desc.flags |= physkit::kShapeDisableRaycasting;
  }
  Rigidbody* body = FindNewAttachedRigidbody(ignoreRigidbody);
  desc.userData = this;
  if (applyMaterial) desc.material = GetMaterialIndex();
  desc.group = static_cast<uint16_t>(GetGameObject().GetLayer());
  // The description is checked after trigger flags, user data, material and layer group are filled
  // in; an invalid one is logged and nothing is created.
  if (!physkit::IsValid(desc)) {
    ReportLogMessageString("This collider has some illegal parameters. Choose 'Reset' in the component popup menu to fix it.", 0, KORVO_FILE, __LINE__, kError, GetInstanceID());
    return false;
  }
  const char* const kNoActor =
      "Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?";
  // With no body, the shape gets a static actor of its own and is posed from the Transform. The
  // actor's contact report group then comes from the object's supported messages, which are
  // computed now if not known yet.
  if (body == nullptr) {
    physkit::ActorDesc actorDesc;
    actorDesc.shapes.push_back(desc);
    physkit::Actor* actor = scene->CreateActor(actorDesc);
    if (actor == nullptr) {
      ReportLogMessageString(kNoActor, 0, KORVO_FILE, __LINE__, kError, GetInstanceID());
      return false;
    }
    m_Shape = actor->GetShape(0);
    SetGlobalPoseFromTransform();
    Korvo::GameObject& gameObject = GetGameObject();
    SupportedMessagesDidChange(gameObject.GetSupportedMessages() ? gameObject.GetSupportedMessages()
                                                                 : gameObject.UpdateSupportedMessages());
    return true;
  }
  // Mode 0 adds nothing. Any other mode asks for a CCD skeleton, and mode 2 also sets the
  // dynamic-dynamic CCD flag.
  if (body->GetCollisionDetectionMode() != 0) {
    if (body->GetCollisionDetectionMode() == 2) desc.flags |= physkit::kShapeDynamicDynamicCCD;
    desc.ccdSkeleton = CreateCCDSkeleton(0.5f);
  }
  // The body's actor is made to exist before the shape is added to it.
  body->CreateActor(true);
  physkit::Actor* actor = body->GetActor();
  if (actor == nullptr) {
    ReportLogMessageString(kNoActor, 0, KORVO_FILE, __LINE__, kError, GetInstanceID());
    return false;
  }
  physkit::Pose pose;
  if (!GetRelativeToParentPose(GetTransform(), body->GetTransform(), pose)) {
    // A skeleton obtained above is released on each failure path from here on, since no shape was
    // made.
    if (desc.ccdSkeleton && GetPhysicsSDK()) GetPhysicsSDK()->ReleaseCCDSkeleton(*desc.ccdSkeleton);
    return false;
  }
  desc.localPose = pose;
  m_Shape = actor->CreateShape(desc);
  if (m_Shape == nullptr) {
    if (desc.ccdSkeleton && GetPhysicsSDK()) GetPhysicsSDK()->ReleaseCCDSkeleton(*desc.ccdSkeleton);
    ReportLogMessageString(kNoActor, 0, KORVO_FILE, __LINE__, kError, GetInstanceID());
    return false;
  }
  // Trigger shapes leave the actor's mass alone; other shapes recompute it from the shapes,
  // passing the actor's current mass.
  if (!m_IsTrigger) actor->UpdateMassFromShapes(0.0f, actor->GetMass());
  return true;
}

bool Collider::Raycast(const Vector3f& origin, const Vector3f& direction, float maxDistance, RaycastHit& hit) {
  if (m_Shape == nullptr) return false;
  // An infinite distance becomes the largest finite float before it reaches the kit.
  const float distance = maxDistance == std::numeric_limits<float>::infinity() ? 3.4028235e38f : maxDistance;
  physkit::RaycastHit kitHit;
  if (!m_Shape->Raycast({ToKit(origin), ToKit(direction)}, distance, kitHit)) return false;
  hit.point = FromKit(kitHit.point);
  hit.normal = FromKit(kitHit.normal);
  hit.faceID = kitHit.faceID;
  hit.distance = kitHit.distance;
  hit.barycentricU = kitHit.u;
  hit.barycentricV = kitHit.v;
  hit.collider = this;
  return true;
}

void Collider::SupportedMessagesDidChange(uint32_t mask) {
  Super::SupportedMessagesDidChange(mask);
  // Only a lone static actor takes its contact report group from the supported messages.
  if (m_Shape && m_Shape->GetActor().GetUserData() == nullptr) m_Shape->GetActor().SetGroup(ContactReportGroup(mask));
}

void Collider::PostLoad(int mode) {
  Super::PostLoad(mode);
  // An inactive or disabled collider loses its shape. An existing shape gets material and trigger
  // flags reapplied from the loaded values, and a missing one is created.
  if (!IsActive() || !m_Enabled) {
    Cleanup();
    return;
  }
  if (m_Shape) {
    SetMaterial(PPtr<Object>(m_Material.GetInstanceID()));
    SetIsTrigger(m_IsTrigger);
  }
  CreateIfNeeded();
}

void Collider::Deactivate(int operation) {
  Super::Deactivate(operation);
  Cleanup();
}
