#pragma once
// NamedObject: the base of the assets that carry their own name (materials,
// textures, meshes, text assets, clips, fonts ...). The name is serialized as
// "m_Name"; subclasses transfer their own fields after it.
#include <string>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/TransferMetaFlags.h"

class NamedObject : public EditorExtension {
  REGISTER_DERIVED_ABSTRACT_CLASS(NamedObject, EditorExtension)
  // The transfer entry points come first: they are the first out-of-line
  // virtual functions, so the class's virtual table is emitted beside their
  // definitions in the serialization library, which the core library does
  // not link against.
  DECLARE_OBJECT_SERIALIZE(NamedObject)

 public:
  NamedObject(BaseAllocator* allocator, ObjectCreationMode mode) : EditorExtension(allocator, mode) {}
  ~NamedObject() override = default;

  // The name; the empty string for an unnamed object, never null.
  const char* GetName() const override { return m_Name.c_str(); }
  // Replaces the name by a copy unless it is byte-wise equal to the current one.
  void SetName(const char* name) override;

 protected:
  std::string m_Name;
};

template <class TransferFunction>
void NamedObject::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  transfer.Transfer(m_Name, "m_Name", kHideInEditorMask);
}
