#pragma once
// The meta-flag word passed with every transferred field. Type trees record
// every bit; only the first group below changes what a backend or functor
// does.
#include <cstdint>

typedef uint32_t TransferMetaFlags;

enum : TransferMetaFlags {
  kNoTransferFlags = 0,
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

  // The stored forms carry these for the type tree's record only: the remap
  // stack carries them too, but nothing reads them.
  kHideInEditorMask = 0x1,
  // A name the engine fixes (the built-in layers).
  kMetaFixedValue = 0x10,
  // With kMetaStrongReference: the links that hold a hierarchy together.
  kMetaHierarchyLink = 0x20,
  // An on/off switch (a behaviour's enabled flag).
  kMetaSwitch = 0x100,
  // A plain setting of a component or a manager.
  kMetaSetting = 0x800,
  // Every reference of the scene graph itself.
  kMetaSceneGraphReference = 0x10000,
};

// The scene graph's references as stored: a component's game object, a game
// object's components and a transform's children are followed by the
// collector; a transform's father is internal, so a copied root loses it.
constexpr TransferMetaFlags kMetaHierarchyReference =
    kMetaSceneGraphReference | kMetaHierarchyLink | kMetaStrongReference | kHideInEditorMask;
constexpr TransferMetaFlags kMetaFatherReference =
    kMetaSceneGraphReference | kMetaInternalReference | kHideInEditorMask;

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
