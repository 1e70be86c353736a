/*
 * Decodes a bit-packed visibility stream into one allocation and answers cell and object queries
 * from it. GetPVSDecodedSize and DecodePVS share the header reader and the layout, so both agree
 * on the size of the block. DecodePVS then reads, in order: the two index maps, the object ids,
 * the quadtree-coded matrix through three symbol trees, the bounds and the two k-d trees. Each of
 * these is checked against the bits still left. Once the version has matched, any failure goes
 * through Corrupt, which logs the error and clears the counts so that no cell is found. The
 * queries read only the decoded views.
 */
#include "Runtime/Camera/PrecomputedVisibility.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Utilities/LogAssert.h"

namespace {

// Only this stream version is decoded; any other is refused without a message.
constexpr uint32_t kVersion = 5;
// A full tree over all 256 byte symbols needs 511 nodes. The cap also bounds the recursion depth
// of ReadNode.
constexpr int kMaxSymbolNodes = 512;
// Deeper k-d trees are refused: lookups recurse along their depth.
constexpr int kMaxTreeDepth = 256;
const char kCorruptMessage[] = "The precomputed visibility data is corrupt and is ignored";

// Bits least significant first; a read past the end fails and stays failed.
class BitReader {
 public:
  // m_Position is the next bit within m_Byte. A new byte is loaded only when m_Position is 0, so
  // m_Next counts the bytes already loaded.
  BitReader(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}

  bool Read(int count, uint32_t& value) {
    value = 0;
    // A count outside 0..32, or larger than the bits left, fails without consuming anything: value
    // stays 0 and the failure is sticky.
    if (count < 0 || count > 32 || BitsLeft() < static_cast<uint64_t>(count)) {
      m_Failed = true;
      return false;
    }
    for (int i = 0; i < count; ++i) {
      if (m_Position == 0) m_Byte = m_Data[m_Next++];
      // For example, reading 3 bits from the byte 0xB4 takes bits 0, 1 and 2, which are 0, 0 and
      // 1, giving the value 4.
      if ((m_Byte >> m_Position) & 1) value |= 1u << i;
      m_Position = (m_Position + 1) & 7;
    }
    return true;
  }
  bool ReadBit(bool& bit) {
    uint32_t value;
    if (!Read(1, value)) return false;
    bit = value != 0;
    return true;
  }
  uint64_t BitsLeft() const {
    // Bytes not yet loaded, plus the unread bits of the loaded byte. For example, with size 3
    // after 10 bits have been read, m_Next is 2 and the position is 2, giving 8 + 6 = 14.
    return static_cast<uint64_t>(m_Size - m_Next) * 8 + (m_Position == 0 ? 0 : 8 - m_Position);
  }
  bool Failed() const { return m_Failed; }

 private:
  const uint8_t* m_Data;
  size_t m_Size;
  size_t m_Next = 0;
  int m_Position = 0;
  uint8_t m_Byte = 0;
  bool m_Failed = false;
};

struct Header {
  uint32_t width = 0, height = 0, objectMapLength = 0, cellMapLength = 0;
  uint32_t objectIdCount = 0, cellTreeNodeCount = 0, reservedCount = 0, objectTreeNodeCount = 0;
};

// Reads through the counts. False on a short stream or a wrong version
// (versionOK tells which).
bool ReadHeader(BitReader& bits, Header& header, bool& versionOK) {
  // The first 32 bits are skipped, then a 16-bit version is read. A 5-bit width w sizes the four
  // dimension fields; for example, w = 10 reads each in 10 bits, so values up to 1023. The four
  // counts are always 32 bits each.
  uint32_t ignored, version, w;
  versionOK = false;
  if (!bits.Read(32, ignored) || !bits.Read(16, version)) return false;
  if (version != kVersion) return false;
  versionOK = true;
  if (!bits.Read(5, w)) return false;
  uint32_t* sized[4] = {&header.width, &header.height, &header.objectMapLength, &header.cellMapLength};
  for (uint32_t* value : sized)
    if (!bits.Read(static_cast<int>(w), *value)) return false;
  uint32_t* counts[4] = {&header.objectIdCount, &header.cellTreeNodeCount, &header.reservedCount,
                         &header.objectTreeNodeCount};
  for (uint32_t* value : counts)
    if (!bits.Read(32, *value)) return false;
  return true;
}

struct Layout {
  size_t cellMap, objectMap, cellTree, objectTree, objectIds, matrix, total;
};

// One bit per object and cell pair, rounded up to whole bytes. For example, 10 x 3 = 30 bits needs
// 4 bytes.
uint64_t MatrixBytes(const Header& h) { return (static_cast<uint64_t>(h.width) * h.height + 7) / 8; }

// Offsets of the arrays in the block's storage; false when it would exceed
// the decoded-size limit.
bool ComputeLayout(const Header& h, Layout& layout) {
  uint64_t offset = 0;
  // Each array starts at a multiple of 4 bytes so the int32, uint32 and float views line up. For
  // example, a 5-byte matrix occupies 8 bytes.
  auto place = [&offset](uint64_t bytes) {
    const uint64_t at = offset;
    offset += (bytes + 3) & ~uint64_t(3);
    return static_cast<size_t>(at);
  };
  layout.cellMap = place(uint64_t(h.cellMapLength) * 4);
  layout.objectMap = place(uint64_t(h.objectMapLength) * 4);
  layout.cellTree = place(uint64_t(h.cellTreeNodeCount) * sizeof(PVSNode));
  layout.objectTree = place(uint64_t(h.objectTreeNodeCount) * sizeof(PVSNode));
  layout.objectIds = place(uint64_t(h.objectIdCount) * 4);
  layout.matrix = place(MatrixBytes(h));
  layout.total = static_cast<size_t>(offset);
  // The sums are done in 64 bits, so huge counts cannot wrap before this check. The limit includes
  // the struct itself, matching what GetPVSDecodedSize reports.
  return offset + sizeof(DecodedPVS) <= kMaxDecodedPVSSize;
}

bool ReadIndexArray(BitReader& bits, uint32_t count, int32_t* out) {
  uint32_t width;
  if (!bits.Read(5, width)) return false;
  // Every entry takes at least its presence bit.
  if (bits.BitsLeft() < count) return false;
  for (uint32_t i = 0; i < count; ++i) {
    bool present;
    uint32_t value = 0;
    if (!bits.ReadBit(present)) return false;
    if (present && !bits.Read(static_cast<int>(width), value)) return false;
    // The width is at most 31, so every present value fits a non-negative int32, and -1 can only
    // mean absent.
    out[i] = present ? static_cast<int32_t>(value) : -1;
  }
  return true;
}

struct SymbolTree {
  struct Node {
    bool inner;
    uint8_t symbol;
    uint16_t first, second;
  };
  // Nodes form a prefix code; node 0 is the root once a tree is present. Indices stay below 512,
  // so they fit in uint16.
  Node nodes[kMaxSymbolNodes];
  int count = 0;
  bool present = false;

  bool ReadNode(BitReader& bits, int& index) {
    // A preorder stream: a 1 bit marks an inner node followed by its two subtrees, and a 0 bit
    // marks a leaf followed by its 8-bit symbol. The slot is claimed before recursing, so the cap
    // limits both the node count and the depth.
    if (count >= kMaxSymbolNodes) return false;
    index = count++;
    bool inner;
    if (!bits.ReadBit(inner)) return false;
    nodes[index].inner = inner;
    if (!inner) {
      uint32_t symbol;
      if (!bits.Read(8, symbol)) return false;
      nodes[index].symbol = static_cast<uint8_t>(symbol);
      return true;
    }
    int first, second;
    if (!ReadNode(bits, first) || !ReadNode(bits, second)) return false;
    nodes[index].first = static_cast<uint16_t>(first);
    nodes[index].second = static_cast<uint16_t>(second);
    return true;
  }

  bool ReadSymbol(BitReader& bits, uint32_t& symbol) const {
    if (!present) return false;
    int index = 0;
    // The walk starts at the root, and a 1 bit takes first. A tree that is a single leaf consumes
    // no bits per symbol.
    while (nodes[index].inner) {
      bool bit;
      if (!bits.ReadBit(bit)) return false;
      index = bit ? nodes[index].first : nodes[index].second;
    }
    symbol = nodes[index].symbol;
    return true;
  }
};

class MatrixDecoder {
 public:
  // Decodes the matrix as a quadtree over a power-of-two square that covers width by height.
  // Squares that start outside the matrix read nothing from the stream.
  MatrixDecoder(BitReader& bits, const SymbolTree* trees, uint32_t width, uint32_t height, uint8_t* matrix)
      : m_Bits(bits), m_Trees(trees), m_Width(width), m_Height(height), m_Matrix(matrix) {}

  bool Region(uint64_t x, uint64_t y, uint64_t size) {
    if (x >= m_Width || y >= m_Height) return true;
    uint32_t symbol;
    // Tree 0 codes 2x2 blocks, tree 1 codes 4x4 blocks, and tree 2 codes every larger square.
    if (!m_Trees[size == 2 ? 0 : (size == 4 ? 1 : 2)].ReadSymbol(m_Bits, symbol)) return false;
    // A 2x2 symbol is a 4-bit mask: bit 0 is (x, y) and bit 3 is (x+1, y+1). Set drops any cell
    // past the edge.
    if (size == 2) {
      if (symbol & 1) Set(x, y);
      if (symbol & 2) Set(x + 1, y);
      if (symbol & 4) Set(x, y + 1);
      if (symbol & 8) Set(x + 1, y + 1);
      return true;
    }
    const uint64_t half = size / 2;
    // A larger square reads one symbol holding four base-3 digits, the least significant for
    // (x+half, y+half): 0 means empty, 1 full, 2 recurse. For example, 11 = 2 + 0*3 + 1*9 recurses
    // into (x+half, y+half), leaves (x, y+half) empty, fills (x+half, y) and leaves (x, y) empty.
    const uint64_t quadrants[4][2] = {{x + half, y + half}, {x, y + half}, {x + half, y}, {x, y}};
    for (const auto& q : quadrants) {
      const uint32_t digit = symbol % 3;
      symbol /= 3;
      if (digit == 1) Fill(q[0], q[1], half);
      if (digit == 2 && !Region(q[0], q[1], half)) return false;
    }
    return true;
  }

 private:
  void Set(uint64_t x, uint64_t y) {
    if (x >= m_Width || y >= m_Height) return;
    SetBit(x + y * m_Width);
  }
  void Fill(uint64_t x, uint64_t y, uint64_t size) {
    // Clips the square to the matrix on both axes and sets each clipped row as one bit range.
    if (x >= m_Width || y >= m_Height) return;  // a quadrant wholly outside the matrix
    const uint64_t end = std::min<uint64_t>(x + size, m_Width);
    for (uint64_t row = y; row < y + size && row < m_Height; ++row) SetRange(x + row * m_Width, end + row * m_Width);
  }
  // Bits [begin, end) of the matrix, whole bytes at once.
  void SetRange(uint64_t begin, uint64_t end) {
    // For example, bits 5..21: bits 5, 6 and 7 are set one by one, byte 1 (bits 8..15) is set by
    // memset, then bits 16..20 one by one.
    if (begin >= end) return;
    while (begin < end && (begin & 7)) SetBit(begin++);
    if (end - begin >= 8) {
      std::memset(m_Matrix + (begin >> 3), 0xFF, static_cast<size_t>((end - begin) >> 3));
      begin += (end - begin) & ~uint64_t(7);
    }
    while (begin < end) SetBit(begin++);
  }
  void SetBit(uint64_t bit) { m_Matrix[bit >> 3] |= static_cast<uint8_t>(1u << (bit & 7)); }

  BitReader& m_Bits;
  const SymbolTree* m_Trees;
  uint64_t m_Width, m_Height;
  uint8_t* m_Matrix;
};

bool ReadFloat(BitReader& bits, float& value) {
  uint32_t word;
  if (!bits.Read(32, word)) return false;
  // Takes the float whose bit pattern is the 32 bits just read; memcpy avoids type-punning through
  // pointers.
  std::memcpy(&value, &word, 4);
  return true;
}

bool ReadTree(BitReader& bits, uint32_t count, PVSNode* nodes) {
  // An inner node takes at least 98 bits, a leaf 33.
  if (bits.BitsLeft() / 33 < count) return false;
  for (uint32_t i = 0; i < count; ++i) {
    bool leaf;
    if (!bits.ReadBit(leaf)) return false;
    PVSNode& node = nodes[i];
    if (leaf) {
      // A leaf keeps axis value 3 in its top bits and its payload in word1.
      node.word0 = 3u << 30;
      node.split = 0;
      if (!bits.Read(32, node.word1)) return false;
      continue;
    }
    uint32_t first, axis;
    if (!bits.Read(32, first) || !bits.Read(32, node.word1) || !bits.Read(2, axis) || !ReadFloat(bits, node.split))
      return false;
    // The first child keeps only its low 30 bits, because the top 2 bits hold the axis.
    node.word0 = (axis << 30) | (first & 0x3FFFFFFFu);
  }
  return true;
}

// Every child link in range, no node reached twice (so links cannot loop),
// and the depth bounded.
bool IsTree(const PVSNode* nodes, uint32_t count) {
  if (count == 0) return true;
  // One flag and one depth per node, indexed by node.
  std::vector<uint8_t> reached(count, 0);
  std::vector<uint16_t> depth(count, 0);
  reached[0] = 1;
  // Children may come before or after their parent: walk from the root.
  std::vector<uint32_t> pending{0};
  while (!pending.empty()) {
    const uint32_t i = pending.back();
    pending.pop_back();
    const PVSNode& node = nodes[i];
    if (node.IsLeaf()) continue;
    for (uint32_t child : {node.FirstChild(), node.SecondChild()}) {
      // Link 0 points at the root, which the format uses to mean "no child"; it is skipped rather
      // than treated as a revisit.
      if (child == 0) continue;
      // A second link to the same node means two parents or a cycle, and either is refused.
      if (child >= count || reached[child]) return false;
      reached[child] = 1;
      depth[child] = static_cast<uint16_t>(depth[i] + 1);
      if (depth[child] > kMaxTreeDepth) return false;
      pending.push_back(child);
    }
  }
  return true;
}

void MakeUnusable(DecodedPVS& out) {
  // No cell can be found: every query then answers "visible".
  out.cellTreeNodeCount = 0;
  out.objectTreeNodeCount = 0;
  out.cellMapLength = 0;
  out.objectMapLength = 0;
  out.objectIdCount = 0;
}

// Logs, clears the counts, and yields false for the caller to return directly.
bool Corrupt(DecodedPVS& out) {
  ErrorString(kCorruptMessage);
  MakeUnusable(out);
  return false;
}

}  // namespace

size_t GetPVSDecodedSize(const uint8_t* data, size_t size) {
  BitReader bits(data, size);
  Header header;
  bool versionOK;
  Layout layout;
  // Runs the same header and layout checks as DecodePVS, so any header that fails them reports
  // only the bare struct.
  if (!ReadHeader(bits, header, versionOK) || !ComputeLayout(header, layout)) return sizeof(DecodedPVS);
  return sizeof(DecodedPVS) + layout.total;
}

bool DecodePVS(const uint8_t* data, size_t size, DecodedPVS& out) {
  // Resetting first releases any previous storage and zeroes every count, so an early return
  // leaves a block that finds no cell.
  out = DecodedPVS();
  BitReader bits(data, size);
  Header h;
  bool versionOK;
  // A stream too short to reach the version is refused silently, like a wrong version; failures
  // after a matching version are reported.
  if (!ReadHeader(bits, h, versionOK)) return versionOK ? Corrupt(out) : false;
  Layout layout;
  if (!ComputeLayout(h, layout)) return Corrupt(out);
  // Counts the rest of the stream cannot hold are refused before anything
  // is allocated: map entries take a bit each, tree nodes at least 33, the
  // widths and bounds 208.
  const uint64_t leastBits = uint64_t(h.cellMapLength) + h.objectMapLength +
                             33 * (uint64_t(h.cellTreeNodeCount) + h.objectTreeNodeCount) + 5 + 5 + 6 + 192;
  // For example, 100 cells, no objects and 10 cell-tree nodes need at least 100 + 330 + 208 = 638
  // bits.
  if (bits.BitsLeft() < leastBits) return Corrupt(out);
  // Zero-initialised, because the matrix decoder only ever sets bits.
  out.storage.reset(new uint8_t[layout.total + 1]());
  uint8_t* base = out.storage.get();
  int32_t* cellMap = reinterpret_cast<int32_t*>(base + layout.cellMap);
  int32_t* objectMap = reinterpret_cast<int32_t*>(base + layout.objectMap);
  PVSNode* cellTree = reinterpret_cast<PVSNode*>(base + layout.cellTree);
  PVSNode* objectTree = reinterpret_cast<PVSNode*>(base + layout.objectTree);
  uint32_t* objectIds = reinterpret_cast<uint32_t*>(base + layout.objectIds);
  uint8_t* matrix = base + layout.matrix;

  // Counts and views are published before the arrays are filled, so a later Corrupt only needs to
  // clear the counts.
  out.matrixWidth = h.width;
  out.matrixHeight = h.height;
  out.objectMapLength = h.objectMapLength;
  out.cellMapLength = h.cellMapLength;
  out.objectIdCount = h.objectIdCount;
  out.cellTreeNodeCount = h.cellTreeNodeCount;
  out.reservedCount = h.reservedCount;
  out.objectTreeNodeCount = h.objectTreeNodeCount;
  out.cellMap = cellMap;
  out.objectMap = objectMap;
  out.cellTree = cellTree;
  out.objectTree = objectTree;
  out.objectIds = objectIds;
  out.matrix = matrix;

  if (!ReadIndexArray(bits, h.cellMapLength, cellMap) || !ReadIndexArray(bits, h.objectMapLength, objectMap))
    return Corrupt(out);
  // Mapped rows and columns address the matrix only inside it.
  for (uint32_t i = 0; i < h.cellMapLength; ++i)
    if (cellMap[i] >= 0 && static_cast<uint32_t>(cellMap[i]) >= h.height) return Corrupt(out);
  for (uint32_t i = 0; i < h.objectMapLength; ++i)
    if (objectMap[i] >= 0 && static_cast<uint32_t>(objectMap[i]) >= h.width) return Corrupt(out);

  uint32_t idWidth;
  // Six bits let a width of 32 be expressed; widths 33 to 63 are refused.
  if (!bits.Read(6, idWidth) || idWidth > 32) return Corrupt(out);
  // For example, 20 ids of width 8 need 160 bits. A huge count on a short stream therefore fails
  // before the loop.
  if (idWidth > 0 && bits.BitsLeft() / idWidth < h.objectIdCount) return Corrupt(out);
  // Zero-width ids take no bits and are all 0, which the zeroed storage
  // already holds: the count is then not walked.
  for (uint32_t i = 0; idWidth > 0 && i < h.objectIdCount; ++i)
    if (!bits.Read(static_cast<int>(idWidth), objectIds[i])) return Corrupt(out);

  // An empty matrix (width or height 0) has no symbol trees in the stream.
  if (MatrixBytes(h) > 0) {
    // Three 512-node trees, about 3 KB each, are allocated on the heap.
    std::unique_ptr<SymbolTree[]> trees(new SymbolTree[3]);
    for (int t = 0; t < 3; ++t) {
      // Each tree is preceded by a presence bit. A matrix that needs an absent tree fails in
      // ReadSymbol.
      if (!bits.ReadBit(trees[t].present)) return Corrupt(out);
      int root;
      if (trees[t].present && !trees[t].ReadNode(bits, root)) return Corrupt(out);
    }
    // The smallest power of two, at least 2, that covers both sides. For example, 5 x 3 gives a
    // side of 8.
    uint64_t side = 2;
    while (side < h.width || side < h.height) side *= 2;
    MatrixDecoder decoder(bits, trees.get(), h.width, h.height, matrix);
    if (!decoder.Region(0, 0, side)) return Corrupt(out);
  }

  // The bounds follow the matrix as six raw floats, minimum first.
  for (int i = 0; i < 3; ++i)
    if (!ReadFloat(bits, out.boundsMin[i])) return Corrupt(out);
  for (int i = 0; i < 3; ++i)
    if (!ReadFloat(bits, out.boundsMax[i])) return Corrupt(out);
  // PVSFindCell and BoxVisibleFrom rely on these structure checks for in-range links.
  if (!ReadTree(bits, h.cellTreeNodeCount, cellTree) || !IsTree(cellTree, h.cellTreeNodeCount)) return Corrupt(out);
  if (!ReadTree(bits, h.objectTreeNodeCount, objectTree) || !IsTree(objectTree, h.objectTreeNodeCount))
    return Corrupt(out);
  return true;
}

int PVSFindCell(const DecodedPVS& pvs, const Vector3f& p) {
  if (pvs.cellTreeNodeCount == 0) return -1;
  // Points exactly on the bounds count as inside.
  for (int axis = 0; axis < 3; ++axis)
    if (p[axis] < pvs.boundsMin[axis] || p[axis] > pvs.boundsMax[axis]) return -1;
  uint32_t index = 0;
  // A decoded tree has no loops; the step bound keeps a walk finite anyway.
  for (uint32_t steps = 0; steps <= pvs.cellTreeNodeCount; ++steps) {
    const PVSNode& node = pvs.cellTree[index];
    // The leaf payload is the cell index; later queries check it against the cell map.
    if (node.IsLeaf()) return static_cast<int>(node.Payload());
    // For example, on axis 0 with split -2, x = 1.5 gives -0.5 <= 0 and takes the first child,
    // while x = 2.5 takes the second.
    const uint32_t next = p[node.Axis()] + node.split <= 0 ? node.FirstChild() : node.SecondChild();
    // A link to 0, or out of range, ends the walk without a cell.
    if (next == 0 || next >= pvs.cellTreeNodeCount) return -1;
    index = next;
  }
  return -1;
}

bool PVSIsVisible(const DecodedPVS& pvs, int objectIndex, int cell) {
  // Out-of-range indices, unmapped rows and unmapped columns all answer "not visible". The decode
  // checks keep every mapped bit inside the matrix.
  if (objectIndex < 0 || static_cast<uint32_t>(objectIndex) >= pvs.objectMapLength) return false;
  if (cell < 0 || static_cast<uint32_t>(cell) >= pvs.cellMapLength) return false;
  const int32_t column = pvs.objectMap[objectIndex];
  const int32_t row = pvs.cellMap[cell];
  if (column < 0 || row < 0) return false;
  // For example, column 3 and row 2 with width 10 give bit 23, which is byte 2, bit 7.
  const uint64_t bit = static_cast<uint64_t>(column) + static_cast<uint64_t>(row) * pvs.matrixWidth;
  return (pvs.matrix[bit >> 3] >> (bit & 7)) & 1;
}

namespace {

bool ValidCell(const DecodedPVS& pvs, int cell) {
  return cell >= 0 && static_cast<uint32_t>(cell) < pvs.cellMapLength;
}

// Objects past the object map are never visible from a cell, so a cell's
// lists stop there: the id count can be far larger than the map (zero-width
// ids cost no bits), the map costs a bit an entry.
uint32_t MappedObjectIds(const DecodedPVS& pvs) { return std::min(pvs.objectIdCount, pvs.objectMapLength); }

// m and h are the box centre and half-size. The box reaches the first side when its low end m - h
// satisfies p + split <= 0, that is, when h > v. It reaches the second side when its high end
// passes, that is, when v > -h. A box that straddles the split visits both sides, and the first
// visible leaf ends the walk. A missing child counts as not visible.
bool BoxVisibleFrom(const DecodedPVS& pvs, uint32_t index, int cell, const Vector3f& m, const Vector3f& h,
                    int depth) {
  if (index >= pvs.objectTreeNodeCount || depth > kMaxTreeDepth) return false;
  const PVSNode& node = pvs.objectTree[index];
  if (node.IsLeaf()) return PVSIsVisible(pvs, static_cast<int>(node.Payload()), cell);
  const int axis = node.Axis();
  const float v = m[axis] + node.split;
  if (h[axis] > v && node.FirstChild() != 0 && BoxVisibleFrom(pvs, node.FirstChild(), cell, m, h, depth + 1))
    return true;
  if (v > -h[axis] && node.SecondChild() != 0) return BoxVisibleFrom(pvs, node.SecondChild(), cell, m, h, depth + 1);
  return false;
}

}  // namespace

int PVSCountVisible(const DecodedPVS& pvs, int cell) {
  // An invalid cell reports every id, which is the same count PVSListVisible writes for it.
  if (!ValidCell(pvs, cell)) return static_cast<int>(pvs.objectIdCount);
  int count = 0;
  const uint32_t mapped = MappedObjectIds(pvs);
  for (uint32_t i = 0; i < mapped; ++i)
    if (PVSIsVisible(pvs, static_cast<int>(i), cell)) ++count;
  return count;
}

void PVSListVisible(const DecodedPVS& pvs, int cell, uint32_t* out) {
  if (!ValidCell(pvs, cell)) {
    // For an invalid cell, every id is copied in stored order, including ids past the object map.
    std::copy(pvs.objectIds, pvs.objectIds + pvs.objectIdCount, out);
    return;
  }
  const uint32_t mapped = MappedObjectIds(pvs);
  for (uint32_t i = 0; i < mapped; ++i)
    if (PVSIsVisible(pvs, static_cast<int>(i), cell)) *out++ = pvs.objectIds[i];
}

bool PVSIsBoxVisible(const DecodedPVS& pvs, int cell, const Vector3f& boxMin, const Vector3f& boxMax) {
  // With no trees, or an invalid cell, nothing can be ruled out, so the box counts as visible.
  if (!ValidCell(pvs, cell) || pvs.cellTreeNodeCount == 0 || pvs.objectTreeNodeCount == 0) return true;
  for (int axis = 0; axis < 3; ++axis)
    if (boxMin[axis] < pvs.boundsMin[axis] || boxMax[axis] > pvs.boundsMax[axis]) return true;
  // For example, a box spanning 0..4 on x gives m = 2 and h = 2.
  const Vector3f m((boxMin.x + boxMax.x) * 0.5f, (boxMin.y + boxMax.y) * 0.5f, (boxMin.z + boxMax.z) * 0.5f);
  const Vector3f h(boxMax.x - m.x, boxMax.y - m.y, boxMax.z - m.z);
  return BoxVisibleFrom(pvs, 0, cell, m, h, 0);
}
