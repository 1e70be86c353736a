#pragma once
// Vertex skinning: one job deforms one skinned mesh's vertices by a palette
// of bone matrices. The job record is filled by the skinned mesh renderer on
// the main thread; SkinVertices may then run it on any thread: it writes only
// the job's palette field, its destination and the bounds it points to.
//
// The vertex layout of a job: position (3 floats), the normal (3 floats)
// when skinNormals, copySize bytes copied unchanged (colour, texture
// coordinates), the tangent (x, y, z transformed, w copied) when
// skinTangents; inStride == outStride == the sum of those. The bounds-only
// job has 12-byte records and nothing copied.
//
// Order of operations (this file and its source are built without
// floating-point contraction, every product and sum rounded by itself): the
// blended matrix is formed over its 12 used elements ((P0 w0 + P1 w1) + P2
// w2) + P3 w3; the fast routines add the translation first, ((c3 + c0 x) +
// c1 y) + c2 z, the portable loops last (Matrix4x4f::MultiplyPoint3), so
// positions may differ in their last bit between the two. Normals and
// tangents are (c0 nx + c1 ny) + c2 nz on both paths; nothing is
// renormalised.
#include <cstdint>

#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4.h"

class SkinnedMeshRenderer;

struct SkinMeshInfo {
  Matrix4x4f rootMatrix;                  // world space into the output space
  Matrix4x4f* boneMatrices = nullptr;     // boneCount local-to-world matrices, owned by the job
  const Matrix4x4f* bindPoses = nullptr;  // boneCount bind poses, not owned; null: identity
  int bonesPerVertex = 0;                 // 1, 2 or 4; anything else writes no vertex
  const void* influences = nullptr;       // int32 / BoneInfluence2 / BoneInfluence per vertex
  int boneCount = 0;
  const uint8_t* inVertices = nullptr;
  uint8_t* outVertices = nullptr;
  int inStride = 0;
  int outStride = 0;
  int skinnedPartSize = 0;  // 12 or 24: where the copied part starts
  int copySize = 0;
  int normalOffset = 0;
  int tangentOffset = 0;
  bool skinNormals = false;
  bool skinTangents = false;
  bool outputIsVBO = false;      // false: outVertices is a heap block of positions owned by the job
  AABB* outBounds = nullptr;     // receives the bounds of the output positions
  int vertexCount = 0;
  Matrix4x4f* palette = nullptr;  // valid only while SkinVertices runs
  SkinnedMeshRenderer* renderer = nullptr;
};

// Fills the layout fields (strides, offsets, sizes, the two flags) for
// vertices holding the channels of the mask (position always first), in
// channel order with the sizes position 12, normal 12, colour 4, the two
// texture coordinates 8 each, tangent 16.
void SetSkinLayout(uint32_t channelMask, SkinMeshInfo& info);

// Builds the palette (root x bone x bind pose; on the stack for up to 30
// bones, else a heap block freed before returning), runs the routine that
// fits the job and writes the bounds. When the bounds are asked for and no
// vertex is written (no vertices, an unknown bonesPerVertex, or no memory
// for a large palette) they become the zero box.
void SkinVertices(SkinMeshInfo& info);
// Picks and runs one loop for the job (the palette must be set).
void SelectSkinningRoutine(SkinMeshInfo& info);
// Frees what the job owns: the bone matrices and a bounds-only job's output.
void ReleaseSkinMeshInfo(SkinMeshInfo& info);

// Which routine SelectSkinningRoutine would run, for tests and tools: the
// fast routine's copied word count (2 or 4), or 0 for a portable loop.
int SkinningFastRoutineWords(const SkinMeshInfo& info);
// Whether SkinVertices would put the palette on the heap.
inline bool SkinningPaletteOnHeap(int boneCount) { return boneCount * 64 + 31 >= 2000; }

// The single-pass routines: palette, source begin and end, influence
// records, destination; records of a fixed size (the name's layout and
// two or four copied words) for source and destination alike; at least one
// vertex.
typedef void (*SkinFastRoutine)(const Matrix4x4f* palette, const uint8_t* begin, const uint8_t* end,
                                const void* influences, uint8_t* out);
void s_SkinVertices_NoNormals_VFP(const Matrix4x4f*, const uint8_t*, const uint8_t*, const void*, uint8_t*);
void s_SkinVertices_NoNormals_Copy4Ints_VFP(const Matrix4x4f*, const uint8_t*, const uint8_t*, const void*, uint8_t*);
void s_SkinVertices_VFP(const Matrix4x4f*, const uint8_t*, const uint8_t*, const void*, uint8_t*);
void s_SkinVertices_Copy4Ints_VFP(const Matrix4x4f*, const uint8_t*, const uint8_t*, const void*, uint8_t*);
void s_SkinVertices_Tangents_VFP(const Matrix4x4f*, const uint8_t*, const uint8_t*, const void*, uint8_t*);
void s_SkinVertices_Tangents_Copy4Ints_VFP(const Matrix4x4f*, const uint8_t*, const uint8_t*, const void*, uint8_t*);
void s_SkinVertices2Bones_NoNormals_VFP(const Matrix4x4f*, const uint8_t*, const uint8_t*, const void*, uint8_t*);
void s_SkinVertices2Bones_NoNormals_Copy4Ints_VFP(const Matrix4x4f*, const uint8_t*, const uint8_t*, const void*,
                                                  uint8_t*);
void s_SkinVertices2Bones_VFP(const Matrix4x4f*, const uint8_t*, const uint8_t*, const void*, uint8_t*);
void s_SkinVertices2Bones_Copy4Ints_VFP(const Matrix4x4f*, const uint8_t*, const uint8_t*, const void*, uint8_t*);
void s_SkinVertices2Bones_Tangents_VFP(const Matrix4x4f*, const uint8_t*, const uint8_t*, const void*, uint8_t*);
void s_SkinVertices2Bones_Tangents_Copy4Ints_VFP(const Matrix4x4f*, const uint8_t*, const uint8_t*, const void*,
                                                 uint8_t*);
void s_SkinVertices4Bones_NoNormals_VFP(const Matrix4x4f*, const uint8_t*, const uint8_t*, const void*, uint8_t*);
void s_SkinVertices4Bones_NoNormals_Copy4Ints_VFP(const Matrix4x4f*, const uint8_t*, const uint8_t*, const void*,
                                                  uint8_t*);
void s_SkinVertices4Bones_VFP(const Matrix4x4f*, const uint8_t*, const uint8_t*, const void*, uint8_t*);
void s_SkinVertices4Bones_Copy4Ints_VFP(const Matrix4x4f*, const uint8_t*, const uint8_t*, const void*, uint8_t*);
void s_SkinVertices4Bones_Tangents_VFP(const Matrix4x4f*, const uint8_t*, const uint8_t*, const void*, uint8_t*);
void s_SkinVertices4Bones_Tangents_Copy4Ints_VFP(const Matrix4x4f*, const uint8_t*, const uint8_t*, const void*,
                                                 uint8_t*);
