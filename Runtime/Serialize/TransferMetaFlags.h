#pragma once
// The meta-flag word passed with every transferred field. Type trees record
// every bit; only the bits named below change what a backend or functor does.
#include <cstdint>

typedef uint32_t TransferMetaFlags;

enum : TransferMetaFlags {
  kNoTransferFlags = 0,
  kHideInEditorMask = 0x1,
  // RemapFunctorVectorMap leaves such a reference unchanged (shared assets).
  kMetaKeepReference = 0x2,
  // RemapFunctorVectorMap with its option 0x4 answers 0 for such a reference.
  kMetaClearableReference = 0x4,
  // IDCollectorFunctor follows only references carrying this bit.
  kMetaStrongReference = 0x40,
  // RemapFunctorVectorMap answers 0 when the target is not in its map.
  kMetaInternalReference = 0x80,
  // With the type-tree option kTypeTreeUnnumberedNodes the node gets index -1.
  kMetaUnnumbered = 0x1000,
  // Set by the type-tree backend on vector, quaternion and 32-bit colour nodes.
  kMetaCompactValue = 0x2000,
  // Set by Align on the last field node written before the alignment.
  kMetaAlignAfter = 0x4000,
  // Set by Align on the enclosing node; carried up to every ancestor on close.
  kMetaChildAligns = 0x8000,
};

// Backend option bits.
enum : uint32_t {
  // Binary read and write: references as file-local identifiers.
  kReadWriteFromSerializedFile = 0x1,
  // Type tree: nodes flagged kMetaUnnumbered get index -1.
  kTypeTreeUnnumberedNodes = 0x20,
  // Binary read: the data is big-endian.
  kSwapEndianess = 0x200,
  // Binary read: the object is being read by the loading thread.
  kThreadedSerialization = 0x800000,
};

// Build-target word of BinaryWriteTransfer when no target applies.
constexpr int kNoBuildTarget = -2;
