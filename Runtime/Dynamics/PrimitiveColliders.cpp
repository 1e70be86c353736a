/*
 * Builds the kit box, sphere and capsule shapes behind the three primitive colliders and keeps
 * them up to date. Each collider multiplies its stored size by the Transform's lossy scale before
 * passing it to the kit. The size setters change the kit shape only once one exists, then ask an
 * attached body to recompute its mass. Transform changes for all three go through one shared
 * template: the base class's step runs first, then the shape is posed relative to the attached
 * body, or in the world when there is none, and scale is handled last. Create releases any old
 * shape before building a new one, and PostLoad pushes the loaded fields into an existing shape
 * before the base class runs.
 */
#include "Runtime/Dynamics/PrimitiveColliders.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Serialize/ObjectSerialize.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_CLASS(BoxCollider)
IMPLEMENT_OBJECT_SERIALIZE(BoxCollider)
IMPLEMENT_CLASS(SphereCollider)
IMPLEMENT_OBJECT_SERIALIZE(SphereCollider)
IMPLEMENT_CLASS(CapsuleCollider)
IMPLEMENT_OBJECT_SERIALIZE(CapsuleCollider)

namespace {

// Floor for scaled sphere radii and capsule dimensions, so a zero or tiny scale still gives the
// kit a positive size. Box half extents are not clamped by it.
const float kColliderMinimumDimension = 1e-5f;

// Compares magnitudes, so a mirrored (negative) scale axis counts by its size: MaxAbs(-3, 2) is 3.
float MaxAbs(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }

// The pose of a point of the collider's frame (centre) with a rotation, in
// the body's frame (no scale).
bool RelativePose(Collider& collider, Transform& colliderTransform, Transform& bodyTransform, const Vector3f& centre,
                  const Quaternionf& extraRotation, physkit::Pose& out) {
  // The centre goes to world space through the collider's full transform, scale included, so scale
  // shows in the position but not in the resulting rotation.
  const Vector3f world = colliderTransform.TransformPoint(centre);
  const Quaternionf rotation = colliderTransform.GetRotation() * extraRotation;
  const Quaternionf inverse = Inverse(bodyTransform.GetRotation());
  // The inverse body rotation turns the offset from the body's origin into the body's frame, which
  // gives the shape's pose inside the actor. The rotation is normalised before it reaches the kit.
  out = ToKitPose(RotateVectorByQuaternion(inverse, world - bodyTransform.GetPosition()), Normalize(inverse * rotation));
  const float values[7] = {out.position.x, out.position.y, out.position.z, out.rotation.x,
                           out.rotation.y, out.rotation.z, out.rotation.w};
  // If any of the seven pose numbers is NaN or infinite, an error is logged against this collider
  // and false is returned. The caller then leaves the shape's local pose as it was.
  for (float v : values)
    if (!std::isfinite(v)) {
      ReportLogMessageString("Invalid parameter because it was infinity or nan.", 0, KORVO_FILE, __LINE__, kError, collider.GetInstanceID());
      return false;
    }
  return true;
}

// Takes a flat index list with three indices per triangle, and uses size / 3 as the triangle
// count. Returns null when there is no SDK, so a collider's skeleton may be null.
physkit::CCDSkeleton* MakeSkeleton(const std::vector<physkit::Vec3>& vertices, const std::vector<uint32_t>& triangles) {
  physkit::SDK* sdk = GetPhysicsSDK();
  if (sdk == nullptr) return nullptr;
  return sdk->CreateCCDSkeleton(vertices.data(), static_cast<uint32_t>(vertices.size()), triangles.data(),
                                static_cast<uint32_t>(triangles.size() / 3));
}

// Only a collider attached to a body affects mass; a static collider needs nothing here.
void UpdateBodyMass(Collider& collider) {
  if (Rigidbody* body = collider.GetAttachedRigidbody()) body->UpdateMassDistribution();
}

// The rule the three share: the base's parent check, then the attached
// shape's local pose (and mass) or the static shape's world pose, then the
// scale.
template <class C>
void FollowTransform(C& collider, int mask) {
  // Called non-virtually, so the base step runs without recursing into the derived override that
  // called this template.
  collider.Collider::TransformChanged(mask);
  physkit::Shape* shape = collider.GetShape();
  // Before Create there is no shape, so only the base step applies.
  if (shape == nullptr) return;
  if (Rigidbody* body = collider.GetAttachedRigidbody()) {
    physkit::Pose pose;
    // With a body, the shape moves inside the actor through its local pose. A false return keeps
    // the previous local pose.
    if (collider.GetRelativeToParentPose(collider.GetTransform(), body->GetTransform(), pose)) shape->SetLocalPose(pose);
    // Mass is recomputed when the collider sits on another object than the body, or on a parameter
    // or scale change. A collider on the body's own object whose pose alone changed skips the
    // update.
    if (body->GetGameObjectPtr() != collider.GetGameObjectPtr() || (mask & kColliderParametersChanged) ||
        (mask & kScaleChanged))
      body->UpdateMassDistribution();
  } else {
    collider.SetGlobalPoseFromTransform();
  }
  // Scale is applied after the pose, and resizes the shape's dimensions.
  if (mask & kScaleChanged) collider.ScaleChanged();
}

}  // namespace

// Example: scale (2, 3, 1), radius 0.5, height 4 gives r = 2 * 0.5 = 1 and h = 12, so the kit
// radius is 1 and the kit height is 12 - 2 = 10, the cylinder length without the caps. With height
// 1 and radius 0.5 at unit scale, h - 2r is 0 and the kit height becomes 1e-5.
void ScaledCapsuleDimensions(const Vector3f& scale, float radius, float height, float& kitRadius, float& kitHeight) {
  const float r = MaxAbs(scale.x, scale.z) * radius;
  const float h = std::max(std::fabs(height * scale.y), kColliderMinimumDimension);
  kitRadius = std::max(r, kColliderMinimumDimension);
  kitHeight = std::max(h - 2.0f * r, kColliderMinimumDimension);
}

// BoxCollider.

BoxCollider::BoxCollider(BaseAllocator* allocator, ObjectCreationMode mode) : Collider(allocator, mode) {}

void BoxCollider::Reset() {
  Super::Reset();
  m_Size = Vector3f(1.0f, 1.0f, 1.0f);
  m_Center = Vector3f(0.0f, 0.0f, 0.0f);
}

// Fits the box to the object's local bounds, with full size twice the extent. Without a game
// object or bounds it falls back to a unit cube at the origin. It goes through the setters so an
// existing shape follows.
void BoxCollider::ContextualReset() {
  AABB bounds;
  if (GetGameObjectPtr() && CalculateLocalAABB(GetGameObject(), bounds)) {
    SetSize(bounds.GetExtent() * 2.0f);
    SetCenter(bounds.GetCenter());
  } else {
    SetSize(Vector3f(1.0f, 1.0f, 1.0f));
    SetCenter(Vector3f(0.0f, 0.0f, 0.0f));
  }
}

// Absolute values keep a mirrored axis positive: size (2, 1, 1) with scale (-3, 1, 1) gives half
// extents (3, 0.5, 0.5).
Vector3f BoxCollider::GetScaledHalfExtents() const {
  const Vector3f s = GetTransform().GetLossyScale();
  return Vector3f(std::fabs(s.x * m_Size.x * 0.5f), std::fabs(s.y * m_Size.y * 0.5f), std::fabs(s.z * m_Size.z * 0.5f));
}

void BoxCollider::SetSize(const Vector3f& size) {
  m_Size = size;
  if (m_Shape == nullptr) return;
  m_Shape->SetDimensions(ToKit(GetScaledHalfExtents()));
  UpdateBodyMass(*this);
}

void BoxCollider::SetCenter(const Vector3f& center) {
  m_Center = center;
  if (m_Shape) TransformChanged(kColliderCentreChanged);
}

// Any existing shape is released first, and nothing is built until the Transform is loaded. The
// descriptor then goes to the base class's CreateActor.
void BoxCollider::Create(Rigidbody* ignoreRigidbody) {
  if (m_Shape) Cleanup();
  if (!HasTransform()) return;
  physkit::ShapeDesc desc;
  desc.kind = physkit::ShapeKind::kBox;
  desc.halfExtents = ToKit(GetScaledHalfExtents());
  CreateActor(desc, true, ignoreRigidbody);
}

void BoxCollider::ScaleChanged() {
  if (m_Shape) m_Shape->SetDimensions(ToKit(GetScaledHalfExtents()));
}

bool BoxCollider::GetRelativeToParentPose(Transform& colliderTransform, Transform& bodyTransform, physkit::Pose& out) {
  return RelativePose(*this, colliderTransform, bodyTransform, m_Center, Quaternionf::identity(), out);
}

void BoxCollider::TransformChanged(int mask) { FollowTransform(*this, mask); }

// Without a body, the shape's actor sits at the centre's world position with the Transform's
// rotation. Scale enters only through that point.
void BoxCollider::SetGlobalPoseFromTransform() {
  const Transform& transform = GetTransform();
  SetStaticShapePose(transform.TransformPoint(m_Center), transform.GetRotation());
}

// Uses the stored size times the scale argument, not the Transform's scale.
physkit::CCDSkeleton* BoxCollider::CreateCCDSkeleton(float scale) {
  const Vector3f e = m_Size * (0.5f * scale);
  std::vector<physkit::Vec3> vertices;
  // Bits 0, 1 and 2 of the index choose the sign of x, y and z: index 5 (binary 101) is (+x, -y,
  // +z).
  for (int i = 0; i < 8; ++i)
    vertices.push_back(ToKit(m_Center + Vector3f((i & 1) ? e.x : -e.x, (i & 2) ? e.y : -e.y, (i & 4) ? e.z : -e.z)));
  // Two triangles for each of the six faces, twelve in all.
  const std::vector<uint32_t> triangles = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                           2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
  return MakeSkeleton(vertices, triangles);
}

// Loaded fields are written back through the setters so an existing shape matches them before the
// base class's PostLoad runs.
void BoxCollider::PostLoad(int mode) {
  if (m_Shape) {
    SetSize(m_Size);
    SetCenter(m_Center);
  }
  Super::PostLoad(mode);
}

// SphereCollider.

SphereCollider::SphereCollider(BaseAllocator* allocator, ObjectCreationMode mode) : Collider(allocator, mode) {}

void SphereCollider::Reset() {
  Super::Reset();
  m_Radius = 0.5f;
  m_Center = Vector3f(0.0f, 0.0f, 0.0f);
}

void SphereCollider::ContextualReset() {
  AABB bounds;
  if (GetGameObjectPtr() && CalculateLocalAABB(GetGameObject(), bounds)) {
    const Vector3f& e = bounds.GetExtent();
    // The sphere takes the largest extent: extents (1, 2, 0.5) give radius 2.
    SetRadius(std::max(e.x, std::max(e.y, e.z)));
    SetCenter(bounds.GetCenter());
  } else {
    SetRadius(0.5f);
    SetCenter(Vector3f(0.0f, 0.0f, 0.0f));
  }
}

float SphereCollider::GetScaledRadius() const {
  const Vector3f s = GetTransform().GetLossyScale();
  // The radius grows by the largest absolute scale axis: radius 0.5 with scale (1, -4, 2) gives 2.
  const float r = std::fabs(m_Radius * std::max(std::fabs(s.x), MaxAbs(s.y, s.z)));
  return std::max(r, kColliderMinimumDimension);
}

void SphereCollider::SetRadius(float radius) {
  m_Radius = radius;
  if (m_Shape == nullptr) return;
  m_Shape->SetRadius(GetScaledRadius());
  UpdateBodyMass(*this);
}

void SphereCollider::SetCenter(const Vector3f& center) {
  m_Center = center;
  if (m_Shape) TransformChanged(kColliderCentreChanged);
}

AABB SphereCollider::GetBounds() {
  const float r = GetScaledRadius();
  // An AABB with extent r on every axis around the centre's world position.
  return AABB(GetTransform().TransformPoint(m_Center), Vector3f(r, r, r));
}

void SphereCollider::Create(Rigidbody* ignoreRigidbody) {
  if (m_Shape) Cleanup();
  if (!HasTransform()) return;
  physkit::ShapeDesc desc;
  desc.kind = physkit::ShapeKind::kSphere;
  desc.radius = GetScaledRadius();
  CreateActor(desc, true, ignoreRigidbody);
}

void SphereCollider::ScaleChanged() {
  if (m_Shape) m_Shape->SetRadius(GetScaledRadius());
}

bool SphereCollider::GetRelativeToParentPose(Transform& colliderTransform, Transform& bodyTransform,
                                             physkit::Pose& out) {
  return RelativePose(*this, colliderTransform, bodyTransform, m_Center, Quaternionf::identity(), out);
}

void SphereCollider::TransformChanged(int mask) { FollowTransform(*this, mask); }

void SphereCollider::SetGlobalPoseFromTransform() {
  const Transform& transform = GetTransform();
  SetStaticShapePose(transform.TransformPoint(m_Center), transform.GetRotation());
}

physkit::CCDSkeleton* SphereCollider::CreateCCDSkeleton(float scale) {
  const float r = m_Radius * scale;
  std::vector<physkit::Vec3> vertices;
  // Indices 0/1 are ±x, 2/3 are ±y and 4/5 are ±z. Each of the eight triangles takes one x, one y
  // and one z vertex, forming an octahedron.
  const Vector3f axes[6] = {Vector3f(r, 0, 0), Vector3f(-r, 0, 0), Vector3f(0, r, 0),
                            Vector3f(0, -r, 0), Vector3f(0, 0, r), Vector3f(0, 0, -r)};
  for (const Vector3f& a : axes) vertices.push_back(ToKit(m_Center + a));
  const std::vector<uint32_t> triangles = {0, 2, 4, 2, 1, 4, 1, 3, 4, 3, 0, 4, 2, 0, 5, 1, 2, 5, 3, 1, 5, 0, 3, 5};
  return MakeSkeleton(vertices, triangles);
}

void SphereCollider::PostLoad(int mode) {
  if (m_Shape) {
    SetRadius(m_Radius);
    SetCenter(m_Center);
  }
  Super::PostLoad(mode);
}

// CapsuleCollider.

CapsuleCollider::CapsuleCollider(BaseAllocator* allocator, ObjectCreationMode mode) : Collider(allocator, mode) {}

void CapsuleCollider::Reset() {
  Super::Reset();
  m_Radius = 0.5f;
  m_Height = 1.0f;
  m_Direction = 1;
  m_Center = Vector3f(0.0f, 0.0f, 0.0f);
}

void CapsuleCollider::ContextualReset() {
  AABB bounds;
  if (GetGameObjectPtr() && CalculateLocalAABB(GetGameObject(), bounds)) {
    const Vector3f& e = bounds.GetExtent();
    // m_Direction is not read here, so the fit runs along y whatever direction is set: the radius
    // comes from the larger x/z extent and the height from the full y size.
    SetRadius(std::max(e.x, e.z));
    SetHeight(2.0f * e.y);
    SetCenter(bounds.GetCenter());
  } else {
    SetRadius(0.5f);
    SetHeight(1.0f);
    SetCenter(Vector3f(0.0f, 0.0f, 0.0f));
  }
}

// Runs the shared helper and keeps only one of its two outputs; the height getter below does the
// same.
float CapsuleCollider::GetScaledRadius() const {
  float radius, height;
  ScaledCapsuleDimensions(GetTransform().GetLossyScale(), m_Radius, m_Height, radius, height);
  return radius;
}

float CapsuleCollider::GetScaledHeight() const {
  float radius, height;
  ScaledCapsuleDimensions(GetTransform().GetLossyScale(), m_Radius, m_Height, radius, height);
  return height;
}

Quaternionf CapsuleCollider::GetDirectionRotation() const {
  const float kHalfPi = 1.57079632679f;
  // Direction 0 turns the kit's Y axis a quarter turn about Z, onto the X axis. Direction 2 turns
  // it about X, onto the Z axis. Any other value gives a half turn about X, which leaves the axis
  // along Y.
  switch (m_Direction) {
    case 0:
      return AxisAngleToQuaternion(Vector3f(0.0f, 0.0f, 1.0f), kHalfPi);
    case 2:
      return AxisAngleToQuaternion(Vector3f(1.0f, 0.0f, 0.0f), kHalfPi);
    default:
      return AxisAngleToQuaternion(Vector3f(1.0f, 0.0f, 0.0f), 2.0f * kHalfPi);
  }
}

void CapsuleCollider::SetRadius(float radius) {
  m_Radius = radius;
  if (m_Shape == nullptr) return;
  m_Shape->SetRadius(GetScaledRadius());
  UpdateBodyMass(*this);
}

void CapsuleCollider::SetHeight(float height) {
  m_Height = height;
  if (m_Shape == nullptr) return;
  m_Shape->SetHeight(GetScaledHeight());
  UpdateBodyMass(*this);
}

void CapsuleCollider::SetDirection(int direction) {
  m_Direction = direction;
  // Unlike the other setters, this runs the transform path even before a shape exists. The
  // parameters bit makes an attached body recompute its mass.
  TransformChanged(kColliderParametersChanged);
}

void CapsuleCollider::SetCenter(const Vector3f& center) {
  m_Center = center;
  if (m_Shape) TransformChanged(kColliderCentreChanged);
}

AABB CapsuleCollider::GetBounds() {
  const Transform& transform = GetTransform();
  const Quaternionf rotation = transform.GetRotation() * GetDirectionRotation();
  const Vector3f centre = transform.TransformPoint(m_Center);
  // The two cap-centre points lie half the kit cylinder length from the world centre along the
  // rotated axis. They are boxed, and the box is grown by the radius: kit height 2 and radius 0.5
  // along Y give a half size of (0.5, 1.5, 0.5).
  const Vector3f tip = RotateVectorByQuaternion(rotation, Vector3f(0.0f, GetScaledHeight() * 0.5f, 0.0f));
  MinMaxAABB box(centre + tip, centre + tip);
  box.Encapsulate(centre - tip);
  const float r = GetScaledRadius();
  return AABB(MinMaxAABB(box.GetMin() - Vector3f(r, r, r), box.GetMax() + Vector3f(r, r, r)));
}

void CapsuleCollider::Create(Rigidbody* ignoreRigidbody) {
  if (m_Shape) Cleanup();
  if (!HasTransform()) return;
  physkit::ShapeDesc desc;
  desc.kind = physkit::ShapeKind::kCapsule;
  desc.radius = GetScaledRadius();
  desc.height = GetScaledHeight();
  CreateActor(desc, true, ignoreRigidbody);
}

void CapsuleCollider::ScaleChanged() {
  if (m_Shape == nullptr) return;
  m_Shape->SetRadius(GetScaledRadius());
  m_Shape->SetHeight(GetScaledHeight());
}

bool CapsuleCollider::GetRelativeToParentPose(Transform& colliderTransform, Transform& bodyTransform,
                                              physkit::Pose& out) {
  return RelativePose(*this, colliderTransform, bodyTransform, m_Center, GetDirectionRotation(), out);
}

void CapsuleCollider::TransformChanged(int mask) { FollowTransform(*this, mask); }

// Unlike the box and sphere, the capsule sets its actor's world pose itself, because the
// orientation must include the direction turn.
void CapsuleCollider::SetGlobalPoseFromTransform() {
  if (m_Shape == nullptr) return;
  const Transform& transform = GetTransform();
  physkit::Actor& actor = m_Shape->GetActor();
  actor.SetGlobalPosition(ToKit(transform.TransformPoint(m_Center)));
  actor.SetGlobalOrientation(ToKit(Normalize(transform.GetRotation() * GetDirectionRotation())));
}

physkit::CCDSkeleton* CapsuleCollider::CreateCCDSkeleton(float scale) {
  // b is half of the unscaled m_Height times scale, not the kit cylinder length. The tips sit at
  // ±(a + b) on the axis.
  const float a = m_Radius * scale, b = m_Height * 0.5f * scale;
  std::vector<Vector3f> local = {Vector3f(0, a + b, 0), Vector3f(0, -(a + b), 0)};
  // A four-point ring at +b (indices 2-5) and one at -b (6-9), each in the order +x, -x, +z, -z.
  // All points are then rotated by the direction turn and offset by the centre.
  for (float end : {b, -b}) {
    local.push_back(Vector3f(a, end, 0));
    local.push_back(Vector3f(-a, end, 0));
    local.push_back(Vector3f(0, end, a));
    local.push_back(Vector3f(0, end, -a));
  }
  const Quaternionf rotation = GetDirectionRotation();
  std::vector<physkit::Vec3> vertices;
  for (const Vector3f& v : local) vertices.push_back(ToKit(m_Center + RotateVectorByQuaternion(rotation, v)));
  // Top cap, bottom cap (tips 0 and 1, rings 2-5 and 6-9), and the side.
  const uint32_t ring[4] = {0, 2, 1, 3};  // +x, +z, -x, -z as offsets into a ring
  std::vector<uint32_t> triangles;
  // For each neighbouring pair p, q around a ring, the loop adds a top-cap triangle to tip 0, a
  // bottom-cap triangle to tip 1, and two triangles for the side quad, sixteen in all.
  for (int i = 0; i < 4; ++i) {
    const uint32_t p = ring[i], q = ring[(i + 1) % 4];
    triangles.insert(triangles.end(), {0, 2 + q, 2 + p});
    triangles.insert(triangles.end(), {1, 6 + p, 6 + q});
    triangles.insert(triangles.end(), {2 + p, 2 + q, 6 + p});
    triangles.insert(triangles.end(), {2 + q, 6 + q, 6 + p});
  }
  return MakeSkeleton(vertices, triangles);
}

void CapsuleCollider::PostLoad(int mode) {
  if (m_Shape) {
    SetRadius(m_Radius);
    SetHeight(m_Height);
    SetCenter(m_Center);
    // Reapplying the direction runs the transform path once more after the centre.
    SetDirection(m_Direction);
  }
  Super::PostLoad(mode);
}
