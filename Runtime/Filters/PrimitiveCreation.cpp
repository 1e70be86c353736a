/*
 * Builds a primitive game object from one row of a shape table. The object starts with a mesh
 * filter, then gains its collider (when that class is registered) and a mesh renderer. After that
 * the filter gets the built-in mesh, the collider is reset to its defaults and the renderer's
 * first slot gets the built-in default material.
 */
#include "Runtime/Filters/PrimitiveCreation.h"

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Shaders/Material.h"

namespace {

struct PrimitiveKind {
  const char* name;
  const char* collider;
  const char* mesh;
};

// Rows are indexed by PrimitiveType, so their order must match the enum, from Sphere 0 through
// Plane 4.
const PrimitiveKind kPrimitives[] = {
    {"Sphere", "SphereCollider", "New-Sphere.fbx"},  {"Capsule", "CapsuleCollider", "New-Capsule.fbx"},
    {"Cylinder", "CapsuleCollider", "New-Cylinder.fbx"}, {"Cube", "BoxCollider", "Cube.fbx"},
    {"Plane", "MeshCollider", "New-Plane.fbx"},
};

// The first component, in component order, whose class is classID or derives from it; null when
// there is none.
template <class T>
T* FirstDerived(Korvo::GameObject& gameObject, int classID) {
  for (int i = 0; i < gameObject.GetComponentCount(); ++i) {
    Korvo::Component* component = gameObject.GetComponentAtIndex(i);
    if (component && component->IsDerivedFrom(classID)) return static_cast<T*>(component);
  }
  return nullptr;
}

}  // namespace

Korvo::GameObject* CreatePrimitive(int type) {
  if (type < kPrimitiveSphere || type > kPrimitivePlane) return nullptr;
  const PrimitiveKind& kind = kPrimitives[type];
  Korvo::GameObject* gameObject = CreateGameObjectWithComponents(kind.name, "MeshFilter", nullptr);
  if (!gameObject) return nullptr;
  // Colliders come with physics; a player built without it has no such class.
  const int colliderClass = Object::StringToClassID(kind.collider);
  // StringToClassID gives -1 for an unknown name, and a known id without RTTI is skipped too.
  if (colliderClass != -1 && Object::GetRTTI(colliderClass)) AddComponentByName(*gameObject, kind.collider);
  AddComponentByName(*gameObject, "MeshRenderer");

  if (MeshFilter* filter = FirstDerived<MeshFilter>(*gameObject, ClassID(MeshFilter))) {
    Object* mesh = GetBuiltinMesh(kind.mesh);
    // A missing built-in mesh becomes a reference to instance id 0.
    filter->SetSharedMesh(PPtr<Mesh>(mesh ? mesh->GetInstanceID() : 0));
  }
  if (Korvo::Component* collider = FirstDerived<Korvo::Component>(*gameObject, ClassID(Collider)))
    ResetComponentToDefaults(*collider);
  if (Renderer* renderer = FirstDerived<Renderer>(*gameObject, ClassID(Renderer))) {
    Object* material = GetBuiltinMaterial("Default-Diffuse.mat");
    // Makes sure slot 0 exists before SetMaterial, which writes into the list without a bounds
    // check.
    if (renderer->GetMaterialCount() < 1) renderer->SetMaterialCount(1);
    renderer->SetMaterial(PPtr<Material>(material ? material->GetInstanceID() : 0), 0);
  }
  return gameObject;
}
