// Meshes written by the bundle builder: the primitive shapes and meshes
// described by their channels, plain and compressed, read back by the mesh.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Tests/Filters/MeshTestSupport.h"
#include "Tools/BundleBuilder/MeshDescription.h"
#include "Tools/Shared/ClassLayout.h"

namespace {

// Turns a JSON mesh description into mesh fields with the Mesh class layout, encodes them to bytes
// and reads them into a fresh mesh, so each check sees what a reader of the bundle would get.
class MeshToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureMeshTestClassesRegistered();
    std::string error;
    layout = layouts.Get(ClassID(Mesh), error);
    // The ASSERT in SetUp stops the test before Build could use a null layout.
    ASSERT_NE(layout, nullptr) << error;
  }
  void TearDown() override {
    // Only meshes from successful builds are listed; a refused description returns before any mesh
    // is made, so the refused cases leave nothing to destroy.
    for (Mesh* mesh : meshes) DestroySingleObject(mesh);
  }
  // The mesh the description builds, as a reader gets it from its bytes.
  Mesh* Build(const char* json, std::string* errorOut = nullptr) {
    OrderedJson fields;
    std::string error;
    // A refused description stops here, and the builder's message is handed to errorOut only when
    // the caller asked for it.
    if (!BuildMeshFields(OrderedJson::parse(json), *layout, fields, error)) {
      if (errorOut) *errorOut = error;
      return nullptr;
    }
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(EncodeObjectBytes(layout->tree, fields, bytes, error)) << error;
    meshes.push_back(NewTestMesh());
    // The bytes are read into a mesh that NewTestMesh has already Reset and PostLoaded.
    EXPECT_TRUE(ReadObjectFromVector(meshes.back(), bytes));
    return meshes.back();
  }
  ClassLayoutCache layouts;
  const ClassLayout* layout = nullptr;
  std::vector<Mesh*> meshes;
};

TEST_F(MeshToolTest, PrimitiveShapes) {
  struct Case {
    const char* shape;
    const char* name;
    Vector3f extent;
  } cases[] = {{"sphere", "New-Sphere.fbx", Vector3f(0.5f, 0.5f, 0.5f)},
               {"capsule", "New-Capsule.fbx", Vector3f(0.5f, 1, 0.5f)},
               {"cylinder", "New-Cylinder.fbx", Vector3f(0.5f, 1, 0.5f)},
               {"cube", "Cube.fbx", Vector3f(0.5f, 0.5f, 0.5f)},
               {"plane", "New-Plane.fbx", Vector3f(5, 0, 5)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    const std::string json = std::string("{\"primitive\": \"") + c.shape + "\"}";
    Mesh* mesh = Build(json.c_str());
    ASSERT_NE(mesh, nullptr);
    EXPECT_STREQ(mesh->GetName(), c.name);
    // The shape has more than a single triangle's worth of vertices, and one normal and one UV per
    // vertex.
    EXPECT_GT(mesh->GetVertexCount(), 3);
    EXPECT_EQ(mesh->GetNormals().size(), mesh->GetVertices().size());
    EXPECT_EQ(mesh->GetUV().size(), mesh->GetVertices().size());
    // Each shape is centred on the origin; the table holds the expected half sizes, for example
    // the plane's 5 in x and z and 0 in y.
    EXPECT_TRUE(CompareApproximately(mesh->GetBounds().GetCenter(), Vector3f(0, 0, 0), 1e-5f));
    EXPECT_TRUE(CompareApproximately(mesh->GetBounds().GetExtent(), c.extent, 1e-5f));
    for (const Vector3f& normal : mesh->GetNormals()) EXPECT_NEAR(Magnitude(normal), 1.0f, 1e-5f);
    // Every triangle winds so that (B - A) x (C - A) points the way its
    // vertices' normals do: recalculated normals agree with the stored ones.
    std::vector<uint32_t> triangles;
    mesh->GetAllTriangles(triangles);
    ASSERT_EQ(triangles.size() % 3, 0u);
    for (size_t t = 0; t < triangles.size(); t += 3) {
      const Vector3f& a = mesh->GetVertices()[triangles[t]];
      const Vector3f face = Cross(mesh->GetVertices()[triangles[t + 1]] - a, mesh->GetVertices()[triangles[t + 2]] - a);
      const Vector3f normals = mesh->GetNormals()[triangles[t]] + mesh->GetNormals()[triangles[t + 1]] +
                               mesh->GetNormals()[triangles[t + 2]];
      // Triangles with near-zero area give no reliable direction and are skipped.
      if (SqrMagnitude(face) > 1e-12f) {
        EXPECT_GT(Dot(face, normals), 0.0f) << t;
      }
    }
  }
}

TEST_F(MeshToolTest, DescribedChannelsPlainAndCompressed) {
  const char* plain = R"({"vertices": [[0,0,0],[2,0,0],[2,1,0],[0,1,0]], "uv": [[0,0],[1,0],[1,1],[0,1]],
    "colors": [[255,0,0,255],[0,255,0,255],[0,0,255,255],[9,9,9,9]],
    "submeshes": [{"triangles": [0,1,2]}, {"strip": [0,2,3]}], "recalculateNormals": true})";
  Mesh* mesh = Build(plain);
  ASSERT_NE(mesh, nullptr);
  // Submesh 0 came from a triangle list and submesh 1 from a strip; the strip reads back with
  // isTriStrip 2.
  EXPECT_EQ(mesh->GetSubMeshCount(), 2u);
  EXPECT_EQ(mesh->GetSubMesh(1).isTriStrip, 2);
  EXPECT_EQ(mesh->GetColors()[3], ColorRGBA32(9, 9, 9, 9));
  // Recalculated normal of triangle 0 1 2: (2,0,0) x (2,1,0) = (0,0,2), which points along +z.
  EXPECT_TRUE(CompareApproximately(mesh->GetNormals()[0], Vector3f(0, 0, 1), 1e-6f));
  EXPECT_EQ(mesh->GetMeshCompression(), 0);

  std::string compressedJson = plain;
  // Inserting the text before the closing brace adds the key to the top-level object.
  compressedJson.insert(compressedJson.size() - 1, ", \"compression\": 3");
  Mesh* compressed = Build(compressedJson.c_str());
  ASSERT_NE(compressed, nullptr);
  EXPECT_EQ(compressed->GetMeshCompression(), 3);
  // Indices and colours must survive compression exactly; positions and UVs only within the
  // tolerances below.
  EXPECT_EQ(compressed->GetIndexBuffer(), mesh->GetIndexBuffer());
  for (int i = 0; i < 4; ++i) {
    // The tolerance is one step of the x range 0..2 split into 2^20 - 1 steps; for UV y it is the
    // range 1 split into 2^16 - 1 steps.
    EXPECT_NEAR(compressed->GetVertices()[i].x, mesh->GetVertices()[i].x, 2.0f / ((1 << 20) - 1));
    EXPECT_NEAR(compressed->GetUV()[i].y, mesh->GetUV()[i].y, 1.0f / ((1 << 16) - 1));
  }
  EXPECT_EQ(compressed->GetColors(), mesh->GetColors());
}

TEST_F(MeshToolTest, RefusedDescriptions) {
  struct Case {
    const char* json;
    const char* error;
  } cases[] = {
      {R"({"primitive": "torus"})", "\"primitive\" must be one of"},
      {R"({"primitive": "cube", "uv": []})", "a primitive mesh takes no channels"},
      {R"({"vertices": [[0,0]]})", "\"vertices\" must hold lists of 3 numbers"},
      {R"({"vertices": [[0,0,0]], "normals": []})", "\"normals\" must have one entry per vertex"},
      {R"({"vertices": [[0,0,0]], "submeshes": [{"triangles": [0,0,1]}]})",
       "the mesh refuses the indices of submesh 0"},
      {R"({"vertices": [[0,0,0]], "bones": 1})", "\"mesh\" has an unknown key \"bones\""},
      {R"({"compression": 300})", "\"compression\" must be a level from 0 to 255"},
  };
  for (const Case& c : cases) {
    std::string error;
    // Each refusal returns no mesh, and the message only has to contain the expected phrase, so
    // any wording after it may change.
    EXPECT_EQ(Build(c.json, &error), nullptr) << c.json;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.json << ": " << error;
  }
}

}  // namespace
