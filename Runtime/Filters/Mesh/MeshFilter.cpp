/*
 * Keeps the mesh reference of a game object and passes it to that object's MeshRenderer after
 * loading, when a component is added (the kDidAddComponent message), and on every SetSharedMesh.
 * GetInstantiatedMesh turns the shared mesh into one this filter owns. The copy is marked with the
 * filter's instance ID, so later calls return that same copy instead of copying again.
 */
#include "Runtime/Filters/Mesh/MeshFilter.h"

#include <string>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Serialize/ObjectSerialize.h"
#include "Runtime/Serialize/TransferUtility.h"

IMPLEMENT_CLASS_HAS_INIT(MeshFilter)
IMPLEMENT_OBJECT_SERIALIZE(MeshFilter)

void MeshFilter::InitializeClass() { REGISTER_MESSAGE(MeshFilter, kDidAddComponent, OnDidAddComponent); }

MeshFilter::MeshFilter(BaseAllocator* allocator, ObjectCreationMode mode) : Korvo::Component(allocator, mode) {}

void MeshFilter::PostLoad(int mode) {
  Korvo::Component::PostLoad(mode);
  AssignMeshToRenderer();
}

void MeshFilter::OnDidAddComponent() { AssignMeshToRenderer(); }

void MeshFilter::SetSharedMesh(PPtr<Mesh> mesh) {
  m_Mesh = mesh;
  // Without a game object the reference is only stored; PostLoad or the add-component message
  // hands it over later.
  if (!GetGameObjectPtr()) return;
  if (MeshRenderer* renderer = GetGameObject().QueryComponent<MeshRenderer>()) renderer->SetSharedMesh(m_Mesh);
}

void MeshFilter::AssignMeshToRenderer() {
  if (!GetGameObjectPtr()) return;
  MeshRenderer* renderer = GetGameObject().QueryComponent<MeshRenderer>();
  if (renderer && renderer->GetSharedMesh() != m_Mesh) renderer->SetSharedMesh(m_Mesh);
}

Mesh* MeshFilter::GetInstantiatedMesh() {
  Mesh* shared = m_Mesh.Deref();
  // Ownership test: a copy made here carries this filter's instance ID (set below), so it is
  // returned as is.
  if (shared && shared->GetOwnerInstanceID() == GetInstanceID()) return shared;
  Mesh* result = static_cast<Mesh*>(Object::CreateInstance(ClassID(Mesh)));
  if (!result) return nullptr;
  result->Reset();
  result->PostLoad(kPostLoadCreated);
  if (shared) {
    // Through the stored form: every stored field comes along (bind poses,
    // compression level, usage flags), not just the channels.
    CopySerialized(*shared, *result);
    result->SetName((std::string(shared->GetName()) + " Instance").c_str());
  } else {
    result->SetName(GetName());
  }
  result->SetOwnerInstanceID(GetInstanceID());
  // Stored through SetSharedMesh so the renderer draws the new copy at once.
  SetSharedMesh(PPtr<Mesh>(result));
  return result;
}
