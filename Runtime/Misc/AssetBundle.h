#pragma once
// AssetBundle: the object that describes a bundle's serialized file: its
// assets by path (several entries may share one), the range of the preload
// table to load together with each, the main asset and the script classes
// its objects use. A bundle that arrived in a web stream keeps a counted
// reference to that stream (whose memory holds the bundle's files) and the
// names of the files it opened; destruction releases both.
#include <map>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferIntField.h"

class WebStream;

struct AssetInfo {
  DECLARE_SERIALIZE_RECORD(AssetInfo)

  int32_t preloadIndex = 0;
  int32_t preloadSize = 0;
  PPtr<Object> asset;
};

template <class TransferFunction>
void AssetInfo::Transfer(TransferFunction& transfer) {
  TransferIntField(transfer, preloadIndex, "preloadIndex");
  TransferIntField(transfer, preloadSize, "preloadSize");
  transfer.Transfer(asset, "asset");
}

struct AssetBundleScriptInfo {
  DECLARE_SERIALIZE_RECORD(AssetBundleScriptInfo)

  std::string className;
  std::string nameSpace;
  std::string assemblyName;
  uint32_t hash = 0;
};

template <class TransferFunction>
void AssetBundleScriptInfo::Transfer(TransferFunction& transfer) {
  transfer.Transfer(className, "className");
  transfer.Transfer(nameSpace, "nameSpace");
  transfer.Transfer(assemblyName, "assemblyName");
  transfer.Transfer(hash, "hash");
}

class AssetBundle : public NamedObject {
  REGISTER_DERIVED_CLASS(AssetBundle, NamedObject)
  DECLARE_OBJECT_SERIALIZE(AssetBundle)

 public:
  typedef std::multimap<std::string, AssetInfo> Container;

  AssetBundle(BaseAllocator* allocator, ObjectCreationMode mode);
  // Releases the stream reference and forgets the file names.
  ~AssetBundle() override;
  bool SkipDependencyTracking() const override { return true; }

  // The main asset, loaded when needed; null when the bundle names none or
  // it cannot be loaded.
  Object* GetMainAsset() const;
  // The first asset stored under path, loaded when needed; null when none.
  Object* GetAsset(const std::string& path) const;

  // Takes over one reference of the stream that holds the bundle's files
  // (releasing one held before) and the names of the files opened from it.
  void SetWebStream(WebStream* stream, const std::vector<std::string>& fileNames);

  std::vector<PPtr<Object>> m_PreloadTable;
  Container m_Container;
  AssetInfo m_MainAsset;
  std::vector<AssetBundleScriptInfo> m_ScriptCompatibility;

 private:
  WebStream* m_Stream = nullptr;
  std::vector<std::string> m_FileNames;
};

template <class TransferFunction>
void AssetBundle::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  transfer.Transfer(m_PreloadTable, "m_PreloadTable");
  transfer.Transfer(m_Container, "m_Container");
  transfer.Transfer(m_MainAsset, "m_MainAsset");
  transfer.Transfer(m_ScriptCompatibility, "m_ScriptCompatibility");
}
