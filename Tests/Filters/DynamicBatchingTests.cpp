// Batching of mesh renderers: which queued instances a run may take (the
// channel-vertex limit, strips, transform types, missing channels, static
// keys), how indices are joined and rebased, what the batcher draws
// directly, and a merged run read back from the context against the
// positions its matrices give.
#include <gtest/gtest.h>

#include <vector>

#include "External/pixwright/Library/ChannelBindingSet.h"
#include "Platform/Shell/GLES.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Camera/RenderLoops/MeshBatcher.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Transform.h"
#include "Tests/Filters/MeshTestSupport.h"

namespace {

// Binds one shader channel for each mask bit that is set; bits other than position, normal, colour
// and the first texture coordinates are ignored.
ChannelBindingSet Channels(uint32_t mask) {
  ChannelBindingSet channels;
  if (mask & kVertexMaskPosition) channels.Bind(kVertexChannelPosition, kShaderChannelVertex);
  if (mask & kVertexMaskNormal) channels.Bind(kVertexChannelNormal, kShaderChannelNormal);
  if (mask & kVertexMaskColor) channels.Bind(kVertexChannelColor, kShaderChannelColor);
  if (mask & kVertexMaskTexCoord0) channels.Bind(kVertexChannelTexCoord0, kShaderChannelTexCoord0);
  return channels;
}

// Adds mesh, renderer and device helpers to MeshDeviceTest; every game object that Renderer makes
// is kept so TearDown can destroy it.
class BatchingTest : public MeshDeviceTest {
 protected:
  void TearDown() override {
    // Game objects go first, then pending renderer updates are processed, and only then is the
    // base fixture torn down.
    for (Korvo::GameObject* gameObject : gameObjects) DestroyGameObjectHierarchy(*gameObject);
    gameObjects.clear();
    UpdateDirtyRenderers();
    MeshDeviceTest::TearDown();
  }
  // vertexCount vertices on a fan of small triangles; with normals and uv
  // unless told otherwise.
  Mesh* Grid(int vertexCount, bool strip, bool withUV = true) {
    Mesh* mesh = MakeMesh();
    std::vector<Vector3f> positions, normals;
    std::vector<Vector2f> uv;
    for (int i = 0; i < vertexCount; ++i) {
      // Positions step by 0.01 along x over 17 columns and then move up a row; for example, vertex
      // 20 sits at (0.03, 0.01, 0).
      positions.push_back(Vector3f(float(i % 17) * 0.01f, float(i / 17) * 0.01f, 0));
      normals.push_back(Vector3f(0, 0, -1));
      uv.push_back(Vector2f(0, 0));
    }
    EXPECT_TRUE(mesh->SetVertices(positions.data(), vertexCount));
    EXPECT_TRUE(mesh->SetNormals(normals.data(), vertexCount));
    if (withUV) {
      EXPECT_TRUE(mesh->SetUV(uv.data(), vertexCount));
    }
    std::vector<uint32_t> indices;
    if (strip) {
      // A strip uses each vertex once in order, so n vertices give n indices.
      for (int i = 0; i < vertexCount; ++i) indices.push_back(uint32_t(i));
    } else {
      // Lists take consecutive triples; for example, 31 vertices give ten triangles on 0..29, and
      // the extra triangle (0, 29, 30) then picks up vertex 30.
      for (int i = 0; i + 2 < vertexCount; i += 3) indices.insert(indices.end(), {uint32_t(i), uint32_t(i + 1), uint32_t(i + 2)});
      // Every vertex referenced, so the submesh's vertex range is the whole mesh.
      if (vertexCount % 3) indices.insert(indices.end(), {0, uint32_t(vertexCount - 2), uint32_t(vertexCount - 1)});
    }
    // The indices go to submesh 0, and the strip flag decides how they are read.
    EXPECT_TRUE(mesh->SetTriangles(indices.data(), uint32_t(indices.size()), 0, strip));
    return mesh;
  }
  // Makes a new game object holding a Transform, a MeshFilter set to the mesh, and a MeshRenderer,
  // and records the object for TearDown.
  MeshRenderer* Renderer(Mesh* mesh) {
    Korvo::GameObject* gameObject = CreateGameObjectWithComponents("batched", "Transform", nullptr);
    gameObjects.push_back(gameObject);
    MeshFilter* filter = static_cast<MeshFilter*>(AddComponent(*gameObject, ClassID(MeshFilter)));
    filter->SetSharedMesh(PPtr<Mesh>(mesh));
    return static_cast<MeshRenderer*>(AddComponent(*gameObject, ClassID(MeshRenderer)));
  }
  // A 16x16 viewport with identity matrices maps clip x in [-1, 1] onto 16 pixels. Culling and
  // depth testing are off, so only positions and colours decide what is drawn, and the frame
  // statistics restart so each case counts only its own draws.
  void PrepareDevice() {
    GfxDevice& device = GetGfxDevice();
    device.SetViewport(0, 0, 16, 16);
    device.SetProjectionMatrix(Matrix4x4f::identity);
    device.SetViewMatrix(Matrix4x4f::identity);
    device.Clear(kGfxClearColor | kGfxClearDepth, ColorRGBA(0, 0, 0, 0), 1.0f, 0);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    device.GetFrameStats().ResetFrame();
  }
  std::vector<Korvo::GameObject*> gameObjects;
};

// Settings for two instances side by side, with the batch and draw-call counts RenderMultiple is
// expected to report for them.
struct LimitCase {
  const char* name;
  int vertices[2];
  bool strip[2];
  int transformType[2];
  bool uv[2];
  int expectedBatches;
  int expectedCalls;
};

TEST_F(BatchingTest, RunLimitsAndCuts) {
  // A pass reading position, normal and the first texture coordinates.
  const ChannelBindingSet channels = Channels(kVertexMaskPosition | kVertexMaskNormal | kVertexMaskTexCoord0);
  // With three channels, 300 vertices make 900 channel-vertices and still merge, while 301 make
  // 903 and do not. A strip merges only with a strip, the transform types must match, and a mesh
  // lacking a bound channel (uv here) is not merged.
  const LimitCase cases[] = {
      {"300 vertices each merge", {300, 300}, {false, false}, {1, 1}, {true, true}, 1, 1},
      {"301 vertices each (903 channel-vertices) stay apart", {301, 301}, {false, false}, {1, 1}, {true, true}, 0, 2},
      {"a large second one is drawn alone", {300, 301}, {false, false}, {1, 1}, {true, true}, 0, 2},
      {"two strips merge", {30, 31}, {true, true}, {1, 1}, {true, true}, 1, 1},
      {"a strip after a list cuts the run", {30, 30}, {false, true}, {1, 1}, {true, true}, 0, 2},
      {"another transform type cuts the run", {30, 30}, {false, false}, {1, 2}, {true, true}, 0, 2},
      {"a missing channel on the second cuts the run", {30, 30}, {false, false}, {1, 1}, {true, false}, 0, 2},
      {"a missing channel on both never merges", {30, 30}, {false, false}, {1, 1}, {false, false}, 0, 2},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.name);
    PrepareDevice();
    // Every case makes two new meshes and renderers; objects from earlier cases stay until
    // TearDown.
    BatchInstance instances[2];
    for (int i = 0; i < 2; ++i) {
      MeshRenderer* renderer = Renderer(Grid(c.vertices[i], c.strip[i], c.uv[i]));
      // The instance holds a matrix, a renderer, submesh 0 and the case's transform type.
      instances[i] = BatchInstance{Matrix4x4f::identity, renderer, 0, c.transformType[i]};
    }
    MeshRenderer::RenderMultiple(instances, 2, channels);
    const GfxDeviceStats::DrawStats& stats = GetGfxDevice().GetFrameStats().GetDraw();
    EXPECT_EQ(stats.batches, c.expectedBatches);
    EXPECT_EQ(stats.calls, c.expectedCalls);
    // A merge reports both objects and the sum of their vertices; for the two strips that is 30 +
    // 31 = 61.
    if (c.expectedBatches) {
      EXPECT_EQ(stats.batchedObjects, 2);
      EXPECT_EQ(stats.batchedVertices, c.vertices[0] + c.vertices[1]);
    }
  }
}

TEST_F(BatchingTest, RunStopsBeforeItsVerticesOutgrowSixteenBitIndices) {
  // 900 vertices and one triangle each: 73 of them would need vertex 65699.
  const ChannelBindingSet channels = Channels(kVertexMaskPosition);
  Mesh* mesh = MakeMesh();
  std::vector<Vector3f> positions(900, Vector3f(0, 0, 0));
  ASSERT_TRUE(mesh->SetVertices(positions.data(), 900));
  // The single triangle uses vertices 0, 450 and 899, so the submesh's vertex range covers all 900
  // vertices.
  const uint32_t triangle[3] = {0, 450, 899};
  ASSERT_TRUE(mesh->SetTriangles(triangle, 3, 0, false));
  MeshRenderer* renderer = Renderer(mesh);
  // 73 identical instances share one renderer and one matrix.
  std::vector<BatchInstance> instances(73, BatchInstance{Matrix4x4f::identity, renderer, 0, 1});
  PrepareDevice();
  MeshRenderer::RenderMultiple(instances.data(), 73, channels);
  const GfxDeviceStats::DrawStats& stats = GetGfxDevice().GetFrameStats().GetDraw();
  // The run takes 72 instances, whose last vertex is 64799. The 73rd would need vertices 64800 to
  // 65699, past 65535, so it is drawn on its own: one batch plus one plain call makes two calls.
  EXPECT_EQ(stats.batches, 1);
  EXPECT_EQ(stats.batchedObjects, 72);
  EXPECT_EQ(stats.batchedVertices, 72 * 900);
  EXPECT_EQ(stats.calls, 2);
}

TEST_F(BatchingTest, StaticallyBatchedRenderersAreNotMergedDynamically) {
  const ChannelBindingSet channels = Channels(kVertexMaskPosition | kVertexMaskNormal);
  PrepareDevice();
  // One mesh is shared by the two renderers given subset indices, while the free renderer has its
  // own mesh of the same shape.
  Mesh* mesh = Grid(30, false);
  BatchInstance instances[3];
  MeshRenderer* free = Renderer(Grid(30, false));
  instances[0] = BatchInstance{Matrix4x4f::identity, free, 0, 1};
  for (int i = 1; i < 3; ++i) {
    MeshRenderer* renderer = Renderer(mesh);
    // Subset indices are what make these renderers count as statically batched, and the free
    // renderer has none.
    renderer->SetSubsetIndices({0});
    instances[i] = BatchInstance{Matrix4x4f::identity, renderer, 0, 1};
  }
  MeshRenderer::RenderMultiple(instances, 3, channels);
  const GfxDeviceStats::DrawStats& stats = GetGfxDevice().GetFrameStats().GetDraw();
  // The free one alone; the two cut from one mesh share one index list.
  EXPECT_EQ(stats.calls, 2);
  EXPECT_EQ(stats.batches, 1);
  EXPECT_EQ(stats.batchedObjects, 2);
}

TEST_F(BatchingTest, StripIndicesJoinWithRepeatsAndOddPadding) {
  BatchIndexBuffer& buffer = GetBatchIndexBuffer();
  EnsureIndexBuffer(buffer);
  // The count is reset after EnsureIndexBuffer, so the joined indices start at the front of the
  // buffer.
  buffer.count = 0;
  const uint16_t source[9] = {0, 1, 2, 3, 4, 10, 11, 12, 13};
  SubMesh five, four;
  five.firstByte = 0, five.indexCount = 5, five.isTriStrip = 1, five.vertexCount = 5;
  // firstByte is a byte offset into source: 10 bytes are five uint16 entries, so the second strip
  // begins at the value 10.
  four.firstByte = 10, four.indexCount = 4, four.isTriStrip = 1, four.vertexCount = 4;
  // Each append returns the submesh's own index count, although the buffer holds more in the end:
  // 5 + 4 = 9 are reported and 12 are stored.
  EXPECT_EQ(AppendIndices(buffer, five, source), 5);
  EXPECT_EQ(AppendIndices(buffer, four, source), 4);
  ASSERT_EQ(buffer.count, 12);
  const std::vector<uint16_t> joined(buffer.indices, buffer.indices + buffer.count);
  // Between strips, the last index of the first strip (4) and the first of the second (10) are
  // repeated to form degenerate triangles. The first strip's odd length adds one more 4, so the
  // second strip's own indices begin at the even position 8.
  EXPECT_EQ(joined, (std::vector<uint16_t>{0, 1, 2, 3, 4, 4, 4, 10, 10, 11, 12, 13}));
}

TEST_F(BatchingTest, ChunkIndicesAreRebasedAndVerticesTransformed) {
  Mesh* mesh = MakeMesh();
  std::vector<Vector3f> positions;
  // Vertex i sits at x = i, so the output positions show which vertices were copied.
  for (int i = 0; i < 104; ++i) positions.push_back(Vector3f(float(i), 0, 0));
  ASSERT_TRUE(mesh->SetVertices(positions.data(), 104));
  mesh->SetSubMeshCount(2);
  // Submesh 1 uses only vertices 100..103, so its firstVertex is 100 and its indices are rebased
  // against that value.
  const uint32_t first[3] = {0, 1, 99}, second[6] = {100, 101, 102, 100, 102, 103};
  ASSERT_TRUE(mesh->SetTriangles(first, 3, 0, false));
  ASSERT_TRUE(mesh->SetTriangles(second, 6, 1, false));
  ASSERT_EQ(mesh->GetSubMesh(1).firstVertex, 100u);
  const ChannelBindingSet channels = Channels(kVertexMaskPosition);
  // There is room for exactly four 12-byte positions and six indices; the cursor check below shows
  // the copy filled them exactly.
  std::vector<uint8_t> vertices(4 * 12);
  std::vector<uint16_t> indices(6);
  uint8_t* vertexCursor = vertices.data();
  uint16_t* indexCursor = indices.data();
  // Forty vertices are treated as already in the chunk, so index 100 is rebased to 0 and then
  // offset to 40. vertexBase advances past the four copied vertices to 44.
  int vertexBase = 40, indexTotal = 0;
  Matrix4x4f matrix;
  matrix.SetTranslate(Vector3f(0, 5, 0));
  TransformMeshIntoChunk(vertexCursor, indexCursor, vertexBase, indexTotal, matrix, *mesh, 1, channels, 12);
  EXPECT_EQ(indices, (std::vector<uint16_t>{40, 41, 42, 40, 42, 43}));
  EXPECT_EQ(indexTotal, 6);
  EXPECT_EQ(vertexBase, 44);
  EXPECT_EQ(vertexCursor, vertices.data() + vertices.size());
  const Vector3f* out = reinterpret_cast<const Vector3f*>(vertices.data());
  // Only submesh 1's vertices are copied, each moved by the translation, so vertex 100 + i lands
  // at (100 + i, 5, 0).
  for (int i = 0; i < 4; ++i) EXPECT_EQ(out[i], Vector3f(float(100 + i), 5, 0));
}

// Renders by logging; stands for a renderer that is not a mesh renderer.
class LoggingRenderer : public BaseRenderer {
 public:
  // kind sets the renderer kind the batcher sees; Render logs this id instead of drawing.
  explicit LoggingRenderer(uint8_t kind, std::vector<int>* log, int id) : BaseRenderer(kind), log(log), id(id) {}
  void Render(int, const ChannelBindingSet&) override { log->push_back(id); }
  void GetPositionAndRotation(Vector3f& p, Quaternionf& r) const override { p = Vector3f(0, 0, 0), r = Quaternionf(0, 0, 0, 1); }
  void GetLocalAABB(AABB& out) const override { out = AABB(); }
  int GetLayer() const override { return 0; }
  int GetMaterialCount() const override { return 1; }
  PPtr<Material> GetMaterial(int) const override { return PPtr<Material>(); }
  Matrix4x4f GetTransformWorldMatrix() const override { return Matrix4x4f::identity; }
  Matrix4x4f GetTransformWorldToLocalNoScale() const override { return Matrix4x4f::identity; }
  std::vector<int>* log;
  int id;
};

std::vector<int> gBatchSizes;
// Installed in place of the batch render function to record how many instances each batch call
// receives.
void CountBatch(const BatchInstance*, int count, const ChannelBindingSet&) { gBatchSizes.push_back(count); }

TEST_F(BatchingTest, BatcherDrawsSinglesAndOtherKindsDirectly) {
  // The installed function is saved here and restored after Flush.
  const BatchRenderFunction installed = GetBatchRenderFunction();
  SetBatchRenderFunction(&CountBatch);
  gBatchSizes.clear();
  std::vector<int> drawn;
  LoggingRenderer a(kRendererMesh, &drawn, 1), b(kRendererMesh, &drawn, 2), c(kRendererMesh, &drawn, 3);
  LoggingRenderer particles(kRendererParticle, &drawn, 9);
  // The two sets hold the same bindings but are separate objects, and the batcher still treats c
  // as another pass.
  const ChannelBindingSet first = Channels(kVertexMaskPosition), second = Channels(kVertexMaskPosition);
  MeshBatcher batcher;
  batcher.Add(a, 0, first, Matrix4x4f::identity, 1);
  batcher.Add(particles, 0, first, Matrix4x4f::identity, 1);  // drawn at once
  batcher.Add(b, 0, first, Matrix4x4f::identity, 1);
  batcher.Add(c, 0, second, Matrix4x4f::identity, 1);  // another pass: the two go as one batch
  batcher.Flush();                                      // one left: its own renderer
  SetBatchRenderFunction(installed);
  // The particle renderer draws at once (9). Adding c ends the run of a and b, which goes out as
  // one batch of 2, so neither of them logs. Flush then finds c alone and calls its own Render
  // (3).
  EXPECT_EQ(drawn, (std::vector<int>{9, 3}));
  EXPECT_EQ(gBatchSizes, (std::vector<int>{2}));
  EXPECT_EQ(batcher.GetInstanceCount(), 0);
}

TEST_F(BatchingTest, MergedRunDrawsEachMeshWhereItsMatrixPutsIt) {
  PrepareDevice();
  const ColorRGBA32 red(255, 0, 0, 255), blue(0, 0, 255, 255);
  BatchInstance instances[2];
  const float shift[2] = {-0.75f, 0.25f};
  for (int i = 0; i < 2; ++i) {
    Mesh* mesh = MakeMesh();
    FillQuad(*mesh, 0, -1, 0.5f, 1);
    // Each quad is coloured entirely red or entirely blue, so a pixel's red and blue bytes show
    // which quad covered it.
    const ColorRGBA32 colors[4] = {i ? blue : red, i ? blue : red, i ? blue : red, i ? blue : red};
    ASSERT_TRUE(mesh->SetColors(colors, 4));
    Matrix4x4f matrix;
    matrix.SetTranslate(Vector3f(shift[i], 0, 0));
    instances[i] = BatchInstance{matrix, Renderer(mesh), 0, 1};
  }
  // Both instances share channels and transform type, so they are drawn by one merged call.
  MeshRenderer::RenderMultiple(instances, 2, Channels(kVertexMaskPosition | kVertexMaskColor));
  EXPECT_EQ(GetGfxDevice().GetFrameStats().GetDraw().calls, 1);
  EXPECT_EQ(GetGfxDevice().GetFrameStats().GetDraw().batches, 1);
  const std::vector<unsigned char> pixels = framebuffer->Read();
  // 16 pixels across [-1, 1]: the first quad covers x in [-0.75, -0.25]
  // (pixels 2..5), the second [0.25, 0.75] (pixels 10..13).
  for (int x = 0; x < 16; ++x) {
    // The centre of pixel x in clip space; for example, pixel 2 has centre 2.5/8 - 1 = -0.6875,
    // which lies inside the red quad.
    const float centre = (x + 0.5f) / 8.0f - 1.0f;
    const bool inRed = centre > -0.75f && centre < -0.25f, inBlue = centre > 0.25f && centre < 0.75f;
    // Reads row 8 of the 16-wide read-back; byte 0 carries red and byte 2 blue.
    const unsigned char* p = TestFramebuffer::Pixel(pixels, 16, x, 8);
    EXPECT_EQ(p[0], inRed ? 255 : 0) << x;
    EXPECT_EQ(p[2], inBlue ? 255 : 0) << x;
  }
}

}  // namespace
