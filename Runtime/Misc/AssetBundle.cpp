/*
 * Registers AssetBundle and routes the binary read, binary write and reference-remapping transfers
 * straight to its Transfer template. Only the type-tree transfer wraps the fields in a "Base" node
 * carrying kMetaKeepReference. The bundle owns one reference to its web stream, released when a
 * new stream is set or the bundle is destroyed. Asset lookups go through the serialized container
 * and main asset.
 */
#include "Runtime/Misc/AssetBundle.h"

#include "Runtime/Misc/WebStream.h"
#include "Runtime/Serialize/ObjectSerialize.h"

IMPLEMENT_CLASS(AssetBundle)

// The class node of a bundle carries meta flags 2 in its type tree.
void AssetBundle::TransferTypeTree(TypeTreeTransfer& transfer) {
  transfer.BeginTransfer("Base", GetClassStringStatic(), this, kMetaKeepReference);
  Transfer(transfer);
  transfer.EndTransfer();
}
void AssetBundle::TransferWrite(BinaryWriteTransfer& transfer) { Transfer(transfer); }
void AssetBundle::TransferRead(BinaryReadTransfer& transfer) { Transfer(transfer); }
void AssetBundle::TransferRemap(PPtrRemapTransfer& transfer) { Transfer(transfer); }

AssetBundle::AssetBundle(BaseAllocator* allocator, ObjectCreationMode mode) : NamedObject(allocator, mode) {
  SetHideFlags(4);
}

AssetBundle::~AssetBundle() {
  // Drops the reference that SetWebStream took over.
  if (m_Stream) m_Stream->Release();
}

void AssetBundle::SetWebStream(WebStream* stream, const std::vector<std::string>& fileNames) {
  if (m_Stream) m_Stream->Release();
  m_Stream = stream;
  m_FileNames = fileNames;
}

Object* AssetBundle::GetMainAsset() const {
  PPtr<Object> asset = m_MainAsset.asset;
  // An instance id of 0 stands for no asset. The cast to Object* is what resolves the reference.
  return asset.GetInstanceID() != 0 ? static_cast<Object*>(asset) : nullptr;
}

Object* AssetBundle::GetAsset(const std::string& path) const {
  const auto it = m_Container.find(path);
  // A path not in the container yields null, not an error.
  if (it == m_Container.end()) return nullptr;
  PPtr<Object> asset = it->second.asset;
  return asset.GetInstanceID() != 0 ? static_cast<Object*>(asset) : nullptr;
}
