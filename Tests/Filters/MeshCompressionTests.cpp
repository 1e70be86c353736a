// Bit packing and mesh compression: the packed widths, the bit order, and
// round trips of every channel within the step its quantisation allows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Filters/Mesh/CompressedMesh.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Tests/Filters/MeshTestSupport.h"
#include "Tests/Support/ConsoleCapture.h"

namespace {

// Each case packs 0, the largest value and half of it, so the width depends on the largest value
// alone: 4 (binary 100) needs 3 bits, 1<<21 needs 22. A largest value of 0 gives width 0 and, by
// the size check below, no bytes at all.
TEST(PackedBitVector, IntegerWidthsAreExact) {
  struct Case {
    uint32_t largest;
    uint32_t width;
  } cases[] = {{0, 0},          {1, 1},          {4, 3},          {(1u << 21) - 1, 21}, {1u << 21, 22},
               {1u << 22, 23},  {1u << 24, 25},  {(1u << 24) + 1, 25}, {1u << 31, 32},  {0xFFFFFFFFu, 32}};
  for (const Case& c : cases) {
    const uint32_t values[3] = {0, c.largest, c.largest / 2};
    PackedIntVector vector;
    vector.PackInts(values, 3);
    EXPECT_EQ(vector.m_BitSize, c.width) << c.largest;
    // Bytes are the total bit count rounded up: three values at width 21 are 63 bits, so 8 bytes.
    EXPECT_EQ(vector.m_Data.size(), (3 * c.width + 7) / 8);
    // Preset to 9 so that, at width 0, unpacking must write the zeros rather than leave the buffer
    // as it was.
    uint32_t out[3] = {9, 9, 9};
    vector.UnpackInts(out);
    EXPECT_EQ(out[1], c.largest) << "the largest value survives";
    EXPECT_EQ(out[2], c.largest / 2);
  }
  const uint32_t small[5] = {0, 1, 2, 3, 4};
  PackedIntVector vector;
  vector.PackInts(small, 5);
  EXPECT_EQ(vector.m_BitSize, 3);
  ASSERT_EQ(vector.m_Data.size(), 2u);
  // Values end to end from bit 0: 000 001 010 011 100.
  EXPECT_EQ(vector.m_Data[0], 0b10001000);
  // Byte 1 continues the same stream: bit 0 is the top bit of value 2 (0), bits 1 and 2 are value
  // 3's two set low bits, and bit 6 is value 4's top bit, so 15 bits fill two bytes.
  EXPECT_EQ(vector.m_Data[1], 0b01000110);
}

TEST(PackedBitVector, FloatWidthsAndTruncation) {
  const float values[3] = {0.0f, 0.5f, 1.0f};
  PackedFloatVector vector;
  // Width 2 without adjustment scales (value − min) / (max − min) by 3, so the steps are 0, 1.5
  // and 3 before truncation.
  vector.PackFloats(values, 3, 2, false);
  ASSERT_EQ(vector.m_Data.size(), 1u);
  EXPECT_EQ(vector.m_Data[0], 0 | 1 << 2 | 3 << 4);  // 1.5 truncates to 1
  float out[3];
  vector.UnpackFloats(out);
  EXPECT_EQ(out[0], 0.0f);
  // Decoding divides the stored step by 3, so the truncated middle value returns as 1/3, not 0.5.
  EXPECT_FLOAT_EQ(out[1], 1.0f / 3.0f);
  EXPECT_EQ(out[2], 1.0f);

  // The adjusted width: 16 plus ceil(log2(range)), never below 0.
  struct Case {
    float range;
    int width;
  } cases[] = {{1.0f, 16}, {3.0f, 18}, {0.4f, 15}, {0.0f, 0}, {1e-6f, 0}, {1e-7f, 0}, {65536.0f * 65536.0f, 32}};
  for (const Case& c : cases) {
    const float pair[2] = {5.0f, 5.0f + c.range};
    PackedFloatVector adjusted;
    adjusted.PackFloats(pair, 2, 16, true);
    EXPECT_EQ(adjusted.m_BitSize, c.width) << c.range;
    // The data length must match the count and width at every width from 0 to 32.
    EXPECT_TRUE(adjusted.IsConsistent());
    float decoded[2];
    adjusted.UnpackFloats(decoded);
    // Only the start is checked: it is the stored minimum, so it decodes exactly even at width 0.
    EXPECT_EQ(decoded[0], 5.0f);
  }
}

// Values read from a file may be anything: not-a-number values pack as the
// start, and an infinite range is packed at the widest.
TEST(PackedBitVector, NonFiniteValuesPack) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const float withNaN[3] = {0.0f, nan, 1.0f};
  PackedFloatVector vector;
  vector.PackFloats(withNaN, 3, 8, true);
  // The range 0 to 1 adds ceil(log2 1) = 0 to the width, so it stays 8; the NaN does not widen the
  // range.
  EXPECT_EQ(vector.m_BitSize, 8);
  float out[3];
  vector.UnpackFloats(out);
  EXPECT_EQ(out[1], 0.0f);
  EXPECT_EQ(out[2], 1.0f);
  const float infinite[3] = {-inf, 0.0f, inf};
  // Packing again into the same vector replaces its earlier width and data.
  vector.PackFloats(infinite, 3, 16, true);
  EXPECT_EQ(vector.m_BitSize, 32);
  EXPECT_TRUE(vector.IsConsistent());
}

// Each mesh made here is destroyed in TearDown. RoundTrip compresses a source at a given level,
// then decompresses into a fresh mesh and expects success.
class MeshCompressionTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureMeshTestClassesRegistered(); }
  void TearDown() override {
    for (Mesh* mesh : meshes) DestroySingleObject(mesh);
  }
  Mesh* Make() {
    meshes.push_back(NewTestMesh());
    return meshes.back();
  }
  // A curved sheet of n x n vertices with every channel.
  Mesh* Sheet(int n) {
    Mesh* mesh = Make();
    std::vector<Vector3f> positions, normals;
    std::vector<Vector2f> uv, uv1;
    std::vector<Vector4f> tangents;
    std::vector<BoneInfluence> skin;
    for (int y = 0; y < n; ++y) {
      for (int x = 0; x < n; ++x) {
        // u and v run from 0 to 1 across the sheet; n must be at least 2, or these divisions are
        // by zero.
        const float u = static_cast<float>(x) / (n - 1), v = static_cast<float>(y) / (n - 1);
        positions.push_back(Vector3f(u * 10 - 5, std::sin(u * 3) * 2, v * 7));
        // For odd columns z is v − 1.5, always negative, while even columns span both signs, so
        // the stored sign of z is exercised.
        normals.push_back(Normalize(Vector3f(u - 0.5f, 0.3f, v - 0.5f - (x % 2))));
        // w is −1 in every third column and 1 elsewhere.
        tangents.push_back(Vector4f(Normalize(Vector3f(1, v - 0.5f, -u)), x % 3 ? 1.0f : -1.0f));
        uv.push_back(Vector2f(u, v));
        uv1.push_back(Vector2f(u * 0.25f, v * 0.5f + 0.25f));
        BoneInfluence influence;
        // The two weights always sum to 1.
        influence.weight[0] = 1.0f - u * 0.5f;
        influence.weight[1] = u * 0.5f;
        influence.boneIndex[0] = x % 5;
        influence.boneIndex[1] = y % 7;
        skin.push_back(influence);
      }
    }
    EXPECT_TRUE(mesh->SetVertices(positions.data(), n * n));
    mesh->SetNormals(normals.data(), n * n);
    mesh->SetTangents(tangents.data(), n * n);
    mesh->SetUV(uv.data(), n * n);
    mesh->SetUV1(uv1.data(), n * n);
    mesh->SetBoneWeights(skin.data(), n * n);
    std::vector<uint32_t> indices;
    // Two triangles per quad: for n = 9, 8 × 8 quads give 128 triangles and 384 indices.
    for (int y = 0; y + 1 < n; ++y)
      for (int x = 0; x + 1 < n; ++x) {
        const uint32_t i = static_cast<uint32_t>(y * n + x);
        indices.insert(indices.end(), {i, i + static_cast<uint32_t>(n), i + 1, i + 1, i + static_cast<uint32_t>(n),
                                       i + static_cast<uint32_t>(n) + 1});
      }
    EXPECT_TRUE(mesh->SetTriangles(indices.data(), static_cast<uint32_t>(indices.size()), 0, false));
    return mesh;
  }
  Mesh* RoundTrip(const Mesh& source, int level) {
    CompressedMesh compressed;
    CompressMesh(compressed, source, level);
    Mesh* out = Make();
    std::string error;
    EXPECT_TRUE(DecompressMesh(compressed, *out, error)) << error;
    return out;
  }
  std::vector<Mesh*> meshes;
};

TEST_F(MeshCompressionTest, RoundTripsWithinEachChannelsStep) {
  Mesh* source = Sheet(9);
  for (int level : {1, 2, 3}) {
    SCOPED_TRACE(level);
    Mesh* out = RoundTrip(*source, level);
    ASSERT_EQ(out->GetVertexCount(), source->GetVertexCount());
    // Indices come back unchanged at every level.
    EXPECT_EQ(out->GetIndexBuffer(), source->GetIndexBuffer());
    // Positions: 20 bits over the range of all coordinates (z spans 7, x 10).
    const float positionStep = 12.0f / ((1 << 20) - 1);
    // Texture coordinates: 16 bits plus the range's bits over [0, 1].
    const float uvStep = 1.0f / ((1 << 16) - 1);
    for (int i = 0; i < source->GetVertexCount(); ++i) {
      const Vector3f& p = source->GetVertices()[i];
      const Vector3f& q = out->GetVertices()[i];
      // The tolerance is one step: min −5 (from x) to max 7 (from z) spans 12 over 2^20 − 1 steps.
      EXPECT_NEAR(p.x, q.x, positionStep);
      EXPECT_NEAR(p.y, q.y, positionStep);
      EXPECT_NEAR(p.z, q.z, positionStep);
      EXPECT_NEAR(source->GetUV()[i].x, out->GetUV()[i].x, uvStep);
      EXPECT_NEAR(source->GetUV1()[i].y, out->GetUV1()[i].y, uvStep);
      // Directions: x and y in 8 bits over their range, z from unit length.
      const Vector3f& n = source->GetNormals()[i];
      const Vector3f& m = out->GetNormals()[i];
      // z is rebuilt so the normal has unit length, so the magnitude is checked rather than z
      // itself.
      EXPECT_NEAR(Magnitude(m), 1.0f, 1e-5f);
      // x spans [−1, 1] in 8 bits, giving the 2/255 step.
      EXPECT_NEAR(n.x, m.x, 2.0f / 255);
      // z is not packed; only its sign is kept, and this checks that it survives.
      EXPECT_EQ(n.z > 0, m.z > 0);
      EXPECT_EQ(source->GetTangents()[i].w, out->GetTangents()[i].w);
      EXPECT_EQ(source->GetTangents()[i].z > 0, out->GetTangents()[i].z > 0);
      // Skin: weights in 31sts, summing to one.
      const BoneInfluence& a = source->GetSkin()[i];
      const BoneInfluence& b = out->GetSkin()[i];
      // Weights are stored in 31sts, so each may move by up to one step, but the decoded four
      // always sum to 1.
      EXPECT_NEAR(a.weight[0], b.weight[0], 1.0f / 31);
      EXPECT_NEAR(b.weight[0] + b.weight[1] + b.weight[2] + b.weight[3], 1.0f, 1e-6f);
      EXPECT_EQ(a.boneIndex[0], b.boneIndex[0]);
    }
  }
}

// Only levels 1 to 3 are handled; any other level packs positions at width 0, while indices still
// come back exactly.
TEST_F(MeshCompressionTest, OtherLevelsKeepOnlyTheStart) {
  Mesh* source = Sheet(3);
  Mesh* out = RoundTrip(*source, 7);
  ASSERT_EQ(out->GetVertexCount(), 9);
  // Width 0: every coordinate decodes to the smallest of all.
  for (const Vector3f& p : out->GetVertices()) EXPECT_EQ(p, Vector3f(-5, -5, -5));
  EXPECT_EQ(out->GetIndexBuffer(), source->GetIndexBuffer());
}

TEST_F(MeshCompressionTest, EqualTextureCoordinatesDecodeToTheStart) {
  Mesh* mesh = Make();
  const Vector3f positions[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
  ASSERT_TRUE(mesh->SetVertices(positions, 3));
  const Vector2f uv[3] = {Vector2f(0.25f, 0.25f), Vector2f(0.25f, 0.25f), Vector2f(0.25f, 0.25f)};
  ASSERT_TRUE(mesh->SetUV(uv, 3));
  CompressedMesh compressed;
  CompressMesh(compressed, *mesh, 1);
  // All coordinates equal give a range of 0, so width 0 and no bytes, as in the range 0 case
  // above.
  EXPECT_EQ(compressed.m_UV.m_BitSize, 0);
  EXPECT_TRUE(compressed.m_UV.m_Data.empty());
  Mesh* out = RoundTrip(*mesh, 1);
  // A width-0 vector decodes every item to its start, here 0.25.
  EXPECT_EQ(out->GetUV()[2].x, 0.25f);

  // Only second coordinates: reported, and none are stored.
  Mesh* only = Make();
  ASSERT_TRUE(only->SetVertices(positions, 3));
  ASSERT_TRUE(only->SetUV1(uv, 3));
  ConsoleCapture console;
  CompressedMesh dropped;
  CompressMesh(dropped, *only, 1);
  EXPECT_EQ(console.Count("Mesh compression doesn't work on Meshes wich only have a UV1 channel but no UV0 channel. "
                          "UVs will be dropped."),
            1);
  // Nothing is stored for texture coordinates, not even the second channel's.
  EXPECT_EQ(dropped.m_UV.m_NumItems, 0u);
}

// The cases show weights stored as truncated multiples of 31: 0.6 → 18.6 → 18. Bones past the last
// stored weight decode to whatever is left of 31. Three stored 7s total 21, so the fourth bone
// decodes to 10/31. All-zero and NaN weights give the first bone the full 31.
TEST_F(MeshCompressionTest, SkinWeightQuantisation) {
  struct Case {
    float weights[4];
    std::vector<uint32_t> stored;
    std::vector<uint32_t> bones;
    float decoded[4];
  } cases[] = {
      {{1, 0, 0, 0}, {31}, {10}, {1, 0, 0, 0}},
      {{0.5f, 0.5f, 0, 0}, {15, 16}, {10, 11}, {15 / 31.0f, 16 / 31.0f, 0, 0}},
      {{0.25f, 0.25f, 0.25f, 0.25f}, {7, 7, 7}, {10, 11, 12, 13}, {7 / 31.0f, 7 / 31.0f, 7 / 31.0f, 10 / 31.0f}},
      // Three weights below 31 in all: the fourth bone gets the rest.
      {{0.6f, 0.3f, 0.1f, 0}, {18, 9, 3}, {10, 11, 12, 13}, {18 / 31.0f, 9 / 31.0f, 3 / 31.0f, 1 / 31.0f}},
      {{0, 0, 0, 0}, {31}, {10}, {1, 0, 0, 0}},
      // A weight read from a file that is not a number counts as 0.
      {{std::numeric_limits<float>::quiet_NaN(), 0, 0, 0}, {31}, {10}, {1, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    Mesh* mesh = Make();
    const Vector3f position(0, 0, 0);
    ASSERT_TRUE(mesh->SetVertices(&position, 1));
    BoneInfluence influence;
    for (int j = 0; j < 4; ++j) {
      influence.weight[j] = c.weights[j];
      influence.boneIndex[j] = 10 + j;
    }
    ASSERT_TRUE(mesh->SetBoneWeights(&influence, 1));
    CompressedMesh compressed;
    CompressMesh(compressed, *mesh, 1);
    // The packed vectors are sized from their item counts, so a vertex stores only the weights its
    // case lists (one to three), while its bone indices may number four.
    std::vector<uint32_t> stored(compressed.m_Weights.m_NumItems), bones(compressed.m_BoneIndices.m_NumItems);
    compressed.m_Weights.UnpackInts(stored.data());
    compressed.m_BoneIndices.UnpackInts(bones.data());
    EXPECT_EQ(stored, c.stored) << c.weights[0];
    EXPECT_EQ(bones, c.bones);
    Mesh* out = RoundTrip(*mesh, 1);
    for (int j = 0; j < 4; ++j) EXPECT_FLOAT_EQ(out->GetSkin()[0].weight[j], c.decoded[j]) << c.weights[0] << j;
  }
}

TEST_F(MeshCompressionTest, NegativeNormalZKeepsItsSign) {
  Mesh* mesh = Make();
  const Vector3f position(0, 0, 0);
  ASSERT_TRUE(mesh->SetVertices(&position, 1));
  const Vector3f normal = Normalize(Vector3f(0.2f, 0.1f, -1));
  ASSERT_TRUE(mesh->SetNormals(&normal, 1));
  CompressedMesh compressed;
  CompressMesh(compressed, *mesh, 1);
  // A sign bit of 0 marks a negative z.
  EXPECT_EQ(compressed.m_NormalSigns.Get(0), 0u);
  Mesh* out = RoundTrip(*mesh, 1);
  EXPECT_LT(out->GetNormals()[0].z, 0.0f);
  EXPECT_NEAR(out->GetNormals()[0].z, normal.z, 1e-6f);  // a range of 0 keeps x and y exactly
}

// Packed vectors that do not fit together are refused before anything is
// decoded, and the mesh keeps what it had.
TEST_F(MeshCompressionTest, InconsistentVectorsAreRefused) {
  // The base holds only positions, two whole xyz vectors at 20 bits, which decode; each case
  // breaks one part of it.
  auto base = [] {
    CompressedMesh compressed;
    const float positions[6] = {0, 0, 0, 1, 1, 1};
    compressed.m_Vertices.PackFloats(positions, 6, 20, false);
    return compressed;
  };
  struct Case {
    const char* name;
    void (*corrupt)(CompressedMesh&);
    const char* error;
  } cases[] = {
      {"data shorter than the count needs", [](CompressedMesh& c) { c.m_Vertices.m_Data.pop_back(); },
       "the packed vector m_Vertices does not hold what its count and bit size need"},
      {"a count without data at width 0",
       [](CompressedMesh& c) {
         // A count of 2^30 at width 0 needs no data bytes, yet it is refused, so the check does
         // not rest on byte length alone.
         c.m_Triangles.m_NumItems = 0x40000000;
         c.m_Triangles.m_BitSize = 0;
       },
       "the packed vector m_Triangles does not hold what its count and bit size need"},
      {"positions that are not whole vectors",
       [](CompressedMesh& c) {
         // Four floats cannot form whole xyz vectors.
         const float four[4] = {0, 1, 2, 3};
         c.m_Vertices.PackFloats(four, 4, 20, false);
       },
       "the packed positions are not whole vectors"},
      {"texture coordinates of another count",
       [](CompressedMesh& c) {
         const float three[3] = {0, 1, 2};
         // Three floats are one and a half coordinate pairs against two vertices.
         c.m_UV.PackFloats(three, 3, 16, true);
       },
       "the packed texture coordinates do not match the vertex count"},
      {"normals without signs",
       [](CompressedMesh& c) {
         const float xy[4] = {0, 0, 0, 0};
         // Four values give x and y for two normals, but no signs are packed for them.
         c.m_Normals.PackFloats(xy, 4, 8, false);
       },
       "the packed normals do not match the vertex count"},
      {"weights past the last vertex",
       [](CompressedMesh& c) {
         // Three full weights of 31 each close one vertex apiece, one more than the two vertices.
         const uint32_t weights[3] = {31, 31, 31}, bones[3] = {0, 0, 0};
         c.m_Weights.PackInts(weights, 3);
         c.m_BoneIndices.PackInts(bones, 3);
       },
       "the skin weights run past the last vertex"},
      {"weights without their bone indices",
       [](CompressedMesh& c) {
         // Two weights are paired with a single bone index.
         const uint32_t weights[2] = {31, 31}, bones[1] = {0};
         c.m_Weights.PackInts(weights, 2);
         c.m_BoneIndices.PackInts(bones, 1);
       },
       "the skin has fewer bone indices than weights"},
  };
  for (const Case& c : cases) {
    CompressedMesh compressed = base();
    c.corrupt(compressed);
    Mesh* mesh = Make();
    // The mesh starts with one vertex at (7, 7, 7), so a refusal can be seen to leave it
    // untouched.
    const Vector3f kept(7, 7, 7);
    ASSERT_TRUE(mesh->SetVertices(&kept, 1));
    std::string error;
    EXPECT_FALSE(DecompressMesh(compressed, *mesh, error)) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
    ASSERT_EQ(mesh->GetVertexCount(), 1);
    EXPECT_EQ(mesh->GetVertices()[0], kept);
  }
}

}  // namespace
