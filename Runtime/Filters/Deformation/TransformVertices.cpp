#include "Runtime/Filters/Deformation/TransformVertices.h"

#include <cstring>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/MatrixMultiply.h"

namespace {

void Load3(const uint8_t* from, float* v) { std::memcpy(v, from, 12); }
void Store(uint8_t*& out, const float* v, size_t floats) {
  std::memcpy(out, v, floats * 4);
  out += floats * 4;
}

// Translation first, then each column in turn.
void FastPoint(const float* m, const float* p, float* r) {
  for (int i = 0; i < 3; ++i) {
    float sum = m[12 + i];
    sum = sum + m[0 + i] * p[0];
    sum = sum + m[4 + i] * p[1];
    sum = sum + m[8 + i] * p[2];
    r[i] = sum;
  }
}

void FastDirection(const float* m, const float* d, float* r) {
  for (int i = 0; i < 3; ++i) {
    float sum = m[0 + i] * d[0];
    sum = sum + m[4 + i] * d[1];
    sum = sum + m[8 + i] * d[2];
    r[i] = sum;
  }
}

// Row 0 XYZ, 1 XYZN, 2 XYZNT; Extra words copied after the normal.
template <int Row, int Extra>
void TransformStrided(const uint8_t* positions, const uint8_t* positionsEnd, const uint8_t* extra,
                      const Matrix4x4f& matrix, uint8_t* out, size_t stride, const uint8_t* tangents) {
  const float* m = matrix.GetPtr();
  do {
    float p[3], r[3];
    Load3(positions, p);
    FastPoint(m, p, r);
    Store(out, r, 3);
    if (Row >= 1) {
      float n[3];
      Load3(positions + 12, n);
      FastDirection(m, n, r);
      Store(out, r, 3);
    }
    if (Extra > 0) {
      std::memcpy(out, extra, Extra * 4);
      out += Extra * 4;
      extra += stride;
    }
    if (Row == 2) {
      float t[4];
      std::memcpy(t, tangents, 16);
      FastDirection(m, t, r);
      Store(out, r, 3);
      Store(out, t + 3, 1);
      tangents += stride;
    }
    __builtin_prefetch(positions + 512);
    positions += stride;
  } while (positions < positionsEnd);
}

template <int Row>
constexpr TransformVerticesStridedFunction kRow[6] = {&TransformStrided<Row, 0>, &TransformStrided<Row, 1>,
                                                      &TransformStrided<Row, 2>, &TransformStrided<Row, 3>,
                                                      &TransformStrided<Row, 4>, &TransformStrided<Row, 5>};

}  // namespace

const TransformVerticesStridedFunction gTransformVerticesStridedTable[3][6] = {
    {kRow<0>[0], kRow<0>[1], kRow<0>[2], kRow<0>[3], kRow<0>[4], kRow<0>[5]},
    {kRow<1>[0], kRow<1>[1], kRow<1>[2], kRow<1>[3], kRow<1>[4], kRow<1>[5]},
    {kRow<2>[0], kRow<2>[1], kRow<2>[2], kRow<2>[3], kRow<2>[4], kRow<2>[5]}};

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
  for (size_t i = 0; i < count; ++i) {
    Vector3f v;
    std::memcpy(&v, p, 12);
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
  if ((colors && uv1 && !uv0) || (tangents && !normals) || !normalFollows) {
    TransformVerticesStridedPortable(positions, normals, colors, uv0, uv1, tangents, out, matrix, count, stride);
    return;
  }
  const int extra = (colors ? 1 : 0) + (uv0 ? 2 : 0) + (uv1 ? 2 : 0);
  const void* first = colors ? colors : uv0 ? uv0 : uv1;
  const int row = normals && tangents ? 2 : normals ? 1 : 0;
  const uint8_t* start = static_cast<const uint8_t*>(positions);
  gTransformVerticesStridedTable[row][extra](start, start + count * stride, static_cast<const uint8_t*>(first),
                                             matrix, static_cast<uint8_t*>(out), stride,
                                             static_cast<const uint8_t*>(tangents));
}
