#pragma once
// The cloning tests' classes (ids 182-199, private to this process): an
// asset standing for a shared material or texture, a component with one
// reference per remapping rule that records its post-load steps, and a
// component whose class can be made to refuse production. Registered with
// the base and input classes through EnsureCloneTestClassesRegistered.
#include <string>
#include <vector>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/TransferMetaFlags.h"

enum CloneTestClassID : int {
  CLASS_CloneTestAsset = 182,
  CLASS_CloneTestComponent = 183,
  CLASS_CloneTestFragile = 184,
};

void EnsureCloneTestClassesRegistered();

// An asset with a reference to another asset.
class CloneTestAsset : public NamedObject {
  REGISTER_DERIVED_CLASS(CloneTestAsset, NamedObject)
  DECLARE_OBJECT_SERIALIZE(CloneTestAsset)
 public:
  CloneTestAsset(BaseAllocator* allocator, ObjectCreationMode mode) : NamedObject(allocator, mode) {}

  PPtr<Object> m_Other;
  int m_Value = 0;
};

template <class TransferFunction>
void CloneTestAsset::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  transfer.Transfer(m_Other, "m_Other");
  transfer.Transfer(m_Value, "m_Value");
}

class CloneTestComponent : public Korvo::Component {
  REGISTER_DERIVED_CLASS(CloneTestComponent, Korvo::Component)
  DECLARE_OBJECT_SERIALIZE(CloneTestComponent)
 public:
  CloneTestComponent(BaseAllocator* allocator, ObjectCreationMode mode) : Component(allocator, mode) {}
  // Records the mode, the hide flags and the world position of its
  // transform at that moment.
  void PostLoad(int mode) override;

  PPtr<Object> m_Material;  // kMetaKeepReference
  PPtr<Object> m_Target;    // plain
  PPtr<Object> m_Cache;     // kMetaClearableReference
  int m_Value = 0;

  // Not serialized.
  std::vector<int> postLoadModes;
  int hideFlagsAtPostLoad = -1;
  Vector3f positionAtPostLoad = Vector3f(-1.0f, -1.0f, -1.0f);
};

template <class TransferFunction>
void CloneTestComponent::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  transfer.Transfer(m_Material, "m_Material", kMetaKeepReference);
  transfer.Transfer(m_Target, "m_Target");
  transfer.Transfer(m_Cache, "m_Cache", kMetaClearableReference);
  transfer.Transfer(m_Value, "m_Value");
}

// Its factory produces nothing while refuseProduction is set (an allocator
// out of memory).
class CloneTestFragile : public Korvo::Component {
 public:
  static CloneTestFragile* Produce(BaseAllocator* allocator, ObjectCreationMode mode);
  static Object* ProduceObject(BaseAllocator* allocator, ObjectCreationMode mode) { return Produce(allocator, mode); }
  KORVO_DECLARE_CLASS_COMMON(CloneTestFragile, Korvo::Component, false, &CloneTestFragile::ProduceObject)
  DECLARE_OBJECT_SERIALIZE(CloneTestFragile)
 public:
  CloneTestFragile(BaseAllocator* allocator, ObjectCreationMode mode) : Component(allocator, mode) {}

  static bool refuseProduction;
};

template <class TransferFunction>
void CloneTestFragile::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
}
