/*
 * Builds a TypeTree by nesting. BeginTransfer opens a node under the current one and makes it
 * current; EndTransfer closes it and folds its byte size and alignment flag into its father.
 * m_ActiveFather is the only cursor: the first BeginTransfer fills the root, and every Begin must
 * be paired with an End for the cursor to return correctly.
 */
#include "Runtime/Serialize/TypeTreeTransfer.h"

#include <cstddef>

TypeTreeTransfer::TypeTreeTransfer(TypeTree& tree, uint32_t options, void* objectPtr, int objectSize)
    : m_Root(tree), m_Options(options), m_ObjectPtr(static_cast<const uint8_t*>(objectPtr)), m_ObjectSize(objectSize) {}

void TypeTreeTransfer::BeginTransfer(const char* name, const char* typeString, void* data,
                                     TransferMetaFlags metaFlags) {
  TypeTree* node;
  if (m_ActiveFather == nullptr) {
    node = &m_Root;
    node->m_Father = nullptr;
    node->m_MetaFlag = metaFlags;
  } else {
    node = &m_ActiveFather->AddChild();
    // Flags are inherited downwards, except that a child's own alignment is
    // its own business.
    node->m_MetaFlag = (metaFlags | m_ActiveFather->m_MetaFlag) & ~kMetaChildAligns;
  }
  node->m_Type = typeString;
  node->m_Name = name;
  // Leaves get their size from TransferBasicData; inner nodes add up their children in
  // EndTransfer.
  node->m_ByteSize = 0;
  if ((node->m_MetaFlag & kMetaUnnumbered) && (m_Options & kTypeTreeUnnumberedNodes)) {
    node->m_Index = -1;
  } else {
    node->m_Index = m_NextIndex++;
  }
  m_ActiveFather = node;

  if (m_StandInDepth > 0) data = nullptr;
  if (m_ObjectPtr != nullptr && data != nullptr) {
    const ptrdiff_t offset = static_cast<const uint8_t*>(data) - m_ObjectPtr;
    // Addresses outside [objectPtr, objectPtr + size) leave the node's offset as it was, which is
    // -1 for a fresh node.
    if (offset >= 0 && offset < m_ObjectSize) node->m_ByteOffset = static_cast<int32_t>(offset);
  }
  node->m_DirectPtr = data;
}

void TypeTreeTransfer::EndTransfer() {
  TypeTree* closed = m_ActiveFather;
  m_ActiveFather = closed->m_Father;
  // Closing the root has no father to add its size to.
  if (m_ActiveFather == nullptr) return;
  // Children of size 4 and 4 give 8; children of 4 and -1 give -1.
  if (closed->m_ByteSize == -1 || m_ActiveFather->m_ByteSize == -1)
    m_ActiveFather->m_ByteSize = -1;
  else
    m_ActiveFather->m_ByteSize += closed->m_ByteSize;
  if (closed->m_MetaFlag & kMetaChildAligns) m_ActiveFather->m_MetaFlag |= kMetaChildAligns;
}

void TypeTreeTransfer::EndTransferVariableSize() {
  // Marking the node -1 before closing makes every ancestor -1 as well.
  m_ActiveFather->m_ByteSize = -1;
  EndTransfer();
}

void TypeTreeTransfer::BeginArrayTransfer(const char* name, const char* typeString, int32_t& size,
                                          TransferMetaFlags metaFlags) {
  BeginTransfer(name, typeString, nullptr, metaFlags);
  m_ActiveFather->m_IsArray = 1;
  // The size child counts its four bytes, but EndTransferVariableSize overrides the array's total.
  Transfer(size, "size");
}

void TypeTreeTransfer::Align() {
  // Rounds up to a multiple of four: 5 becomes 8, and 8 stays 8.
  m_SimulatedPosition = (m_SimulatedPosition + 3) & ~3;
  if (m_ActiveFather != nullptr && !m_ActiveFather->m_Children.empty()) {
    m_ActiveFather->m_Children.back().m_MetaFlag |= kMetaAlignAfter;
    m_ActiveFather->m_MetaFlag |= kMetaChildAligns;
  }
}

void TypeTreeTransfer::SetVersion(int version) {
  if (m_ActiveFather != nullptr) m_ActiveFather->m_Version = version;
}

void TypeTreeTransfer::AddMetaFlag(TransferMetaFlags flags) {
  if (m_ActiveFather != nullptr) m_ActiveFather->m_MetaFlag |= flags;
}

void TypeTreeTransfer::TransferTypeless(int32_t* size, const char* name, TransferMetaFlags metaFlags) {
  BeginArrayTransfer(name, "TypelessData", *size, metaFlags);
  uint8_t element = 0;
  TransferStandIn(element, "data", metaFlags);
  // Set after the sample element is described and cleared by TransferTypelessData, so a body can
  // tell when the two calls are paired.
  m_DescribingTypelessData = true;
  EndTransferVariableSize();
  Align();
}

void TypeTreeTransfer::TransferTypelessData(int32_t, void*, TransferMetaFlags) { m_DescribingTypelessData = false; }
