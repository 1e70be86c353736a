#pragma once
// MeshFilter: names the mesh a game object shows and hands it to the game
// object's MeshRenderer (after loading, and when a renderer is added later).
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferMetaFlags.h"

class Mesh;

class MeshFilter : public Korvo::Component {
  REGISTER_DERIVED_CLASS(MeshFilter, Korvo::Component)
  DECLARE_OBJECT_SERIALIZE(MeshFilter)

 public:
  MeshFilter(BaseAllocator* allocator, ObjectCreationMode mode);
  static void InitializeClass();
  static void CleanupClass() {}

  void PostLoad(int mode) override;
  PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }
  void SetSharedMesh(PPtr<Mesh> mesh);
  // Gives the game object's MeshRenderer this filter's mesh when it differs.
  void AssignMeshToRenderer();
  void OnDidAddComponent();
  // A mesh owned by this filter: the shared one when it already is, else a
  // " Instance" copy of it, or a new empty mesh named after the game object;
  // stored as the shared mesh. Null only when no mesh can be made.
  Mesh* GetInstantiatedMesh();

 private:
  PPtr<Mesh> m_Mesh;
};

template <class TransferFunction>
void MeshFilter::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  transfer.Transfer(m_Mesh, "m_Mesh", kMetaKeepReference | 2048);
}
