/*
 * Transforms interleaved vertices by one matrix into a tightly packed output, choosing between
 * fast routines for fixed layouts and a portable per-vertex loop. TransformVerticesStrided checks
 * which channel pointers are present and where the normal sits. When the layout fits, it indexes
 * gTransformVerticesStridedTable by row (positions alone, with normals, with normals and tangents)
 * and by the number of 4-byte words to copy, then calls a TransformStrided instance that walks
 * positions up to an end pointer. Otherwise the portable loop advances each channel pointer on its
 * own. MultiplyMatrixArray4x4_VFP is a separate helper that multiplies two matrix arrays pair by
 * pair.
 */
#include "Runtime/Filters/Deformation/TransformVertices.h"

#include <cstring>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/MatrixMultiply.h"

namespace {

// Copies the floats byte for byte and moves the caller's output cursor past them, so successive
// stores lay the channels end to end.
void Store(uint8_t*& out, const float* v, size_t floats) {
  std::memcpy(out, v, floats * 4);
  out += floats * 4;
}

// Scalar reads and writes of unaligned vertex words: whole-array copies
// through the stack would stall on store forwarding.
inline float ReadFloat(const uint8_t* from) {
  float value;
  std::memcpy(&value, from, 4);
  return value;
}
inline void WriteFloat(uint8_t* to, float value) { std::memcpy(to, &value, 4); }

// The twelve matrix elements the routines read, held in locals for the
// whole run: the output could alias the matrix as far as the compiler
// knows, which would otherwise reload every element for every vertex.
struct MatrixColumns {
  // Elements 3, 7, 11 and 15 are never read, so the w row has no effect, and elements 12 to 14 act
  // as the translation.
  float m0, m1, m2, m4, m5, m6, m8, m9, m10, m12, m13, m14;
  explicit MatrixColumns(const float* m)
      : m0(m[0]), m1(m[1]), m2(m[2]), m4(m[4]), m5(m[5]), m6(m[6]), m8(m[8]), m9(m[9]), m10(m[10]), m12(m[12]),
        m13(m[13]), m14(m[14]) {}
  // Translation first, then each column in turn.
  void Point(const uint8_t* from, uint8_t* to) const {
    const float x = ReadFloat(from), y = ReadFloat(from + 4), z = ReadFloat(from + 8);
    WriteFloat(to, ((m12 + m0 * x) + m4 * y) + m8 * z);
    WriteFloat(to + 4, ((m13 + m1 * x) + m5 * y) + m9 * z);
    WriteFloat(to + 8, ((m14 + m2 * x) + m6 * y) + m10 * z);
  }
  // Directions leave out the translation elements, so only rotation and scale apply to normals and
  // tangents.
  void Direction(const uint8_t* from, uint8_t* to) const {
    const float x = ReadFloat(from), y = ReadFloat(from + 4), z = ReadFloat(from + 8);
    WriteFloat(to, (m0 * x + m4 * y) + m8 * z);
    WriteFloat(to + 4, (m1 * x + m5 * y) + m9 * z);
    WriteFloat(to + 8, (m2 * x + m6 * y) + m10 * z);
  }
};

// Row 0 XYZ, 1 XYZN, 2 XYZNT; Extra words copied after the normal. One body
// per row and word count: the branches below are resolved at compile time.
template <int Row, int Extra>
void TransformStrided(const uint8_t* positions, const uint8_t* positionsEnd, const uint8_t* extra,
                      const Matrix4x4f& matrix, uint8_t* out, size_t stride, const uint8_t* tangents) {
  const MatrixColumns m(matrix.GetPtr());
  // Bytes written per vertex: row 0 with no extra words gives 12, and row 2 with five words gives
  // 4 × (3 + 3 + 5 + 4) = 60.
  constexpr size_t kOutBytes = 4 * (3 + (Row >= 1 ? 3 : 0) + Extra + (Row == 2 ? 4 : 0));
  // The body runs before the end test, so a count of 0 would still write one vertex, which is why
  // count must be at least 1.
  do {
    m.Point(positions, out);
    size_t at = 12;
    if (Row >= 1) {
      m.Direction(positions + 12, out + 12);
      at = 24;
    }
    // Extra words are copied as raw 32-bit patterns, so colours and texture coordinates pass
    // through bit for bit.
    for (int word = 0; word < Extra; ++word) {
      uint32_t value;
      std::memcpy(&value, extra + 4 * word, 4);
      std::memcpy(out + at + 4 * word, &value, 4);
    }
    at += 4 * Extra;
    // extra is null when Extra is 0, so it is advanced only when it is used.
    if (Extra > 0) extra += stride;
    if (Row == 2) {
      m.Direction(tangents, out + at);
      // The tangent's w passes through unchanged.
      std::memcpy(out + at + 12, tangents + 12, 4);
      tangents += stride;
    }
    // The output advances by the packed size and the input by the stride, so the output has no
    // gaps.
    out += kOutBytes;
    // This is only a hint to load data 512 bytes ahead; prefetching an address past the buffer
    // does not fault.
    __builtin_prefetch(positions + 512);
    positions += stride;
  } while (positions < positionsEnd);
}

// The column index equals the number of extra words copied, from 0 to 5.
template <int Row>
constexpr TransformVerticesStridedFunction kRow[6] = {&TransformStrided<Row, 0>, &TransformStrided<Row, 1>,
                                                      &TransformStrided<Row, 2>, &TransformStrided<Row, 3>,
                                                      &TransformStrided<Row, 4>, &TransformStrided<Row, 5>};

}  // namespace

// Rows select the layout (0 positions, 1 with normals, 2 with normals and tangents) and columns
// the extra word count.
const TransformVerticesStridedFunction gTransformVerticesStridedTable[3][6] = {
    {kRow<0>[0], kRow<0>[1], kRow<0>[2], kRow<0>[3], kRow<0>[4], kRow<0>[5]},
    {kRow<1>[0], kRow<1>[1], kRow<1>[2], kRow<1>[3], kRow<1>[4], kRow<1>[5]},
    {kRow<2>[0], kRow<2>[1], kRow<2>[2], kRow<2>[3], kRow<2>[4], kRow<2>[5]}};

// Each of the count pairs is multiplied with MultiplyMatrices4x4_VFP.
void MultiplyMatrixArray4x4_VFP(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, size_t count) {
  for (size_t i = 0; i < count; ++i) MultiplyMatrices4x4_VFP(a[i].GetPtr(), b[i].GetPtr(), out[i].GetPtr());
}

void TransformVerticesStridedPortable(const void* positions, const void* normals, const void* colors,
                                      const void* uv0, const void* uv1, const void* tangents, void* out,
                                      const Matrix4x4f& matrix, size_t count, size_t stride) {
  const uint8_t* p = static_cast<const uint8_t*>(positions);
  const uint8_t* n = static_cast<const uint8_t*>(normals);
  const uint8_t* c = static_cast<const uint8_t*>(colors);
  const uint8_t* t0 = static_cast<const uint8_t*>(uv0);
  const uint8_t* t1 = static_cast<const uint8_t*>(uv1);
  const uint8_t* t = static_cast<const uint8_t*>(tangents);
  uint8_t* o = static_cast<uint8_t*>(out);
  // Each channel has its own cursor, so channels may sit anywhere in the vertex as long as they
  // all share the stride.
  for (size_t i = 0; i < count; ++i) {
    Vector3f v;
    std::memcpy(&v, p, 12);
    // The output order is position, normal, colour, uv0, uv1, tangent, the same order the fast
    // routines write.
    const Vector3f point = matrix.MultiplyPoint3(v);
    Store(o, &point.x, 3);
    p += stride;
    if (n) {
      std::memcpy(&v, n, 12);
      const Vector3f direction = matrix.MultiplyVector3(v);
      Store(o, &direction.x, 3);
      n += stride;
    }
    if (c) {
      std::memcpy(o, c, 4);
      o += 4;
      c += stride;
    }
    if (t0) {
      std::memcpy(o, t0, 8);
      o += 8;
      t0 += stride;
    }
    if (t1) {
      std::memcpy(o, t1, 8);
      o += 8;
      t1 += stride;
    }
    if (t) {
      float tangent[4];
      std::memcpy(tangent, t, 16);
      // Only the tangent's xyz is transformed; its w is stored as read.
      const Vector3f direction = matrix.MultiplyVector3(Vector3f(tangent[0], tangent[1], tangent[2]));
      Store(o, &direction.x, 3);
      Store(o, tangent + 3, 1);
      t += stride;
    }
  }
}

void TransformVerticesStrided(const void* positions, const void* normals, const void* colors, const void* uv0,
                              const void* uv1, const void* tangents, void* out, const Matrix4x4f& matrix,
                              size_t count, size_t stride) {
  // The fast routines read the normal right after the position and the
  // extra words as one run.
  const bool normalFollows =
      !normals || static_cast<const uint8_t*>(normals) == static_cast<const uint8_t*>(positions) + 12;
  // Three layouts go to the portable loop. Colour with uv1 but no uv0 would make the fast run read
  // uv1 from the words right after colour. Tangents without normals have no table row. A normal
  // not directly after the position breaks the fast routines' layout.
  if ((colors && uv1 && !uv0) || (tangents && !normals) || !normalFollows) {
    TransformVerticesStridedPortable(positions, normals, colors, uv0, uv1, tangents, out, matrix, count, stride);
    return;
  }
  // Colour counts one word and each UV set two, so colour, uv0 and uv1 together give 5, the last
  // column.
  const int extra = (colors ? 1 : 0) + (uv0 ? 2 : 0) + (uv1 ? 2 : 0);
  // The run starts at the first present channel of colour, uv0 and uv1; with none present, first
  // is null and Extra is 0.
  const void* first = colors ? colors : uv0 ? uv0 : uv1;
  const int row = normals && tangents ? 2 : normals ? 1 : 0;
  const uint8_t* start = static_cast<const uint8_t*>(positions);
  // The end pointer lies one stride past the last vertex's position.
  gTransformVerticesStridedTable[row][extra](start, start + count * stride, static_cast<const uint8_t*>(first),
                                             matrix, static_cast<uint8_t*>(out), stride,
                                             static_cast<const uint8_t*>(tangents));
}
