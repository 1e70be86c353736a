#pragma once
// The type-tree backend: running a transfer body with it builds the TypeTree
// of the visited class, one node per field (type name, field name, byte
// size, meta flags, index, and the field's offset inside the object).
#include <cstdint>

#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TypeTree.h"

class TypeTreeTransfer {
 public:
  // Fills tree (which should be fresh). objectPtr and objectSize describe the
  // object whose fields are visited, for the nodes' byte offsets; null and 0
  // when unknown.
  TypeTreeTransfer(TypeTree& tree, uint32_t options, void* objectPtr, int objectSize);

  template <class T>
  void Transfer(T& data, const char* name, TransferMetaFlags metaFlags = kNoTransferFlags) {
    BeginTransfer(name, SerializeTraits<T>::GetTypeString(), &data, metaFlags);
    SerializeTraits<T>::Transfer(data, *this);
    EndTransfer();
  }

  // A value that the transfer body makes up for the stored form (a packed
  // colour word, an array's sample element, a reference's identifiers): it
  // lives in a frame that ends with the transfer, so neither it nor anything
  // inside it gets an offset or a direct pointer.
  template <class T>
  void TransferStandIn(T& data, const char* name, TransferMetaFlags metaFlags = kNoTransferFlags) {
    ++m_StandInDepth;
    Transfer(data, name, metaFlags);
    --m_StandInDepth;
  }

  // Opens a node (the root itself when none is open) and makes it current.
  void BeginTransfer(const char* name, const char* typeString, void* data, TransferMetaFlags metaFlags);
  // Closes the current node: its byte size is added to its father's (either
  // being -1 makes the father's -1) and kMetaChildAligns is carried up.
  void EndTransfer();
  void EndTransferVariableSize();
  // Opens an array node with its "size" child; the caller transfers one
  // element as "data" and closes with EndTransferVariableSize.
  void BeginArrayTransfer(const char* name, const char* typeString, int32_t& size, TransferMetaFlags metaFlags);

  void Align();
  void SetVersion(int version);
  // Adds flags to the current node (compact values).
  void AddMetaFlag(TransferMetaFlags flags);

  void TransferTypeless(int32_t* size, const char* name, TransferMetaFlags metaFlags = kNoTransferFlags);
  void TransferTypelessData(int32_t size, void* data, TransferMetaFlags metaFlags = kNoTransferFlags);

  template <class T>
  void TransferBasicData(T&) {
    m_ActiveFather->m_ByteSize = static_cast<int32_t>(sizeof(T));
  }

  template <class Container>
  void TransferSTLStyleArray(Container&) {
    int32_t size = 0;
    BeginArrayTransfer("Array", "Array", size, kNoTransferFlags);
    typename NonConstContainerValueType<Container>::value_type element{};
    TransferStandIn(element, "data");
    EndTransferVariableSize();
  }
  template <class Container>
  void TransferSTLStyleMap(Container& data) {
    TransferSTLStyleArray(data);
  }

  template <class Reference>
  void TransferPPtr(Reference&) {
    int32_t fileID = 0;
    int32_t pathID = 0;
    TransferStandIn(fileID, "m_FileID", kHideInEditorMask);
    TransferStandIn(pathID, "m_PathID", kHideInEditorMask);
  }

  bool IsReading() const { return false; }
  bool IsWriting() const { return false; }
  bool IsRemapPPtrTransfer() const { return false; }
  uint32_t GetFlags() const { return m_Options; }

  TypeTree* GetActiveNode() const { return m_ActiveFather; }
  bool IsDescribingTypelessData() const { return m_DescribingTypelessData; }

 private:
  TypeTree& m_Root;
  TypeTree* m_ActiveFather = nullptr;
  uint32_t m_Options;
  const uint8_t* m_ObjectPtr;
  int m_ObjectSize;
  int32_t m_NextIndex = 0;
  int32_t m_SimulatedPosition = 0;  // rounded up by Align
  bool m_DescribingTypelessData = false;
  int m_StandInDepth = 0;  // inside a stand-in value: no offsets, no pointers
};
