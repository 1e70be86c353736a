// Combining meshes: strips joined with their windings kept, lists, channel
// defaults for inputs that lack a channel, matrices, skin offsets, and the
// combinations refused with the output left as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshCombiner.h"
#include "Tests/Filters/MeshTestSupport.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Tests/Support/ConsoleCapture.h"

namespace {

class MeshCombinerTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureMeshTestClassesRegistered(); }
  void TearDown() override {
    for (Mesh* mesh : meshes) DestroySingleObject(mesh);
  }
  Mesh* Make(int vertices, const std::vector<uint32_t>& indices, bool strip) {
    meshes.push_back(NewTestMesh());
    Mesh* mesh = meshes.back();
    std::vector<Vector3f> positions;
    for (int i = 0; i < vertices; ++i) positions.push_back(Vector3f(static_cast<float>(i), static_cast<float>(i % 2), 0));
    EXPECT_TRUE(mesh->SetVertices(positions.data(), vertices));
    EXPECT_TRUE(mesh->SetTriangles(indices.data(), static_cast<uint32_t>(indices.size()), 0, strip));
    return mesh;
  }
  static std::vector<uint16_t> Indices(const Mesh& mesh) {
    std::vector<uint16_t> out(mesh.GetIndexBuffer().size() / 2);
    if (!out.empty()) std::memcpy(out.data(), mesh.GetIndexBuffer().data(), out.size() * 2);
    return out;
  }
  std::vector<Mesh*> meshes;
};

TEST_F(MeshCombinerTest, StripsAndListsJoined) {
  struct Case {
    const char* name;
    std::vector<uint32_t> first;
    bool firstStrip;
    std::vector<uint32_t> second;
    bool secondStrip;
    std::vector<uint16_t> merged;
    int strip;
    uint32_t triangles;
    int secondVertices;
  } cases[] = {
      // 4 + 2 joins + 3: the last index of the first, the first of the second (+4).
      {"strips of 4 and 3", {0, 1, 2, 3}, true, {0, 1, 2}, true, {0, 1, 2, 3, 3, 4, 4, 5, 6}, 1, 3, 3},
      // 3 (odd) + 3 joins + 4: the second's first index twice.
      {"strips of 3 and 4", {0, 1, 2}, true, {0, 1, 2, 3}, true, {0, 1, 2, 2, 4, 4, 4, 5, 6, 7}, 1, 3, 4},
      // A list among strips: everything becomes a list, degenerate triples dropped.
      {"strip and list", {0, 1, 2, 2, 3}, true, {0, 1, 2}, false, {0, 1, 2, 4, 5, 6}, 0, 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mesh* a = Make(4, c.first, c.firstStrip);
    Mesh* b = Make(c.secondVertices, c.second, c.secondStrip);
    Mesh* out = Make(0, {}, false);
    CombineMeshes({{a, 0, Matrix4x4f::identity}, {b, 0, Matrix4x4f::identity}}, *out, true, false);
    EXPECT_EQ(Indices(*out), c.merged);
    ASSERT_EQ(out->GetSubMeshCount(), 1u);
    EXPECT_EQ(out->GetSubMesh(0).isTriStrip, c.strip);
    EXPECT_EQ(out->GetSubMesh(0).triangleCount, c.triangles);
    EXPECT_EQ(out->GetSubMesh(0).vertexCount, 4u + c.secondVertices);
    EXPECT_EQ(out->GetVertexCount(), 4 + c.secondVertices);

    // Not merged: one submesh per input, each over its own range.
    CombineMeshes({{a, 0, Matrix4x4f::identity}, {b, 0, Matrix4x4f::identity}}, *out, false, false);
    ASSERT_EQ(out->GetSubMeshCount(), 2u);
    EXPECT_EQ(out->GetSubMesh(1).firstVertex, 4u);
    EXPECT_EQ(out->GetSubMesh(1).vertexCount, static_cast<uint32_t>(c.secondVertices));
    const SubMesh& second = out->GetSubMesh(1);
    EXPECT_EQ(second.firstByte + second.indexCount * 2, out->GetIndexBuffer().size());
  }
}

TEST_F(MeshCombinerTest, ChannelsMatricesAndSkin) {
  Mesh* a = Make(3, {0, 1, 2}, false);
  Mesh* b = Make(3, {0, 1, 2}, false);
  const Vector3f normals[3] = {Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(1, 0, 0)};
  ASSERT_TRUE(b->SetNormals(normals, 3));
  const Vector2f uv[3] = {Vector2f(0.5f, 0.5f), Vector2f(1, 0), Vector2f(0, 1)};
  ASSERT_TRUE(a->SetUV(uv, 3));
  BoneInfluence skin[3];
  for (BoneInfluence& influence : skin) influence.weight[0] = 1, influence.boneIndex[0] = 1;
  Matrix4x4f poses[3];
  ASSERT_TRUE(a->SetBoneWeights(skin, 3));
  a->SetBindposes(poses, 2);
  ASSERT_TRUE(b->SetBoneWeights(skin, 3));
  b->SetBindposes(poses, 3);
  Matrix4x4f scale;
  scale.SetScale(Vector3f(2, 2, 2));
  Mesh* out = Make(0, {}, false);
  CombineMeshes({{a, 0, Matrix4x4f::identity}, {nullptr, 0, Matrix4x4f::identity}, {b, 0, scale}}, *out, false,
                true);
  ASSERT_EQ(out->GetVertexCount(), 6);
  EXPECT_EQ(out->GetSubMeshCount(), 2u);  // the instance without a mesh has none
  EXPECT_EQ(out->GetVertices()[4], Vector3f(2, 2, 0));
  EXPECT_EQ(out->GetNormals()[0], Vector3f(0, 1, 0));  // a's default
  EXPECT_EQ(out->GetNormals()[5], Vector3f(1, 0, 0));  // b's, unit length despite the scale
  EXPECT_EQ(out->GetUV()[0].x, 0.5f);
  EXPECT_EQ(out->GetUV()[3].x, 0.0f);
  EXPECT_EQ(out->GetBindposes().size(), 5u);
  EXPECT_EQ(out->GetSkin()[0].boneIndex[0], 1);
  EXPECT_EQ(out->GetSkin()[3].boneIndex[0], 3);  // b's bones follow a's two bind poses
  EXPECT_EQ(out->GetCollisionTriangles(), (std::vector<uint32_t>{0, 1, 2, 3, 4, 5}));
  // The bounds found while combining are those a recalculation finds.
  const AABB combined = out->GetBounds();
  const AABB firstPart = out->GetSubMesh(0).localAABB, secondPart = out->GetSubMesh(1).localAABB;
  out->RecalculateBounds();
  EXPECT_EQ(combined.GetCenter(), out->GetBounds().GetCenter());
  EXPECT_EQ(combined.GetExtent(), out->GetBounds().GetExtent());
  EXPECT_EQ(combined.GetCenter(), Vector3f(2, 1, 0));
  EXPECT_EQ(firstPart.GetExtent(), out->GetSubMesh(0).localAABB.GetExtent());
  EXPECT_EQ(secondPart.GetCenter(), out->GetSubMesh(1).localAABB.GetCenter());

  // No instances: no submesh unless merged.
  CombineMeshes({}, *out, false, false);
  EXPECT_EQ(out->GetSubMeshCount(), 0u);
  CombineMeshes({}, *out, true, false);
  EXPECT_EQ(out->GetSubMeshCount(), 1u);
}

// Random affine matrices, meshes with and without each channel, positions
// with a negative zero and a NaN: every value combined is the formula's,
// computed here in the same order, and the bounds are those a recalculation
// finds, compared bit for bit.
TEST_F(MeshCombinerTest, EveryValueIsTheFormulasBitForBit) {
  uint32_t state = 20261217u;
  auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  auto real = [&next] { return static_cast<float>(static_cast<int32_t>(next()) - (1 << 23)) / 1048576.0f; };
  std::vector<CombineInstance> instances;
  for (int k = 0; k < 12; ++k) {
    const int n = 1 + static_cast<int>(next() % 30);
    std::vector<uint32_t> indices;
    for (int t = 0; t < n; ++t)
      indices.insert(indices.end(), {uint32_t(t), uint32_t((t + 1) % n), uint32_t((t + 2) % n)});
    Mesh* mesh = Make(n, indices, false);
    std::vector<Vector3f> positions, normals;
    std::vector<Vector4f> tangents;
    std::vector<Vector2f> uv;
    std::vector<ColorRGBA32> colors;
    for (int i = 0; i < n; ++i) {
      positions.push_back(Vector3f(real(), real(), real()));
      normals.push_back(Vector3f(real(), real(), real()));
      tangents.push_back(Vector4f(real(), real(), real(), real()));
      uv.push_back(Vector2f(real(), real()));
      colors.push_back(ColorRGBA32(uint8_t(next()), uint8_t(next()), uint8_t(next()), uint8_t(next())));
    }
    if (k == 4) positions[0].x = -0.0f;
    if (k == 7) positions[size_t(n - 1)].y = std::numeric_limits<float>::quiet_NaN();
    ASSERT_TRUE(mesh->SetVertices(positions.data(), n));
    if (k % 2 == 0) {
      ASSERT_TRUE(mesh->SetNormals(normals.data(), n));
    }
    if (k % 3 == 0) {
      ASSERT_TRUE(mesh->SetTangents(tangents.data(), n));
    }
    if (k % 4 != 1) {
      ASSERT_TRUE(mesh->SetUV(uv.data(), n));
    }
    if (k % 5 == 0) {
      ASSERT_TRUE(mesh->SetColors(colors.data(), n));
    }
    Matrix4x4f matrix = Matrix4x4f::identity;
    for (int row = 0; row < 3; ++row)
      for (int column = 0; column < 4; ++column) matrix.Get(row, column) = real();
    instances.push_back({mesh, 0, matrix});
  }
  auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof(a)) == 0; };
  Mesh* out = Make(0, {}, false);
  for (bool merge : {true, false}) {
    SCOPED_TRACE(merge ? "merged" : "one submesh each");
    CombineMeshes(instances, *out, merge, true);
    size_t v = 0, index = 0, collision = 0;
    uint32_t highest = 0;
    const std::vector<uint16_t> combinedIndices = Indices(*out);
    for (const CombineInstance& instance : instances) {
      const Mesh& mesh = *instance.mesh;
      const float* m = instance.transform.GetPtr();
      float r[3][3];  // columns scaled to length 1
      for (int column = 0; column < 3; ++column) {
        const float* c = m + 4 * column;
        const float length = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
        for (int row = 0; row < 3; ++row) r[row][column] = c[row] / length;
      }
      const uint32_t offset = static_cast<uint32_t>(v);
      for (int i = 0; i < mesh.GetVertexCount(); ++i, ++v) {
        const Vector3f p = mesh.GetVertices()[size_t(i)];
        const Vector3f expected(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                                m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]);
        ASSERT_TRUE(same(out->GetVertices()[v], expected)) << v;
        Vector3f normal(0, 1, 0);
        if (!mesh.GetNormals().empty()) {
          const Vector3f q = mesh.GetNormals()[size_t(i)];
          normal = Vector3f(r[0][0] * q.x + r[0][1] * q.y + r[0][2] * q.z, r[1][0] * q.x + r[1][1] * q.y + r[1][2] * q.z,
                            r[2][0] * q.x + r[2][1] * q.y + r[2][2] * q.z);
        }
        ASSERT_TRUE(same(out->GetNormals()[v], normal)) << v;
        Vector4f tangent(1, 0, 0, 1);
        if (!mesh.GetTangents().empty()) {
          const Vector4f t = mesh.GetTangents()[size_t(i)];
          tangent = Vector4f(r[0][0] * t.x + r[0][1] * t.y + r[0][2] * t.z, r[1][0] * t.x + r[1][1] * t.y + r[1][2] * t.z,
                             r[2][0] * t.x + r[2][1] * t.y + r[2][2] * t.z, t.w);
        }
        ASSERT_TRUE(same(out->GetTangents()[v], tangent)) << v;
        const Vector2f coordinates = mesh.GetUV().empty() ? Vector2f(0, 0) : mesh.GetUV()[size_t(i)];
        ASSERT_TRUE(same(out->GetUV()[v], coordinates)) << v;
        const ColorRGBA32 color = mesh.GetColors().empty() ? ColorRGBA32(255, 255, 255, 255) : mesh.GetColors()[size_t(i)];
        ASSERT_TRUE(same(out->GetColors()[v], color)) << v;
      }
      for (uint16_t source : Indices(mesh)) ASSERT_EQ(combinedIndices[index++], source + offset);
      for (uint32_t source : mesh.GetCollisionTriangles()) {
        ASSERT_EQ(out->GetCollisionTriangles()[collision++], source + offset);
        highest = std::max(highest, source + offset + 1);
      }
    }
    EXPECT_EQ(v, out->GetVertices().size());
    EXPECT_EQ(index, combinedIndices.size());
    EXPECT_EQ(collision, out->GetCollisionTriangles().size());
    EXPECT_EQ(out->GetCollisionVertexCount(), static_cast<int>(highest));
    const AABB combined = out->GetBounds();
    std::vector<AABB> parts;
    for (uint32_t s = 0; s < out->GetSubMeshCount(); ++s) parts.push_back(out->GetSubMesh(s).localAABB);
    out->RecalculateBounds();
    EXPECT_TRUE(same(combined, out->GetBounds()));
    for (uint32_t s = 0; s < out->GetSubMeshCount(); ++s) EXPECT_TRUE(same(parts[s], out->GetSubMesh(s).localAABB)) << s;
  }
}

// Copies of one mesh in a row (facts about a source are found once per run
// of its copies) with signed zeros and NaNs, whose box depends on the order
// the indices name them: each submesh box and the collision count are what
// a recalculation finds, bit for bit.
TEST_F(MeshCombinerTest, RepeatedSourcesKeepTheOrderDependentBoxes) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  Mesh* repeated = Make(4, {0, 1, 2, 2, 3, 0, 1, 3, 2, 3, 1, 0}, false);
  const Vector3f positions[4] = {{0.0f, nan, 1}, {-0.0f, 2, -0.0f}, {nan, -0.0f, 0.0f}, {-0.0f, 0.0f, nan}};
  ASSERT_TRUE(repeated->SetVertices(positions, 4));
  Mesh* other = Make(3, {2, 1, 0}, false);
  Mesh* empty = Make(0, {}, false);  // after the last copy: the bounds stay NaN along z
  ASSERT_FALSE(repeated->GetCollisionTriangles().empty());
  std::vector<CombineInstance> instances;
  for (Mesh* mesh : {repeated, repeated, repeated, other, repeated, empty})
    instances.push_back({mesh, 0, Matrix4x4f::identity});
  auto same = [](const AABB& a, const AABB& b) { return std::memcmp(&a, &b, sizeof(a)) == 0; };
  Mesh* out = Make(0, {}, false);
  for (bool merge : {true, false}) {
    SCOPED_TRACE(merge ? "merged" : "one submesh each");
    CombineMeshes(instances, *out, merge, false);
    ASSERT_EQ(out->GetSubMeshCount(), merge ? 1u : 6u);
    const AABB bounds = out->GetBounds();
    std::vector<AABB> boxes;
    for (uint32_t s = 0; s < out->GetSubMeshCount(); ++s) boxes.push_back(out->GetSubMesh(s).localAABB);
    const std::vector<uint32_t>& collision = out->GetCollisionTriangles();
    ASSERT_EQ(collision.size(), 4 * 12u + 3u);
    EXPECT_EQ(out->GetCollisionVertexCount(), static_cast<int>(*std::max_element(collision.begin(), collision.end()) + 1));
    EXPECT_EQ(collision.back(), 15u);  // the last copy's last index, 0, moved past 4 + 4 + 4 + 3 vertices
    out->RecalculateBounds();
    EXPECT_TRUE(same(bounds, out->GetBounds()));
    for (uint32_t s = 0; s < out->GetSubMeshCount(); ++s) EXPECT_TRUE(same(boxes[s], out->GetSubMesh(s).localAABB)) << s;
  }
}

// Every vertex named, no NaN, and the boxes flat along z at zeros of both
// signs, where a box's centre and extent show which zero the fold kept:
// within one input the index order keeps +0 last and the vertex order -0,
// and across inputs later zeros tie earlier ones. Each box, placed by
// matrices or not, is what a recalculation finds, bit for bit.
TEST_F(MeshCombinerTest, SignedZeroExtremesKeepTheirOrder) {
  Mesh* mixed = Make(3, {1, 2, 0}, false);
  const Vector3f mixedPositions[3] = {{1, 2, 0.0f}, {2, 1, -0.0f}, {3, 3, -0.0f}};
  ASSERT_TRUE(mixed->SetVertices(mixedPositions, 3));
  Mesh* negative = Make(3, {2, 0, 1}, false);
  const Vector3f negativePositions[3] = {{-1, -1, -0.0f}, {-2, 4, -0.0f}, {-0.5f, 2, -0.0f}};
  ASSERT_TRUE(negative->SetVertices(negativePositions, 3));
  Mesh* plain = Make(3, {0, 2, 1}, false);
  const Vector3f plainPositions[3] = {{-3, 1, 0.0f}, {-4, 7, -0.0f}, {-5, 2, 0.0f}};
  ASSERT_TRUE(plain->SetVertices(plainPositions, 3));
  std::vector<CombineInstance> instances;
  for (Mesh* mesh : {mixed, mixed, negative, plain, mixed, negative}) instances.push_back({mesh, 0, Matrix4x4f::identity});
  auto same = [](const AABB& a, const AABB& b) { return std::memcmp(&a, &b, sizeof(a)) == 0; };
  Mesh* out = Make(0, {}, false);
  for (bool useMatrices : {false, true})
    for (bool merge : {true, false}) {
      SCOPED_TRACE(std::string(merge ? "merged" : "one submesh each") + (useMatrices ? ", matrices" : ""));
      CombineMeshes(instances, *out, merge, useMatrices);
      std::vector<AABB> boxes;
      for (uint32_t s = 0; s < out->GetSubMeshCount(); ++s) boxes.push_back(out->GetSubMesh(s).localAABB);
      const AABB bounds = out->GetBounds();
      out->RecalculateBounds();
      EXPECT_TRUE(same(bounds, out->GetBounds()));
      for (uint32_t s = 0; s < out->GetSubMeshCount(); ++s) EXPECT_TRUE(same(boxes[s], out->GetSubMesh(s).localAABB)) << s;
    }
}

// Combining again into the same mesh writes over what it held: a result
// with fewer vertices, or without normals, keeps nothing of the one before,
// and one with more vertices has every value its own.
TEST_F(MeshCombinerTest, CombiningAgainLeavesNothingOfTheLastResult) {
  Mesh* large = Make(7, {0, 1, 2, 3, 4, 5}, false);
  std::vector<Vector3f> normals(7, Vector3f(1, 0, 0));
  ASSERT_TRUE(large->SetNormals(normals.data(), 7));
  Mesh* small = Make(3, {0, 1, 2}, false);
  Matrix4x4f moved;
  moved.SetTranslate(Vector3f(10, 20, 30));
  Mesh* out = Make(0, {}, false);
  struct Case {
    const char* name;
    std::vector<CombineInstance> instances;
  } cases[] = {
      {"two large with normals", {{large, 0, moved}, {large, 0, Matrix4x4f::identity}}},
      {"one small without normals", {{small, 0, moved}}},
      {"small, then large", {{small, 0, Matrix4x4f::identity}, {large, 0, moved}, {large, 0, moved}}},
      {"large, then small", {{large, 0, moved}, {small, 0, moved}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CombineMeshes(c.instances, *out, true, true);
    std::vector<Vector3f> positions, expectedNormals;
    bool anyNormals = false;
    for (const CombineInstance& instance : c.instances) anyNormals |= !instance.mesh->GetNormals().empty();
    for (const CombineInstance& instance : c.instances)
      for (int i = 0; i < instance.mesh->GetVertexCount(); ++i) {
        positions.push_back(instance.transform.MultiplyPoint3(instance.mesh->GetVertices()[size_t(i)]));
        if (anyNormals)
          expectedNormals.push_back(instance.mesh->GetNormals().empty() ? Vector3f(0, 1, 0)
                                                                         : instance.mesh->GetNormals()[size_t(i)]);
      }
    EXPECT_EQ(out->GetVertices(), positions);
    EXPECT_EQ(out->GetNormals(), expectedNormals);
    const AABB bounds = out->GetBounds();
    out->RecalculateBounds();
    EXPECT_EQ(bounds.GetCenter(), out->GetBounds().GetCenter());
    EXPECT_EQ(bounds.GetExtent(), out->GetBounds().GetExtent());
  }
}

TEST_F(MeshCombinerTest, RefusedCombinationsLeaveTheOutput) {
  Mesh* small = Make(3, {0, 1, 2}, false);
  Mesh* large = Make(40000, {0, 1, 2}, false);
  Mesh* out = Make(3, {2, 1, 0}, false);
  // A mesh with 32-bit indices, as only a file can hold one: the 16-bit
  // values 0 0 1 0 2 0 read as the 32-bit 0 1 2.
  Mesh* wide = Make(3, {0, 0, 1, 0, 2, 0}, false);
  std::vector<uint8_t> bytes;
  WriteObjectToVector(*wide, &bytes);
  bytes[4] = 0;   // m_Use16BitIndices
  bytes[16] = 3;  // the submesh's index count
  bytes[24] = 1;  // and its triangle count
  ASSERT_TRUE(ReadObjectFromVector(wide, bytes));
  ASSERT_FALSE(wide->Uses16BitIndices());
  ASSERT_EQ(wide->GetIndexCount(), 3u);
  struct Case {
    std::vector<CombineInstance> instances;
    const char* message;
  } cases[] = {
      {{{small, 0, Matrix4x4f::identity}, {out, 0, Matrix4x4f::identity}},
       "Output mesh can't be the same as one of the input meshes!"},
      {{{small, 1, Matrix4x4f::identity}}, "Submesh index out of range: 1!"},
      {{{large, 0, Matrix4x4f::identity}, {large, 0, Matrix4x4f::identity}},
       "Combining these meshes would give 80000 vertices; a mesh may not have more than 65535."},
      {{{small, 0, Matrix4x4f::identity}, {wide, 0, Matrix4x4f::identity}},
       "Meshes with 32-bit indices can't be combined: the combined mesh has 16-bit indices."},
  };
  for (const Case& c : cases) {
    ConsoleCapture console;
    CombineMeshes(c.instances, *out, true, false);
    EXPECT_EQ(console.Count(c.message), 1) << console.Text();
    EXPECT_EQ(out->GetVertexCount(), 3);
    EXPECT_EQ(Indices(*out), (std::vector<uint16_t>{2, 1, 0}));
  }
}

}  // namespace
