// Vertex skinning against a reference computed here in the documented order
// of operations, bit for bit (this file is built without floating-point
// contraction, like the routines): every bone count, layout and bounds
// choice, the routine choice, the palette's storage and the edge cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "Runtime/Filters/Deformation/SkinVertices.h"
#include "Runtime/Filters/Mesh/MeshTypes.h"
#include "Runtime/GfxDevice/VBO.h"

namespace {

// Short names for the vertex channel masks, combined into channel sets in the layout table and the
// tests.
const uint32_t P = kVertexMaskPosition, N = kVertexMaskNormal, C = kVertexMaskColor, U0 = kVertexMaskTexCoord0,
               U1 = kVertexMaskTexCoord1, T = kVertexMaskTangent;

// Builds an affine matrix in column-major storage. All 16 entries are drawn from [-1.5, 1.5].
// Elements 3, 7 and 11 are then zeroed and element 15 set to 1, giving a bottom row of (0,0,0,1).
// Elements 12–14, the translation column, are redrawn and scaled by `translation`.
Matrix4x4f RandomMatrix(std::mt19937& random, float translation) {
  std::uniform_real_distribution<float> value(-1.5f, 1.5f);
  Matrix4x4f m;
  for (int i = 0; i < 16; ++i) m[i] = value(random);
  m[3] = m[7] = m[11] = 0.0f;
  m[15] = 1.0f;
  m[12] = translation * value(random);
  m[13] = translation * value(random);
  m[14] = translation * value(random);
  return m;
}

// The column-major product, each element summed k = 0..3 in order.
Matrix4x4f Product(const Matrix4x4f& a, const Matrix4x4f& b) {
  // Element (row r, column j) sits at index 4j+r. Separate adds fix the rounding order, so the
  // result can match the routines bit for bit.
  Matrix4x4f out;
  for (int j = 0; j < 4; ++j)
    for (int r = 0; r < 4; ++r) {
      float sum = a[r] * b[4 * j];
      sum = sum + a[4 + r] * b[4 * j + 1];
      sum = sum + a[8 + r] * b[4 * j + 2];
      sum = sum + a[12 + r] * b[4 * j + 3];
      out[4 * j + r] = sum;
    }
  return out;
}

// A job's inputs and the reference results.
struct Fixture {
  int bones = 1;
  int boneCount = 5;
  int vertexCount = 37;
  uint32_t channels = P;
  Matrix4x4f root;
  std::vector<Matrix4x4f> boneMatrices, bindPoses;
  std::vector<int32_t> one;
  std::vector<BoneInfluence2> two;
  std::vector<BoneInfluence> four;
  std::vector<uint8_t> source;
  SkinMeshInfo info;

  // Builds every input from one seed, so each case is reproducible. It draws the root, then a bone
  // matrix and bind pose per bone, then four influences per vertex. The one-bone table keeps index
  // 0. The two-bone table keeps the first two weights renormalised: 0.2 and 0.6 become 0.25 and
  // 0.75.
  void Make(uint32_t seed) {
    std::mt19937 random(seed);
    root = RandomMatrix(random, 3.0f);
    for (int i = 0; i < boneCount; ++i) {
      boneMatrices.push_back(RandomMatrix(random, 20.0f));
      bindPoses.push_back(RandomMatrix(random, 2.0f));
    }
    std::uniform_int_distribution<int> bone(0, boneCount - 1);
    std::uniform_real_distribution<float> weight(0.0f, 1.0f), coordinate(-5.0f, 5.0f);
    for (int v = 0; v < vertexCount; ++v) {
      BoneInfluence b;
      for (int k = 0; k < 4; ++k) b.weight[k] = weight(random), b.boneIndex[k] = bone(random);
      four.push_back(b);
      one.push_back(b.boneIndex[0]);
      const float sum = b.weight[0] + b.weight[1];
      two.push_back(BoneInfluence2{{b.weight[0] / sum, b.weight[1] / sum}, {b.boneIndex[0], b.boneIndex[1]}});
    }
    // Must run first: the source buffer is sized from the inStride that SetSkinLayout fills in
    // from the channel mask.
    SetSkinLayout(channels, info);
    source.resize(size_t(info.inStride) * size_t(vertexCount));
    // Every whole 4-byte word starts as a random float in [-5, 5].
    for (size_t i = 0; i + 4 <= source.size(); i += 4) {
      // Floats for the transformed parts; raw words (NaN patterns among
      // them) elsewhere, which must arrive unchanged.
      const float f = coordinate(random);
      std::memcpy(&source[i], &f, 4);
    }
    for (int v = 0; v < vertexCount; ++v) {
      uint8_t* vertex = &source[size_t(v) * size_t(info.inStride)];
      // The copied range [skinnedPartSize, skinnedPartSize + copySize) is overwritten with words
      // that differ per vertex and offset. A copy from the wrong vertex or offset would then show.
      for (int at = info.skinnedPartSize; at < info.skinnedPartSize + info.copySize; at += 4) {
        const uint32_t raw = 0x7FA00000u + uint32_t(v * 131 + at);
        std::memcpy(vertex + at, &raw, 4);
      }
      // The tangent's fourth word, at tangentOffset + 12, also gets a raw word. The reference
      // rewrites only the tangent's first 12 bytes, so this word must pass through unchanged.
      if (info.skinTangents) {
        const uint32_t raw = 0xFFC00001u + uint32_t(v);
        std::memcpy(vertex + info.tangentOffset + 12, &raw, 4);
      }
    }
    info.rootMatrix = root;
    info.boneMatrices = boneMatrices.data();
    info.bindPoses = bindPoses.data();
    info.bonesPerVertex = bones;
    // Matches the table to the bone count: 1 selects `one`, 2 selects `two`, and any other count
    // selects `four`.
    info.influences = bones == 1 ? static_cast<const void*>(one.data())
                      : bones == 2 ? static_cast<const void*>(two.data())
                                   : static_cast<const void*>(four.data());
    info.boneCount = boneCount;
    info.inVertices = source.data();
    info.vertexCount = vertexCount;
    info.outputIsVBO = true;
  }

  // Blends vertex v's matrix element by element. One bone copies the palette entry, two bones add
  // two weighted terms, and four sum left to right. Weights are used as stored, without
  // renormalising.
  Matrix4x4f Blended(int v, const std::vector<Matrix4x4f>& palette) const {
    Matrix4x4f b;
    for (int k = 0; k < 16; ++k) {
      if (bones == 1) {
        b[k] = palette[size_t(one[size_t(v)])][k];
      } else if (bones == 2) {
        const BoneInfluence2& i = two[size_t(v)];
        const float x = palette[size_t(i.boneIndex[0])][k] * i.weight[0];
        const float y = palette[size_t(i.boneIndex[1])][k] * i.weight[1];
        b[k] = x + y;
      } else {
        const BoneInfluence& i = four[size_t(v)];
        float sum = palette[size_t(i.boneIndex[0])][k] * i.weight[0];
        sum = sum + palette[size_t(i.boneIndex[1])][k] * i.weight[1];
        sum = sum + palette[size_t(i.boneIndex[2])][k] * i.weight[2];
        sum = sum + palette[size_t(i.boneIndex[3])][k] * i.weight[3];
        b[k] = sum;
      }
    }
    return b;
  }

  // The expected destination, with the translation first (fast) or last.
  std::vector<uint8_t> Expected(bool translationFirst, MinMaxAABB& box) const {
    // palette[i] = (root × boneMatrices[i]) × bindPoses[i], with the left product taken first.
    std::vector<Matrix4x4f> palette;
    for (int i = 0; i < boneCount; ++i)
      palette.push_back(Product(Product(root, boneMatrices[size_t(i)]), bindPoses[size_t(i)]));
    std::vector<uint8_t> out(source.size());
    const int stride = info.inStride;
    for (int v = 0; v < vertexCount; ++v) {
      const uint8_t* src = &source[size_t(v) * size_t(stride)];
      uint8_t* dst = &out[size_t(v) * size_t(stride)];
      // The whole source vertex is copied first, so the copied part and the tangent's fourth word
      // come through unchanged.
      std::memcpy(dst, src, size_t(stride));
      const Matrix4x4f b = Blended(v, palette);
      float p[3];
      std::memcpy(p, src, 12);
      float q[3];
      // Translation-first starts the sum at b[12+r] and adds the three products. Otherwise the
      // products are summed and the translation is added last. The two orders round differently.
      for (int r = 0; r < 3; ++r) {
        if (translationFirst) {
          float s = b[12 + r] + b[r] * p[0];
          s = s + b[4 + r] * p[1];
          q[r] = s + b[8 + r] * p[2];
        } else {
          float s = b[r] * p[0] + b[4 + r] * p[1];
          s = s + b[8 + r] * p[2];
          q[r] = s + b[12 + r];
        }
      }
      std::memcpy(dst, q, 12);
      // The box takes the rounded, stored position.
      box.Encapsulate(Vector3f(q[0], q[1], q[2]));
      auto direction = [&](int at) {
        float n[3], m[3];
        std::memcpy(n, src + at, 12);
        for (int r = 0; r < 3; ++r) {
          // Directions use only the upper 3×3 part, with no translation.
          const float s = b[r] * n[0] + b[4 + r] * n[1];
          m[r] = s + b[8 + r] * n[2];
        }
        std::memcpy(dst + at, m, 12);
      };
      if (info.skinNormals) direction(info.normalOffset);
      // Tangents are skinned only when normals are too.
      if (info.skinTangents && info.skinNormals) direction(info.tangentOffset);
    }
    return out;
  }
};

// Expected layout fields per channel set. fastWords is what SkinningFastRoutineWords returns
// without bounds; 0 means no fast routine.
struct LayoutCase {
  const char* name;
  uint32_t channels;
  int stride, skinnedPartSize, copySize, tangentOffset;
  int fastWords;  // without bounds
};

// Sizes are position 12, normal 12, colour 4, each UV 8 and tangent 16. For "general all",
// 12+12+4+8+8+16 = 60 and tangentOffset = 24+20 = 44. fastWords is copySize/4 when the copy is UVs
// only, and 0 with colour or an empty copy.
const LayoutCase kLayouts[] = {
    {"positions", P, 12, 12, 0, 12, 0},
    {"positions uv0", P | U0, 20, 12, 8, 20, 2},
    {"positions uv0 uv1", P | U0 | U1, 28, 12, 16, 28, 4},
    {"positions colour", P | C, 16, 12, 4, 16, 0},
    {"fixed", P | N | U0, 32, 24, 8, 32, 2},
    {"fixed tangent", P | N | U0 | T, 48, 24, 8, 32, 2},
    {"normals only", P | N, 24, 24, 0, 24, 0},
    {"general colour", P | N | C | U0, 36, 24, 12, 36, 0},
    {"general colour tangent", P | N | C | U0 | T, 52, 24, 12, 36, 0},
    {"general uv0 uv1", P | N | U0 | U1, 40, 24, 16, 40, 4},
    {"general uv0 uv1 tangent", P | N | U0 | U1 | T, 56, 24, 16, 40, 4},
    {"general all", P | N | C | U0 | U1 | T, 60, 24, 20, 44, 0},
};

TEST(SkinLayout, FieldsPerChannelSet) {
  for (const LayoutCase& c : kLayouts) {
    SkinMeshInfo info;
    SetSkinLayout(c.channels, info);
    EXPECT_EQ(info.inStride, c.stride) << c.name;
    EXPECT_EQ(info.outStride, c.stride) << c.name;
    EXPECT_EQ(info.skinnedPartSize, c.skinnedPartSize) << c.name;
    EXPECT_EQ(info.copySize, c.copySize) << c.name;
    EXPECT_EQ(info.normalOffset, 12) << c.name;
    EXPECT_EQ(info.tangentOffset, c.tangentOffset) << c.name;
    EXPECT_EQ(info.skinNormals, (c.channels & N) != 0) << c.name;
    EXPECT_EQ(info.skinTangents, (c.channels & T) != 0) << c.name;
    info.vertexCount = 1;
    // The fast word count is the same for 1, 2 and 4 bones. Any bounds pointer turns it to 0.
    for (int bones : {1, 2, 4}) {
      info.bonesPerVertex = bones;
      info.outBounds = nullptr;
      EXPECT_EQ(SkinningFastRoutineWords(info), c.fastWords) << c.name << " bones " << bones;
      AABB bounds;
      info.outBounds = &bounds;
      EXPECT_EQ(SkinningFastRoutineWords(info), 0) << c.name << " with bounds";
    }
    info.outBounds = nullptr;
    // Three bones per vertex gets no fast routine.
    info.bonesPerVertex = 3;
    EXPECT_EQ(SkinningFastRoutineWords(info), 0) << c.name;
  }
  // A tangent without a normal is never offered to the fast routines.
  SkinMeshInfo info;
  // UV0 alone would give 2 words, as in "positions uv0". Adding a tangent without a normal drops
  // it to 0.
  SetSkinLayout(P | U0 | T, info);
  info.vertexCount = 1;
  info.bonesPerVertex = 1;
  EXPECT_EQ(SkinningFastRoutineWords(info), 0);
}

// 12 layouts × 3 bone counts × bounds on and off gives 72 jobs, each with a new seed. The output
// is prefilled with 0xCD and the bounds with 7s, so any byte or bound left unwritten shows.
TEST(SkinVertices, EveryBoneCountLayoutAndBoundsBitForBit) {
  uint32_t seed = 1;
  for (const LayoutCase& c : kLayouts) {
    for (int bones : {1, 2, 4}) {
      for (bool bounded : {false, true}) {
        Fixture f;
        f.bones = bones;
        f.channels = c.channels;
        f.Make(seed++);
        std::vector<uint8_t> out(f.source.size(), 0xCD);
        AABB bounds(Vector3f(7, 7, 7), Vector3f(7, 7, 7));
        f.info.outVertices = out.data();
        f.info.outBounds = bounded ? &bounds : nullptr;
        // Whether the fast routine is taken decides which translation order the reference uses.
        const bool fast = SkinningFastRoutineWords(f.info) != 0;
        EXPECT_EQ(fast, !bounded && c.fastWords != 0) << c.name;
        SkinVertices(f.info);
        MinMaxAABB box;
        const std::vector<uint8_t> expected = f.Expected(fast, box);
        EXPECT_EQ(std::memcmp(out.data(), expected.data(), out.size()), 0)
            << c.name << " bones " << bones << (bounded ? " bounded" : "");
        if (bounded) {
          EXPECT_EQ(bounds, AABB(box)) << c.name << " bones " << bones;
        }
      }
    }
  }
}

// Runs the same job twice: first without bounds (fast), then with bounds, which gives 0 fast
// words. Everything past the position must match exactly. Positions must agree within 4e-6
// relative plus 4e-5 absolute. At least one vertex, but not every vertex, must differ.
TEST(SkinVertices, FastAndPortableDifferOnlyInTheTranslationRounding) {
  for (const uint32_t channels : {P | U0, P | N | U0, P | N | U0 | U1 | T}) {
    Fixture f;
    f.bones = 4;
    f.vertexCount = 400;
    f.channels = channels;
    f.Make(99);
    std::vector<uint8_t> fast(f.source.size()), portable(f.source.size());
    AABB bounds;
    f.info.outVertices = fast.data();
    SkinVertices(f.info);
    f.info.outVertices = portable.data();
    f.info.outBounds = &bounds;
    SkinVertices(f.info);
    int positionsDiffering = 0;
    const int stride = f.info.inStride;
    for (int v = 0; v < f.vertexCount; ++v) {
      const uint8_t* a = &fast[size_t(v * stride)];
      const uint8_t* b = &portable[size_t(v * stride)];
      EXPECT_EQ(std::memcmp(a + 12, b + 12, size_t(stride - 12)), 0) << "vertex " << v;
      float pa[3], pb[3];
      std::memcpy(pa, a, 12);
      std::memcpy(pb, b, 12);
      bool differs = false;
      for (int r = 0; r < 3; ++r) {
        EXPECT_NEAR(pa[r], pb[r], std::fabs(pa[r]) * 4e-6f + 4e-5f);
        differs |= pa[r] != pb[r];
      }
      positionsDiffering += differs;
    }
    // The two formulas really are different ones.
    EXPECT_GT(positionsDiffering, 0);
    EXPECT_LT(positionsDiffering, f.vertexCount);
  }
}

// The palette is on the stack up to 30 bones and on the heap from 31. At 30, 31 and 200 bones the
// results still match the reference, and the palette is 32-byte aligned.
TEST(SkinVertices, PaletteOnTheStackUpToThirtyBones) {
  EXPECT_FALSE(SkinningPaletteOnHeap(30));
  EXPECT_TRUE(SkinningPaletteOnHeap(31));
  for (int boneCount : {30, 31, 200}) {
    Fixture f;
    f.bones = 2;
    f.boneCount = boneCount;
    f.channels = P | N | U0;
    f.Make(uint32_t(boneCount));
    std::vector<uint8_t> out(f.source.size());
    f.info.outVertices = out.data();
    SkinVertices(f.info);
    MinMaxAABB box;
    // The reference is translation-first because, without bounds, P|N|U0 takes the fast routine (2
    // words).
    EXPECT_EQ(std::memcmp(out.data(), f.Expected(true, box).data(), out.size()), 0) << boneCount;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(f.info.palette) % 32, 0u) << boneCount;
  }
}

// Each 0.125 × x is exact and four equal terms sum exactly to x/2. The blended matrix is therefore
// exactly half the bone's, and so is every position and normal element, translation included.
TEST(SkinVertices, WeightsSummingToAHalfLandHalfway) {
  // Four influences of one bone, weights summing to 0.5: nothing renormalises.
  Fixture f;
  f.bones = 4;
  f.boneCount = 1;
  f.channels = P | N;
  f.Make(5);
  for (BoneInfluence& b : f.four)
    for (int k = 0; k < 4; ++k) b.weight[k] = 0.125f, b.boneIndex[k] = 0;
  std::vector<uint8_t> half(f.source.size()), full(f.source.size());
  f.info.outVertices = half.data();
  SkinVertices(f.info);
  // The same fixture is rerun as one bone, index 0 for every vertex.
  f.info.bonesPerVertex = 1;
  f.info.influences = f.one.data();
  for (int32_t& i : f.one) i = 0;
  f.info.outVertices = full.data();
  SkinVertices(f.info);
  for (int v = 0; v < f.vertexCount; ++v) {
    float h[6], w[6];
    // The P|N stride is 24 bytes: six floats of position and normal.
    std::memcpy(h, &half[size_t(v * 24)], 24);
    std::memcpy(w, &full[size_t(v * 24)], 24);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(h[k], w[k] * 0.5f) << "vertex " << v << " element " << k;
  }
}

TEST(SkinVertices, NoVertexWrittenLeavesTheZeroBox) {
  struct Case {
    const char* name;
    int bonesPerVertex;
    int vertexCount;
  };
  // Three bones per vertex, zero bones per vertex or zero vertices. In each case nothing is
  // written, and the bounds become the zero box rather than staying at 1..6.
  const Case cases[] = {{"three bones per vertex", 3, 10}, {"no bones per vertex", 0, 10}, {"no vertices", 4, 0}};
  for (const Case& c : cases) {
    Fixture f;
    f.bones = 4;
    f.channels = P | N | U0;
    f.Make(8);
    std::vector<uint8_t> out(f.source.size(), 0xAB);
    AABB bounds(Vector3f(1, 2, 3), Vector3f(4, 5, 6));
    f.info.bonesPerVertex = c.bonesPerVertex;
    f.info.vertexCount = c.vertexCount;
    f.info.outVertices = out.data();
    f.info.outBounds = &bounds;
    SkinVertices(f.info);
    EXPECT_EQ(bounds, AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0))) << c.name;
    EXPECT_EQ(std::count(out.begin(), out.end(), 0xAB), long(out.size())) << c.name;
    // Without bounds nothing is written either.
    f.info.outBounds = nullptr;
    SkinVertices(f.info);
    EXPECT_EQ(std::count(out.begin(), out.end(), 0xAB), long(out.size())) << c.name;
  }
}

TEST(SkinVertices, BoundsOnlyJobSkinsPositions) {
  Fixture f;
  f.bones = 2;
  f.channels = P;
  f.Make(12);
  // Zeroing both sizes writes positions only, into a separate 12-bytes-per-vertex heap buffer.
  f.info.skinnedPartSize = 0;
  f.info.copySize = 0;
  f.info.outputIsVBO = false;
  f.info.outVertices = new uint8_t[size_t(f.vertexCount) * 12];
  AABB bounds;
  f.info.outBounds = &bounds;
  SkinVertices(f.info);
  MinMaxAABB box;
  const std::vector<uint8_t> expected = f.Expected(false, box);
  EXPECT_EQ(std::memcmp(f.info.outVertices, expected.data(), expected.size()), 0);
  EXPECT_EQ(bounds, AABB(box));
  // boneMatrices is swapped for a heap array. ReleaseSkinMeshInfo must free it along with
  // outVertices and reset outVertices to null.
  f.info.boneMatrices = new Matrix4x4f[1];
  ReleaseSkinMeshInfo(f.info);  // frees both blocks (ASan checks)
  EXPECT_EQ(f.info.outVertices, nullptr);
}

}  // namespace
