/*
 * Builds a collider shape from the component's mesh. Create cooks a private kit mesh when the
 * Transform carries scale or the mesh's collision data is stale; otherwise it reuses the mesh's
 * shared cooked mesh. It joins m_MeshNode to the mesh's users list. Cleanup, Recreate and a
 * refused shape release a private kit mesh, but a shared one is never released here. Mesh, convex,
 * smoothing and scale changes all rebuild through Create.
 */
#include "Runtime/Dynamics/MeshCollider.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Serialize/ObjectSerialize.h"

IMPLEMENT_CLASS_HAS_INIT(MeshCollider)
IMPLEMENT_OBJECT_SERIALIZE(MeshCollider)

void MeshCollider::InitializeClass() { REGISTER_MESSAGE(MeshCollider, kDidModifyMeshDelete, OnMeshDeleted); }

MeshCollider::MeshCollider(BaseAllocator* allocator, ObjectCreationMode mode)
    : Collider(allocator, mode), m_MeshNode(this) {}

// Releases the shape and, when it is private, the kit mesh as well.
MeshCollider::~MeshCollider() { MeshCollider::Cleanup(); }

Mesh* MeshCollider::GetSharedMesh() const {
  return m_Mesh.IsNull() ? nullptr : dynamic_korvo_cast<Mesh>(m_Mesh.Deref());
}

// The shape and its link in the mesh's users list go; m_Mesh itself is kept.
void MeshCollider::OnMeshDeleted() { MeshCollider::Cleanup(); }

void MeshCollider::Reset() {
  Super::Reset();
  m_SmoothSphereCollisions = false;
  m_Convex = false;
  // Fills only an empty m_Mesh, taking it from a MeshFilter on the same object; a zero instance ID
  // is skipped.
  if (m_Mesh.IsNull() && GetGameObjectPtr())
    if (MeshFilter* filter = GetGameObject().QueryComponent<MeshFilter>()) {
      const int mesh = filter->GetSharedMesh().GetInstanceID();
      if (mesh != 0) {
        m_Mesh = ClassIDPPtr<ClassID(Mesh)>(mesh);
        if (IsActive()) Create(nullptr);
      }
    }
}

void MeshCollider::SetSharedMesh(int meshInstanceID) {
  // The rebuild is skipped when the same mesh is already built and either has a shape or is zero.
  // After a mesh with too few triangles, m_BuiltMesh matches but there is no shape, so the call
  // tries again.
  if (meshInstanceID == m_BuiltMesh && (m_Shape || meshInstanceID == 0) && meshInstanceID == m_Mesh.GetInstanceID())
    return;
  m_Mesh = ClassIDPPtr<ClassID(Mesh)>(meshInstanceID);
  // When the collider is inactive or disabled, only the reference changes here.
  if (IsActive() && GetEnabled()) Create(nullptr);
}

void MeshCollider::SetConvex(bool convex) {
  m_Convex = convex;
  // The shape is rebuilt only when one exists; otherwise the flag waits for the next Create.
  if (m_Shape) Create(nullptr);
}

void MeshCollider::SetSmoothSphereCollisions(bool smooth) {
  m_SmoothSphereCollisions = smooth;
  if (m_Shape) Create(nullptr);
}

bool MeshCollider::CreateShape(physkit::Mesh* kitMesh, Rigidbody* ignoreRigidbody) {
  physkit::ShapeDesc desc;
  desc.kind = m_Convex ? physkit::ShapeKind::kConvex : physkit::ShapeKind::kTriangleMesh;
  desc.mesh = kitMesh;
  if (m_SmoothSphereCollisions) desc.meshFlags |= physkit::kMeshSmoothSphereCollisions;
  return CreateActor(desc, true, ignoreRigidbody);
}

void MeshCollider::Create(Rigidbody* ignoreRigidbody) {
  // The old shape and any private mesh are dropped first, so the rebuild starts from nothing.
  if (m_Shape) Cleanup();
  if (!HasTransform()) return;
  Mesh* mesh = GetSharedMesh();
  if (mesh == nullptr) {
    // A zero m_BuiltMesh records that nothing was built, which lets SetSharedMesh(0) return early
    // while m_Mesh is also zero.
    m_BuiltMesh = 0;
    return;
  }
  m_BuiltMesh = mesh->GetInstanceID();
  // Fewer than three collision triangle entries, or no vertices, leave no shape, but m_BuiltMesh
  // still names this mesh.
  if (mesh->GetCollisionTriangles().size() < 3 || mesh->GetVertexCount() == 0) return;
  Transform& transform = GetTransform();
  // The shape's pose carries the rotation; the cooked mesh takes the scale.
  Matrix4x4f scaleAndRotation;
  const int type = transform.GetWorldScaleMatrixIncludingUniform(scaleAndRotation);
  physkit::Mesh* kitMesh = nullptr;
  // The shared cooked meshes are used only when there is no scale and the collision data is fresh;
  // any uniform or non-uniform scale gets a private cook.
  if ((type & (kUniformScaleTransform | kNonUniformScaleTransform)) || mesh->IsCollisionStale()) {
    m_SharesCookedMesh = false;
    kitMesh = mesh->CreatePhysicsMesh(m_Convex, scaleAndRotation, type);
  } else {
    m_SharesCookedMesh = true;
    kitMesh = m_Convex ? mesh->GetSharedConvexMesh() : mesh->GetSharedTriangleMesh();
  }
  if (kitMesh == nullptr) return;
  // The node is joined to the mesh's users list here; Cleanup is what unlinks it.
  mesh->GetUsers().PushBack(m_MeshNode);
  // A refused shape leaves no owner for a private mesh, so that mesh is released at once; a shared
  // one stays with its Mesh.
  if (!CreateShape(kitMesh, ignoreRigidbody) && !m_SharesCookedMesh) {
    if (physkit::SDK* sdk = GetPhysicsSDK()) {
      if (m_Convex)
        sdk->ReleaseConvexMesh(*kitMesh);
      else
        sdk->ReleaseTriangleMesh(*kitMesh);
    }
  }
}

void MeshCollider::Cleanup() {
  // The node is unlinked first, even without a shape, because Create can link it without making a
  // shape.
  m_MeshNode.RemoveFromList();
  if (m_Shape == nullptr) return;
  // The kind and the mesh are read before Collider::Cleanup releases the shape.
  const bool convex = m_Shape->GetKind() == physkit::ShapeKind::kConvex;
  physkit::Mesh* kitMesh = m_Shape->GetMesh();
  Collider::Cleanup();
  // A private mesh goes with its shape (the kit keeps it until no shape
  // uses it).
  if (!m_SharesCookedMesh && kitMesh)
    if (physkit::SDK* sdk = GetPhysicsSDK()) {
      if (convex)
        sdk->ReleaseConvexMesh(*kitMesh);
      else
        sdk->ReleaseTriangleMesh(*kitMesh);
    }
}

// The same kit mesh again, without cooking.
void MeshCollider::Recreate() {
  if (m_Shape == nullptr) return;
  // The kit mesh of the old shape is kept, so only the shape is rebuilt and nothing is cooked.
  physkit::Mesh* kitMesh = m_Shape->GetMesh();
  Collider::Cleanup();
  if (!CreateShape(kitMesh, nullptr) && !m_SharesCookedMesh)
    if (physkit::SDK* sdk = GetPhysicsSDK()) {
      if (m_Convex)
        sdk->ReleaseConvexMesh(*kitMesh);
      else
        sdk->ReleaseTriangleMesh(*kitMesh);
    }
}

// Scale is baked into the cooked mesh, so a scale change needs a full Create with a new cook.
void MeshCollider::ScaleChanged() { Create(nullptr); }

void MeshCollider::TransformChanged(int mask) {
  Collider::TransformChanged(mask);
  if (m_Shape == nullptr) return;
  // An attached shape gets its pose relative to its body; a static shape moves its own actor.
  if (GetAttachedRigidbody())
    UpdateAttachedPose(mask, false);
  else
    SetGlobalPoseFromTransform();
  // The scale is checked after the pose update, since ScaleChanged rebuilds the whole shape.
  if (mask & kScaleChanged) ScaleChanged();
}

void MeshCollider::PostLoad(int mode) {
  // A shape that no longer matches the loaded convex or smoothing flag is rebuilt before
  // SetSharedMesh, which may skip its own rebuild when the mesh is unchanged.
  if (m_Shape && (m_Shape->GetKind() == physkit::ShapeKind::kConvex) != m_Convex) SetConvex(m_Convex);
  if (m_Shape && ((m_Shape->GetMeshFlags() & physkit::kMeshSmoothSphereCollisions) != 0) != m_SmoothSphereCollisions)
    SetSmoothSphereCollisions(m_SmoothSphereCollisions);
  SetSharedMesh(m_Mesh.GetInstanceID());
  Super::PostLoad(mode);
}
