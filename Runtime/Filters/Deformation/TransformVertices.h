#pragma once
// Transforming interleaved vertices by one matrix while their other
// channels are copied through, into packed output vertices: position,
// normal, colour (4 bytes), first and second texture coordinates, tangent,
// each only when present. The fast routines (one per layout and number of
// extra words, without per-vertex branches) add the translation first; the
// portable loop adds it last, as Matrix4x4f::MultiplyPoint3 does, so the two
// may differ in the last bit of some positions. Built without
// floating-point contraction: every product and sum is rounded by itself.
#include <cstddef>
#include <cstdint>

class Matrix4x4f;

// out[i] = a[i] x b[i] for count >= 1 matrices, each product in the order
// of MultiplyMatrices4x4_VFP; out may alias a or b.
void MultiplyMatrixArray4x4_VFP(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, size_t count);

// count >= 1 vertices read from the channel pointers (null: absent), each
// advancing by stride bytes; positions, out and matrix are required. Picks
// a fast routine when the layout allows one (the normal 12 bytes after the
// position, the extra words colour, uv0, uv1 adjacent), else the portable
// loop.
void TransformVerticesStrided(const void* positions, const void* normals, const void* colors, const void* uv0,
                              const void* uv1, const void* tangents, void* out, const Matrix4x4f& matrix,
                              size_t count, size_t stride);
void TransformVerticesStridedPortable(const void* positions, const void* normals, const void* colors,
                                      const void* uv0, const void* uv1, const void* tangents, void* out,
                                      const Matrix4x4f& matrix, size_t count, size_t stride);

// One fast routine: positions up to positionsEnd, the extra words from
// extra, tangents (XYZNT row only), the output, the stride.
typedef void (*TransformVerticesStridedFunction)(const uint8_t* positions, const uint8_t* positionsEnd,
                                                  const uint8_t* extra, const Matrix4x4f& matrix, uint8_t* out,
                                                  size_t stride, const uint8_t* tangents);
// Rows XYZ, XYZN, XYZNT; columns 0..5 extra words.
extern const TransformVerticesStridedFunction gTransformVerticesStridedTable[3][6];
