// Immediate-mode drawing on the real OpenGL ES 1.1 context: the draws that
// collected vertices turn into (recorded) and the pixels they leave, checked
// against colours and positions worked out here.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Shell/GLES.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/Color.h"
#include "Tests/GLSupport/GLCallRecorder.h"
#include "Tests/GLSupport/GLESTestContext.h"
#include "Tests/Support/ConsoleCapture.h"

namespace {

class ImmediateModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(EnsureTestGLContext());
    ConsoleCapture quiet;
    device.reset(CreateGfxDeviceGLES());
    frame.reset(new TestFramebuffer(kSize, kSize));
  }
  void TearDown() override {
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    device.reset();
    frame.reset();
    ResetTestGLState();
  }
  static constexpr int kSize = 64;
  std::unique_ptr<GfxDevice> device;
  std::unique_ptr<TestFramebuffer> frame;
};

struct Draw {
  std::string name;  // "DrawArrays" or "DrawElements"
  double mode;
  double count;  // vertices (arrays) or indices (elements)
};

struct FlushCase {
  const char* what;
  ImmediatePrimitive primitive;
  int vertices;
  std::vector<Draw> beforeEnd;  // draws made while the vertices came in
  std::vector<Draw> afterEnd;   // every draw once the primitive ended
  int triangles;                // counted into the statistics
};

std::vector<Draw> RecordedDraws(const GLCallRecorder& recorder) {
  std::vector<Draw> draws;
  for (const GLCall& call : recorder.Calls()) {
    if (call.name == "DrawArrays") draws.push_back({call.name, call.args[0], call.args[2]});
    if (call.name == "DrawElements") draws.push_back({call.name, call.args[0], call.args[1]});
  }
  return draws;
}

std::string Describe(const std::vector<Draw>& draws) {
  std::string text;
  for (const Draw& d : draws)
    text += d.name + "(" + std::to_string(int(d.mode)) + ", " + std::to_string(int(d.count)) + ") ";
  return text;
}

TEST_F(ImmediateModeTest, LongBatchesAreDrawnEarlyAtPrimitiveBoundaries) {
  const double tris = GL_TRIANGLES, strip = GL_TRIANGLE_STRIP, lines = GL_LINES;
  const std::vector<FlushCase> cases = {
      {"253 triangle-list vertices", kImmediateTriangles, 253,
       {{"DrawArrays", tris, 252}},
       {{"DrawArrays", tris, 252}, {"DrawArrays", tris, 1}},
       84},
      {"300 quad vertices", kImmediateQuads, 300,
       {{"DrawElements", tris, 378}},
       {{"DrawElements", tris, 378}, {"DrawElements", tris, 72}},
       126 + 24},
      // The second piece starts again from the last two vertices drawn: all
      // 258 triangles of the strip are drawn.
      {"a strip of 260 vertices", kImmediateTriangleStrip, 260,
       {{"DrawArrays", strip, 252}},
       {{"DrawArrays", strip, 252}, {"DrawArrays", strip, 10}},
       250 + 8},
      {"5 line vertices", kImmediateLines, 5, {}, {{"DrawArrays", lines, 5}}, 2},
      {"6 quad vertices draw one whole quad", kImmediateQuads, 6, {}, {{"DrawElements", tris, 6}}, 2},
  };
  for (const FlushCase& c : cases) {
    SCOPED_TRACE(c.what);
    device->GetFrameStats().ResetFrame();
    GLCallRecorder recorder;
    device->ImmediateBegin(c.primitive);
    for (int i = 0; i < c.vertices; ++i) device->ImmediateVertex(float(i % 7), float(i % 5), 0);
    std::vector<Draw> draws = RecordedDraws(recorder);
    EXPECT_EQ(Describe(draws), Describe(c.beforeEnd));
    device->ImmediateEnd();
    draws = RecordedDraws(recorder);
    EXPECT_EQ(Describe(draws), Describe(c.afterEnd));
    EXPECT_EQ(device->GetFrameStats().GetDraw().calls, static_cast<int>(c.afterEnd.size()));
    EXPECT_EQ(device->GetFrameStats().GetDraw().triangles, c.triangles);
    // Every draw leaves the client arrays off again.
    EXPECT_EQ(glIsEnabled(GL_VERTEX_ARRAY), GL_FALSE);
    EXPECT_EQ(glIsEnabled(GL_COLOR_ARRAY), GL_FALSE);
    // Ending again draws nothing: the array was emptied.
    recorder.Clear();
    device->ImmediateEnd();
    EXPECT_EQ(RecordedDraws(recorder).size(), 0u);
  }
}

TEST_F(ImmediateModeTest, ClientArraysPointIntoTheInterleavedVertices) {
  GLCallRecorder recorder;
  device->ImmediateBegin(kImmediateTriangles);
  for (int i = 0; i < 3; ++i) device->ImmediateVertex(0, 0, 0);
  device->ImmediateEnd();
  ASSERT_TRUE(recorder.Has("BindBuffer", {GL_ARRAY_BUFFER, 0}));
  EXPECT_TRUE(recorder.Has("VertexPointer", {3, GL_FLOAT, 92}));
  EXPECT_TRUE(recorder.Has("NormalPointer", {GL_FLOAT, 92}));
  EXPECT_TRUE(recorder.Has("ColorPointer", {4, GL_UNSIGNED_BYTE, 92}));
  EXPECT_TRUE(recorder.Has("TexCoordPointer", {2, GL_FLOAT, 92}));
  for (const char* array : {"VertexPointer", "NormalPointer", "ColorPointer"}) EXPECT_EQ(recorder.Count(array), 1);
}

TEST_F(ImmediateModeTest, TextureUnitAboveSevenIsReported) {
  ConsoleCapture capture;
  device->ImmediateTexCoord(8, 1, 1);
  device->ImmediateTexCoord(7, 1, 1);
  device->ImmediateTexCoordAll(0.5f, 0.5f);
  EXPECT_EQ(capture.Count("Invalid unit for texcoord"), 1);
  EXPECT_EQ(capture.Count("Runtime/GfxDevice/opengles/"), 1) << capture.Text();
}

// ---- Pixels

constexpr int kSize = 64;  // the fixture's frame

// Pixel of a normalized device coordinate (the viewport is the whole frame).
int PixelOf(float ndc) { return static_cast<int>((ndc + 1.0f) * 0.5f * kSize); }

void ExpectPixel(const std::vector<unsigned char>& pixels, float x, float y, const int (&rgb)[3], int tolerance,
                 const char* what) {
  const unsigned char* p = TestFramebuffer::Pixel(pixels, kSize, PixelOf(x), PixelOf(y));
  for (int c = 0; c < 3; ++c)
    EXPECT_NEAR(p[c], rgb[c], tolerance) << what << " channel " << c << " at (" << x << ", " << y << ")";
}

void Quad(GfxDevice& device, float x0, float y0, float x1, float y1) {
  device.ImmediateVertex(x0, y0, 0);
  device.ImmediateVertex(x0, y1, 0);
  device.ImmediateVertex(x1, y1, 0);
  device.ImmediateVertex(x1, y0, 0);
}

// Eye-linear generation (mode 3) on unit 0: an immediate draw loads the
// unit's matrix times the eye transform (view times world), as buffered
// draws do, not the bare matrix.
TEST_F(ImmediateModeTest, GeneratedTextureCoordinatesUseTheEyeTransform) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  device->SetTexture(0, texture, 2);
  Matrix4x4f matrix, view, world;
  matrix.SetTranslate(Vector3f(0.25f, 0, 0));
  view.SetTranslate(Vector3f(0, 0.5f, -2));
  world.SetScale(Vector3f(2, 3, 4));
  device->SetViewMatrix(view);
  device->SetWorldMatrix(world);
  device->SetTextureTransform(0, 2, 3, false, matrix);
  device->ImmediateBegin(kImmediateQuads);
  Quad(*device, -0.5f, -0.5f, 0.5f, 0.5f);
  device->ImmediateEnd();
  GLfloat loaded[16];
  glGetFloatv(GL_TEXTURE_MATRIX, loaded);
  Matrix4x4f expected = matrix;
  expected.MultiplyInPlace(view);
  expected.MultiplyInPlace(world);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(loaded[i], expected[i], 1e-5f) << i;
  device->SetTextureTransform(0, 2, 0, true, Matrix4x4f::identity);
  glDeleteTextures(1, &texture);
}

TEST_F(ImmediateModeTest, QuadsOverAClearedFrame) {
  device->SetViewport(0, 0, kSize, kSize);
  device->SetProjectionMatrix(Matrix4x4f::identity);
  device->SetViewMatrix(Matrix4x4f::identity);
  device->SetWorldMatrix(Matrix4x4f::identity);
  const ColorRGBA background(0.2f, 0.4f, 0.6f, 1.0f);
  device->Clear(kGfxClearColor | kGfxClearDepth, background, 1.0f, 0);

  // A solid quad on the left with an out-of-range colour (clamped, then
  // truncated to bytes), and a half-transparent one over its right half.
  device->ImmediateBegin(kImmediateQuads);
  device->ImmediateColor(2.0f, -1.0f, 0.5f, 1.0f);
  Quad(*device, -0.75f, -0.5f, 0.25f, 0.5f);
  device->ImmediateEnd();

  BlendStateDesc blend;
  blend.srcBlend = blend.srcBlendAlpha = kBlendSrcAlpha;
  blend.dstBlend = blend.dstBlendAlpha = kBlendOneMinusSrcAlpha;
  device->SetBlendState(device->CreateBlendState(blend), 0);
  device->ImmediateBegin(kImmediateQuads);
  device->ImmediateColor(0.0f, 1.0f, 0.0f, 0.5f);
  Quad(*device, -0.25f, -0.25f, 0.75f, 0.25f);
  device->ImmediateEnd();
  device->SetBlendState(device->CreateBlendState(BlendStateDesc()), 0);
  // The frame's draw timer holds the time spent inside the two draws.
  EXPECT_GT(device->GetFrameStats().GetDraw().drawTicks, 0);

  const std::vector<unsigned char> pixels = frame->Read();
  auto byte = [](float c) { return static_cast<int>(std::fmin(std::fmax(c, 0.0f), 1.0f) * 255.0f); };
  const int clear[3] = {byte(background.r), byte(background.g), byte(background.b)};
  const int solid[3] = {255, 0, 127};
  // src x alpha + dst x (1 - alpha), with the source alpha as its byte.
  const float alpha = byte(0.5f) / 255.0f;
  auto mix = [&](int src, int dst) { return static_cast<int>(std::lround(src * alpha + dst * (1 - alpha))); };
  const int overSolid[3] = {mix(0, 255), mix(255, 0), mix(0, 127)};
  const int overClear[3] = {mix(0, clear[0]), mix(255, clear[1]), mix(0, clear[2])};
  ExpectPixel(pixels, -0.9f, 0.0f, clear, 1, "left of both quads");
  ExpectPixel(pixels, -0.5f, 0.0f, solid, 0, "solid quad only");
  ExpectPixel(pixels, -0.5f, 0.4f, solid, 0, "solid quad above the blended one");
  ExpectPixel(pixels, 0.0f, 0.0f, overSolid, 2, "blended over the solid quad");
  ExpectPixel(pixels, 0.5f, 0.0f, overClear, 2, "blended over the clear colour");
  ExpectPixel(pixels, 0.5f, 0.4f, clear, 1, "above the blended quad");
  ExpectPixel(pixels, 0.0f, -0.8f, clear, 1, "below both quads");
}

TEST_F(ImmediateModeTest, LongStripIsDrawnWholeWithItsWinding) {
  device->SetViewport(0, 0, kSize, kSize);
  device->SetProjectionMatrix(Matrix4x4f::identity);
  device->SetViewMatrix(Matrix4x4f::identity);
  device->SetWorldMatrix(Matrix4x4f::identity);
  device->Clear(kGfxClearColor, ColorRGBA(0, 0, 0, 1), 1.0f, 0);
  // Back faces culled: a piece whose first triangle had the wrong winding
  // would vanish.
  RasterStateDesc raster;
  raster.cullMode = kCullBack;
  device->SetRasterState(device->CreateRasterState(raster));

  // A band of 130 columns: the first 126 packed into the left part, the
  // last four spread over the rest, so the triangles joining the first
  // batch (vertices 0-251) to the next cover the middle of the frame.
  auto columnX = [](int k) { return k <= 125 ? -1.0f + k * 0.8f / 125.0f : 0.2f + (k - 126) * 0.8f / 3.0f; };
  device->ImmediateBegin(kImmediateTriangleStrip);
  device->ImmediateColor(1, 1, 1, 1);
  for (int k = 0; k < 130; ++k) {
    device->ImmediateVertex(columnX(k), -0.5f, 0);
    device->ImmediateVertex(columnX(k), 0.5f, 0);
  }
  device->ImmediateEnd();
  device->SetRasterState(device->CreateRasterState(RasterStateDesc()));

  const std::vector<unsigned char> pixels = frame->Read();
  const int white[3] = {255, 255, 255};
  const int black[3] = {0, 0, 0};
  ExpectPixel(pixels, -0.6f, 0.0f, white, 0, "first batch");
  ExpectPixel(pixels, 0.0f, 0.2f, white, 0, "joint, upper triangle");
  ExpectPixel(pixels, 0.0f, -0.2f, white, 0, "joint, lower triangle");
  ExpectPixel(pixels, 0.6f, 0.0f, white, 0, "second batch");
  ExpectPixel(pixels, 0.0f, 0.8f, black, 0, "above the band");
}

}  // namespace
