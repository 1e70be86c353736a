#pragma once
// Precomputed visibility: view cells found through a k-d tree, the static
// objects of the level described by a second k-d tree over their bounds, and
// a bit matrix of which objects each cell sees. Stored encoded as a bit
// stream (least significant bit first) and decoded once into one block that
// the culler queries every frame without allocating.
//
// The stream is outside data: every read is checked against the bytes left,
// counts against what the stream can still hold, map entries against the
// matrix, and tree links must form a tree (in range, each node reached
// once, bounded depth). Data that fails any check is refused with one error
// ("The precomputed visibility data is corrupt and is ignored"); a refused
// or wrong-version block finds no cell, so every static object is culled by
// the frustum alone.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "Runtime/Math/Vector3.h"

// A k-d node: word 0 holds the split axis (0 x, 1 y, 2 z; 3 marks a leaf) in
// its top two bits and the first child in its low 30; word 1 the second
// child, or a leaf's payload; then the split value (0 in leaves). A point
// goes to the first child when p[axis] + split <= 0. Child 0 (the root)
// means "no child".
struct PVSNode {
  uint32_t word0;
  uint32_t word1;
  float split;

  bool IsLeaf() const { return (word0 >> 30) == 3; }
  int Axis() const { return static_cast<int>(word0 >> 30); }
  uint32_t FirstChild() const { return word0 & 0x3FFFFFFFu; }
  uint32_t SecondChild() const { return word1; }
  uint32_t Payload() const { return word1; }
};

struct DecodedPVS {
  uint32_t matrixWidth = 0;   // object columns
  uint32_t matrixHeight = 0;  // cell rows
  uint32_t objectMapLength = 0;
  uint32_t cellMapLength = 0;
  uint32_t objectIdCount = 0;
  uint32_t cellTreeNodeCount = 0;  // 0: no cell is ever found
  uint32_t reservedCount = 0;
  uint32_t objectTreeNodeCount = 0;  // 0: no object tree
  float boundsMin[3] = {0, 0, 0};
  float boundsMax[3] = {0, 0, 0};
  // Views into storage.
  const int32_t* cellMap = nullptr;    // cell -> matrix row, -1 none
  const int32_t* objectMap = nullptr;  // object -> matrix column, -1 none
  const PVSNode* cellTree = nullptr;
  const PVSNode* objectTree = nullptr;
  const uint32_t* objectIds = nullptr;  // object -> index in the scene's covered renderers
  const uint8_t* matrix = nullptr;      // bit (column + row * width), LSB first
  std::unique_ptr<uint8_t[]> storage;   // the one allocation
};

// Decoded data larger than this is refused: a short stream can describe a
// huge matrix, and the block is allocated before the matrix is read.
constexpr size_t kMaxDecodedPVSSize = size_t(64) << 20;

// Decodes the stream into out (replacing what it held). False when the
// version is not 5 (silently) or the data is malformed (reported once);
// out then finds no cell.
bool DecodePVS(const uint8_t* data, size_t size, DecodedPVS& out);
// The bytes of the decoded block for the header's counts; the header alone
// when the version is wrong or the counts cannot be read or are too large.
size_t GetPVSDecodedSize(const uint8_t* data, size_t size);

// The view cell of a position, -1 outside the bounds or without cells.
int PVSFindCell(const DecodedPVS& pvs, const Vector3f& position);
bool PVSIsVisible(const DecodedPVS& pvs, int objectIndex, int cell);
// Object ids visible from the cell (all of them for an invalid cell).
int PVSCountVisible(const DecodedPVS& pvs, int cell);
// Writes PVSCountVisible(cell) ids into out, in object index order.
void PVSListVisible(const DecodedPVS& pvs, int cell, uint32_t* out);
// Whether any object leaf the box reaches is visible from the cell; true
// whenever the data cannot say (invalid cell, no trees, box not inside).
bool PVSIsBoxVisible(const DecodedPVS& pvs, int cell, const Vector3f& boxMin, const Vector3f& boxMax);
