// The stored form of a mesh: the exact bytes of a small plain mesh and of a
// compressed one, the matrix order, round trips, and what reading does with
// counts that do not fit together.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Tests/Filters/MeshTestSupport.h"
#include "Tests/Support/ByteBuilder.h"
#include "Tests/Support/ConsoleCapture.h"

namespace {

// Every mesh made through Make is recorded so that TearDown destroys it, including meshes that
// were read back.
class MeshStoredFormTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureMeshTestClassesRegistered(); }
  void TearDown() override {
    for (Mesh* mesh : meshes) DestroySingleObject(mesh);
  }
  Mesh* Make() {
    meshes.push_back(NewTestMesh());
    return meshes.back();
  }
  // One submesh whose three 16-bit indices 0,1,2 make a single triangle over three vertices.
  Mesh* Triangle() {
    Mesh* mesh = Make();
    const Vector3f positions[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    EXPECT_TRUE(mesh->SetVertices(positions, 3));
    const uint16_t indices[3] = {0, 1, 2};
    EXPECT_TRUE(mesh->SetIndices(indices, 3, 0, Mesh::kIndicesAre16Bit));
    return mesh;
  }
  std::vector<uint8_t> Write(Mesh& mesh) {
    std::vector<uint8_t> bytes;
    WriteObjectToVector(mesh, &bytes);
    return bytes;
  }
  std::vector<Mesh*> meshes;
};

void EmptyFloatVector(ByteBuilder& b) { b.Int32(0).Float(0).Float(0).Int32(0).Byte(0).Align(); }
// An empty packed integer vector, which is the same as the float one without the two floats.
void EmptyIntVector(ByteBuilder& b) { b.Int32(0).Int32(0).Byte(0).Align(); }

// The part that comes before the compression byte, which the plain and compressed forms share. The
// six floats are the triangle's box, with centre (0.5, 0.5, 0) and half-size (0.5, 0.5, 0), the
// same numbers that Tail writes for m_LocalAABB.
void Head(ByteBuilder& b) {
  b.String("");   // m_Name
  b.Int32(1);     // m_Use16BitIndices
  b.Int32(1);     // one submesh
  b.Int32(0).Int32(3).Int32(0).Int32(1).Int32(0).Int32(3);
  b.Float(0.5f).Float(0.5f).Float(0).Float(0.5f).Float(0.5f).Float(0);
}

void Tail(ByteBuilder& b) {
  b.Float(0.5f).Float(0.5f).Float(0).Float(0.5f).Float(0.5f).Float(0);  // m_LocalAABB
  b.Int32(0);                                                            // m_Colors
  b.Int32(0);                                                            // m_CollisionTriangles
  b.Int32(0).Int32(0);  // m_CollisionVertexCount, m_MeshUsageFlags
}

TEST_F(MeshStoredFormTest, PlainTriangleBytes) {
  ByteBuilder b;
  Head(b);
  b.Byte(0).Align();                                                  // m_MeshCompression
  b.Int32(6).UInt16(0).UInt16(1).UInt16(2).Align();                   // m_IndexBuffer: 6 bytes, 2 of padding
  // The vertex count 3 is followed by nine floats, which are the three positions in order.
  b.Int32(3).Float(0).Float(0).Float(0).Float(1).Float(0).Float(0).Float(0).Float(1).Float(0);
  for (int i = 0; i < 6; ++i) b.Int32(0);  // skin, bind poses, uv, uv1, tangents, normals
  for (int i = 0; i < 5; ++i) EmptyFloatVector(b);
  for (int i = 0; i < 5; ++i) EmptyIntVector(b);
  Tail(b);
  const std::vector<uint8_t> bytes = Write(*Triangle());
  // Comparing hex dumps makes a failure show the bytes that differ.
  EXPECT_EQ(HexDump(bytes), HexDump(b.Bytes()));
  // The index buffer's count lies 3 bytes after the compression byte.
  EXPECT_EQ(bytes[4 + 4 + 4 + 48 + 4], 6);
}

TEST_F(MeshStoredFormTest, CompressedTriangleBytesAndReadBack) {
  Mesh* mesh = Triangle();
  mesh->SetMeshCompression(1);
  ByteBuilder b;
  Head(b);
  b.Byte(1).Align();
  // There are eight arrays: the index buffer, the vertices, and the six arrays listed in the plain
  // test.
  for (int i = 0; i < 8; ++i) b.Int32(0);  // every plain array empty, the index buffer too
  // Positions, 20 bits each: the two 1.0 values are all ones, at bits 60
  // and 140 of 180.
  std::vector<uint8_t> packed(23, 0);
  packed[7] = packed[17] = 0xF0;
  packed[8] = packed[9] = packed[18] = packed[19] = 0xFF;
  // Nine values (three vertices of three floats) at 20 bits each make 180 bits, which round up to
  // 23 bytes.
  b.Int32(9).Float(1).Float(0).Int32(23).Raw(packed.data(), packed.size()).Align().Byte(20).Align();
  for (int i = 0; i < 4; ++i) EmptyFloatVector(b);
  for (int i = 0; i < 4; ++i) EmptyIntVector(b);
  b.Int32(3).Int32(1).Byte(0x24).Align().Byte(2).Align();  // indices 0 1 2 in 2 bits each
  Tail(b);
  const std::vector<uint8_t> bytes = Write(*mesh);
  // The bytes are asserted rather than expected, so that reading back never runs on a wrong
  // layout.
  ASSERT_EQ(HexDump(bytes), HexDump(b.Bytes()));

  Mesh* read = Make();
  ConsoleCapture console;
  ASSERT_TRUE(ReadObjectFromVector(read, bytes));
  // A valid compressed mesh must read back without writing anything to the console.
  EXPECT_EQ(console.Text(), "");
  EXPECT_EQ(read->GetVertices(), mesh->GetVertices());
  EXPECT_EQ(read->GetIndexBuffer(), mesh->GetIndexBuffer());
  EXPECT_EQ(read->GetMeshCompression(), 1);
  EXPECT_EQ(read->GetSubMesh(0).triangleCount, 1u);
}

TEST_F(MeshStoredFormTest, BindPosesAreStoredRowByRowAndSurviveCompression) {
  Mesh* mesh = Triangle();
  Matrix4x4f pose;
  for (int i = 0; i < 16; ++i) pose.GetPtr()[i] = static_cast<float>(i);
  mesh->SetBindposes(&pose, 1);
  std::vector<uint8_t> bytes = Write(*mesh);
  // The offset is traced through PlainTriangleBytes: the 48 bytes are the submesh's six ints and
  // six floats, 8 is the six index bytes padded, 36 is nine position floats, and the last two
  // fours are the empty skin's count and the bind poses' count.
  const size_t start = 4 + 4 + 4 + 48 + 4 + 4 + 8 + 4 + 36 + 4 + 4;  // up to the bind poses' elements
  for (int i = 0; i < 16; ++i) {
    float value = -1;
    std::memcpy(&value, &bytes[start + 4 * i], 4);
    // Stored element i holds the matrix's element (i % 4) * 4 + i / 4, so stored 1 reads 4.0 and
    // stored 4 reads 1.0.
    EXPECT_EQ(value, static_cast<float>((i % 4) * 4 + i / 4)) << i;
  }
  for (int level : {0, 2}) {
    mesh->SetMeshCompression(level);
    bytes = Write(*mesh);
    Mesh* read = Make();
    ASSERT_TRUE(ReadObjectFromVector(read, bytes));
    ASSERT_EQ(read->GetBindposes().size(), 1u);
    // The 64 bytes are the sixteen floats, compared bit for bit.
    EXPECT_EQ(std::memcmp(read->GetBindposes()[0].GetPtr(), pose.GetPtr(), 64), 0) << level;
  }
}

// Reading refuses data whose counts do not fit together: one message, and
// the mesh is left empty rather than half-read.
TEST_F(MeshStoredFormTest, InconsistentDataIsRefusedOnce) {
  typedef void (*MeshChange)(Mesh&);
  typedef void (*ByteChange)(std::vector<uint8_t>&);
  // Either hook may be null: the first changes the mesh before it is written, and the second
  // changes the written bytes.
  struct Case {
    const char* name;
    int compression;
    MeshChange beforeWriting;
    // In the collision case, bytes.size() - 8 is where m_CollisionVertexCount starts (see Tail),
    // and 4 is more than the three vertices. A bit size of 9 needs 27 bits for three indices, but
    // only one byte is stored.
    ByteChange afterWriting;
    const char* reason;
  } cases[] = {
      {"index past the vertices", 0, [](Mesh& mesh) { mesh.IndexBufferForWriting()[4] = 9; }, nullptr,
       "an index refers past the last vertex"},
      {"submesh past the index buffer", 0,
       [](Mesh& mesh) {
         mesh.SetSubMeshCount(2);
         // The buffer is counted in bytes: three 16-bit indices take six bytes, so four bytes hold
         // two indices, and two submeshes cannot both end at its end.
         mesh.IndexBufferForWriting().resize(4);
       },
       nullptr, "the submeshes do not end at the end of the index buffer"},
      {"normals of another length", 0, [](Mesh& mesh) { mesh.NormalsForWriting().resize(2); }, nullptr,
       "the normals channel does not have one element per vertex"},
      {"odd index buffer", 0, [](Mesh& mesh) { mesh.IndexBufferForWriting().push_back(0); }, nullptr,
       "the index buffer is not a whole number of indices"},
      {"collision vertex count past the vertices", 0, nullptr,
       [](std::vector<uint8_t>& bytes) { bytes[bytes.size() - 8] = 4; },
       "the collision vertex count exceeds the vertices"},
      // The indices' bit size lies 44 bytes before the end of a mesh without
      // colours and collision triangles.
      {"compressed indices with a wrong bit size", 1, nullptr,
       [](std::vector<uint8_t>& bytes) { bytes[bytes.size() - 44] = 9; },
       "the packed vector m_Triangles does not hold what its count and bit size need"},
      {"compressed indices wider than 32 bits", 1, nullptr,
       [](std::vector<uint8_t>& bytes) { bytes[bytes.size() - 44] = 40; },
       "the packed vector m_Triangles does not hold what its count and bit size need"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mesh* mesh = Triangle();
    // The name appears in the expected message.
    mesh->SetName("broken");
    mesh->SetMeshCompression(c.compression);
    if (c.beforeWriting) c.beforeWriting(*mesh);
    std::vector<uint8_t> bytes = Write(*mesh);
    if (c.afterWriting) c.afterWriting(bytes);
    Mesh* read = Make();
    ConsoleCapture console;
    // The return value is not checked; the test judges the read by the console and the resulting
    // mesh.
    ReadObjectFromVector(read, bytes);
    EXPECT_EQ(console.Count("Mesh 'broken' has inconsistent data and is loaded empty: " + std::string(c.reason)), 1)
        << console.Text();
    // Exactly one message is allowed, with no second report from a later check.
    EXPECT_EQ(console.Count("inconsistent data"), 1);
    EXPECT_EQ(read->GetVertexCount(), 0);
    EXPECT_EQ(read->GetIndexCount(), 0u);
    // An empty mesh still keeps one submesh.
    EXPECT_EQ(read->GetSubMeshCount(), 1u);
  }
}

TEST_F(MeshStoredFormTest, CopyThroughSerializationKeepsTheMesh) {
  Mesh* mesh = Triangle();
  const Vector3f normals[3] = {Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, -1)};
  ASSERT_TRUE(mesh->SetNormals(normals, 3));
  const ColorRGBA32 colors[3] = {ColorRGBA32(1, 2, 3, 4), ColorRGBA32(5, 6, 7, 8), ColorRGBA32(9, 10, 11, 12)};
  ASSERT_TRUE(mesh->SetColors(colors, 3));
  Mesh* copy = Make();
  CopySerialized(*mesh, *copy);
  EXPECT_EQ(copy->GetVertices(), mesh->GetVertices());
  EXPECT_EQ(copy->GetNormals(), mesh->GetNormals());
  EXPECT_EQ(copy->GetColors(), mesh->GetColors());
  // The bounds must match after the copy as well as the channels.
  EXPECT_EQ(copy->GetBounds(), mesh->GetBounds());
}

}  // namespace
