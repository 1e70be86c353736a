// Mesh channels, indices and submeshes: what each setter accepts, what it
// refuses (with its message, leaving the mesh as it was) and how the other
// channels follow a change of the vertex count.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Tests/Filters/MeshTestSupport.h"
#include "Tests/GLSupport/GLCallRecorder.h"
#include "Tests/Support/ConsoleCapture.h"

namespace {

// Vertex i sits at x = i, so an x value tells which source vertex a channel holds.
std::vector<Vector3f> Line(int count) {
  std::vector<Vector3f> positions(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) positions[i] = Vector3f(static_cast<float>(i), 0, 0);
  return positions;
}

// Splits the raw index buffer into entries of GetIndexSize bytes, copying each into the
// low-addressed bytes of a zeroed 32-bit value.
std::vector<uint32_t> IndexBufferValues(const Mesh& mesh) {
  std::vector<uint32_t> values;
  const std::vector<uint8_t>& bytes = mesh.GetIndexBuffer();
  for (size_t i = 0; i < bytes.size(); i += mesh.GetIndexSize()) {
    uint32_t value = 0;
    std::memcpy(&value, &bytes[i], mesh.GetIndexSize());
    values.push_back(value);
  }
  return values;
}

// Has no members of its own; every test runs with the MeshDeviceTest setup.
class MeshTest : public MeshDeviceTest {};

TEST_F(MeshTest, NewMeshHasOneEmptySubmeshAndNoBuffer) {
  Mesh* mesh = MakeMesh();
  EXPECT_EQ(mesh->GetSubMeshCount(), 1u);
  EXPECT_EQ(mesh->GetSubMesh(0).vertexCount, 0u);
  EXPECT_EQ(mesh->GetIndexSize(), 2);
  uint32_t missing = 0;
  // With no vertices there is nothing to upload, so no shared buffer is returned.
  EXPECT_EQ(mesh->GetSharedVBO(kVertexMaskPosition, missing), nullptr);
  EXPECT_EQ(mesh->GetBounds(), AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)));
}

TEST_F(MeshTest, VertexCountLimit) {
  Mesh* mesh = MakeMesh();
  const std::vector<Vector3f> many = Line(65536);
  {
    ConsoleCapture console;
    // 65535 vertices are accepted without a warning; one more is refused.
    EXPECT_TRUE(mesh->SetVertices(many.data(), 65535));
    EXPECT_EQ(console.Count("Mesh.vertices is too large"), 0);
  }
  ConsoleCapture console;
  EXPECT_FALSE(mesh->SetVertices(many.data(), 65536));
  EXPECT_EQ(console.Count("Mesh.vertices is too large. A mesh may not have more than 65000 vertices."), 1);
  // The refused call leaves the earlier 65535 vertices in place; the last one's x of 65534 shows
  // they were neither truncated nor replaced.
  EXPECT_EQ(mesh->GetVertexCount(), 65535);
  EXPECT_EQ(mesh->GetVertices().back().x, 65534.0f);
}

TEST_F(MeshTest, ChangingTheVertexCountPadsTheOtherChannels) {
  Mesh* mesh = MakeMesh();
  // The two points (0,0,0) and (2,4,0) give a box with centre (1,2,0) and half-size (1,2,0).
  const std::vector<Vector3f> positions = {Vector3f(0, 0, 0), Vector3f(2, 4, 0)};
  ASSERT_TRUE(mesh->SetVertices(positions.data(), 2));
  // Positions on an empty mesh compute the bounds.
  EXPECT_EQ(mesh->GetBounds(), AABB(Vector3f(1, 2, 0), Vector3f(1, 2, 0)));
  const Vector3f normals[2] = {Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
  const ColorRGBA colors[2] = {ColorRGBA(1, 0, 0, 1), ColorRGBA(0.5f, 0.25f, 2.0f, -1.0f)};
  const Vector2f uv[2] = {Vector2f(0.5f, 0.5f), Vector2f(1, 1)};
  const Vector4f tangents[2] = {Vector4f(1, 0, 0, 1), Vector4f(0, 0, 1, -1)};
  ASSERT_TRUE(mesh->SetNormals(normals, 2));
  ASSERT_TRUE(mesh->SetColors(colors, 2));
  ASSERT_TRUE(mesh->SetUV(uv, 2));
  ASSERT_TRUE(mesh->SetTangents(tangents, 2));
  // Float colours: clamped, times 255, plus 0.5, truncated.
  EXPECT_EQ(mesh->GetColors()[1], ColorRGBA32(128, 64, 255, 0));

  const std::vector<Vector3f> more = Line(4);
  // Growing to four vertices pads each filled channel: normals and tangents repeat their last
  // element, colours pad with white and uv pads with zeros. Channels that were empty stay empty.
  ASSERT_TRUE(mesh->SetVertices(more.data(), 4));
  EXPECT_EQ(mesh->GetNormals()[3], Vector3f(0, 1, 0));
  EXPECT_EQ(mesh->GetTangents()[2].w, -1.0f);
  EXPECT_EQ(mesh->GetColors()[2], ColorRGBA32(255, 255, 255, 255));
  EXPECT_EQ(mesh->GetUV()[3].x, 0.0f);
  EXPECT_TRUE(mesh->GetUV1().empty());
  // A mesh that had positions keeps its bounds.
  EXPECT_EQ(mesh->GetBounds(), AABB(Vector3f(1, 2, 0), Vector3f(1, 2, 0)));
  // Shrinking truncates the other channels and keeps their leading elements.
  ASSERT_TRUE(mesh->SetVertices(more.data(), 1));
  EXPECT_EQ(mesh->GetNormals().size(), 1u);
  EXPECT_EQ(mesh->GetNormals()[0], Vector3f(1, 0, 0));
}

TEST_F(MeshTest, ChannelSettersRefuseWrongLengths) {
  Mesh* mesh = MakeMesh();
  FillQuad(*mesh, 0, 0, 1, 1);
  const Vector3f normals[4] = {Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1)};
  // Four normals match the quad's four vertices; each setter below receives three elements.
  ASSERT_TRUE(mesh->SetNormals(normals, 4));
  const Vector2f uv[3] = {};
  const ColorRGBA colors[3] = {};
  const Vector4f tangents[3] = {};
  const BoneInfluence skin[3] = {};
  struct Case {
    const char* message;
    std::function<bool()> set;
  } cases[] = {
      {"Mesh.normals is out of bounds.", [&] { return mesh->SetNormals(normals, 3); }},
      {"Mesh.uv is out of bounds.", [&] { return mesh->SetUV(uv, 3); }},
      {"Mesh.uv1 is out of bounds.", [&] { return mesh->SetUV1(uv, 3); }},
      {"Mesh.colors is out of bounds.", [&] { return mesh->SetColors(colors, 3); }},
      {"Mesh.tangents is out of bounds.", [&] { return mesh->SetTangents(tangents, 3); }},
      {"Mesh.boneWeights is out of bounds.", [&] { return mesh->SetBoneWeights(skin, 3); }},
  };
  for (const Case& c : cases) {
    ConsoleCapture console;
    EXPECT_FALSE(c.set()) << c.message;
    EXPECT_EQ(console.Count(std::string(c.message) +
                            " The supplied array needs to be the same size as the Mesh.vertices array."),
              1)
        << console.Text();
  }
  // Refused calls leave every channel as it was: normals keep four elements and uv stays empty.
  EXPECT_EQ(mesh->GetNormals().size(), 4u);
  EXPECT_TRUE(mesh->GetUV().empty());

  // An empty array empties the channel and marks nothing.
  uint32_t missing = 0;
  // Uploading first clears the dirty flag, so the check after SetNormals shows that emptying a
  // channel marks nothing.
  ASSERT_NE(mesh->GetSharedVBO(kVertexMaskPosition | kVertexMaskNormal, missing), nullptr);
  ASSERT_FALSE(mesh->IsVertexDataDirty());
  EXPECT_TRUE(mesh->SetNormals(nullptr, 0));
  EXPECT_TRUE(mesh->GetNormals().empty());
  EXPECT_FALSE(mesh->IsVertexDataDirty());
}

// SetIndices over a mesh of two submeshes (0 1 2 | 3 4 5) with 16- and
// 32-bit sources, lists and strips, growing and shrinking submesh 0.
TEST_F(MeshTest, SetIndicesTable) {
  // triangleCount skips degenerate strip triples: {0,1,2,2,3} gives (0,1,2), (1,2,2) and (2,2,3)
  // and keeps only the first. The vertex range runs from the smallest to the largest index, so
  // {5,4} has no triangle but still spans vertices 4 to 5.
  struct Case {
    const char* name;
    bool source16, strip;
    std::vector<uint32_t> indices;
    uint32_t triangles;
    uint32_t firstVertex, vertexCount;
  } cases[] = {
      {"same size, 32-bit list", false, false, {2, 1, 0}, 1, 0, 3},
      {"grows, 16-bit list", true, false, {0, 1, 2, 2, 1, 5}, 2, 0, 6},
      {"shrinks to nothing", true, false, {}, 0, 0, 0},
      {"grows, 32-bit strip", false, true, {1, 2, 3, 4}, 2, 1, 4},
      {"strip with a repeated index", true, true, {0, 1, 2, 2, 3}, 1, 0, 4},
      {"shrinks, 32-bit strip", false, true, {5, 4}, 0, 4, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mesh* mesh = MakeMesh();
    const std::vector<Vector3f> positions = Line(6);
    ASSERT_TRUE(mesh->SetVertices(positions.data(), 6));
    mesh->SetSubMeshCount(2);
    const uint16_t first[3] = {0, 1, 2}, second[3] = {3, 4, 5};
    ASSERT_TRUE(mesh->SetTrianglesFrom16Bit(first, 3, 0, false));
    ASSERT_TRUE(mesh->SetTrianglesFrom16Bit(second, 3, 1, false));

    // The 16-bit source is built from the same values, so one list serves both widths.
    std::vector<uint16_t> narrow(c.indices.begin(), c.indices.end());
    const void* source = c.source16 ? static_cast<const void*>(narrow.data()) : c.indices.data();
    const int flags = (c.source16 ? Mesh::kIndicesAre16Bit : 0) | (c.strip ? Mesh::kIndicesAreStrip : 0);
    // An empty case passes null with count 0, which is accepted, unlike null with count 3.
    ASSERT_TRUE(mesh->SetIndices(c.indices.empty() ? nullptr : source, static_cast<uint32_t>(c.indices.size()), 0,
                                 flags));
    const SubMesh& submesh = mesh->GetSubMesh(0);
    EXPECT_EQ(submesh.indexCount, c.indices.size());
    // Strips are recorded as 2 in isTriStrip and lists as 0.
    EXPECT_EQ(submesh.isTriStrip, c.strip ? 2 : 0);
    EXPECT_EQ(submesh.triangleCount, c.triangles);
    EXPECT_EQ(submesh.firstVertex, c.firstVertex);
    EXPECT_EQ(submesh.vertexCount, c.vertexCount);
    // Submesh 1 moves by the difference and keeps its indices.
    EXPECT_EQ(mesh->GetSubMesh(1).firstByte, c.indices.size() * 2);
    std::vector<uint32_t> expected = c.indices;
    expected.insert(expected.end(), {3, 4, 5});
    // Submesh 0's new indices come first, then submesh 1's unchanged 3, 4, 5.
    EXPECT_EQ(IndexBufferValues(*mesh), expected);
    std::vector<uint32_t> triangles;
    ASSERT_TRUE(mesh->GetTriangles(1, triangles));
    EXPECT_EQ(triangles, (std::vector<uint32_t>{3, 4, 5}));
  }
}

TEST_F(MeshTest, StripsUnrollWithTheirWindingAndSkipDegenerateTriples) {
  Mesh* mesh = MakeMesh();
  const std::vector<Vector3f> positions = Line(5);
  ASSERT_TRUE(mesh->SetVertices(positions.data(), 5));
  const uint32_t strip[7] = {0, 1, 2, 3, 3, 3, 4};
  // The triples are (0,1,2), (1,2,3), (2,3,3), (3,3,3) and (3,3,4); the last three repeat an index
  // and are skipped, leaving two triangles.
  ASSERT_TRUE(mesh->SetTriangles(strip, 7, 0, true));
  EXPECT_EQ(mesh->GetSubMesh(0).triangleCount, 2u);
  std::vector<uint32_t> triangles;
  ASSERT_TRUE(mesh->GetTriangles(0, triangles));
  // Triple 0 as it is, triple 1 (odd) with its first two swapped.
  EXPECT_EQ(triangles, (std::vector<uint32_t>{0, 1, 2, 2, 1, 3}));
  std::vector<uint32_t> asStrip;
  ASSERT_TRUE(mesh->GetTriangleStrip(0, asStrip));
  // The strip is kept as given and returned unchanged, degenerate entries included.
  EXPECT_EQ(asStrip, std::vector<uint32_t>(strip, strip + 7));
  // Collision triangles follow the strip converted to a list.
  EXPECT_EQ(mesh->GetCollisionTriangles(), triangles);
  // Vertex 4 appears only in skipped triples, and the count is 4 against 5 positions.
  EXPECT_EQ(mesh->GetCollisionVertexCount(), 4);
}

TEST_F(MeshTest, SetIndicesRefusals) {
  Mesh* mesh = MakeMesh();
  FillQuad(*mesh, 0, 0, 1, 1);
  // A copy of the quad's indices, used to show that each refused call leaves the buffer untouched.
  const std::vector<uint8_t> before = mesh->GetIndexBuffer();
  const uint32_t four[4] = {0, 1, 2, 3}, outside[3] = {0, 1, 4};
  // The quad has one submesh and four vertices, so submesh 1 and index 4 are out of range.
  struct Case {
    const void* indices;
    uint32_t count, submesh;
    int flags;
    const char* message;
  } cases[] = {
      {nullptr, 3, 0, 0, "failed setting triangles. triangles is NULL"},
      {four, 3, 1, 0, "Failed setting triangles. Submesh index is out of bounds."},
      {four, 4, 0, 0, "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3."},
      {outside, 3, 0, 0, "Failed setting triangles. Some indices are referencing out of bounds vertices."},
  };
  for (const Case& c : cases) {
    ConsoleCapture console;
    EXPECT_FALSE(mesh->SetIndices(c.indices, c.count, c.submesh, c.flags)) << c.message;
    EXPECT_EQ(console.Count(c.message), 1) << console.Text();
    EXPECT_EQ(mesh->GetIndexBuffer(), before);
  }
  ConsoleCapture console;
  // out starts with one element, to show that a failed read still clears it.
  std::vector<uint32_t> out{7};
  EXPECT_FALSE(mesh->GetTriangles(3, out));
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(console.Count("Failed getting triangles. Submesh index is out of bounds."), 1);
  // Fewer positions than the indices reference are refused too.
  const std::vector<Vector3f> three = Line(3);
  EXPECT_FALSE(mesh->SetVertices(three.data(), 3));
  EXPECT_EQ(console.Count("Mesh.vertices is too small."), 1);
  // The refused call keeps the quad's four positions.
  EXPECT_EQ(mesh->GetVertexCount(), 4);
}

TEST_F(MeshTest, SubmeshCountCutsAndExtendsTheIndexBuffer) {
  Mesh* mesh = MakeMesh();
  FillQuad(*mesh, 0, 0, 1, 1);
  uint32_t missing = 0;
  // Taking the shared buffer first clears the index dirty flag, so the flag seen after
  // SetSubMeshCount comes from that call.
  ASSERT_NE(mesh->GetSharedVBO(kVertexMaskPosition, missing), nullptr);
  ASSERT_FALSE(mesh->IsIndicesDirty());
  mesh->SetSubMeshCount(3);
  EXPECT_EQ(mesh->GetSubMeshCount(), 3u);
  for (uint32_t i = 1; i < 3; ++i) {
    // The quad's six 16-bit indices end at byte 12, where the new empty submeshes start.
    EXPECT_EQ(mesh->GetSubMesh(i).firstByte, 12u);
    EXPECT_EQ(mesh->GetSubMesh(i).indexCount, 0u);
  }
  // The shared buffer holds a pointer into the index buffer: it is handed
  // the indices again on the next request.
  EXPECT_TRUE(mesh->IsIndicesDirty());
  const uint16_t triangle[3] = {1, 2, 3};
  ASSERT_TRUE(mesh->SetTrianglesFrom16Bit(triangle, 3, 2, false));
  // The quad's 6 indices plus the 3 of submesh 2.
  EXPECT_EQ(mesh->GetIndexCount(), 9u);
  mesh->SetSubMeshCount(1);
  // Cutting to one submesh drops the indices of the removed submeshes.
  EXPECT_EQ(mesh->GetIndexCount(), 6u);
  mesh->SetSubMeshCount(0);
  EXPECT_EQ(mesh->GetIndexCount(), 0u);
  // With no submeshes left, no shared buffer is returned.
  EXPECT_EQ(mesh->GetSharedVBO(kVertexMaskPosition, missing), nullptr);
}

TEST_F(MeshTest, SharedBufferFollowsTheChannelsAsked) {
  Mesh* mesh = MakeMesh();
  FillQuad(*mesh, 0, 0, 1, 1);
  const Vector2f uv[4] = {Vector2f(0, 0), Vector2f(0, 1), Vector2f(1, 1), Vector2f(1, 0)};
  ASSERT_TRUE(mesh->SetUV(uv, 4));
  uint32_t missing = 0;
  VBO* vbo = mesh->GetSharedVBO(kVertexMaskPosition | kVertexMaskNormal, missing);
  ASSERT_NE(vbo, nullptr);
  // The quad has no normals, so they are reported missing; the stride holds only the three
  // position floats.
  EXPECT_EQ(missing, kVertexMaskNormal);
  EXPECT_EQ(vbo->GetStride(), 12);
  // The second texture coordinates come from the first; not missing.
  EXPECT_EQ(mesh->GetSharedVBO(kVertexMaskPosition | kVertexMaskTexCoord1, missing), vbo);
  EXPECT_EQ(missing, 0u);
  // 12 bytes of position plus 8 for the added texture coordinates.
  EXPECT_EQ(vbo->GetStride(), 20);
  VertexStreams streams;
  vbo->MapVertexStreamsForRead(streams);
  float u = -1;
  // Vertex 2's second texture coordinates sit at offset 2 × stride and hold uv[2].x = 1.
  std::memcpy(&u, static_cast<uint8_t*>(streams.channel[kVertexChannelTexCoord1]) + 2 * 20, 4);
  vbo->UnmapVertexStreams();
  EXPECT_EQ(u, 1.0f);
  // The uploaded set only grows: asking for positions alone keeps the rest.
  EXPECT_EQ(mesh->GetSharedVBO(kVertexMaskPosition, missing), vbo);
  EXPECT_EQ(vbo->GetStride(), 20);
  // A clean mesh uploads nothing.
  {
    GLCallRecorder recorder;
    mesh->GetSharedVBO(kVertexMaskPosition | kVertexMaskTexCoord1, missing);
    EXPECT_EQ(recorder.Count("BufferData"), 0);
  }
  // Colours asked for are filled white, and stay in the mesh.
  EXPECT_TRUE(mesh->GetColors().empty());
  mesh->GetSharedVBO(kVertexMaskColor, missing);
  EXPECT_EQ(missing, 0u);
  ASSERT_EQ(mesh->GetColors().size(), 4u);
  EXPECT_EQ(mesh->GetColors()[3], ColorRGBA32(255, 255, 255, 255));
  // The 4-byte colours bring the stride from 20 to 24.
  EXPECT_EQ(vbo->GetStride(), 24);
  // A change uploads again.
  {
    GLCallRecorder recorder;
    mesh->SetUV(uv, 4);
    mesh->GetSharedVBO(kVertexMaskPosition, missing);
    EXPECT_EQ(recorder.Count("BufferData"), 1);
  }
}

TEST_F(MeshTest, SkinCaches) {
  Mesh* mesh = MakeMesh();
  const std::vector<Vector3f> positions = Line(3);
  ASSERT_TRUE(mesh->SetVertices(positions.data(), 3));
  BoneInfluence skin[3];
  skin[0].weight[0] = 0.25f, skin[0].weight[1] = 0.25f, skin[0].boneIndex[0] = 2, skin[0].boneIndex[1] = 7;
  skin[1].weight[2] = 1.0f, skin[1].boneIndex[0] = 4, skin[1].boneIndex[2] = 9;  // no weight on the first two
  skin[2].weight[0] = 1.0f, skin[2].boneIndex[0] = 1;
  ASSERT_TRUE(mesh->SetBoneWeights(skin, 3));
  // The largest index present: 9, in vertex 1's third slot.
  EXPECT_EQ(mesh->GetMaxBoneIndex(), 9);
  const int32_t* one = static_cast<const int32_t*>(mesh->GetBoneInfluences(1));
  ASSERT_NE(one, nullptr);
  // The one-influence cache holds each vertex's first bone index, here 4, even though its weight
  // is 0.
  EXPECT_EQ(one[1], 4);
  const BoneInfluence2* two = static_cast<const BoneInfluence2*>(mesh->GetBoneInfluences(2));
  ASSERT_NE(two, nullptr);
  // The two-influence cache rescales the first two weights so they sum to 1: 0.25 and 0.25 become
  // 0.5 each.
  EXPECT_FLOAT_EQ(two[0].weight[0], 0.5f);
  EXPECT_FLOAT_EQ(two[0].weight[1], 0.5f);
  EXPECT_EQ(two[0].boneIndex[1], 7);
  // A zero sum keeps the vertex on its first bone, never NaN.
  EXPECT_EQ(two[1].weight[0], 1.0f);
  EXPECT_EQ(two[1].weight[1], 0.0f);
  EXPECT_EQ(two[1].boneIndex[0], 4);
  // With four influences the skin itself is returned, not a copy; a count of 3 has no cache.
  EXPECT_EQ(mesh->GetBoneInfluences(4), mesh->GetSkin().data());
  EXPECT_EQ(mesh->GetBoneInfluences(3), nullptr);
  // Clearing the skin drops the caches and resets the maximum bone index.
  ASSERT_TRUE(mesh->SetBoneWeights(nullptr, 0));
  EXPECT_EQ(mesh->GetBoneInfluences(2), nullptr);
  EXPECT_EQ(mesh->GetMaxBoneIndex(), 0);
}

TEST_F(MeshTest, RecalculateNormalsWeighsByArea) {
  Mesh* mesh = MakeMesh();
  // Two triangles sharing vertices 0 and 1: a large one in the x-y plane,
  // a small one in the x-z plane; vertex 4 is used by none.
  const Vector3f positions[5] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 4, 0), Vector3f(0, 0, -1),
                                 Vector3f(5, 5, 5)};
  ASSERT_TRUE(mesh->SetVertices(positions, 5));
  const uint16_t triangles[6] = {0, 1, 2, 0, 1, 3};
  ASSERT_TRUE(mesh->SetTrianglesFrom16Bit(triangles, 6, 0, false));
  mesh->RecalculateNormals();
  const std::vector<Vector3f>& normals = mesh->GetNormals();
  ASSERT_EQ(normals.size(), 5u);
  // Face normals (unnormalised): (0, 0, 4) and (0, 1, 0).
  const Vector3f shared = Vector3f(0, 1, 4) / std::sqrt(17.0f);
  EXPECT_TRUE(CompareApproximately(normals[0], shared, 1e-6f));
  EXPECT_TRUE(CompareApproximately(normals[1], shared, 1e-6f));
  EXPECT_TRUE(CompareApproximately(normals[2], Vector3f(0, 0, 1), 1e-6f));
  EXPECT_TRUE(CompareApproximately(normals[3], Vector3f(0, 1, 0), 1e-6f));
  // Vertex 4 is in no triangle and gets a zero normal.
  EXPECT_EQ(normals[4], Vector3f(0, 0, 0));
}

TEST_F(MeshTest, CopyTransformedScalesPositionsAndKeepsUnitNormals) {
  Mesh* source = MakeMesh();
  FillQuad(*source, 0, 0, 1, 2);
  const Vector3f normals[4] = {Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 0)};
  ASSERT_TRUE(source->SetNormals(normals, 4));
  Matrix4x4f scale;
  scale.SetScale(Vector3f(2, 2, 2));
  Mesh* copy = MakeMesh();
  source->CopyTransformed(scale, *copy);
  // Vertex 2 comes out at (2,4,0), twice its source position.
  EXPECT_EQ(copy->GetVertices()[2], Vector3f(2, 4, 0));
  // Normals are renormalised after scaling, and the zero normal stays zero.
  EXPECT_TRUE(CompareApproximately(copy->GetNormals()[0], Vector3f(0, 0, 1), 1e-6f));
  EXPECT_EQ(copy->GetNormals()[3], Vector3f(0, 0, 0));
  // The copy's bounds equal the source's untransformed bounds, not the scaled ones.
  EXPECT_EQ(copy->GetBounds(), source->GetBounds());
  EXPECT_EQ(copy->GetIndexBuffer(), source->GetIndexBuffer());
  // The copy is marked for upload.
  EXPECT_TRUE(copy->IsVertexDataDirty());
}

}  // namespace
