// Static and dynamic vertex buffers on the real OpenGL ES 1.1 context: the
// interleaved layout, the chunk sizes of the dynamic buffer, what each draw
// sends to GL (through the call recorder) and the vertex-array cache.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "External/pixwright/Library/ChannelBindingSet.h"
#include "Platform/Shell/GLES.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceHost.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/opengles/VertexBufferGLES.h"
#include "Tests/GLSupport/GLCallRecorder.h"
#include "Tests/GLSupport/GLESTestContext.h"
#include "Tests/Support/ConsoleCapture.h"

namespace {

// Hands InitializeGfxDevice a GLES device when the fixture starts it.
class DeviceHost : public GfxDeviceHost {
 public:
  GfxDevice* CreateMainWindowAndDevice() override { return CreateGfxDeviceGLES(); }
};

// Each test starts a fresh device on an 8x8 framebuffer and ends by checking that no GL error is
// pending.
class VertexBufferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(EnsureTestGLContext());
    ConsoleCapture quiet;
    // The framebuffer is made before the device starts and released only after the device is
    // destroyed.
    framebuffer.reset(new TestFramebuffer(8, 8));
    SetGfxDeviceHost(&host);
    ASSERT_TRUE(InitializeGfxDevice());
  }
  void TearDown() override {
    // Restores the flag that FakeVertexArrays sets, then leaves no client array enabled and no
    // array buffer bound, so state does not leak into the next test's draws.
    GetGraphicsCaps().hasVertexArrayObjects = savedVertexArrays;
    DisableAllClientArrays();
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    DestroyGfxDevice();
    SetGfxDeviceHost(nullptr);
    framebuffer.reset();
    ResetTestGLState();
  }
  DeviceHost host;
  std::unique_ptr<TestFramebuffer> framebuffer;
  // Captured when the fixture is constructed, before SetUp starts the device.
  const bool savedVertexArrays = GetGraphicsCaps().hasVertexArrayObjects;
};

// Binds each vertex channel in the mask to its matching shader channel: bits 0 to 4 are position,
// normal, colour, texcoord0 and texcoord1; bit 5, the tangent, is never bound since the loop stops
// at 5. E.g. 0x09 binds position and texcoord0.
ChannelBindingSet Identity(uint32_t channelMask) {
  static const int kTargets[kVertexChannelCount] = {kShaderChannelVertex, kShaderChannelNormal, kShaderChannelColor,
                                                    kShaderChannelTexCoord0, kShaderChannelTexCoord0 + 1, 0};
  ChannelBindingSet set;
  for (int c = 0; c < 5; ++c)
    if (channelMask & (1u << c)) set.Bind(c, kTargets[c]);
  return set;
}

// Three vertices with every channel filled: three floats of position and normal, four colour
// bytes, two uv floats and four tangent floats each, plus the 16-bit indices 0, 1, 2.
struct Triangle {
  std::vector<float> positions{0, 0, 0, 1, 0, 0, 0, 1, 0};
  std::vector<float> normals{0, 0, 1, 0, 0, 1, 0, 0, 1};
  std::vector<uint8_t> colors{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255};
  std::vector<float> uv{0, 0, 1, 0, 0, 1};
  std::vector<float> tangents{1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1};
  std::vector<uint16_t> indices{0, 1, 2};

  VertexBufferData Data(uint32_t mask) {
    VertexBufferData data;
    // Both texture coordinate channels point at the same uv array.
    void* sources[kVertexChannelCount] = {positions.data(), normals.data(), colors.data(), uv.data(), uv.data(),
                                          tangents.data()};
    for (int c = 0; c < kVertexChannelCount; ++c)
      if (mask & (1u << c)) data.channel[c] = sources[c];
    // The index fields are filled whatever the mask, so Data(0) carries only indices for
    // UpdateIndexData.
    data.vertexCount = 3;
    data.indices = indices.data();
    data.indexSize = 2;
    data.indexCount = 3;
    return data;
  }
};

TEST(VertexLayout, InterleavesPresentChannelsInChannelOrder) {
  Triangle triangle;
  VertexBufferData data = triangle.Data(kVertexMaskPosition | kVertexMaskColor | kVertexMaskTexCoord0);
  // Position 12 + colour 4 + texcoord0 8 = 24 bytes per vertex, 72 for the three.
  ASSERT_EQ(GetVertexDataSize(data), 3u * 24);
  std::vector<uint8_t> out(GetVertexDataSize(data));
  EXPECT_EQ(CopyVertexDataInterleaved(data, out.data()), 24);
  // Vertex 1: position at 0, colour at 12, texcoord0 at 16.
  const uint8_t* v1 = out.data() + 24;
  float x = 0, u = 0;
  std::memcpy(&x, v1, 4);
  std::memcpy(&u, v1 + 16, 4);
  EXPECT_EQ(x, 1.0f);
  // Vertex 1's colour is 0, 255, 0, 255.
  EXPECT_EQ(v1[12], 0);
  EXPECT_EQ(v1[13], 255);
  EXPECT_EQ(u, 1.0f);

  struct Case {
    uint32_t mask;
    int stride;
  } cases[] = {{0x01, 12}, {0x09, 20}, {0x0D, 24}, {0x1F, 44}, {0x3F, 60}};
  for (const Case& c : cases) EXPECT_EQ(GetVertexStrideForMask(c.mask), c.stride) << c.mask;
}

TEST_F(VertexBufferTest, StaticBufferUploadsWithoutTangents) {
  Triangle triangle;
  std::unique_ptr<VBO> vbo(GetGfxDevice().CreateVBO());
  GLCallRecorder recorder;
  // Asked for position, normal and tangent, the static buffer keeps only 12 + 12 bytes per vertex.
  vbo->UpdateVertexData(triangle.Data(kVertexMaskPosition | kVertexMaskNormal | kVertexMaskTangent));
  EXPECT_EQ(vbo->GetStride(), 24);
  EXPECT_EQ(vbo->GetVertexDataSize(), 72u);
  EXPECT_FALSE(vbo->IsVertexBufferLost());
  std::vector<GLCall> uploads = recorder.Named("BufferData");
  ASSERT_EQ(uploads.size(), 1u) << recorder.Describe();
  EXPECT_EQ(uploads[0].args[0], GL_ARRAY_BUFFER);
  EXPECT_EQ(uploads[0].args[1], 72);
  EXPECT_EQ(uploads[0].args[2], GL_STATIC_DRAW);

  // Reading through a mapping uploads nothing; writing re-uploads all of it.
  recorder.Clear();
  VertexStreams streams;
  // The read mapping returns the stride; normal sits 12 bytes after position in the interleaved
  // layout.
  EXPECT_EQ(vbo->MapVertexStreamsForRead(streams), 24);
  ASSERT_NE(streams.channel[kVertexChannelNormal], nullptr);
  EXPECT_EQ(static_cast<uint8_t*>(streams.channel[kVertexChannelNormal]) -
                static_cast<uint8_t*>(streams.channel[kVertexChannelPosition]),
            12);
  EXPECT_EQ(streams.channel[kVertexChannelTangent], nullptr);
  vbo->UnmapVertexStreams();
  EXPECT_EQ(recorder.Count("BufferData"), 0);
  // Mapping for write and unmapping re-sends the whole 72 bytes as a single BufferData.
  EXPECT_TRUE(vbo->MapVertexStreams(streams, kVertexMaskPosition));
  EXPECT_TRUE(vbo->IsMapped());
  vbo->UnmapVertexStreams();
  EXPECT_FALSE(vbo->IsMapped());
  ASSERT_EQ(recorder.Count("BufferData"), 1);
  EXPECT_EQ(recorder.Named("BufferData")[0].args[1], 72);

  // A buffer kept in client memory makes no buffer object and is never lost.
  std::unique_ptr<VBO> skinned(GetGfxDevice().CreateVBO());
  // Usage is set before the data, so the upload takes the client-memory path.
  skinned->SetUsage(kVBOUsageClientMemory);
  recorder.Clear();
  skinned->UpdateVertexData(triangle.Data(kVertexMaskPosition));
  EXPECT_EQ(recorder.Count("GenBuffers"), 0);
  EXPECT_FALSE(skinned->IsVertexBufferLost());
}

TEST_F(VertexBufferTest, DrawPointsOnlyTheChannelsTheBufferHolds) {
  Triangle triangle;
  std::unique_ptr<VBO> vbo(GetGfxDevice().CreateVBO());
  vbo->UpdateVertexData(triangle.Data(kVertexMaskPosition | kVertexMaskTexCoord0));
  vbo->UpdateIndexData(triangle.Data(0));
  GLCallRecorder recorder;
  // The pass also reads normals, which the buffer lacks: that array stays off.
  vbo->DrawVBO(Identity(kVertexMaskPosition | kVertexMaskNormal | kVertexMaskTexCoord0), 0, 3, false, 1, 0, 3,
               kVertexMaskAll);
  // Stride 20 is position 12 plus texcoord0 8; only channels present in the buffer get a pointer.
  EXPECT_TRUE(recorder.Has("VertexPointer", {3, GL_FLOAT, 20})) << recorder.Describe();
  EXPECT_TRUE(recorder.Has("TexCoordPointer", {2, GL_FLOAT, 20}));
  EXPECT_EQ(recorder.Count("NormalPointer"), 0);
  EXPECT_TRUE(recorder.Has("DrawElements", {GL_TRIANGLES, 3, GL_UNSIGNED_SHORT}));
  // Exactly the vertex and texcoord-0 arrays are left enabled.
  EXPECT_EQ(GetEnabledClientArraysGLES(), kClientArrayVertex | ClientArrayTexCoordBit(0));

  // The same layout again only repoints the arrays.
  recorder.Clear();
  // Arrays already enabled are not toggled again; the pointer is still set once.
  vbo->DrawVBO(Identity(kVertexMaskPosition | kVertexMaskTexCoord0), 0, 3, false, 1, 0, 3, kVertexMaskAll);
  EXPECT_EQ(recorder.Count("EnableClientState"), 0);
  EXPECT_EQ(recorder.Count("DisableClientState"), 0);
  EXPECT_EQ(recorder.Count("VertexPointer"), 1);
  // A buffer without indices draws nothing.
  std::unique_ptr<VBO> empty(GetGfxDevice().CreateVBO());
  empty->UpdateVertexData(triangle.Data(kVertexMaskPosition));
  recorder.Clear();
  empty->DrawVBO(Identity(kVertexMaskPosition), 0, 3, false, 1, 0, 3, kVertexMaskAll);
  EXPECT_EQ(recorder.Count("DrawElements"), 0);
}

TEST_F(VertexBufferTest, BothBufferKindsLoadTheTextureMatricesBeforeDrawing) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  GfxDevice& device = GetGfxDevice();
  Matrix4x4f matrix;
  // Scales of 0.5 and 0.25 put distinct values on the diagonal, entries 0 and 5 of the 16
  // LoadMatrixf arguments.
  matrix.SetScale(Vector3f(0.5f, 0.25f, 1));
  device.SetTexture(0, texture, 2);
  device.SetTextureTransform(0, 2, 0, false, matrix);
  // True only if the scaled matrix was loaded before the first DrawElements; a recording with no
  // draw counts as failure.
  auto loadsMatrixBeforeDrawing = [&](const GLCallRecorder& recorder) {
    bool loaded = false;
    for (const GLCall& call : recorder.Calls()) {
      if (call.name == "LoadMatrixf" && call.args.size() == 16 && call.args[0] == 0.5 && call.args[5] == 0.25)
        loaded = true;
      if (call.name == "DrawElements") return loaded;
    }
    return false;
  };
  Triangle triangle;
  std::unique_ptr<VBO> vbo(device.CreateVBO());
  vbo->UpdateVertexData(triangle.Data(kVertexMaskPosition | kVertexMaskTexCoord0));
  vbo->UpdateIndexData(triangle.Data(0));
  {
    GLCallRecorder recorder;
    vbo->DrawVBO(Identity(kVertexMaskPosition | kVertexMaskTexCoord0), 0, 3, false, 1, 0, 3, kVertexMaskAll);
    EXPECT_TRUE(loadsMatrixBeforeDrawing(recorder)) << recorder.Describe();
  }
  // After InvalidateState the texture and transform are set again, so the dynamic draw starts from
  // the same state as the static one.
  device.InvalidateState();
  device.SetTexture(0, texture, 2);
  device.SetTextureTransform(0, 2, 0, false, matrix);
  {
    DynamicVBO& dynamic = device.GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    // Four quad vertices with position and texcoord0 (stride 20) and no indices, zeroed before
    // release.
    ASSERT_TRUE(dynamic.GetChunk(0x09, 4, 0, kPrimitiveQuads, &vertices, &indices));
    std::memset(vertices, 0, 4 * 20);
    dynamic.ReleaseChunk(4, 0);
    GLCallRecorder recorder;
    dynamic.DrawChunk(Identity(kVertexMaskPosition | kVertexMaskTexCoord0), 2);
    EXPECT_TRUE(loadsMatrixBeforeDrawing(recorder)) << recorder.Describe();
  }
  device.InvalidateState();
  glDeleteTextures(1, &texture);
}

// Immediate-mode drawing turns the client arrays off behind the buffers'
// backs; the next buffer draw must still find its arrays on in GL.
TEST_F(VertexBufferTest, AnImmediateDrawLeavesTheNextBufferDrawItsArrays) {
  Triangle triangle;
  std::unique_ptr<VBO> vbo(GetGfxDevice().CreateVBO());
  vbo->UpdateVertexData(triangle.Data(kVertexMaskPosition | kVertexMaskTexCoord0));
  vbo->UpdateIndexData(triangle.Data(0));
  const ChannelBindingSet channels = Identity(kVertexMaskPosition | kVertexMaskTexCoord0);
  vbo->DrawVBO(channels, 0, 3, false, 1, 0, 3, kVertexMaskAll);
  // The first draw has enabled the vertex array in GL.
  ASSERT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));

  GfxDevice& device = GetGfxDevice();
  device.ImmediateBegin(kImmediateTriangles);
  for (int i = 0; i < 3; ++i) device.ImmediateVertex(float(i & 1), float(i >> 1), 0);
  device.ImmediateEnd();
  // The immediate draw left every client array off, both in GL and in the device's own record.
  EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
  EXPECT_EQ(GetEnabledClientArraysGLES(), 0u);

  vbo->DrawVBO(channels, 0, 3, false, 1, 0, 3, kVertexMaskAll);
  EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
  // The texture-coordinate array is queried per client texture unit, so unit 0 is selected first.
  glClientActiveTexture(GL_TEXTURE0);
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
}

// Vertex array objects as a driver that has them: names handed out, binds
// accepted (the arrays themselves stay on GL's default vertex array).
GLuint gNextVertexArray = 1;
// Names come from a counter that starts at 1 and is never reset across tests, so each handed-out
// name is new.
void GL_APIENTRY FakeGenVertexArrays(GLsizei n, GLuint* arrays) {
  for (GLsizei i = 0; i < n; ++i) arrays[i] = gNextVertexArray++;
}
void GL_APIENTRY FakeBindVertexArray(GLuint) {}
void GL_APIENTRY FakeDeleteVertexArrays(GLsizei, const GLuint*) {}

// While alive, the three OES vertex array entry points are the fakes and the capabilities report
// vertex array support; ResetVertexArraySupportGLES runs after each swap, and the capability flag
// itself is restored by the fixture's TearDown.
class FakeVertexArrays {
 public:
  FakeVertexArrays() {
    shell::ReplaceGLEntryPoint("glGenVertexArraysOES", reinterpret_cast<void*>(&FakeGenVertexArrays));
    shell::ReplaceGLEntryPoint("glBindVertexArrayOES", reinterpret_cast<void*>(&FakeBindVertexArray));
    shell::ReplaceGLEntryPoint("glDeleteVertexArraysOES", reinterpret_cast<void*>(&FakeDeleteVertexArrays));
    GetGraphicsCaps().hasVertexArrayObjects = true;
    ResetVertexArraySupportGLES();
  }
  ~FakeVertexArrays() {
    for (const char* name : {"glGenVertexArraysOES", "glBindVertexArrayOES", "glDeleteVertexArraysOES"})
      shell::ReplaceGLEntryPoint(name, nullptr);
    ResetVertexArraySupportGLES();
  }
};

TEST_F(VertexBufferTest, VertexArrayCacheHitIssuesNoClientArrayCalls) {
  FakeVertexArrays vertexArrays;
  Triangle triangle;
  std::unique_ptr<GLESVBO> vbo(static_cast<GLESVBO*>(GetGfxDevice().CreateVBO()));
  vbo->UpdateVertexData(triangle.Data(kVertexMaskPosition | kVertexMaskColor));
  vbo->UpdateIndexData(triangle.Data(0));
  const ChannelBindingSet channels = Identity(kVertexMaskPosition | kVertexMaskColor);
  DisableAllClientArrays();  // the support probe makes its own vertex array
  GLCallRecorder recorder;
  vbo->DrawVBO(channels, 0, 3, false, 1, 0, 3, kVertexMaskAll);
  // The first draw misses the cache: one vertex array is made and filled with a single
  // VertexPointer.
  EXPECT_EQ(recorder.Count("GenVertexArraysOES"), 1);
  EXPECT_EQ(recorder.Count("VertexPointer"), 1);
  EXPECT_EQ(vbo->GetCachedVertexArrayCount(), 1u);

  recorder.Clear();
  // Same buffer and identity binding, so the cached vertex array is bound and none of the client
  // array setup is repeated.
  vbo->DrawVBO(channels, 0, 3, false, 1, 0, 3, kVertexMaskAll);
  EXPECT_EQ(recorder.Count("GenVertexArraysOES"), 0) << recorder.Describe();
  for (const char* name : {"EnableClientState", "DisableClientState", "VertexPointer", "ColorPointer",
                           "NormalPointer", "TexCoordPointer", "ClientActiveTexture", "BindBuffer"})
    EXPECT_EQ(recorder.Count(name), 0) << name;
  EXPECT_EQ(recorder.Count("DrawElements"), 1);
  EXPECT_EQ(recorder.Count("BindVertexArrayOES"), 2);  // the cached one, then 0

  // A non-identity assignment bypasses the cache; new data empties it.
  ChannelBindingSet swapped;
  swapped.Bind(kVertexChannelPosition, kShaderChannelVertex);
  // Position is bound to both vertex and texcoord0, which is not an identity set; the texcoord
  // pointer then reads three floats at the stride of 16 (position 12 + colour 4).
  swapped.Bind(kVertexChannelPosition, kShaderChannelTexCoord0);
  recorder.Clear();
  vbo->DrawVBO(swapped, 0, 3, false, 1, 0, 3, kVertexMaskAll);
  EXPECT_EQ(recorder.Count("GenVertexArraysOES"), 0);
  EXPECT_TRUE(recorder.Has("TexCoordPointer", {3, GL_FLOAT, 16}));
  vbo->UpdateVertexData(triangle.Data(kVertexMaskPosition));
  EXPECT_EQ(vbo->GetCachedVertexArrayCount(), 0u);
}

TEST_F(VertexBufferTest, DynamicChunkSizes) {
  DynamicVBO& dynamic = GetGfxDevice().GetDynamicVBO();
  DynamicGLESVBO& gles = static_cast<DynamicGLESVBO&>(dynamic);
  // Capacities are in bytes: 32768 for vertices and 8096 for indices at the start.
  EXPECT_EQ(gles.GetVertexCapacity(), 32768u);
  EXPECT_EQ(gles.GetIndexCapacity(), 8096u);
  // Capacities only grow, to the bytes a chunk needs rounded up to a multiple of 8: 3001 vertices
  // of 12 bytes are 36012, kept as 36016, and 5000 16-bit indices need 10000; smaller later chunks
  // keep the grown sizes.
  struct Case {
    uint32_t mask, vertices, indices;
    DynamicPrimitiveType type;
    size_t vertexCapacity, indexCapacity;
  } cases[] = {
      {0x01, 5, 0, kPrimitiveTriangles, 32768, 8096},              // 64 bytes fit
      {0x01, 3000, 0, kPrimitiveTriangles, 36000, 8096},           // a multiple of 8: exact
      {0x01, 3001, 0, kPrimitiveTriangles, 36016, 8096},           // 36012 + 4
      {0x09, 100, 5000, kPrimitiveQuads, 36016, 8096},             // quads take no indices
      {0x09, 100, 5000, kPrimitiveTriangles, 36016, 10000},        // indices grow to exactly 2 x count
      {0x0D, 0, 0, kPrimitiveIndexedTriangleStrip, 36016, 10000},  // 0 vertices: room for 8
  };
  for (const Case& c : cases) {
    void* vertices = nullptr;
    // Preset to non-null so the check below sees whether GetChunk cleared it: only non-quad chunks
    // that ask for indices get an index pointer.
    void* indices = reinterpret_cast<void*>(1);
    ASSERT_TRUE(dynamic.GetChunk(c.mask, c.vertices, c.indices, c.type, &vertices, &indices));
    EXPECT_NE(vertices, nullptr);
    EXPECT_EQ(indices != nullptr, c.indices != 0 && c.type != kPrimitiveQuads) << c.vertices;
    EXPECT_EQ(dynamic.GetStride(), GetVertexStrideForMask(c.mask));
    // Released empty, so the next case gets a new chunk.
    dynamic.ReleaseChunk(0, 0);
    EXPECT_EQ(gles.GetVertexCapacity(), c.vertexCapacity) << c.vertices;
    EXPECT_EQ(gles.GetIndexCapacity(), c.indexCapacity) << c.indices;
  }
  // The buffer goes with InvalidateState and comes back fresh.
  GetGfxDevice().InvalidateState();
  // InvalidateState replaces the dynamic buffer; the new one starts at 32768 bytes again.
  EXPECT_EQ(static_cast<DynamicGLESVBO&>(GetGfxDevice().GetDynamicVBO()).GetVertexCapacity(), 32768u);
}

TEST_F(VertexBufferTest, QuadChunksDrawWholeQuadsWithinTheQuadIndexBuffer) {
  DynamicVBO& dynamic = GetGfxDevice().GetDynamicVBO();
  const ChannelBindingSet channels = Identity(kVertexMaskPosition);
  struct Case {
    uint32_t reserved, written;
    bool accepted;
    int drawnIndices;  // -1: nothing drawn
  } cases[] = {{8, 8, true, 12}, {6, 6, true, 6}, {3, 3, true, 0}, {65520, 65520, true, 98280},
               {65521, 0, false, -1}, {200000, 0, false, -1}};
  // Quads draw as two triangles, 6 indices per whole quad of 4 vertices: 8 vertices give 12, 6
  // give one quad and 6, 3 give none; 65520 vertices are 16380 quads and 98280 indices, and their
  // largest index, 65519, still fits 16 bits. 65521 or more is refused with a console message.
  for (const Case& c : cases) {
    ConsoleCapture console;
    void* vertices = nullptr;
    void* indices = nullptr;
    ASSERT_EQ(dynamic.GetChunk(kVertexMaskPosition, c.reserved, 0, kPrimitiveQuads, &vertices, &indices),
              c.accepted)
        << c.reserved;
    EXPECT_EQ(console.Count("A quad chunk may not hold more than 65520 vertices"), c.accepted ? 0 : 1);
    if (!c.accepted) continue;
    // Position only, so each vertex is 12 bytes.
    std::memset(vertices, 0, c.written * 12);
    dynamic.ReleaseChunk(c.written, 0);
    GLCallRecorder recorder;
    dynamic.DrawChunk(channels, static_cast<int>(c.written / 2));
    std::vector<GLCall> draws = recorder.Named("DrawElements");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].args[0], GL_TRIANGLES);
    EXPECT_EQ(draws[0].args[1], c.drawnIndices) << c.reserved;
  }

  // An indexed chunk released without indices is empty and draws nothing.
  void* vertices = nullptr;
  void* indices = nullptr;
  ASSERT_TRUE(dynamic.GetChunk(kVertexMaskPosition, 3, 3, kPrimitiveTriangles, &vertices, &indices));
  // Three indices were reserved but none released, so the chunk holds nothing: its channel mask
  // reads 0 and the draw issues no GL call at all.
  dynamic.ReleaseChunk(3, 0);
  EXPECT_EQ(dynamic.GetChannelMask(), 0u);
  GLCallRecorder recorder;
  dynamic.DrawChunk(channels, 1);
  EXPECT_EQ(recorder.Count(), 0);
}

TEST(QuadIndexPattern, TwoQuads) {
  uint16_t indices[12];
  // Each quad of vertices v to v+3 becomes the triangles (v+1, v+2, v) and (v+2, v+3, v); the
  // second quad starts at 4.
  QuadIndexPattern(indices, 2);
  const uint16_t expected[12] = {1, 2, 0, 2, 3, 0, 5, 6, 4, 6, 7, 4};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(indices[i], expected[i]) << i;
}

}  // namespace
