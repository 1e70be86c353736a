/*
 * Converts an object's stored bytes to JSON and back, with the class's type tree as the only
 * guide. Classify sorts each tree node into a shape: leaf, record, string, byte array or general
 * array. Decoder then walks the bytes by that shape, Encoder writes them, and Overlay merges
 * partial JSON into a full set of fields, checking each value against the tree. Fields flagged to
 * align after themselves are padded to 4 bytes. Floats JSON cannot hold travel as hex bit-pattern
 * strings, and byte arrays travel as hex strings or as a resource-image place.
 */
#include "Tools/Shared/TypeTreeValueCodec.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/HexDigits.h"
#include "Runtime/Utilities/Word.h"

namespace {

// kString is a char array under a "string" node and kBytes is a UInt8 array. kArray covers every
// other container.
enum class Shape { kLeaf, kRecord, kString, kBytes, kArray };

// {"ri_size": n, "ri_offset": o}: a byte array stored in the file's resource
// image, written as its count and its offset there.
bool ResourceImagePlace(const OrderedJson& value, int64_t& size, int64_t& offset) {
  // Exactly two keys are required, so an object that merely contains these keys is not taken for a
  // place.
  if (!value.is_object() || value.size() != 2) return false;
  const auto s = value.find("ri_size"), o = value.find("ri_offset");
  if (s == value.end() || o == value.end() || !s->is_number_integer() || !o->is_number_integer()) return false;
  size = s->get<int64_t>();
  offset = o->get<int64_t>();
  // Both values are bounded by INT32_MAX because the encoder writes them as 32-bit counts.
  return size >= 0 && offset >= 0 && size <= INT32_MAX && offset <= INT32_MAX;
}

// How a node is stored. For containers, arrayNode is the node whose children
// are "size" and "data" (the node itself for typeless data).
struct NodeShape {
  Shape shape = Shape::kLeaf;
  const TypeTree* arrayNode = nullptr;
  const TypeTree* element = nullptr;
};

enum class LeafKind { kUnknown, kBool, kSigned, kUnsigned, kFloat, kDouble };

struct LeafType {
  LeafKind kind;
  int size;
};

// Maps a leaf type name to its kind and size in bytes. "char" counts as a signed byte, and an
// unknown name gives size 0.
LeafType LeafTypeOf(const std::string& type) {
  static const struct {
    const char* name;
    LeafType leaf;
  } kLeaves[] = {
      {"bool", {LeafKind::kBool, 1}},          {"UInt8", {LeafKind::kUnsigned, 1}},
      {"SInt8", {LeafKind::kSigned, 1}},       {"char", {LeafKind::kSigned, 1}},
      {"UInt16", {LeafKind::kUnsigned, 2}},    {"SInt16", {LeafKind::kSigned, 2}},
      {"UInt32", {LeafKind::kUnsigned, 4}},    {"SInt32", {LeafKind::kSigned, 4}},
      {"unsigned int", {LeafKind::kUnsigned, 4}}, {"int", {LeafKind::kSigned, 4}},
      {"UInt64", {LeafKind::kUnsigned, 8}},    {"SInt64", {LeafKind::kSigned, 8}},
      {"float", {LeafKind::kFloat, 4}},        {"double", {LeafKind::kDouble, 8}},
  };
  for (const auto& leaf : kLeaves)
    if (type == leaf.name) return leaf.leaf;
  return {LeafKind::kUnknown, 0};
}

// Builds field paths for messages: Join("", "m_Name") is "m_Name" and Join("a", "b") is "a.b".
std::string Join(const std::string& path, const std::string& name) { return path.empty() ? name : path + "." + name; }

bool Classify(const TypeTree& node, const std::string& path, NodeShape& out, std::string& error) {
  const TypeTree* arrayNode = nullptr;
  // A container is either an array node itself or a node whose only child is an array node, as a
  // string node wrapping its "Array" child is.
  if (node.m_IsArray)
    arrayNode = &node;
  else if (node.m_Children.size() == 1 && node.m_Children.front().m_IsArray)
    arrayNode = &node.m_Children.front();

  if (!arrayNode) {
    out.shape = node.m_Children.empty() ? Shape::kLeaf : Shape::kRecord;
    if (out.shape == Shape::kLeaf && LeafTypeOf(node.m_Type).kind == LeafKind::kUnknown) {
      error = path + ": field type '" + node.m_Type + "' has no binary form";
      return false;
    }
    return true;
  }
  // The array node must have exactly two children, a SInt32 count followed by the element.
  // Anything else cannot be read or written.
  if (arrayNode->m_Children.size() != 2 || arrayNode->m_Children.front().m_Type != "SInt32") {
    error = path + ": array node '" + arrayNode->m_Name + "' is not (size, data)";
    return false;
  }
  out.arrayNode = arrayNode;
  out.element = &arrayNode->m_Children.back();
  const bool elementIsLeaf = out.element->m_Children.empty();
  // A char array counts as a string only under a node of type "string"; elsewhere it is a general
  // array of signed bytes.
  if (node.m_Type == "string" && elementIsLeaf && out.element->m_Type == "char")
    out.shape = Shape::kString;
  else if (elementIsLeaf && out.element->m_Type == "UInt8")
    out.shape = Shape::kBytes;
  else
    out.shape = Shape::kArray;
  return true;
}

// Smallest number of bytes a value of the node can take (no padding counted).
uint64_t MinimumSize(const TypeTree& node) {
  NodeShape shape;
  std::string ignored;
  if (!Classify(node, std::string(), shape, ignored)) return 0;
  switch (shape.shape) {
    case Shape::kLeaf:
      return static_cast<uint64_t>(LeafTypeOf(node.m_Type).size);
    case Shape::kRecord: {
      uint64_t sum = 0;
      for (const TypeTree& child : node.m_Children) sum += MinimumSize(child);
      return sum;
    }
    default:
      return 4;
  }
}

bool FromHex(const std::string& text, std::vector<uint8_t>& out) {
  // An odd length such as "0a1" is refused. On a bad digit, out keeps the bytes decoded so far,
  // and callers treat it as a failure.
  if (text.size() % 2 != 0) return false;
  out.resize(text.size() / 2);
  for (size_t i = 0; i < out.size(); ++i) {
    const int high = HexValue(text[2 * i]);
    const int low = HexValue(text[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    out[i] = static_cast<uint8_t>(high * 16 + low);
  }
  return true;
}

// Bit pattern of a non-finite float or double as written in JSON.
bool ParseBitPattern(const std::string& text, uint64_t& bits) {
  // Requires "0x" or "0X" and 1 to 16 hex digits, the most a 64-bit pattern can have.
  if (text.size() < 3 || text.size() > 18 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return false;
  bits = 0;
  for (size_t i = 2; i < text.size(); ++i) {
    const int digit = HexValue(text[i]);
    if (digit < 0) return false;
    bits = bits * 16 + static_cast<uint64_t>(digit);
  }
  return true;
}

std::string BitPatternText(uint64_t bits, int size) {
  std::string text = "0x";
  // Writes every digit of the leaf's width, keeping leading zeros: bits 1 with size 4 gives
  // "0x00000001".
  for (int i = size * 2 - 1; i >= 0; --i) text += kHexDigits[(bits >> (4 * i)) & 15];
  return text;
}

std::string JsonTypeName(const OrderedJson& value) { return value.type_name(); }

// The double with the fewest decimal digits that still turns back into
// exactly this float (0.02f is shown as 0.02, not 0.019999999552965164).
// Each candidate is checked, so the bits always survive the way back.
double ShortestDoubleForFloat(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  // Tries 6, 7, 8 and then 9 significant digits, and keeps the first text whose float conversion
  // has the same bits. Nine digits always suffice for a float.
  for (int precision = 6; precision <= 9; ++precision) {
    const std::string text = Format("%.*g", precision, static_cast<double>(value));
    const double candidate = std::strtod(text.c_str(), nullptr);
    const float back = static_cast<float>(candidate);
    uint32_t backBits;
    std::memcpy(&backBits, &back, 4);
    if (backBits == bits) return candidate;
  }
  return static_cast<double>(value);
}

// ---- Leaf values -----------------------------------------------------------

// The bits of an integer or bool leaf; false with the reason when the value
// is not one or does not fit.
bool IntegerLeafBits(const TypeTree& node, LeafType leaf, const OrderedJson& value, const std::string& path,
                     uint64_t& bits, std::string& error) {
  // A bool leaf also accepts an integer. Since bool is not kSigned, that integer goes through the
  // unsigned checks below as a one-byte value from 0 to 255.
  if (leaf.kind == LeafKind::kBool && value.is_boolean()) {
    bits = value.get<bool>() ? 1 : 0;
    return true;
  }
  if (!value.is_number_integer()) {
    error = path + ": expected " + (leaf.kind == LeafKind::kBool ? "a bool" : "an integer") + " for " + node.m_Type +
            ", got " + JsonTypeName(value);
    return false;
  }
  const int bitCount = leaf.size * 8;
  if (leaf.kind == LeafKind::kSigned) {
    // A JSON unsigned value above INT64_MAX would wrap in get<int64_t>, so it is refused before
    // the conversion.
    if (value.is_number_unsigned() && value.get<uint64_t>() > uint64_t(std::numeric_limits<int64_t>::max())) {
      error = path + ": value out of range for " + node.m_Type;
      return false;
    }
    const int64_t v = value.get<int64_t>();
    // For SInt8 the range is -128 to 127. The 64-bit case is spelled out because shifting 1 left
    // by 63 in int64_t overflows.
    const int64_t low = bitCount == 64 ? std::numeric_limits<int64_t>::min() : -(int64_t(1) << (bitCount - 1));
    const int64_t high = bitCount == 64 ? std::numeric_limits<int64_t>::max() : (int64_t(1) << (bitCount - 1)) - 1;
    if (v < low || v > high) {
      error = path + ": value " + std::to_string(v) + " out of range for " + node.m_Type;
      return false;
    }
    // Negative values keep their two's-complement bits, and LeafToBytes takes only the low bytes:
    // -1 for SInt16 becomes FF FF.
    bits = static_cast<uint64_t>(v);
    return true;
  }
  // Unsigned and bool leaves take only JSON values held as unsigned integers.
  if (!value.is_number_unsigned()) {
    error = path + ": negative value for " + node.m_Type;
    return false;
  }
  const uint64_t v = value.get<uint64_t>();
  // UInt8 allows at most (1 << 8) - 1 = 255, so 256 is refused. A 64-bit leaf skips this test
  // because every uint64_t fits.
  if (bitCount < 64 && v > (uint64_t(1) << bitCount) - 1) {
    error = path + ": value " + std::to_string(v) + " out of range for " + node.m_Type;
    return false;
  }
  bits = v;
  return true;
}

// The bits of a float or double leaf: a number, or the bit pattern of a value
// JSON cannot hold; false with the reason otherwise.
bool FloatLeafBits(const TypeTree& node, LeafType leaf, const OrderedJson& value, const std::string& path,
                   uint64_t& bits, std::string& error) {
  // A string must be a bit pattern. For a float it must fit in 32 bits, so "0x1" passes but a
  // 9-digit pattern above 0xFFFFFFFF does not.
  if (value.is_string()) {
    if (!ParseBitPattern(value.get<std::string>(), bits)) {
      error = path + ": a string for " + node.m_Type + " must be a bit pattern such as \"0x7fc00000\"";
      return false;
    }
    if (leaf.kind == LeafKind::kFloat && bits > 0xFFFFFFFFu) {
      error = path + ": bit pattern too long for float";
      return false;
    }
    return true;
  }
  if (!value.is_number()) {
    error = path + ": expected a number for " + node.m_Type + ", got " + JsonTypeName(value);
    return false;
  }
  // JSON integers are read as doubles too. A double leaf keeps the bits of that double as they
  // are.
  const double v = value.get<double>();
  if (leaf.kind == LeafKind::kDouble) {
    std::memcpy(&bits, &v, 8);
    return true;
  }
  const float f = static_cast<float>(v);
  // A finite value too large for float, such as 1e39, would become infinity and is refused.
  // Infinity itself can only arrive as a bit pattern.
  if (std::isinf(f) && !std::isinf(v)) {
    error = path + ": value out of range for float";
    return false;
  }
  uint32_t word;
  std::memcpy(&word, &f, 4);
  bits = word;
  return true;
}

// Checks that a JSON value fits the leaf; writes its little-endian bytes
// into bytes when given.
bool LeafToBytes(const TypeTree& node, const OrderedJson& value, const std::string& path, uint8_t* bytes,
                 std::string& error) {
  const LeafType leaf = LeafTypeOf(node.m_Type);
  uint64_t bits = 0;
  switch (leaf.kind) {
    case LeafKind::kBool:
    case LeafKind::kSigned:
    case LeafKind::kUnsigned:
      if (!IntegerLeafBits(node, leaf, value, path, bits, error)) return false;
      break;
    case LeafKind::kFloat:
    case LeafKind::kDouble:
      if (!FloatLeafBits(node, leaf, value, path, bits, error)) return false;
      break;
    case LeafKind::kUnknown:
      error = path + ": field type '" + node.m_Type + "' has no binary form";
      return false;
  }
  // With a null bytes pointer the value is only checked, as Overlay uses it. Otherwise the low
  // bytes go out first, little-endian.
  if (bytes)
    for (int i = 0; i < leaf.size; ++i) bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
  return true;
}

OrderedJson LeafFromBytes(const TypeTree& node, const uint8_t* bytes) {
  const LeafType leaf = LeafTypeOf(node.m_Type);
  uint64_t bits = 0;
  // Assembles the leaf little-endian; unknown leaves have size 0 and read nothing.
  for (int i = 0; i < leaf.size; ++i) bits |= uint64_t(bytes[i]) << (8 * i);
  switch (leaf.kind) {
    case LeafKind::kBool:
      // Anything but 0 or 1 is kept as its number so that it is written back as it was.
      if (bits <= 1) return OrderedJson(bits == 1);
      return OrderedJson(bits);
    case LeafKind::kSigned: {
      // Sign-extends from the leaf's width: the SInt8 byte 0xFF is shifted left by 56 and
      // arithmetically back, giving -1.
      const int shift = 64 - leaf.size * 8;
      return OrderedJson(static_cast<int64_t>(bits << shift) >> shift);
    }
    case LeafKind::kUnsigned:
      return OrderedJson(bits);
    case LeafKind::kFloat: {
      float f;
      const uint32_t word = static_cast<uint32_t>(bits);
      std::memcpy(&f, &word, 4);
      // NaN and infinities are given as bit-pattern strings, which FloatLeafBits turns back into
      // the same bits.
      if (!std::isfinite(f)) return OrderedJson(BitPatternText(bits, 4));
      return OrderedJson(ShortestDoubleForFloat(f));
    }
    case LeafKind::kDouble: {
      double d;
      std::memcpy(&d, &bits, 8);
      if (!std::isfinite(d)) return OrderedJson(BitPatternText(bits, 8));
      return OrderedJson(d);
    }
    case LeafKind::kUnknown:
      break;
  }
  // Unknown leaf types end here as JSON null. Callers classify first, and Classify refuses unknown
  // leaves.
  return OrderedJson();
}

// ---- Decoding --------------------------------------------------------------

class Decoder {
 public:
  // Only the stream position modulo 4 is kept, because alignment padding depends on nothing else.
  Decoder(const uint8_t* data, size_t size, size_t streamPosition, std::string& error, bool imagePlaces = false)
      : m_Data(data), m_Size(size), m_StreamMisalignment(streamPosition & 3), m_ImagePlaces(imagePlaces),
        m_Error(error) {}

  // Reads one node into out and returns false with m_Error set at the first problem. m_Position
  // never passes m_Size, because every read is preceded by Need or Count.
  bool Node(const TypeTree& node, const std::string& path, OrderedJson& out) {
    NodeShape shape;
    if (!Classify(node, path, shape, m_Error)) return false;
    switch (shape.shape) {
      case Shape::kLeaf: {
        const size_t size = static_cast<size_t>(LeafTypeOf(node.m_Type).size);
        if (!Need(size, path)) return false;
        out = LeafFromBytes(node, m_Data + m_Position);
        m_Position += size;
        break;
      }
      case Shape::kRecord:
        out = OrderedJson::object();
        for (const TypeTree& child : node.m_Children)
          if (!Node(child, Join(path, child.m_Name), out[child.m_Name])) return false;
        break;
      case Shape::kString:
      case Shape::kBytes: {
        // Tried only for byte arrays and only when image places are enabled. A count that fits the
        // remaining bytes is still read as inline bytes.
        if (shape.shape == Shape::kBytes && ImagePlace(out)) break;
        int32_t count;
        if (!Count(shape, path, count)) return false;
        const uint8_t* bytes = m_Data + m_Position;
        // Safe because Count already checked that count bytes remain for these one-byte elements.
        m_Position += static_cast<size_t>(count);
        if (shape.shape == Shape::kString)
          out = std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(count));
        else
          out = BytesToHex(bytes, static_cast<size_t>(count));
        break;
      }
      case Shape::kArray: {
        int32_t count;
        if (!Count(shape, path, count)) return false;
        out = OrderedJson::array();
        for (int32_t i = 0; i < count; ++i) {
          OrderedJson element;
          // Element paths read like "m_Items[2]", so errors point at the exact element.
          if (!Node(*shape.element, path + "[" + std::to_string(i) + "]", element)) return false;
          out.push_back(std::move(element));
        }
        break;
      }
    }
    // When the array is the node's only child, the array's own alignment is applied after its data
    // and before the node's, in the same order the bytes were written.
    if (shape.arrayNode && shape.arrayNode != &node && !AlignAfter(*shape.arrayNode, path)) return false;
    return AlignAfter(node, path);
  }

  size_t Position() const { return m_Position; }

 private:
  bool Need(uint64_t size, const std::string& path) {
    // Written as a subtraction so that a huge size cannot overflow m_Position + size.
    if (size <= m_Size - m_Position) return true;
    m_Error = path + ": needs " + std::to_string(size) + " bytes at offset " + std::to_string(m_Position) +
              ", only " + std::to_string(m_Size - m_Position) + " left in the object";
    return false;
  }

  // With a resource image beside the file, a byte array whose count does
  // not fit what is left but whose count and one more word do is taken as
  // its place in the image.
  bool ImagePlace(OrderedJson& out) {
    // For example, with 20 bytes left and words 100 and 0, the count 100 exceeds the 16 bytes
    // after the count. The array is then read as {"ri_size": 100, "ri_offset": 0} and 8 bytes are
    // consumed.
    if (!m_ImagePlaces || m_Size - m_Position < 8) return false;
    uint32_t words[2] = {0, 0};
    for (int w = 0; w < 2; ++w)
      for (int i = 0; i < 4; ++i) words[w] |= uint32_t(m_Data[m_Position + 4 * w + i]) << (8 * i);
    if (words[0] > uint32_t(INT32_MAX) || words[1] > uint32_t(INT32_MAX) || words[0] <= m_Size - m_Position - 4)
      return false;
    out = OrderedJson{{"ri_size", words[0]}, {"ri_offset", words[1]}};
    m_Position += 8;
    return true;
  }

  // Reads the element count and checks it against the bytes that are left
  // before anything is built from it.
  bool Count(const NodeShape& shape, const std::string& path, int32_t& count) {
    if (!Need(4, path + ".size")) return false;
    uint32_t word = 0;
    for (int i = 0; i < 4; ++i) word |= uint32_t(m_Data[m_Position + i]) << (8 * i);
    count = static_cast<int32_t>(word);
    m_Position += 4;
    if (count < 0) {
      m_Error = path + ": negative element count " + std::to_string(count);
      return false;
    }
    // Every element takes at least one byte, so the count is bounded even for elements whose
    // minimum size is 0. For example, 1000 elements of 8 bytes with 100 bytes left fail here
    // before any element is built.
    const uint64_t elementSize = std::max<uint64_t>(1, MinimumSize(*shape.element));
    if (uint64_t(count) * elementSize > m_Size - m_Position) {
      m_Error = path + ": element count " + std::to_string(count) + " needs more than the " +
                std::to_string(m_Size - m_Position) + " bytes left in the object";
      return false;
    }
    return true;
  }

  bool AlignAfter(const TypeTree& node, const std::string& path) {
    if ((node.m_MetaFlag & kMetaAlignAfter) == 0) return true;
    // The reader aligns relative to the stream, not to the object.
    const size_t aligned = ((m_StreamMisalignment + m_Position + 3) & ~size_t(3)) - m_StreamMisalignment;
    // Padding may end exactly at the object's end but not past it.
    if (aligned > m_Size) {
      m_Error = path + ": alignment padding passes the end of the object";
      return false;
    }
    m_Position = aligned;
    return true;
  }

  const uint8_t* m_Data;
  size_t m_Size;
  size_t m_StreamMisalignment;  // stream position of m_Data[0], modulo 4
  bool m_ImagePlaces;
  size_t m_Position = 0;
  std::string& m_Error;
};

// ---- Encoding --------------------------------------------------------------

class Encoder {
 public:
  // Appends to out and aligns relative to out's start. That matches stream alignment when the
  // object begins at a multiple of 4, as the serialized file writer's placement at multiples of 8
  // from a 16-aligned data offset gives.
  Encoder(std::vector<uint8_t>& out, std::string& error) : m_Out(out), m_Error(error) {}

  bool Node(const TypeTree& node, const OrderedJson& value, const std::string& path) {
    NodeShape shape;
    if (!Classify(node, path, shape, m_Error)) return false;
    switch (shape.shape) {
      case Shape::kLeaf: {
        uint8_t bytes[8];
        if (!LeafToBytes(node, value, path, bytes, m_Error)) return false;
        // Only the leaf's own size is appended, out of the 8-byte scratch buffer.
        m_Out.insert(m_Out.end(), bytes, bytes + LeafTypeOf(node.m_Type).size);
        break;
      }
      case Shape::kRecord:
        // Every field of the tree must be present. JSON keys that name no field are ignored,
        // because the loop walks the tree's children.
        if (!value.is_object()) return WrongType(path, "an object", value);
        for (const TypeTree& child : node.m_Children) {
          const auto it = value.find(child.m_Name);
          if (it == value.end()) {
            m_Error = Join(path, child.m_Name) + ": missing value";
            return false;
          }
          if (!Node(child, *it, Join(path, child.m_Name))) return false;
        }
        break;
      case Shape::kString:
        if (!value.is_string()) return WrongType(path, "a string", value);
        // The string's length becomes the count, followed by its raw bytes with no terminator.
        if (!PutCount(value.get_ref<const std::string&>().size(), path)) return false;
        m_Out.insert(m_Out.end(), value.get_ref<const std::string&>().begin(),
                     value.get_ref<const std::string&>().end());
        break;
      case Shape::kBytes: {
        int64_t size = 0, offset = 0;
        if (ResourceImagePlace(value, size, offset)) {
          // The bytes lie in the file's resource image: their count and place.
          if (!PutCount(size_t(size), path) || !PutCount(size_t(offset), path)) return false;
          break;
        }
        std::vector<uint8_t> bytes;
        if (!value.is_string() || !FromHex(value.get<std::string>(), bytes))
          return WrongType(path, "a string of hex digit pairs", value);
        if (!PutCount(bytes.size(), path)) return false;
        m_Out.insert(m_Out.end(), bytes.begin(), bytes.end());
        break;
      }
      case Shape::kArray:
        if (!value.is_array()) return WrongType(path, "an array", value);
        if (!PutCount(value.size(), path)) return false;
        for (size_t i = 0; i < value.size(); ++i)
          if (!Node(*shape.element, value[i], path + "[" + std::to_string(i) + "]")) return false;
        break;
    }
    // Alignment is applied in the same order the decoder expects: the inner array node first, then
    // the node itself.
    if (shape.arrayNode && shape.arrayNode != &node) AlignAfter(*shape.arrayNode);
    AlignAfter(node);
    return true;
  }

 private:
  bool WrongType(const std::string& path, const char* expected, const OrderedJson& value) {
    m_Error = path + ": expected " + expected + ", got " + JsonTypeName(value);
    return false;
  }

  // Counts are limited to INT32_MAX because the reader takes them as signed 32-bit values. They
  // are written little-endian.
  bool PutCount(size_t count, const std::string& path) {
    if (count > size_t(std::numeric_limits<int32_t>::max())) {
      m_Error = path + ": too many elements";
      return false;
    }
    for (int i = 0; i < 4; ++i) m_Out.push_back(static_cast<uint8_t>(count >> (8 * i)));
    return true;
  }

  void AlignAfter(const TypeTree& node) {
    // Pads with zeros up to a multiple of 4: a size of 5 becomes 8.
    if (node.m_MetaFlag & kMetaAlignAfter) m_Out.resize((m_Out.size() + 3) & ~size_t(3), 0);
  }

  std::vector<uint8_t>& m_Out;
  std::string& m_Error;
};

// ---- Overlay ---------------------------------------------------------------

// The value of a node with every number 0 and every container empty.
bool ZeroValue(const TypeTree& node, const std::string& path, OrderedJson& out, std::string& error) {
  NodeShape shape;
  if (!Classify(node, path, shape, error)) return false;
  switch (shape.shape) {
    case Shape::kLeaf: {
      const LeafKind kind = LeafTypeOf(node.m_Type).kind;
      if (kind == LeafKind::kBool)
        out = false;
      else if (kind == LeafKind::kFloat || kind == LeafKind::kDouble)
        out = 0.0;
      else if (kind == LeafKind::kSigned)
        out = int64_t(0);
      else
        out = uint64_t(0);
      return true;
    }
    case Shape::kRecord:
      out = OrderedJson::object();
      for (const TypeTree& child : node.m_Children)
        if (!ZeroValue(child, Join(path, child.m_Name), out[child.m_Name], error)) return false;
      return true;
    case Shape::kString:
    case Shape::kBytes:
      // An empty string is also a valid empty hex string for byte arrays.
      out = "";
      return true;
    case Shape::kArray:
      out = OrderedJson::array();
      return true;
  }
  return false;
}

// The first child of node by that name; null when it has none.
const TypeTree* FindChild(const TypeTree& node, const std::string& name) {
  // When names repeat, the first child with that name wins.
  for (const TypeTree& candidate : node.m_Children)
    if (candidate.m_Name == name) return &candidate;
  return nullptr;
}

// Merges given into target under node. Leaves, strings and byte arrays replace the target after
// being checked, and records merge key by key, keeping target fields the given value does not
// name. Arrays replace the whole target array.
bool Overlay(const TypeTree& node, const OrderedJson& given, OrderedJson& target, const std::string& path,
             std::string& error) {
  NodeShape shape;
  if (!Classify(node, path, shape, error)) return false;
  auto wrongType = [&](const char* expected) {
    error = path + ": expected " + expected + ", got " + JsonTypeName(given);
    return false;
  };
  switch (shape.shape) {
    case Shape::kLeaf:
      // Passing no byte buffer makes LeafToBytes only check the value. The JSON value is then kept
      // as given, not as its converted bits.
      if (!LeafToBytes(node, given, path, nullptr, error)) return false;
      target = given;
      return true;
    case Shape::kRecord:
      if (!given.is_object()) return wrongType("an object");
      // A target that is not yet an object, such as a new null entry, is first filled with zeros,
      // so fields the given value leaves out become 0 or empty.
      if (!target.is_object() && !ZeroValue(node, path, target, error)) return false;
      for (auto it = given.begin(); it != given.end(); ++it) {
        const TypeTree* child = FindChild(node, it.key());
        if (!child) {
          error = Join(path, it.key()) + ": no such field in " + node.m_Type;
          return false;
        }
        if (!Overlay(*child, it.value(), target[it.key()], Join(path, it.key()), error)) return false;
      }
      return true;
    case Shape::kString:
      if (!given.is_string()) return wrongType("a string");
      target = given;
      return true;
    case Shape::kBytes: {
      int64_t size = 0, offset = 0;
      if (ResourceImagePlace(given, size, offset)) {
        target = given;
        return true;
      }
      std::vector<uint8_t> bytes;
      if (!given.is_string() || !FromHex(given.get<std::string>(), bytes))
        return wrongType("a string of hex digit pairs or {\"ri_size\", \"ri_offset\"}");
      target = given;
      return true;
    }
    case Shape::kArray:
      if (!given.is_array()) return wrongType("an array");
      // The previous array is discarded. Each new element starts from zeros, so an element object
      // naming only some fields still gets every field.
      target = OrderedJson::array();
      for (size_t i = 0; i < given.size(); ++i) {
        const std::string elementPath = path + "[" + std::to_string(i) + "]";
        OrderedJson element;
        if (!ZeroValue(*shape.element, elementPath, element, error)) return false;
        if (!Overlay(*shape.element, given[i], element, elementPath, error)) return false;
        target.push_back(std::move(element));
      }
      return true;
  }
  return false;
}

}  // namespace

// Decodes the fields under root's children; the root node itself is neither classified nor
// aligned. The whole object must be consumed, so trailing bytes are an error.
bool DecodeObjectBytes(const TypeTree& root, const uint8_t* data, size_t size, OrderedJson& fields,
                       std::string& error, size_t streamPosition, bool imagePlaces) {
  Decoder decoder(data, size, streamPosition, error, imagePlaces);
  fields = OrderedJson::object();
  for (const TypeTree& child : root.m_Children)
    if (!decoder.Node(child, child.m_Name, fields[child.m_Name])) return false;
  // For example, with 100 bytes of which 96 decode, the message reports 4 bytes left over.
  if (decoder.Position() != size) {
    error = std::to_string(size - decoder.Position()) + " bytes left over after the last field (" +
            std::to_string(decoder.Position()) + " of " + std::to_string(size) + " bytes decoded)";
    return false;
  }
  return true;
}

// Like DecodeObjectBytes, but bytes left after the last field are accepted and byte arrays are
// never read as resource-image places.
bool DecodeObjectPrefix(const TypeTree& root, const uint8_t* data, size_t size, OrderedJson& fields,
                        std::string& error, size_t streamPosition) {
  Decoder decoder(data, size, streamPosition, error);
  fields = OrderedJson::object();
  for (const TypeTree& child : root.m_Children)
    if (!decoder.Node(child, child.m_Name, fields[child.m_Name])) return false;
  return true;
}

// out is cleared first. On failure it keeps the bytes written before the failing field.
bool EncodeObjectBytes(const TypeTree& root, const OrderedJson& fields, std::vector<uint8_t>& out,
                       std::string& error) {
  out.clear();
  if (!fields.is_object()) {
    error = "the fields of an object must be a JSON object, got " + JsonTypeName(fields);
    return false;
  }
  Encoder encoder(out, error);
  for (const TypeTree& child : root.m_Children) {
    const auto it = fields.find(child.m_Name);
    if (it == fields.end()) {
      error = child.m_Name + ": missing value";
      return false;
    }
    if (!encoder.Node(child, *it, child.m_Name)) return false;
  }
  return true;
}

// Overlays given onto fields in place, one top-level key at a time. Every key must name a child of
// root, and changes made before an error stay in fields.
bool OverlayFields(const TypeTree& root, const OrderedJson& given, OrderedJson& fields, std::string& error) {
  if (!given.is_object()) {
    error = "\"fields\" must be a JSON object, got " + JsonTypeName(given);
    return false;
  }
  for (auto it = given.begin(); it != given.end(); ++it) {
    const TypeTree* child = FindChild(root, it.key());
    if (!child) {
      error = it.key() + ": no such field in " + root.m_Type;
      return false;
    }
    if (!Overlay(*child, it.value(), fields[it.key()], it.key(), error)) return false;
  }
  return true;
}
