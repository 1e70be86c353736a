/*
 * Packs a mesh's channels into bit-packed vectors and unpacks them again. Floats are quantized
 * against their smallest value and range into fixed-width unsigned codes, integers are stored at
 * the width of their largest value, and quaternions take 32 bits each by dropping their largest
 * component. CompressMesh fills one vector per channel: positions, indices, UVs, normal and
 * tangent x and y with separate sign vectors, and skin weights in 31sts with their bone indices.
 * DecompressMesh first checks every vector's sizes and walks the skin, and only then overwrites
 * the mesh's channels, so a failed check leaves the mesh as it was.
 */
#include "Runtime/Filters/Mesh/CompressedMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Utilities/LogAssert.h"

namespace {

// No stored vector may describe more values than this: a vector of width 0
// holds no data bytes, so its count alone would size the arrays.
constexpr uint32_t kMaxPackedItems = 1u << 24;

// Writes the low width bits of value, least significant first, filling at most the rest of one
// byte per step. It ORs into the bytes, so they must start zeroed and be sized to reach the end
// position. From bit 5 with width 10, three bits go into bits 5 to 7 of byte 0 and seven into bits
// 0 to 6 of byte 1, leaving the position at 15.
void WriteBits(std::vector<uint8_t>& data, uint64_t& bitPosition, uint32_t value, uint32_t width) {
  for (uint32_t bit = 0; bit < width;) {
    const uint64_t byte = bitPosition >> 3;
    const uint32_t shift = static_cast<uint32_t>(bitPosition & 7);
    const uint32_t take = std::min(8 - shift, width - bit);
    const uint32_t chunk = (value >> bit) & ((1u << take) - 1);
    data[byte] = static_cast<uint8_t>(data[byte] | (chunk << shift));
    bit += take;
    bitPosition += take;
  }
}

// Reads width bits (0 to 32) at bitPosition and advances it; width 0 returns 0 without moving the
// position or touching the data.
inline uint32_t ReadBits(const std::vector<uint8_t>& data, uint64_t& bitPosition, uint32_t width) {
  if (width == 0) return 0;
  // The bytes the value touches (at most 5), least significant first.
  const size_t byte = static_cast<size_t>(bitPosition >> 3);
  const uint32_t shift = static_cast<uint32_t>(bitPosition & 7);
  uint64_t word = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  // On little-endian builds, one eight-byte load is used whenever eight bytes remain; near the
  // end, the byte loop reads only the bytes the value spans, stopping at the data's end.
  if (byte + 8 <= data.size()) {
    std::memcpy(&word, data.data() + byte, 8);
  } else
#endif
  {
    // shift 3 and width 10 span 13 bits, which is two bytes.
    const size_t count = std::min<size_t>((shift + width + 7) / 8, data.size() - byte);
    for (size_t i = 0; i < count; ++i) word |= static_cast<uint64_t>(data[byte + i]) << (8 * i);
  }
  bitPosition += width;
  // The shift drops the bits below the value and the mask the bits above it; 1ull keeps the mask
  // correct for width 32.
  return static_cast<uint32_t>((word >> shift) & ((1ull << width) - 1));
}

// The largest code of a width: 8 gives 255 and 32 gives 4294967295, while 64 or more saturates
// instead of shifting past the word.
uint64_t MaxOfWidth(uint32_t width) { return width >= 64 ? ~0ull : (1ull << width) - 1; }

// A vector is consistent when its width is at most 32, it holds at most kMaxPackedItems values,
// and its bytes are exactly its bits rounded up. For example, 10 items of 3 bits need 30 bits, so
// exactly 4 bytes.
bool VectorConsistent(uint32_t items, uint32_t width, size_t bytes) {
  return width <= 32 && items <= kMaxPackedItems && PackedBitVectorBytes(items, width) == bytes;
}

template <class T>
void PackIntValues(PackedIntVector& vector, const T* values, uint32_t count) {
  uint32_t largest = 0;
  for (uint32_t i = 0; i < count; ++i) largest = std::max<uint32_t>(largest, values[i]);
  const uint32_t width = BitsToHold(largest);
  vector.m_NumItems = count;
  vector.m_BitSize = static_cast<uint8_t>(width);
  vector.m_Data.assign(static_cast<size_t>(PackedBitVectorBytes(count, width)), 0);
  uint64_t position = 0;
  for (uint32_t i = 0; i < count; ++i) WriteBits(vector.m_Data, position, values[i], width);
}

}  // namespace

// Rounds the bit count up to whole bytes; the 64-bit product cannot overflow for 32-bit counts and
// widths up to 32.
uint64_t PackedBitVectorBytes(uint64_t items, uint32_t width) { return (items * width + 7) / 8; }

// Counts significant bits: 0 needs 0, 1 needs 1, 255 needs 8 and 256 needs 9, capped at 32.
uint32_t BitsToHold(uint32_t largest) {
  uint32_t bits = 0;
  while (bits < 32 && (static_cast<uint64_t>(largest) >> bits) != 0) ++bits;
  return bits;
}

// Quantizes each value to an unsigned code of width bits over the span from smallest to largest;
// the vector is reset first, so nothing from earlier content remains.
void PackedFloatVector::PackFloats(const float* values, uint32_t count, int width, bool adjust,
                                   PackedFloatPrecision precision) {
  *this = PackedFloatVector();
  // Nothing to pack keeps the empty vector's zeros.
  if (count == 0) return;
  float largest = -std::numeric_limits<float>::infinity();
  float smallest = std::numeric_limits<float>::infinity();
  for (uint32_t i = 0; i < count; ++i) {
    largest = std::max(largest, values[i]);
    smallest = std::min(smallest, values[i]);
  }
  const float range = largest - smallest;
  m_Range = range;
  m_Start = smallest;
  m_NumItems = count;
  if (adjust) {
    // A range of 0 needs no bits at all; a range below a few ulps of 1 would
    // make the width negative, and there is nothing to resolve either.
    if (!(range > 0.0f)) {
      width = 0;
    } else {
      // With adjust, width counts bits of resolution per unit, plus the bits the range's magnitude
      // needs: width 16 with range 4 gives 16 + 2 = 18 bits, and with range 0.5 gives 15.
      const float bits = static_cast<float>(width) + std::ceil(std::log2(range));
      width = bits > 32.0f ? 32 : bits > 0.0f ? static_cast<int>(bits) : 0;
    }
  }
  // Without adjust, a width outside 0 to 32 is clamped into that range.
  width = std::clamp(width, 0, 32);
  m_BitSize = static_cast<uint8_t>(width);
  m_Data.assign(static_cast<size_t>(PackedBitVectorBytes(count, static_cast<uint32_t>(width))), 0);
  // Width 0 stores only start and range, which decode every value to m_Start.
  if (width == 0) return;
  const float scale = range > 0.0f ? 1.0f / range : 0.0f;
  const uint64_t top = MaxOfWidth(static_cast<uint32_t>(width));
  uint64_t position = 0;
  for (uint32_t i = 0; i < count; ++i) {
    // A value that is not a number (or an infinite range) packs as 0.
    float t = (values[i] - smallest) * scale;
    t = t > 0.0f ? (t < 1.0f ? t : 1.0f) : 0.0f;
    // Codes truncate. With width 2 (top 3), start 0 and range 3, the value 1.5 gives t 0.5 and
    // code floor(1.5) = 1, which decodes as 1.0. kSingle forms the product in float, where the top
    // of a 32-bit width rounds up to 2^32, so q is clamped to top below.
    const double product = precision == PackedFloatPrecision::kSingle
                               ? static_cast<double>(static_cast<float>(top) * t)
                               : static_cast<double>(top) * static_cast<double>(t);
    uint64_t q = static_cast<uint64_t>(product);
    if (q > top) q = top;
    WriteBits(m_Data, position, static_cast<uint32_t>(q), static_cast<uint32_t>(width));
  }
}

// Decodes count values starting at index first as code / (top / range) + start, so code top
// returns start + range up to rounding; with width 0 or range 0, every output is m_Start.
void PackedFloatVector::UnpackFloats(float* out, uint32_t first, uint32_t count) const {
  const uint32_t width = m_BitSize;
  if (width == 0 || m_Range == 0.0f) {
    for (uint32_t i = 0; i < count; ++i) out[i] = m_Start;
    return;
  }
  const float divisor = static_cast<float>(MaxOfWidth(width)) * (1.0f / m_Range);
  // Random access: item first starts at bit first × width.
  uint64_t position = static_cast<uint64_t>(first) * width;
  for (uint32_t i = 0; i < count; ++i)
    out[i] = static_cast<float>(ReadBits(m_Data, position, width)) / divisor + m_Start;
}

bool PackedFloatVector::IsConsistent() const { return VectorConsistent(m_NumItems, m_BitSize, m_Data.size()); }

void PackedIntVector::PackInts(const uint32_t* values, uint32_t count) { PackIntValues(*this, values, count); }
void PackedIntVector::PackInts(const uint16_t* values, uint32_t count) { PackIntValues(*this, values, count); }

// The caller's buffer must hold m_NumItems values; the uint16_t form keeps only the low 16 bits of
// each.
void PackedIntVector::UnpackInts(uint32_t* out) const {
  uint64_t position = 0;
  for (uint32_t i = 0; i < m_NumItems; ++i) out[i] = ReadBits(m_Data, position, m_BitSize);
}

void PackedIntVector::UnpackInts(uint16_t* out) const {
  uint64_t position = 0;
  for (uint32_t i = 0; i < m_NumItems; ++i) out[i] = static_cast<uint16_t>(ReadBits(m_Data, position, m_BitSize));
}

// Reads one value at bit item × width without unpacking the others.
uint32_t PackedIntVector::Get(uint32_t item) const {
  uint64_t position = static_cast<uint64_t>(item) * m_BitSize;
  return ReadBits(m_Data, position, m_BitSize);
}

bool PackedIntVector::IsConsistent() const { return VectorConsistent(m_NumItems, m_BitSize, m_Data.size()); }

// A 3-bit header holds the index of the largest-magnitude component (the lowest index on a tie),
// plus 4 when that component is negative. The other three components follow, mapped from the span
// -1 to 1 onto codes. The component just after the largest, cyclically, gets 9 bits and the other
// two get 10. Each quaternion thus takes 3 + 9 + 10 + 10 = 32 bits, the 4 bytes per item the data
// is sized for.
void PackedQuatVector::PackQuats(const Quaternionf* values, uint32_t count) {
  m_NumItems = count;
  m_Data.assign(static_cast<size_t>(count) * 4, 0);
  uint64_t position = 0;
  for (uint32_t n = 0; n < count; ++n) {
    const Quaternionf& q = values[n];
    int largest = 0;
    for (int i = 1; i < 4; ++i)
      if (std::fabs(q[i]) > std::fabs(q[largest])) largest = i;
    const uint32_t header = static_cast<uint32_t>(largest) + (q[largest] < 0.0f ? 4u : 0u);
    WriteBits(m_Data, position, header, 3);
    for (int j = 0; j < 4; ++j) {
      if (j == largest) continue;
      const uint32_t bits = j == (largest + 1) % 4 ? 9 : 10;
      // Codes truncate: with 10 bits, 0.5 maps to t 0.75 and code floor(1023 × 0.75) = 767.
      float t = (q[j] + 1.0f) * 0.5f;
      t = t > 0.0f ? (t < 1.0f ? t : 1.0f) : 0.0f;
      WriteBits(m_Data, position, static_cast<uint32_t>(static_cast<float>((1u << bits) - 1) * t), bits);
    }
  }
}

void PackedQuatVector::UnpackQuats(Quaternionf* out) const {
  uint64_t position = 0;
  for (uint32_t n = 0; n < m_NumItems; ++n) {
    const uint32_t header = ReadBits(m_Data, position, 3);
    // The low two bits name the dropped component; bit 2 carries its sign, applied after its
    // magnitude is rebuilt from unit length.
    const int largest = static_cast<int>(header % 4);
    Quaternionf q(0.0f, 0.0f, 0.0f, 0.0f);
    float sum = 0.0f;
    for (int j = 0; j < 4; ++j) {
      if (j == largest) continue;
      const uint32_t bits = j == (largest + 1) % 4 ? 9 : 10;
      const double max = static_cast<double>((1u << bits) - 1);
      // This inverts the packing map as code / (max / 2) - 1, so the 10-bit code 767 decodes to
      // about 0.4995.
      q[j] = static_cast<float>(static_cast<double>(ReadBits(m_Data, position, bits)) / (max * 0.5) - 1.0);
      sum += q[j] * q[j];
    }
    // Hostile data can name three components whose squares exceed 1.
    q[largest] = std::sqrt(std::max(0.0f, 1.0f - sum));
    if (header & 4) q[largest] = -q[largest];
    out[n] = q;
  }
}

// Every quaternion is exactly 4 bytes, so the data size must be four times the count.
bool PackedQuatVector::IsConsistent() const {
  return m_NumItems <= kMaxPackedItems && static_cast<uint64_t>(m_NumItems) * 4 == m_Data.size();
}

namespace {

// Positions are packed as 3n floats, x, y and z in turn, without width adjustment, so all three
// axes share one start and range.
void CompressPositions(CompressedMesh& compressed, const Mesh& mesh, uint32_t n, int positionBits) {
  compressed.m_Vertices.PackFloats(reinterpret_cast<const float*>(mesh.GetVertices().data()), n * 3, positionBits,
                                   false);
}

// The index buffer as integers of its own width.
template <class Index>
void CompressIndexBuffer(PackedIntVector& triangles, const std::vector<uint8_t>& indexBuffer) {
  // Trailing bytes that do not fill a whole index are dropped; the memcpy avoids reading the byte
  // buffer through a differently typed pointer.
  std::vector<Index> indices(indexBuffer.size() / sizeof(Index));
  if (!indices.empty()) std::memcpy(indices.data(), indexBuffer.data(), indices.size() * sizeof(Index));
  triangles.PackInts(indices.data(), static_cast<uint32_t>(indices.size()));
}

void CompressIndices(CompressedMesh& compressed, const Mesh& mesh) {
  // The width follows the mesh's flag, and decoding consults the same flag, so the mesh must
  // report the same index width when it is decompressed.
  if (mesh.Uses16BitIndices())
    CompressIndexBuffer<uint16_t>(compressed.m_Triangles, mesh.GetIndexBuffer());
  else
    CompressIndexBuffer<uint32_t>(compressed.m_Triangles, mesh.GetIndexBuffer());
}

// Both UV sets share one vector, the second after the first; a second set
// alone cannot be told apart from a first and is dropped.
void CompressUV(CompressedMesh& compressed, const Mesh& mesh, uint32_t n, int uvBits) {
  const std::vector<Vector2f>& uv = mesh.GetUV();
  const std::vector<Vector2f>& uv1 = mesh.GetUV1();
  // Each set is read as n entries, and both sets share one start and range; with adjust, the width
  // is uvBits plus the bits of that range. m_UV therefore holds 2n items for one set or 4n for
  // both, the counts the check accepts.
  if (!uv.empty()) {
    std::vector<float> values(reinterpret_cast<const float*>(uv.data()),
                              reinterpret_cast<const float*>(uv.data()) + 2 * n);
    if (!uv1.empty())
      values.insert(values.end(), reinterpret_cast<const float*>(uv1.data()),
                    reinterpret_cast<const float*>(uv1.data()) + 2 * n);
    compressed.m_UV.PackFloats(values.data(), static_cast<uint32_t>(values.size()), uvBits, true);
  } else if (!uv1.empty()) {
    ErrorString(
        "Mesh compression doesn't work on Meshes wich only have a UV1 channel but no UV0 channel. UVs will be "
        "dropped.");
  }
}

// x and y packed, the sign of z beside them.
void CompressNormals(CompressedMesh& compressed, const Mesh& mesh, uint32_t n, int directionBits) {
  const std::vector<Vector3f>& normals = mesh.GetNormals();
  if (normals.empty()) return;
  std::vector<float> xy(2 * n);
  std::vector<uint32_t> signs(n);
  for (uint32_t i = 0; i < n; ++i) {
    xy[2 * i] = normals[i].x;
    xy[2 * i + 1] = normals[i].y;
    // A z of exactly 0 counts as negative and decodes as -0.
    signs[i] = normals[i].z > 0 ? 1 : 0;
  }
  compressed.m_Normals.PackFloats(xy.data(), 2 * n, directionBits, false);
  compressed.m_NormalSigns.PackInts(signs.data(), n);
}

// x and y packed, the signs of z and w beside them.
void CompressTangents(CompressedMesh& compressed, const Mesh& mesh, uint32_t n, int directionBits) {
  const std::vector<Vector4f>& tangents = mesh.GetTangents();
  if (tangents.empty()) return;
  std::vector<float> xy(2 * n);
  std::vector<uint32_t> signs(2 * n);
  for (uint32_t i = 0; i < n; ++i) {
    xy[2 * i] = tangents[i].x;
    xy[2 * i + 1] = tangents[i].y;
    signs[2 * i] = tangents[i].z > 0 ? 1 : 0;
    // A w above 0 stores 1 and decodes as +1; any other w, including 0, decodes as -1.
    signs[2 * i + 1] = tangents[i].w > 0 ? 1 : 0;
  }
  compressed.m_Tangents.PackFloats(xy.data(), 2 * n, directionBits, false);
  compressed.m_TangentSigns.PackInts(signs.data(), 2 * n);
}

// One vertex's weights in 31sts, up to the first three that matter; the
// last stored weight takes what is left of 31 when fewer than three are
// stored, and a fourth bone follows three weights that leave some over.
void PackInfluence(const BoneInfluence& influence, std::vector<uint32_t>& weights, std::vector<uint32_t>& bones) {
  const float* w = influence.weight;
  // The last non-zero weight bounds the loop. Weights 0.5, 0.5, 0, 0 give last 1 and codes 15 and
  // 15 (truncated), summing to 30. The second code becomes 16 so the pair sums to 31, which the
  // decoder reads as the vertex's end.
  const int last = w[3] != 0 ? 3 : w[2] != 0 ? 2 : w[1] != 0 ? 1 : 0;
  uint32_t sum = 0;
  int appended = 0;
  // The loop stops once a weight takes the sum to 31 or more, so the decoder ends the vertex at
  // that same weight.
  for (int f = 0; f <= 2 && f <= last && sum <= 30; ++f) {
    // A weight that is not a number counts as 0.
    const float weight = w[f] > 0.0f ? (w[f] < 1.0f ? w[f] : 1.0f) : 0.0f;
    const uint32_t value = static_cast<uint32_t>(weight * 31.0f);
    weights.push_back(value);
    bones.push_back(static_cast<uint32_t>(influence.boneIndex[f]));
    sum += value;
    ++appended;
  }
  // Weights 0.4, 0.3, 0.2, 0.1 give codes 12, 9 and 6, summing to 27; the fourth bone is stored
  // without a weight, and decoding gives it 31 - 27 = 4. All-zero weights store one code 0 raised
  // to 31, so bone 0 takes the whole weight.
  if (appended == 3 && sum <= 30) {
    bones.push_back(static_cast<uint32_t>(influence.boneIndex[3]));
  } else if (appended < 3 && sum <= 30) {
    weights.back() += 31 - sum;
  }
}

// Each vertex's codes are consecutive, vertices in order; the bone vector has one entry per
// weight, plus one for each vertex that stored a fourth bone.
void CompressSkin(CompressedMesh& compressed, const Mesh& mesh) {
  const std::vector<BoneInfluence>& skin = mesh.GetSkin();
  if (skin.empty()) return;
  std::vector<uint32_t> weights, bones;
  for (const BoneInfluence& influence : skin) PackInfluence(influence, weights, bones);
  compressed.m_Weights.PackInts(weights.data(), static_cast<uint32_t>(weights.size()));
  compressed.m_BoneIndices.PackInts(bones.data(), static_cast<uint32_t>(bones.size()));
}

}  // namespace

void CompressMesh(CompressedMesh& compressed, const Mesh& mesh, int level) {
  // Levels 1 to 3 give 20-bit positions, 16-bit UV resolution and 8-bit directions. Any other
  // level passes width 0, so positions, normals and tangents each decode to their vector's
  // smallest value. Indices and skin are stored without loss at every level.
  const bool fullWidths = level >= 1 && level <= 3;
  const int positionBits = fullWidths ? 20 : 0;
  const int uvBits = fullWidths ? 16 : 0;
  const int directionBits = fullWidths ? 8 : 0;
  const uint32_t n = static_cast<uint32_t>(mesh.GetVertexCount());

  CompressPositions(compressed, mesh, n, positionBits);
  CompressIndices(compressed, mesh);
  CompressUV(compressed, mesh, n, uvBits);
  CompressNormals(compressed, mesh, n, directionBits);
  CompressTangents(compressed, mesh, n, directionBits);
  CompressSkin(compressed, mesh);
}

namespace {

// Walks the packed skin as decoding does, without writing: how many bone
// indices it takes and whether it stays within the vertices.
bool CheckSkin(const CompressedMesh& compressed, uint32_t vertexCount, std::string& error) {
  // Weight codes 15 and 16 end vertex 0 after two bones, while 12, 9 and 6 leave 4 over, so vertex
  // 1 takes a fourth bone: six bone indices in all, and five would fail. Weights that stop partway
  // through a vertex pass.
  uint32_t vertex = 0, slot = 0, sum = 0, bone = 0;
  const uint32_t boneCount = compressed.m_BoneIndices.m_NumItems;
  for (uint32_t i = 0; i < compressed.m_Weights.m_NumItems; ++i) {
    if (vertex >= vertexCount) {
      error = "the skin weights run past the last vertex";
      return false;
    }
    if (bone >= boneCount) {
      error = "the skin has fewer bone indices than weights";
      return false;
    }
    ++bone;
    sum += compressed.m_Weights.Get(i);
    ++slot;
    if (sum >= 31) {
      ++vertex, slot = 0, sum = 0;
    } else if (slot == 3) {
      if (bone >= boneCount) {
        error = "the skin has fewer bone indices than weights";
        return false;
      }
      ++bone;
      ++vertex, slot = 0, sum = 0;
    }
  }
  return true;
}

// Each vector's byte size is checked against its count and width first, so the count checks below
// match the bytes actually stored.
bool CheckCompressed(const CompressedMesh& compressed, bool use16Bit, std::string& error) {
  const struct {
    const char* name;
    bool consistent;
  } vectors[] = {{"m_Vertices", compressed.m_Vertices.IsConsistent()},
                 {"m_UV", compressed.m_UV.IsConsistent()},
                 {"m_BindPoses", compressed.m_BindPoses.IsConsistent()},
                 {"m_Normals", compressed.m_Normals.IsConsistent()},
                 {"m_Tangents", compressed.m_Tangents.IsConsistent()},
                 {"m_Weights", compressed.m_Weights.IsConsistent()},
                 {"m_NormalSigns", compressed.m_NormalSigns.IsConsistent()},
                 {"m_TangentSigns", compressed.m_TangentSigns.IsConsistent()},
                 {"m_BoneIndices", compressed.m_BoneIndices.IsConsistent()},
                 {"m_Triangles", compressed.m_Triangles.IsConsistent()}};
  for (const auto& vector : vectors) {
    if (!vector.consistent) {
      error = std::string("the packed vector ") + vector.name + " does not hold what its count and bit size need";
      return false;
    }
  }
  (void)use16Bit;
  const uint32_t positions = compressed.m_Vertices.m_NumItems;
  if (positions % 3 != 0) {
    error = "the packed positions are not whole vectors";
    return false;
  }
  // The vertex count comes from the positions alone, and every other channel is measured against
  // it.
  const uint32_t n = positions / 3;
  const uint32_t uv = compressed.m_UV.m_NumItems;
  // 2n items are one UV set and 4n are both.
  if (uv != 0 && uv != 2 * n && uv != 4 * n) {
    error = "the packed texture coordinates do not match the vertex count";
    return false;
  }
  // Each matrix is 16 floats.
  if (compressed.m_BindPoses.m_NumItems % 16 != 0) {
    error = "the packed bind poses are not whole matrices";
    return false;
  }
  // Normals need two floats and one sign per vertex; tangents need two floats and two signs.
  if (compressed.m_Normals.m_NumItems != 0 &&
      (compressed.m_Normals.m_NumItems != 2 * n || compressed.m_NormalSigns.m_NumItems != n)) {
    error = "the packed normals do not match the vertex count";
    return false;
  }
  if (compressed.m_Tangents.m_NumItems != 0 &&
      (compressed.m_Tangents.m_NumItems != 2 * n || compressed.m_TangentSigns.m_NumItems != 2 * n)) {
    error = "the packed tangents do not match the vertex count";
    return false;
  }
  // The skin walk runs last, bounded by the vertex count n.
  return CheckSkin(compressed, n, error);
}

// The index buffer from integers of its own width.
template <class Index>
void DecompressIndexBuffer(const PackedIntVector& triangles, std::vector<uint8_t>& indexBuffer) {
  const uint32_t count = triangles.m_NumItems;
  std::vector<Index> indices(count);
  triangles.UnpackInts(indices.data());
  // The buffer holds whole indices of the width, count × sizeof(Index) bytes.
  indexBuffer.resize(static_cast<size_t>(count) * sizeof(Index));
  if (count) std::memcpy(indexBuffer.data(), indices.data(), indexBuffer.size());
}

void DecompressIndices(const CompressedMesh& compressed, Mesh& mesh) {
  if (mesh.Uses16BitIndices())
    DecompressIndexBuffer<uint16_t>(compressed.m_Triangles, mesh.IndexBufferForWriting());
  else
    DecompressIndexBuffer<uint32_t>(compressed.m_Triangles, mesh.IndexBufferForWriting());
}

void DecompressPositions(const CompressedMesh& compressed, Mesh& mesh, uint32_t n) {
  std::vector<Vector3f>& positions = mesh.VerticesForWriting();
  // Resizing to n makes room for the three floats per vertex that the unpack writes; n of 0 skips
  // the unpack.
  positions.resize(n);
  if (n) compressed.m_Vertices.UnpackFloats(reinterpret_cast<float*>(positions.data()));
}

void DecompressUV(const CompressedMesh& compressed, Mesh& mesh, uint32_t n) {
  std::vector<Vector2f>& uv = mesh.UVForWriting();
  std::vector<Vector2f>& uv1 = mesh.UV1ForWriting();
  uv.clear();
  uv1.clear();
  if (compressed.m_UV.m_NumItems == 0) return;
  uv.resize(n);
  // The first set is read from item 0 and the second from item 2n, each 2n floats.
  compressed.m_UV.UnpackFloats(reinterpret_cast<float*>(uv.data()), 0, 2 * n);
  if (compressed.m_UV.m_NumItems == 4 * n) {
    uv1.resize(n);
    compressed.m_UV.UnpackFloats(reinterpret_cast<float*>(uv1.data()), 2 * n, 2 * n);
  }
}

void DecompressBindPoses(const CompressedMesh& compressed, Mesh& mesh) {
  // When no bind poses are stored, nothing is written and the mesh keeps its existing ones;
  // otherwise count / 16 matrices are filled as one run of floats.
  if (compressed.m_BindPoses.m_NumItems == 0) return;
  std::vector<Matrix4x4f>& bindposes = mesh.BindposesForWriting();
  bindposes.resize(compressed.m_BindPoses.m_NumItems / 16);
  compressed.m_BindPoses.UnpackFloats(bindposes.front().GetPtr());
}

// A direction from its x and y: z from the unit length (a pair outside
// the unit disc becomes a unit vector in the x-y plane), its sign stored.
Vector3f DecodeDirection(float x, float y, bool positive) {
  // x 0.6 and y 0.8 give z 0, while x 0.8 and y 0.8 give zz -0.28, so the result is about (0.707,
  // 0.707, 0).
  const float zz = 1.0f - x * x - y * y;
  Vector3f v(x, y, 0.0f);
  if (zz >= 0.0f) {
    v.z = std::sqrt(zz);
  } else {
    const float length = std::sqrt(x * x + y * y);
    if (length > 0.0f) v = Vector3f(x / length, y / length, 0.0f);
  }
  if (!positive) v.z = -v.z;
  return v;
}

void DecompressNormals(const CompressedMesh& compressed, Mesh& mesh, uint32_t n) {
  std::vector<Vector3f>& normals = mesh.NormalsForWriting();
  normals.clear();
  if (compressed.m_Normals.m_NumItems == 0) return;
  std::vector<float> xy(2 * n);
  compressed.m_Normals.UnpackFloats(xy.data());
  normals.resize(n);
  for (uint32_t i = 0; i < n; ++i)
    normals[i] = DecodeDirection(xy[2 * i], xy[2 * i + 1], compressed.m_NormalSigns.Get(i) != 0);
}

void DecompressTangents(const CompressedMesh& compressed, Mesh& mesh, uint32_t n) {
  std::vector<Vector4f>& tangents = mesh.TangentsForWriting();
  tangents.clear();
  if (compressed.m_Tangents.m_NumItems == 0) return;
  std::vector<float> xy(2 * n);
  compressed.m_Tangents.UnpackFloats(xy.data());
  tangents.resize(n);
  for (uint32_t i = 0; i < n; ++i) {
    // Signs 2i and 2i+1 belong to vertex i: first z's sign, then w, which decodes as ±1.
    const Vector3f v = DecodeDirection(xy[2 * i], xy[2 * i + 1], compressed.m_TangentSigns.Get(2 * i) != 0);
    tangents[i] = Vector4f(v.x, v.y, v.z, compressed.m_TangentSigns.Get(2 * i + 1) != 0 ? 1.0f : -1.0f);
  }
}

// The weights walked as CheckSkin walks them: a vertex ends when its
// weights reach 31, or after three with the fourth taking the rest.
void DecompressSkin(const CompressedMesh& compressed, Mesh& mesh, uint32_t n) {
  std::vector<BoneInfluence>& skin = mesh.SkinForWriting();
  skin.clear();
  if (compressed.m_Weights.m_NumItems == 0) return;
  // Vertices the weights never reach keep default-constructed influences.
  skin.assign(n, BoneInfluence());
  uint32_t vertex = 0, slot = 0, sum = 0, bone = 0;
  for (uint32_t i = 0; i < compressed.m_Weights.m_NumItems; ++i) {
    const uint32_t value = compressed.m_Weights.Get(i);
    // CheckSkin has already shown that vertex stays below n and bone below the bone count here.
    BoneInfluence& influence = skin[vertex];
    influence.weight[slot] = static_cast<float>(value) / 31.0f;
    influence.boneIndex[slot] = static_cast<int32_t>(compressed.m_BoneIndices.Get(bone++));
    ++slot;
    sum += value;
    // Testing the sum before the slot matches the packer: three codes that reach 31 store no
    // fourth bone.
    if (sum >= 31) {
      ++vertex, slot = 0, sum = 0;
    } else if (slot == 3) {
      influence.weight[3] = static_cast<float>(31 - sum) / 31.0f;
      influence.boneIndex[3] = static_cast<int32_t>(compressed.m_BoneIndices.Get(bone++));
      ++vertex, slot = 0, sum = 0;
    }
  }
}

}  // namespace

// The check runs first, so on failure error names the problem and the mesh is untouched; indices
// are decoded at the mesh's current index width.
bool DecompressMesh(const CompressedMesh& compressed, Mesh& mesh, std::string& error) {
  if (!CheckCompressed(compressed, mesh.Uses16BitIndices(), error)) return false;
  const uint32_t n = compressed.m_Vertices.m_NumItems / 3;
  DecompressIndices(compressed, mesh);
  DecompressPositions(compressed, mesh, n);
  DecompressUV(compressed, mesh, n);
  DecompressBindPoses(compressed, mesh);
  DecompressNormals(compressed, mesh, n);
  DecompressTangents(compressed, mesh, n);
  DecompressSkin(compressed, mesh, n);
  return true;
}
