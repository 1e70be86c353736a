#pragma once
// PreloadData: the list of assets to read before a level ("m_Assets"). A
// level's shared-asset file keeps it at path id 1; the level operation reads
// the listed assets on the loading thread ahead of the file's own objects.
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"

class PreloadData : public NamedObject {
  REGISTER_DERIVED_CLASS(PreloadData, NamedObject)
  DECLARE_OBJECT_SERIALIZE(PreloadData)

 public:
  PreloadData(BaseAllocator* allocator, ObjectCreationMode mode) : NamedObject(allocator, mode) {}
  ~PreloadData() override = default;

  std::vector<PPtr<Object>> m_Assets;
};

template <class TransferFunction>
void PreloadData::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  transfer.Transfer(m_Assets, "m_Assets");
}
