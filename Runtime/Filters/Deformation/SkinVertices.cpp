/*
 * Deforms one job's vertices by a palette of bone matrices. SkinVertices builds the palette.
 * SelectSkinningRoutine then picks an instantiation by bone count (1, 2 or 4), by layout and by
 * whether bounds are wanted. SkinVerticesGeneric either hands an unbounded job with fixed-size
 * records to one of the eighteen single-pass routines or runs its own indexed loop. Both paths
 * share Blend, Load3, Store3 and CopyWords, so weights are summed in the same order and unskinned
 * words pass through bit for bit. SetSkinLayout must fill a job's layout fields before any of this
 * runs.
 */
#include "Runtime/Filters/Deformation/SkinVertices.h"

#include <cstdlib>
#include <cstring>

#include "Runtime/Filters/Mesh/MeshTypes.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Math/MatrixMultiply.h"

namespace {

// The record the influences hold for each bone count.
template <int Bones>
struct InfluenceRecord;
// With one bone per vertex the influence record is only the bone index, a bare 32-bit integer per
// vertex.
template <>
struct InfluenceRecord<1> {
  typedef int32_t Type;
};
template <>
struct InfluenceRecord<2> {
  typedef BoneInfluence2 Type;
};
// Four bones per vertex use BoneInfluence, whose boneIndex[0..3] and weight[0..3] Blend reads in
// that order.
template <>
struct InfluenceRecord<4> {
  typedef BoneInfluence Type;
};

// Elements of a column-major matrix that skinning uses: rows 0..2 of the four columns.
constexpr int kUsed[12] = {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14};

// With one bone the blended matrix is that bone's palette matrix, copied over the 12 used
// elements. The other four elements of out are left as they were, and FastPoint never reads them.
inline void Blend(const Matrix4x4f* palette, const int32_t& index, Matrix4x4f& out) {
  const float* p = palette[index].GetPtr();
  float* b = out.GetPtr();
  for (int k : kUsed) b[k] = p[k];
}

// Each used element is P0 * w0 + P1 * w1, each product rounded on its own before the sum. The
// weights are used as given and not renormalised.
inline void Blend(const Matrix4x4f* palette, const BoneInfluence2& influence, Matrix4x4f& out) {
  const float* p0 = palette[influence.boneIndex[0]].GetPtr();
  const float* p1 = palette[influence.boneIndex[1]].GetPtr();
  const float w0 = influence.weight[0], w1 = influence.weight[1];
  float* b = out.GetPtr();
  for (int k : kUsed) {
    const float a = p0[k] * w0;
    const float c = p1[k] * w1;
    b[k] = a + c;
  }
}

// Each index is dereferenced even when its weight is zero, so every boneIndex must be below the
// palette's size.
inline void Blend(const Matrix4x4f* palette, const BoneInfluence& influence, Matrix4x4f& out) {
  const float* p0 = palette[influence.boneIndex[0]].GetPtr();
  const float* p1 = palette[influence.boneIndex[1]].GetPtr();
  const float* p2 = palette[influence.boneIndex[2]].GetPtr();
  const float* p3 = palette[influence.boneIndex[3]].GetPtr();
  const float w0 = influence.weight[0], w1 = influence.weight[1], w2 = influence.weight[2], w3 = influence.weight[3];
  float* b = out.GetPtr();
  for (int k : kUsed) {
    float sum = p0[k] * w0;
    sum = sum + p1[k] * w1;
    sum = sum + p2[k] * w2;
    sum = sum + p3[k] * w3;
    b[k] = sum;
  }
}

// Reading through memcpy means a vertex record need not be aligned for floats. The 12 bytes are x,
// y and z.
inline Vector3f Load3(const uint8_t* p) {
  Vector3f v;
  std::memcpy(&v, p, 12);
  return v;
}

inline void Store3(uint8_t* p, const Vector3f& v) { std::memcpy(p, &v, 12); }

// Copies the words as raw 32-bit integers, so colours and texture coordinates reach the output
// with their exact bit patterns.
inline void CopyWords(const uint8_t* src, uint8_t* dst, int words) {
  for (int i = 0; i < words; ++i) {
    uint32_t w;
    std::memcpy(&w, src + 4 * i, 4);
    std::memcpy(dst + 4 * i, &w, 4);
  }
}

// The fast position: translation first.
inline Vector3f FastPoint(const Matrix4x4f& m, const Vector3f& v) {
  // m is column-major, so b[12], b[13] and b[14] are the translation. Example: with no rotation
  // and translation (1, 2, 3), the point (4, 5, 6) becomes (5, 7, 9).
  const float* b = m.GetPtr();
  float x = b[12] + b[0] * v.x;
  x = x + b[4] * v.y;
  x = x + b[8] * v.z;
  float y = b[13] + b[1] * v.x;
  y = y + b[5] * v.y;
  y = y + b[9] * v.z;
  float z = b[14] + b[2] * v.x;
  z = z + b[6] * v.y;
  z = z + b[10] * v.z;
  return Vector3f(x, y, z);
}

// ---- The fast routines: one pass over fixed-size records.

enum FastKind { kFastPositions = 0, kFastNormals = 1, kFastTangents = 2 };

// Record size in bytes is position 12, then normal 12, then the copied words, then tangent 16.
// Tangents with 4 words give 12 + 12 + 16 + 16 = 56; positions with 2 words give 12 + 8 = 20.
template <int Kind, int Words>
constexpr int FastStride() {
  return 12 + (Kind >= kFastNormals ? 12 : 0) + 4 * Words + (Kind == kFastTangents ? 16 : 0);
}

// Source and destination advance in lock step by one fixed stride, with one influence record per
// vertex, until src reaches end. end must lie a whole number of strides past begin.
template <int Bones, int Kind, int Words>
void FastSkin(const Matrix4x4f* palette, const uint8_t* src, const uint8_t* end, const void* influences,
              uint8_t* dst) {
  typedef typename InfluenceRecord<Bones>::Type Record;
  constexpr int stride = FastStride<Kind, Words>();
  // The copied words start after the normal when there is one (byte 24), otherwise right after the
  // position (byte 12). The tangent follows them.
  constexpr int wordsAt = Kind >= kFastNormals ? 24 : 12;
  constexpr int tangentAt = wordsAt + 4 * Words;
  const Record* influence = static_cast<const Record*>(influences);
  Matrix4x4f m;
  while (src < end) {
    // This is a hint for data 1024 bytes ahead and changes no result.
    __builtin_prefetch(src + 1024);
    Blend(palette, *influence, m);
    Store3(dst, FastPoint(m, Load3(src)));
    if (Kind >= kFastNormals) Store3(dst + 12, m.MultiplyVector3(Load3(src + 12)));
    CopyWords(src + wordsAt, dst + wordsAt, Words);
    // The tangent's x, y and z are turned by the matrix, and its fourth float is copied as a raw
    // word.
    if (Kind == kFastTangents) {
      Store3(dst + tangentAt, m.MultiplyVector3(Load3(src + tangentAt)));
      CopyWords(src + tangentAt + 12, dst + tangentAt + 12, 1);
    }
    src += stride;
    dst += stride;
    ++influence;
  }
}

// Returns the routine with 2 copied words for words == 2, and the 4-word routine for any other
// value. For that reason, callers check for 2 or 4 first.
template <int Bones, int Kind>
SkinFastRoutine FastRoutine(int words);

// Specialises FastRoutine for one bone count, pairing each kind with its 2-word routine and then
// its 4-word routine.
#define KORVO_FAST_ROUTINES(bones, noNormals, noNormals4, normals, normals4, tangents, tangents4) \
  template <>                                                                                     \
  SkinFastRoutine FastRoutine<bones, kFastPositions>(int words) {                                 \
    return words == 2 ? &noNormals : &noNormals4;                                                 \
  }                                                                                               \
  template <>                                                                                     \
  SkinFastRoutine FastRoutine<bones, kFastNormals>(int words) {                                   \
    return words == 2 ? &normals : &normals4;                                                     \
  }                                                                                               \
  template <>                                                                                     \
  SkinFastRoutine FastRoutine<bones, kFastTangents>(int words) {                                  \
    return words == 2 ? &tangents : &tangents4;                                                   \
  }

}  // namespace

// Each routine declared in the header is one instantiation of FastSkin, with its bone count, kind
// and copied words fixed at compile time.
#define KORVO_DEFINE_FAST(name, bones, kind, words)                                                     \
  void name(const Matrix4x4f* palette, const uint8_t* begin, const uint8_t* end, const void* influences, \
            uint8_t* out) {                                                                              \
    FastSkin<bones, kind, words>(palette, begin, end, influences, out);                                  \
  }

KORVO_DEFINE_FAST(s_SkinVertices_NoNormals_VFP, 1, kFastPositions, 2)
KORVO_DEFINE_FAST(s_SkinVertices_NoNormals_Copy4Ints_VFP, 1, kFastPositions, 4)
KORVO_DEFINE_FAST(s_SkinVertices_VFP, 1, kFastNormals, 2)
KORVO_DEFINE_FAST(s_SkinVertices_Copy4Ints_VFP, 1, kFastNormals, 4)
KORVO_DEFINE_FAST(s_SkinVertices_Tangents_VFP, 1, kFastTangents, 2)
KORVO_DEFINE_FAST(s_SkinVertices_Tangents_Copy4Ints_VFP, 1, kFastTangents, 4)
KORVO_DEFINE_FAST(s_SkinVertices2Bones_NoNormals_VFP, 2, kFastPositions, 2)
KORVO_DEFINE_FAST(s_SkinVertices2Bones_NoNormals_Copy4Ints_VFP, 2, kFastPositions, 4)
KORVO_DEFINE_FAST(s_SkinVertices2Bones_VFP, 2, kFastNormals, 2)
KORVO_DEFINE_FAST(s_SkinVertices2Bones_Copy4Ints_VFP, 2, kFastNormals, 4)
KORVO_DEFINE_FAST(s_SkinVertices2Bones_Tangents_VFP, 2, kFastTangents, 2)
KORVO_DEFINE_FAST(s_SkinVertices2Bones_Tangents_Copy4Ints_VFP, 2, kFastTangents, 4)
KORVO_DEFINE_FAST(s_SkinVertices4Bones_NoNormals_VFP, 4, kFastPositions, 2)
KORVO_DEFINE_FAST(s_SkinVertices4Bones_NoNormals_Copy4Ints_VFP, 4, kFastPositions, 4)
KORVO_DEFINE_FAST(s_SkinVertices4Bones_VFP, 4, kFastNormals, 2)
KORVO_DEFINE_FAST(s_SkinVertices4Bones_Copy4Ints_VFP, 4, kFastNormals, 4)
KORVO_DEFINE_FAST(s_SkinVertices4Bones_Tangents_VFP, 4, kFastTangents, 2)
KORVO_DEFINE_FAST(s_SkinVertices4Bones_Tangents_Copy4Ints_VFP, 4, kFastTangents, 4)
#undef KORVO_DEFINE_FAST

namespace {

// These tie each bone count to its six routines. Each pair lists the 2-word routine before the
// 4-word one, in the order the macro's parameters expect.
KORVO_FAST_ROUTINES(1, s_SkinVertices_NoNormals_VFP, s_SkinVertices_NoNormals_Copy4Ints_VFP, s_SkinVertices_VFP,
                    s_SkinVertices_Copy4Ints_VFP, s_SkinVertices_Tangents_VFP, s_SkinVertices_Tangents_Copy4Ints_VFP)
KORVO_FAST_ROUTINES(2, s_SkinVertices2Bones_NoNormals_VFP, s_SkinVertices2Bones_NoNormals_Copy4Ints_VFP,
                    s_SkinVertices2Bones_VFP, s_SkinVertices2Bones_Copy4Ints_VFP, s_SkinVertices2Bones_Tangents_VFP,
                    s_SkinVertices2Bones_Tangents_Copy4Ints_VFP)
KORVO_FAST_ROUTINES(4, s_SkinVertices4Bones_NoNormals_VFP, s_SkinVertices4Bones_NoNormals_Copy4Ints_VFP,
                    s_SkinVertices4Bones_VFP, s_SkinVertices4Bones_Copy4Ints_VFP, s_SkinVertices4Bones_Tangents_VFP,
                    s_SkinVertices4Bones_Tangents_Copy4Ints_VFP)
#undef KORVO_FAST_ROUTINES

// Offers the job to the fast routine of its bone count, kind and word
// count; false when there is none for that count.
template <int Bones, int Kind>
bool TrySkinVerticesVFP(const SkinMeshInfo& info, int words) {
  // This is checked again here because FastRoutine would send any other count to a 4-word routine.
  if (words != 2 && words != 4) return false;
  // Prefetches the palette in 32-byte steps, up to 4096 bytes (64 matrices of 64 bytes). Example:
  // 20 bones give 1280 bytes, which is 40 prefetches.
  const int bytes = info.boneCount * 64 < 4096 ? info.boneCount * 64 : 4096;
  const uint8_t* palette = reinterpret_cast<const uint8_t*>(info.palette);
  for (int i = 0; i < bytes; i += 32) __builtin_prefetch(palette + i);
  // Then prefetches up to 512 bytes of source, starting at the second vertex. Example: stride 32
  // and 10 vertices give 288 bytes, which is 9 prefetches. vertexCount is at least 1 here because
  // FastWords has passed the job.
  const int sourceBytes = info.inStride * (info.vertexCount - 1) < 512 ? info.inStride * (info.vertexCount - 1) : 512;
  for (int i = 0; i < sourceBytes; i += 32) __builtin_prefetch(info.inVertices + info.inStride + i);
  // end is computed in size_t, so stride times count cannot overflow int on large meshes.
  FastRoutine<Bones, Kind>(words)(info.palette, info.inVertices,
                                  info.inVertices + size_t(info.inStride) * size_t(info.vertexCount), info.influences,
                                  info.outVertices);
  return true;
}

// ---- The portable loops.

enum Layout { kPositionsOnly, kFixed, kFixedTangent, kGeneral, kGeneralTangent };

// The positions-only layout takes the positions routines, both tangent layouts take the tangent
// routines, and the other two take the normals routines.
constexpr int FastKindOf(int layout) {
  return layout == kPositionsOnly ? kFastPositions
         : (layout == kFixedTangent || layout == kGeneralTangent) ? kFastTangents
                                                                 : kFastNormals;
}

// The copied word count a fast routine would take for the job; 0 for none.
int FastWords(const SkinMeshInfo& info, int layout) {
  // The fast routines grow no bounds, so a job that asks for bounds always gets 0 and runs the
  // portable loop.
  if (info.outBounds || info.vertexCount <= 0) return 0;
  // Tangents without normals get 0, which leaves such a job to the portable loop.
  if (layout == kPositionsOnly && info.skinTangents) return 0;
  // Fixed layouts always copy 2 words; the others copy copySize / 4. For example, copySize 16
  // gives 4, while copySize 12 gives 3, which no routine takes.
  const int words = (layout == kFixed || layout == kFixedTangent) ? 2 : info.copySize / 4;
  if (words != 2 && words != 4) return 0;
  // The routines step by their own record size; a job laid out otherwise
  // (never one the renderer makes) takes the portable loop.
  int stride = 12 + 4 * words;
  if (layout != kPositionsOnly) stride += 12;
  if (layout == kFixedTangent || layout == kGeneralTangent) stride += 16;
  // Example: kGeneral with 4 words needs an inStride and an outStride of exactly 12 + 16 + 12 =
  // 40.
  if (info.inStride != stride || info.outStride != stride) return 0;
  return words;
}

// Bounded jobs, and unbounded jobs that FastWords turns down, run the per-vertex loop. It
// addresses each vertex as index times its own stride, so input and output strides may differ.
template <int Bones, int L, bool Bounded>
void SkinVerticesGeneric(const SkinMeshInfo& info, MinMaxAABB& box) {
  if (!Bounded) {
    const int words = FastWords(info, L);
    if (words && TrySkinVerticesVFP<Bones, FastKindOf(L)>(info, words)) return;
  }
  typedef typename InfluenceRecord<Bones>::Type Record;
  constexpr bool normals = L != kPositionsOnly;
  constexpr bool tangents = L == kFixedTangent || L == kGeneralTangent;
  constexpr bool fixed = L == kFixed || L == kFixedTangent;
  const Record* influence = static_cast<const Record*>(info.influences);
  // Fixed layouts fix the normal at byte 12 and the copied part at byte 24, so these fold to
  // constants; general layouts read the offsets from the job.
  const int normalOffset = fixed ? 12 : info.normalOffset;
  const int copyAt = fixed ? 24 : info.skinnedPartSize;
  const int copyWords = fixed ? 2 : info.copySize / 4;
  const int tangentOffset = info.tangentOffset;
  Matrix4x4f m;
  for (int i = 0; i < info.vertexCount; ++i) {
    const uint8_t* src = info.inVertices + size_t(i) * size_t(info.inStride);
    uint8_t* dst = info.outVertices + size_t(i) * size_t(info.outStride);
    __builtin_prefetch(src + 256);
    Blend(info.palette, influence[i], m);
    // The box grows by each transformed position, so the bounds lie in the space the root matrix
    // maps into.
    const Vector3f position = m.MultiplyPoint3(Load3(src));
    Vector3f normal, tangent;
    if (normals) normal = m.MultiplyVector3(Load3(src + normalOffset));
    if (tangents) tangent = m.MultiplyVector3(Load3(src + tangentOffset));
    if (Bounded) box.Encapsulate(position);
    Store3(dst, position);
    if (normals) Store3(dst + normalOffset, normal);
    // In the fixed layouts the copy starts at byte 24, right past the normal just stored.
    CopyWords(src + copyAt, dst + copyAt, copyWords);
    if (tangents) {
      Store3(dst + tangentOffset, tangent);
      CopyWords(src + tangentOffset + 12, dst + tangentOffset + 12, 1);
    }
  }
}

// Turns the runtime layout into a template argument. Any value other than the first four runs as
// kGeneralTangent.
template <int Bones, bool Bounded>
void RunLayout(const SkinMeshInfo& info, int layout, MinMaxAABB& box) {
  switch (layout) {
    case kPositionsOnly: SkinVerticesGeneric<Bones, kPositionsOnly, Bounded>(info, box); break;
    case kFixed: SkinVerticesGeneric<Bones, kFixed, Bounded>(info, box); break;
    case kFixedTangent: SkinVerticesGeneric<Bones, kFixedTangent, Bounded>(info, box); break;
    case kGeneral: SkinVerticesGeneric<Bones, kGeneral, Bounded>(info, box); break;
    default: SkinVerticesGeneric<Bones, kGeneralTangent, Bounded>(info, box); break;
  }
}

// A layout is fixed only when it holds exactly position, normal and then 8 copied bytes. Any other
// layout that has normals is general.
int LayoutOf(const SkinMeshInfo& info) {
  if (!info.skinNormals) return kPositionsOnly;
  if (info.skinnedPartSize == 24 && info.copySize == 8) return info.skinTangents ? kFixedTangent : kFixed;
  return info.skinTangents ? kGeneralTangent : kGeneral;
}

bool ValidBoneCount(int bonesPerVertex) { return bonesPerVertex == 1 || bonesPerVertex == 2 || bonesPerVertex == 4; }

void WriteZeroBounds(SkinMeshInfo& info) {
  if (info.outBounds) *info.outBounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

}  // namespace

// Offsets run in channel order over the present channels; an absent channel's offset is where it
// would have started. Example: normal, first texture coordinates and tangent give position 0,
// normal 12, texture 24, tangent 32 and total 48. That yields skinnedPartSize 24 and copySize 48 -
// 24 - 16 = 8, the fixed tangent layout.
void SetSkinLayout(uint32_t channelMask, SkinMeshInfo& info) {
  static const int kSizes[kVertexChannelCount] = {12, 12, 4, 8, 8, 16};
  int offsets[kVertexChannelCount] = {};
  int total = 0;
  for (int c = 0; c < kVertexChannelCount; ++c) {
    offsets[c] = total;
    if (c == kVertexChannelPosition || (channelMask & (1u << c))) total += kSizes[c];
  }
  info.skinNormals = (channelMask & kVertexMaskNormal) != 0;
  info.skinTangents = (channelMask & kVertexMaskTangent) != 0;
  info.normalOffset = offsets[kVertexChannelNormal];
  info.tangentOffset = offsets[kVertexChannelTangent];
  info.skinnedPartSize = info.normalOffset + (info.skinNormals ? 12 : 0);
  // The tangent is the last channel, so every byte between the skinned part and the tangent counts
  // as copied.
  info.copySize = total - info.skinnedPartSize - (info.skinTangents ? 16 : 0);
  info.inStride = info.outStride = total;
}

int SkinningFastRoutineWords(const SkinMeshInfo& info) {
  if (!ValidBoneCount(info.bonesPerVertex)) return 0;
  return FastWords(info, LayoutOf(info));
}

void SelectSkinningRoutine(SkinMeshInfo& info) {
  // The box starts empty and only the bounded loops fill it.
  MinMaxAABB box;
  box.Init();
  const int layout = LayoutOf(info);
  const bool bounded = info.outBounds != nullptr;
  const bool runs = ValidBoneCount(info.bonesPerVertex) && info.vertexCount > 0;
  if (runs) {
    // The key is bonesPerVertex * 2, plus 1 when bounds are wanted: 1 bone gives 2 or 3, 2 bones
    // give 4 or 5, and 4 bones give 8 or 9. runs has already excluded other counts, so default
    // only ever sees 9.
    switch (info.bonesPerVertex * 2 + (bounded ? 1 : 0)) {
      case 2: RunLayout<1, false>(info, layout, box); break;
      case 3: RunLayout<1, true>(info, layout, box); break;
      case 4: RunLayout<2, false>(info, layout, box); break;
      case 5: RunLayout<2, true>(info, layout, box); break;
      case 8: RunLayout<4, false>(info, layout, box); break;
      default: RunLayout<4, true>(info, layout, box); break;
    }
  }
  if (!bounded) return;
  // A job that wrote no vertex leaves the zero box, not an empty box's
  // centre of NaN and extent of minus infinity.
  if (runs)
    info.outBounds->FromMinMaxAABB(box);
  else
    WriteZeroBounds(info);
}

void SkinVertices(SkinMeshInfo& info) {
  if (info.boneCount <= 0) {
    WriteZeroBounds(info);
    return;
  }
  // Each matrix takes 64 bytes, plus 31 bytes of slack so the start can be rounded up to 32. 30
  // bones need 1951 bytes and fit the 2000-byte stack buffer; 31 bones need 2015 and go to the
  // heap.
  const size_t bytes = size_t(info.boneCount) * 64 + 31;
  alignas(32) unsigned char stackStorage[2000];
  void* heap = nullptr;
  unsigned char* storage = stackStorage;
  // If the heap block cannot be had, no vertex is written, only the zero bounds.
  if (SkinningPaletteOnHeap(info.boneCount)) {
    heap = std::malloc(bytes);
    if (!heap) {
      WriteZeroBounds(info);
      return;
    }
    storage = static_cast<unsigned char*>(heap);
  }
  // Rounds the address up to the next multiple of 32; for example, 1000 becomes 1024.
  const uintptr_t aligned = (reinterpret_cast<uintptr_t>(storage) + 31) & ~uintptr_t(31);
  Matrix4x4f* palette = reinterpret_cast<Matrix4x4f*>(aligned);
  // Each palette entry is root x bone x bind pose. With no bind poses it is root x bone, with the
  // bind pose taken as identity.
  if (info.bindPoses) {
    MultiplyMatrixArrayWithBase4x4(&info.rootMatrix, info.boneMatrices, info.bindPoses, palette, info.boneCount);
  } else {
    for (int i = 0; i < info.boneCount; ++i)
      MultiplyMatrices4x4_VFP(info.rootMatrix.GetPtr(), info.boneMatrices[i].GetPtr(), palette[i].GetPtr());
  }
  // This points into storage that lives only until this function returns; SelectSkinningRoutine
  // reads the palette through info.
  info.palette = palette;
  SelectSkinningRoutine(info);
  // Freeing a null pointer does nothing, so the stack case needs no branch.
  std::free(heap);
}

// Both pointers are nulled, so a second call deletes nothing. A VBO output is only dropped, never
// deleted.
void ReleaseSkinMeshInfo(SkinMeshInfo& info) {
  delete[] info.boneMatrices;
  info.boneMatrices = nullptr;
  if (!info.outputIsVBO) delete[] info.outVertices;
  info.outVertices = nullptr;
}
