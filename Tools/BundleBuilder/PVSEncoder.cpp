/*
 * Encodes a precomputed visibility description as a packed bit stream. EncodePVSDescription reads
 * every key with Get and GetNodes. Through one BitWriter it then writes a fixed header, the cell
 * and object index arrays, the object ids, the visibility matrix (via MatrixEncoder), the bounds
 * and the node trees, in that order. BitWriter fills each byte from its least significant bit
 * upward and appends bytes as needed, so each step continues exactly where the previous one
 * stopped. Variable widths are derived from the largest value in a field and written before that
 * field's values.
 */
#include "Tools/BundleBuilder/PVSEncoder.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <set>

namespace {

class BitWriter {
 public:
  explicit BitWriter(std::vector<uint8_t>& out) : m_Out(out) {}
  // Bits of value go out lowest first, and a new zero byte starts whenever the position wraps to
  // 0. Example: Write(5, 3) into an empty stream gives the byte 0x05 with position 3.
  void Write(uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
      if (m_Position == 0) m_Out.push_back(0);
      if ((value >> i) & 1) m_Out.back() |= static_cast<uint8_t>(1u << m_Position);
      m_Position = (m_Position + 1) & 7;
    }
  }
  // The float's raw bits are written as one 32-bit value, so it reads back exactly.
  void WriteFloat(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    Write(bits, 32);
  }

 private:
  std::vector<uint8_t>& m_Out;
  int m_Position = 0;
};

// Returns the number of bits needed to hold value: 0 for 0, 3 for 5, 8 for 255.
int BitWidth(uint32_t value) {
  int bits = 0;
  while (value) {
    ++bits;
    value >>= 1;
  }
  return bits;
}

// A leaf carries only payload; an inner node carries the child indices first and second, the split
// axis and the split value.
struct Node {
  bool leaf = false;
  uint32_t payload = 0, first = 0, second = 0, axis = 0;
  float split = 0;
};

// Reads the value at key; false with a reason naming it.
template <class T>
bool Get(const OrderedJson& object, const char* key, T& value, std::string& error, bool optional = false) {
  // A missing optional key leaves value as the caller initialised it, which is how version
  // defaults to 5 and reserved to 0.
  const auto it = object.find(key);
  if (it == object.end()) {
    if (optional) return true;
    error = std::string("precomputed visibility: \"") + key + "\" is missing";
    return false;
  }
  // get<T> throws when the JSON value cannot be converted to T, for example a string where a
  // number is expected; that becomes the wrong-type error.
  try {
    value = it->get<T>();
  } catch (const std::exception&) {
    error = std::string("precomputed visibility: \"") + key + "\" has the wrong type";
    return false;
  }
  return true;
}

bool GetNodes(const OrderedJson& description, const char* key, std::vector<Node>& nodes, std::string& error) {
  const auto it = description.find(key);
  // An absent node list is an empty tree, not an error.
  if (it == description.end()) return true;
  if (!it->is_array()) {
    error = std::string("precomputed visibility: \"") + key + "\" must be an array of nodes";
    return false;
  }
  for (const OrderedJson& entry : *it) {
    Node node;
    if (!entry.is_object()) {
      error = std::string("precomputed visibility: a node of \"") + key + "\" must be an object";
      return false;
    }
    // Any node with "leaf" is a leaf, and its other keys are ignored; otherwise axis, split, first
    // and second are all required.
    if (entry.contains("leaf")) {
      node.leaf = true;
      if (!Get(entry, "leaf", node.payload, error)) return false;
    } else if (!Get(entry, "axis", node.axis, error) || !Get(entry, "split", node.split, error) ||
               !Get(entry, "first", node.first, error) || !Get(entry, "second", node.second, error)) {
      return false;
    }
    nodes.push_back(node);
  }
  return true;
}

// The width comes from the largest non-negative entry; each entry writes a presence bit and, if
// present, its value. Example: [0, 1, -1] gives width 1, so five width bits, then 1 0, 1 1 and 0,
// ten bits in all.
void WriteIndexArray(BitWriter& bits, const std::vector<int32_t>& entries) {
  uint32_t largest = 0;
  for (int32_t e : entries)
    if (e >= 0 && static_cast<uint32_t>(e) > largest) largest = static_cast<uint32_t>(e);
  const int width = BitWidth(largest);
  bits.Write(static_cast<uint32_t>(width), 5);
  for (int32_t e : entries) {
    bits.Write(e >= 0 ? 1 : 0, 1);
    if (e >= 0) bits.Write(static_cast<uint32_t>(e), width);
  }
}

// A leaf costs 1 + 32 bits and an inner node 1 + 32 + 32 + 2 + 32 = 99 bits. Nodes are written in
// list order, so first and second refer to positions in this list.
void WriteTree(BitWriter& bits, const std::vector<Node>& nodes) {
  for (const Node& node : nodes) {
    bits.Write(node.leaf ? 1 : 0, 1);
    if (node.leaf) {
      bits.Write(node.payload, 32);
      continue;
    }
    bits.Write(node.first, 32);
    bits.Write(node.second, 32);
    bits.Write(node.axis, 2);
    bits.WriteFloat(node.split);
  }
}

// The bit matrix as a quadtree of symbols: size-2 regions as four bits,
// larger ones as four base-3 digits (0 empty, 1 full, 2 subdivided).
class MatrixEncoder {
 public:
  MatrixEncoder(const std::vector<std::string>& rows, uint32_t width, uint32_t height)
      : m_Rows(rows), m_Width(width), m_Height(height) {
    // Whether any 1 exists is found once, so an all-zero matrix never scans its regions in
    // Classify.
    for (const std::string& row : rows) m_AnyOnes = m_AnyOnes || row.find('1') != std::string::npos;
  }

  void Region(uint64_t x, uint64_t y, uint64_t size) {
    // Regions whose corner lies outside the matrix emit no symbol at all.
    if (x >= m_Width || y >= m_Height) return;
    // Size 2 uses tree 0, size 4 tree 1 and every larger size tree 2, and each tree's symbols get
    // their own code.
    const int tree = size == 2 ? 0 : (size == 4 ? 1 : 2);
    if (size == 2) {
      const uint32_t symbol = Bit(x, y) | Bit(x + 1, y) << 1 | Bit(x, y + 1) << 2 | Bit(x + 1, y + 1) << 3;
      m_Symbols.push_back({tree, symbol});
      return;
    }
    const uint64_t half = size / 2;
    // Digit weights are 1, 3, 9, 27 in this quadrant order, so kinds {2, 0, 1, 0} give 2 + 9 = 11,
    // and no symbol exceeds 80, which fits the 8 bits WriteSymbolTree stores.
    const uint64_t quadrants[4][2] = {{x + half, y + half}, {x, y + half}, {x + half, y}, {x, y}};
    uint32_t symbol = 0, scale = 1;
    int kinds[4];
    for (int q = 0; q < 4; ++q) {
      kinds[q] = Classify(quadrants[q][0], quadrants[q][1], half);
      symbol += kinds[q] * scale;
      scale *= 3;
    }
    m_Symbols.push_back({tree, symbol});
    // Only subdivided quadrants recurse, in the same order, so the symbols end up in pre-order.
    for (int q = 0; q < 4; ++q)
      if (kinds[q] == 2) Region(quadrants[q][0], quadrants[q][1], half);
  }

  // For each of the three trees, writes a presence bit and, if the tree is used, its symbol tree;
  // after all three come each recorded symbol's code, in recording order.
  void Write(BitWriter& bits) {
    // One balanced code per tree over the symbols it needs.
    std::set<uint32_t> used[3];
    for (const auto& s : m_Symbols) used[s.first].insert(s.second);
    std::map<uint32_t, std::vector<int>> codes[3];
    for (int t = 0; t < 3; ++t) {
      bits.Write(used[t].empty() ? 0 : 1, 1);
      if (used[t].empty()) continue;
      // used is a std::set, so the symbols are sorted ascending before the balanced split.
      const std::vector<uint32_t> symbols(used[t].begin(), used[t].end());
      WriteSymbolTree(bits, symbols, 0, symbols.size(), {}, codes[t]);
    }
    for (const auto& s : m_Symbols)
      for (int bit : codes[s.first][s.second]) bits.Write(static_cast<uint32_t>(bit), 1);
  }

 private:
  uint32_t Bit(uint64_t x, uint64_t y) const {
    if (x >= m_Width || y >= m_Height || y >= m_Rows.size() || x >= m_Rows[y].size()) return 0;
    return m_Rows[y][x] == '1' ? 1 : 0;
  }
  // Only cells inside the matrix count, so a region reaching past the edge is full when all of its
  // inside cells are 1, and a region wholly outside is empty.
  int Classify(uint64_t x, uint64_t y, uint64_t size) const {
    if (!m_AnyOnes) return 0;  // an empty matrix of any size is one symbol
    bool any = false, all = true;
    for (uint64_t row = y; row < y + size && row < m_Height; ++row)
      for (uint64_t column = x; column < x + size && column < m_Width; ++column) {
        if (Bit(column, row)) any = true;
        else all = false;
      }
    if (!any) return 0;
    return all ? 1 : 2;
  }
  // Pre-order: 1 and the two subtrees, or 0 and the symbol. Reading bit 1
  // takes the first subtree.
  static void WriteSymbolTree(BitWriter& bits, const std::vector<uint32_t>& symbols, size_t begin, size_t end,
                              std::vector<int> path, std::map<uint32_t, std::vector<int>>& codes) {
    // A lone symbol gets the path built so far, so a tree that uses one symbol gives it an empty
    // code and that symbol costs no bits in the body. Example: {3, 7, 11} splits at 1, giving 3
    // the code 1, 7 the code 01 and 11 the code 00.
    if (end - begin == 1) {
      bits.Write(0, 1);
      bits.Write(symbols[begin], 8);
      codes[symbols[begin]] = path;
      return;
    }
    bits.Write(1, 1);
    const size_t middle = begin + (end - begin) / 2;
    std::vector<int> first = path, second = path;
    first.push_back(1);
    second.push_back(0);
    WriteSymbolTree(bits, symbols, begin, middle, first, codes);
    WriteSymbolTree(bits, symbols, middle, end, second, codes);
  }

  const std::vector<std::string>& m_Rows;
  uint64_t m_Width, m_Height;
  bool m_AnyOnes = false;
  std::vector<std::pair<int, uint32_t>> m_Symbols;
};

}  // namespace

bool EncodePVSDescription(const OrderedJson& description, std::vector<uint8_t>& out, std::string& error) {
  if (!description.is_object()) {
    error = "precomputed visibility must be an object";
    return false;
  }
  uint32_t version = 5, width = 0, height = 0, reserved = 0;
  std::vector<int32_t> cellMap, objectMap;
  std::vector<uint32_t> objectIds;
  std::vector<std::string> rows;
  std::vector<Node> cellTree, objectTree;
  float boundsMin[3] = {0, 0, 0}, boundsMax[3] = {0, 0, 0};
  if (!Get(description, "version", version, error, true) || !Get(description, "matrixWidth", width, error) ||
      !Get(description, "matrixHeight", height, error) || !Get(description, "cellMap", cellMap, error) ||
      !Get(description, "objectMap", objectMap, error) || !Get(description, "objectIds", objectIds, error) ||
      !Get(description, "reserved", reserved, error, true) || !Get(description, "visible", rows, error, true) ||
      !GetNodes(description, "cellTree", cellTree, error) || !GetNodes(description, "objectTree", objectTree, error))
    return false;
  // bounds must hold min and max, each read at indices 0 to 2.
  const auto bounds = description.find("bounds");
  if (bounds == description.end() || !bounds->is_object() || !bounds->contains("min") || !bounds->contains("max")) {
    error = "precomputed visibility: \"bounds\" must hold \"min\" and \"max\"";
    return false;
  }
  for (int i = 0; i < 3; ++i) {
    boundsMin[i] = (*bounds)["min"].at(i).get<float>();
    boundsMax[i] = (*bounds)["max"].at(i).get<float>();
  }
  // Missing rows and columns are zero (Bit reads past a short row as 0).
  rows.resize(std::min<size_t>(rows.size(), height));

  out.clear();
  BitWriter bits(out);
  // The header is 32 zero bits and the 16-bit version, then one shared 5-bit width and the four
  // sizes at that width. Example: sizes {3, 2, 3, 3} need width 2, costing 5 + 8 bits.
  bits.Write(0, 32);
  bits.Write(version, 16);
  const uint32_t sized[4] = {width, height, static_cast<uint32_t>(objectMap.size()),
                             static_cast<uint32_t>(cellMap.size())};
  int w = 0;
  for (uint32_t value : sized) w = std::max(w, BitWidth(value));
  bits.Write(static_cast<uint32_t>(w), 5);
  for (uint32_t value : sized) bits.Write(value, w);
  // The counts of object ids and cell nodes, the reserved value and the object-node count follow
  // at a fixed 32 bits each.
  bits.Write(static_cast<uint32_t>(objectIds.size()), 32);
  bits.Write(static_cast<uint32_t>(cellTree.size()), 32);
  bits.Write(reserved, 32);
  bits.Write(static_cast<uint32_t>(objectTree.size()), 32);
  WriteIndexArray(bits, cellMap);
  WriteIndexArray(bits, objectMap);
  uint32_t largestID = 0;
  for (uint32_t id : objectIds) largestID = std::max(largestID, id);
  const int idWidth = BitWidth(largestID);
  // The id width has a 6-bit field, which can hold widths up to 32.
  bits.Write(static_cast<uint32_t>(idWidth), 6);
  for (uint32_t id : objectIds) bits.Write(id, idWidth);
  // The matrix is written only when it has at least one cell. Its root region is the smallest
  // power of two, starting at 2, that covers both dimensions, for example 4 for a 3 by 2 matrix.
  if ((uint64_t(width) * height + 7) / 8 > 0) {
    uint64_t side = 2;
    while (side < width || side < height) side *= 2;
    MatrixEncoder matrix(rows, width, height);
    matrix.Region(0, 0, side);
    matrix.Write(bits);
  }
  for (float v : boundsMin) bits.WriteFloat(v);
  for (float v : boundsMax) bits.WriteFloat(v);
  WriteTree(bits, cellTree);
  // The object tree is written only when it has nodes; an empty cell tree writes nothing because
  // its loop has no nodes.
  if (!objectTree.empty()) WriteTree(bits, objectTree);
  return true;
}
