#pragma once
// MeshCollider: a kit triangle-mesh shape (or a convex one with "m_Convex")
// made from a Mesh's collision triangles. An unscaled collider shares the
// Mesh's own cooked kit mesh; a scaled one, or one whose mesh changed after
// the shared data was cooked, cooks a private kit mesh with the scale baked
// in and releases it with its shape.
#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Serialize/ClassIDPPtr.h"

class Mesh;

class MeshCollider : public Collider {
  REGISTER_DERIVED_CLASS(MeshCollider, Collider)
  DECLARE_OBJECT_SERIALIZE(MeshCollider)
 public:
  MeshCollider(BaseAllocator* allocator, ObjectCreationMode mode);
  ~MeshCollider() override;
  static void InitializeClass();
  static void CleanupClass() {}

  void Reset() override;
  void PostLoad(int mode) override;
  void Create(Rigidbody* ignoreRigidbody) override;
  void Cleanup() override;
  void Recreate() override;
  void ScaleChanged() override;
  void TransformChanged(int mask) override;

  Mesh* GetSharedMesh() const;
  // The mesh by instance id (0: none).
  void SetSharedMesh(int meshInstanceID);
  bool GetConvex() const { return m_Convex; }
  void SetConvex(bool convex);
  bool GetSmoothSphereCollisions() const { return m_SmoothSphereCollisions; }
  void SetSmoothSphereCollisions(bool smooth);
  bool SharesCookedMesh() const { return m_SharesCookedMesh; }
  void OnMeshDeleted();

 private:
  bool CreateShape(physkit::Mesh* kitMesh, Rigidbody* ignoreRigidbody);

  bool m_SmoothSphereCollisions = false;
  bool m_Convex = false;
  bool m_SharesCookedMesh = false;
  ClassIDPPtr<ClassID(Mesh)> m_Mesh;
  int m_BuiltMesh = 0;
  ListNode<Object> m_MeshNode;
};

template <class TransferFunction>
void MeshCollider::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  transfer.Transfer(m_SmoothSphereCollisions, "m_SmoothSphereCollisions");
  transfer.Transfer(m_Convex, "m_Convex");
  transfer.Align();
  transfer.Transfer(m_Mesh, "m_Mesh");
}
