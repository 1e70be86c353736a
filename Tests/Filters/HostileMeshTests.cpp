// Meshes whose stored submesh records do not fit their indices, written by
// the bundle builder's own mesh writer: each loads to a stated result with
// one message, and two instances of it go through the batching path on the
// headless context without reading outside the mesh.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "External/pixwright/Library/ChannelBindingSet.h"
#include "Platform/Shell/GLES.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Camera/RenderLoops/MeshBatcher.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Tests/Filters/MeshTestSupport.h"
#include "Tests/Support/ConsoleCapture.h"
#include "Tools/BundleBuilder/MeshDescription.h"
#include "Tools/Shared/ClassLayout.h"

namespace {

// A red quad over the left half of clip space (and a fifth vertex that no
// index uses), its one submesh stored as
// the case gives it (firstByte, indexCount, triangleCount, firstVertex,
// vertexCount).
const char* kQuad = R"({"vertices": [[-1,-1,0],[-1,1,0],[0,1,0],[0,-1,0],[0,0,0]],
  "colors": [[255,0,0,255],[255,0,0,255],[255,0,0,255],[255,0,0,255],[255,0,0,255]],
  "submeshes": [{"triangles": [0,1,2,0,2,3]}]})";

// Game objects created by Renderer are destroyed before the base teardown, and pending renderer
// updates are flushed between the two steps.
class HostileMeshTest : public MeshDeviceTest {
 protected:
  void TearDown() override {
    for (Korvo::GameObject* gameObject : gameObjects) DestroyGameObjectHierarchy(*gameObject);
    gameObjects.clear();
    UpdateDirtyRenderers();
    MeshDeviceTest::TearDown();
  }
  // The mesh the builder writes for kQuad with the given stored submesh.
  Mesh* Load(const OrderedJson& submesh) {
    std::string error;
    const ClassLayout* layout = layouts.Get(ClassID(Mesh), error);
    EXPECT_NE(layout, nullptr) << error;
    if (!layout) return nullptr;
    // Starts from the layout's defaults and lets the mesh writer fill vertices, colours and
    // indices from kQuad; then it overwrites the name and replaces the whole submesh list with the
    // case's single record.
    OrderedJson fields = layout->defaults;
    EXPECT_TRUE(BuildMeshFields(OrderedJson::parse(kQuad), *layout, fields, error)) << error;
    const OrderedJson given = {{"m_Name", "hostile"}, {"m_SubMeshes", OrderedJson::array({submesh})}};
    EXPECT_TRUE(OverlayFields(layout->tree, given, fields, error)) << error;
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(EncodeObjectBytes(layout->tree, fields, bytes, error)) << error;
    Mesh* mesh = MakeMesh();
    // The checks under test run during reading and PostLoad; the EXPECTs let the function
    // continue, so a mesh is still returned for the render step.
    EXPECT_TRUE(ReadObjectFromVector(mesh, bytes));
    mesh->PostLoad(0);
    return mesh;
  }
  MeshRenderer* Renderer(Mesh* mesh) {
    Korvo::GameObject* gameObject = CreateGameObjectWithComponents("hostile", "Transform", nullptr);
    gameObjects.push_back(gameObject);
    MeshFilter* filter = static_cast<MeshFilter*>(AddComponent(*gameObject, ClassID(MeshFilter)));
    filter->SetSharedMesh(PPtr<Mesh>(mesh));
    return static_cast<MeshRenderer*>(AddComponent(*gameObject, ClassID(MeshRenderer)));
  }
  ClassLayoutCache layouts;
  std::vector<Korvo::GameObject*> gameObjects;
};

TEST_F(HostileMeshTest, SubmeshRangesThatDoNotHoldTheirIndicesLoadEmpty) {
  struct Case {
    const char* name;
    uint32_t triangleCount, firstVertex, vertexCount;
    const char* reason;  // null: the mesh loads and draws
  };
  // The quad has five vertices and six indices (two triangles), and 0 with count 5 is the widest
  // accepted range. 0xFFFFFFFF + 2 wraps to 1 in 32 bits, which would look in range, yet it must
  // be refused as running past the end.
  const Case cases[] = {
      {"as written", 2, 0, 4, nullptr},
      {"a wider range within the vertices", 2, 0, 5, nullptr},
      {"a vertex count that wraps the batching limit", 2, 0, 0x80000000u,
       "a submesh's vertex range runs past the last vertex"},
      {"a first vertex that wraps 32 bits", 2, 0xFFFFFFFFu, 2, "a submesh's vertex range runs past the last vertex"},
      {"a range past the last vertex", 2, 0, 6, "a submesh's vertex range runs past the last vertex"},
      {"a range too small for its indices", 2, 0, 2, "a submesh's indices lie outside its vertex range"},
      {"a range starting after its smallest index", 2, 1, 3, "a submesh's indices lie outside its vertex range"},
      {"more triangles than the indices hold", 1000, 0, 4, "a submesh counts more triangles than its indices hold"},
  };
  // Only position and colour are bound, matching the channels the quad has.
  ChannelBindingSet channels;
  channels.Bind(kVertexChannelPosition, kShaderChannelVertex);
  channels.Bind(kVertexChannelColor, kShaderChannelColor);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // firstByte 0 and indexCount 6 always match the written indices; only the triangle count and
    // the vertex range come from the case.
    const OrderedJson submesh = {{"firstByte", 0u},         {"indexCount", 6u},
                                 {"isTriStrip", 0},         {"triangleCount", c.triangleCount},
                                 {"firstVertex", c.firstVertex}, {"vertexCount", c.vertexCount}};
    GfxDevice& device = GetGfxDevice();
    // Each case starts from a cleared 16 by 16 target with identity matrices. Culling and depth
    // testing are off so the quad's winding and depth cannot hide it, and frame stats are reset so
    // the batch count belongs to this case alone.
    device.SetViewport(0, 0, 16, 16);
    device.SetProjectionMatrix(Matrix4x4f::identity);
    device.SetViewMatrix(Matrix4x4f::identity);
    device.Clear(kGfxClearColor | kGfxClearDepth, ColorRGBA(0, 0, 0, 0), 1.0f, 0);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    device.GetFrameStats().ResetFrame();
    ConsoleCapture console;
    Mesh* mesh = Load(submesh);
    ASSERT_NE(mesh, nullptr);
    MeshRenderer* renderer = Renderer(mesh);
    // Two instances of the same renderer send the mesh down the batching path rather than a single
    // draw.
    const BatchInstance instances[2] = {{Matrix4x4f::identity, renderer, 0, 1}, {Matrix4x4f::identity, renderer, 0, 1}};
    MeshRenderer::RenderMultiple(instances, 2, channels);
    const std::vector<unsigned char> pixels = framebuffer->Read();
    // A pixel inside the left half that the quad covers: red after a draw, still black when the
    // mesh loaded empty.
    const unsigned char* left = TestFramebuffer::Pixel(pixels, 16, 4, 8);
    if (!c.reason) {
      EXPECT_EQ(console.Text(), "");
      EXPECT_EQ(mesh->GetVertexCount(), 5);
      // Both instances land in one batch.
      EXPECT_EQ(device.GetFrameStats().GetDraw().batches, 1);
      EXPECT_EQ(left[0], 255);
    } else {
      EXPECT_EQ(console.Count("Mesh 'hostile' has inconsistent data and is loaded empty: " + std::string(c.reason)), 1)
          << console.Text();
      EXPECT_EQ(console.Count("(Filename:"), 1) << console.Text();  // one message
      // A mesh loaded empty has no vertices, so nothing is drawn and the pixel stays cleared.
      EXPECT_EQ(mesh->GetVertexCount(), 0);
      EXPECT_EQ(left[0], 0);
    }
  }
}

}  // namespace
