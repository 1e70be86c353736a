// The device's state objects and state cache on the real OpenGL ES 1.1
// context, with every GL call of the device recorded on its way to the
// driver: what reaches GL, what the cache absorbs, and what GL ends up in.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "Platform/Shell/GLES.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLFunctionsGLES.h"
#include "Tests/GLSupport/GLCallRecorder.h"
#include "Tests/GLSupport/GLESTestContext.h"
#include "Tests/Support/ConsoleCapture.h"

namespace {

// Each test gets a fresh GLES device over a 16 x 16 test framebuffer on the shared context. The
// helpers build state objects from descriptions, and the device owns them: the tests never delete
// the pointers they get back, and equal descriptions return the same pointer.
class DeviceStateCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(EnsureTestGLContext());
    // The capture lasts only until SetUp returns, so it catches whatever the framebuffer and
    // device print while they are created.
    ConsoleCapture quiet;
    framebuffer.reset(new TestFramebuffer(16, 16));
    device.reset(CreateGfxDeviceGLES());
  }
  void TearDown() override {
    // isPowerVR is a process-wide capability that the PowerVR test switches on. Putting it back
    // here keeps that setting out of every later test in the run.
    GetGraphicsCaps().isPowerVR = false;
    // Any GL error a test leaves behind fails that test here, before the device and framebuffer
    // are torn down.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // The device goes before the framebuffer it was created over, and ResetTestGLState then runs
    // on a context that neither of them uses any more.
    device.reset();
    framebuffer.reset();
    ResetTestGLState();
  }
  // Colour and alpha get the same factors. Without further arguments all four channels are written
  // and the alpha test is off.
  const GfxBlendState* Blend(int src, int dst, int mask = kColorWriteAll, int alphaTest = kFuncDisabled) {
    BlendStateDesc desc;
    desc.srcBlend = desc.srcBlendAlpha = src;
    desc.dstBlend = desc.dstBlendAlpha = dst;
    desc.renderTargetWriteMask = mask;
    desc.alphaTest = alphaTest;
    return device->CreateBlendState(desc);
  }
  const GfxDepthState* Depth(bool write, int function) {
    DepthStateDesc desc;
    desc.depthWrite = write;
    desc.depthFunc = function;
    return device->CreateDepthState(desc);
  }
  // With the defaults the depth bias and the slope-scaled bias are both zero, so polygon offset
  // stays off; RasterStateCullAndDepthBias shows this.
  const GfxRasterState* Raster(int cull, int bias = 0, float slope = 0) {
    RasterStateDesc desc;
    desc.cullMode = cull;
    desc.depthBias = bias;
    desc.slopeScaledDepthBias = slope;
    return device->CreateRasterState(desc);
  }
  std::unique_ptr<TestFramebuffer> framebuffer;
  std::unique_ptr<GfxDevice> device;
};

// Each pair compares pointers: equal descriptions share one object, and a single differing field
// gives another one. The last two checks show that the alpha and depth functions are stored
// already turned into GL enums.
TEST_F(DeviceStateCacheTest, EqualDescriptionsGiveOneStateObject) {
  EXPECT_EQ(Blend(kBlendSrcAlpha, kBlendOneMinusSrcAlpha), Blend(kBlendSrcAlpha, kBlendOneMinusSrcAlpha));
  EXPECT_NE(Blend(kBlendSrcAlpha, kBlendOneMinusSrcAlpha), Blend(kBlendSrcAlpha, kBlendOne));
  EXPECT_EQ(Depth(false, kFuncLEqual), Depth(false, kFuncLEqual));
  EXPECT_NE(Depth(false, kFuncLEqual), Depth(true, kFuncLEqual));
  EXPECT_EQ(Raster(kCullOff, 1, 2.0f), Raster(kCullOff, 1, 2.0f));
  EXPECT_NE(Raster(kCullOff, 1, 2.0f), Raster(kCullOff, 1, 1.0f));
  EXPECT_EQ(Blend(kBlendOne, kBlendZero, 15, kFuncGreater)->alphaFunc, static_cast<unsigned>(GL_GREATER));
  EXPECT_EQ(Depth(true, kFuncAlways)->depthFunc, static_cast<unsigned>(GL_ALWAYS));
}

// Each request, made a second time with the same values, must cost no GL call.
TEST_F(DeviceStateCacheTest, ARepeatedStateSetIssuesNoGLCall) {
  GfxFogParams fog;
  fog.mode = kGfxFogExp2;
  fog.density = 0.25f;
  fog.color = ColorRGBA(0.1f, 0.2f, 0.3f, 1);
  GfxVertexLight light;
  light.position[3] = 0;
  const GfxBlendState* blend = Blend(kBlendSrcAlpha, kBlendOneMinusSrcAlpha, 14, kFuncGreater);
  const GfxDepthState* depth = Depth(false, kFuncLEqual);
  const GfxRasterState* raster = Raster(kCullFront, 2, 1.0f);
  struct Case {
    const char* what;
    std::function<void()> set;
  };
  // The lambdas capture fog, blend, depth and raster by reference, so these locals must outlive
  // the loop below.
  const Case cases[] = {
      {"blend state", [&] { device->SetBlendState(blend, 0.5f); }},
      {"depth state", [&] { device->SetDepthState(depth); }},
      {"raster state", [&] { device->SetRasterState(raster); }},
      {"scissor off", [&] { device->DisableScissor(); }},
      {"normalization and backface", [&] { device->SetNormalizationBackface(kRescaleNormals, true); }},
      {"user backface", [&] { device->SetUserBackfaceMode(true); }},
      {"lighting and colour material",
       [&] { device->SetLightingAndColorMaterial(true, false, kColorMatAmbientAndDiffuse); }},
      {"colour", [&] { device->SetColor(ColorRGBA(0.2f, 0.4f, 0.6f, 0.8f)); }},
      {"ambient", [&] { device->SetAmbient(ColorRGBA(0.2f, 0.2f, 0.2f, 1)); }},
      {"fog", [&] { device->SetFog(fog); }},
      {"fog off", [&] { device->DisableFog(); }},
      {"lights off", [&] { device->DisableLights(0); }},
  };
  // Each case gets its own recorder. The first call's count only goes into the failure message,
  // and the second call with identical arguments must record nothing at all.
  for (const Case& c : cases) {
    GLCallRecorder recorder;
    c.set();
    const int first = recorder.Count();
    recorder.Clear();
    c.set();
    EXPECT_EQ(recorder.Count(), 0) << c.what << " (first time " << first << " calls):\n" << recorder.Describe();
  }
  // The rectangles are always re-sent.
  GLCallRecorder recorder;
  // Unlike the states above, the viewport has no cache: two equal calls give two glViewport calls.
  device->SetViewport(0, 0, 8, 8);
  device->SetViewport(0, 0, 8, 8);
  EXPECT_EQ(recorder.Count("Viewport"), 2);
}

// A factor OpenGL ES 1.1 lacks is refused. The device prints one message naming the side and turns
// blending off; when both sides are refused, only the destination is named.
TEST_F(DeviceStateCacheTest, BlendFactorsOpenGLESCannotExpressTurnBlendingOff) {
  struct Case {
    int src, dst;
    const char* message;  // null: supported
  };
  const Case cases[] = {
      {kBlendSrcColor, kBlendZero, "Check source factor"},
      {kBlendOneMinusSrcColor, kBlendOne, "Check source factor"},
      {kBlendOne, kBlendDstColor, "Check destination factor"},
      {kBlendOne, kBlendOneMinusDstColor, "Check destination factor"},
      {kBlendOne, kBlendSrcAlphaSaturate, "Check destination factor"},
      {kBlendSrcColor, kBlendDstColor, "Check destination factor"},  // both: the destination is told
      {kBlendDstColor, kBlendSrcColor, nullptr},
      {kBlendSrcAlphaSaturate, kBlendOne, nullptr},
      {kBlendSrcAlpha, kBlendOneMinusSrcAlpha, nullptr},
  };
  for (const Case& c : cases) {
    // Each case starts from One/One with blending on. A refusal then shows as blending turned off,
    // and every supported pair differs from the cached factors, so exactly one BlendFunc is
    // expected.
    device->SetBlendState(Blend(kBlendOne, kBlendOne), 0);
    ASSERT_TRUE(glIsEnabled(GL_BLEND));
    // A fresh capture per case, so Count and Text see only the message for this pair.
    ConsoleCapture console;
    GLCallRecorder recorder;
    // Mask and alpha test of the refused state still apply.
    device->SetBlendState(Blend(c.src, c.dst, 8, kFuncGEqual), 0.25f);
    // The failure label is the two factor constants as numbers, for example "1/0".
    const std::string what = std::to_string(c.src) + "/" + std::to_string(c.dst);
    if (c.message) {
      EXPECT_EQ(console.Count(std::string("Blend mode not supported by OpenGLES! ") + c.message), 1)
          << what << console.Text();
      EXPECT_EQ(console.Count("Blend mode not supported"), 1) << what;
      // The message also carries the source path of the GLES device, so the test checks for it.
      EXPECT_NE(console.Text().find("Runtime/GfxDevice/opengles/GfxDeviceGLES"), std::string::npos) << what;
      EXPECT_FALSE(glIsEnabled(GL_BLEND)) << what;
    } else {
      EXPECT_EQ(console.Text(), "") << what;
      EXPECT_TRUE(glIsEnabled(GL_BLEND)) << what;
      GLint src = 0, dst = 0;
      glGetIntegerv(GL_BLEND_SRC, &src);
      glGetIntegerv(GL_BLEND_DST, &dst);
      // The expected GL factors come from the device's own conversion functions, not from a second
      // table kept here.
      EXPECT_EQ(src, BlendFactorToGLSource(c.src)) << what;
      EXPECT_EQ(dst, BlendFactorToGLDestination(c.dst)) << what;
    }
    // With mask 8 only the first channel may stay open. The mask and the alpha test are checked
    // for refused and supported pairs alike.
    GLboolean mask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_TRUE(mask[0] && !mask[1] && !mask[2] && !mask[3]) << what;
    EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST)) << what;
    EXPECT_EQ(recorder.Count("BlendFunc"), c.message ? 0 : 1) << what;
  }
  // One/Zero is no blending at all.
  device->SetBlendState(Blend(kBlendOne, kBlendZero), 0);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

// Only the reference differs from the state already set, so the blend factors and the enable are
// cached. Only glAlphaFunc goes out, carrying the new reference.
TEST_F(DeviceStateCacheTest, AnotherAlphaReferenceReEvaluatesOnlyTheAlphaTest) {
  const GfxBlendState* state = Blend(kBlendSrcAlpha, kBlendOneMinusSrcAlpha, 15, kFuncGreater);
  // The first set enables the alpha test with reference 0.5 and caches the whole state.
  device->SetBlendState(state, 0.5f);
  GLCallRecorder recorder;
  device->SetBlendState(state, 0.75f);
  // The test is on already: only the new reference goes out.
  ASSERT_EQ(recorder.Count(), 1) << recorder.Describe();
  EXPECT_TRUE(recorder.Has("AlphaFunc", {GL_GREATER, 0.75}));
  EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
  GLfloat reference = 0;
  glGetFloatv(GL_ALPHA_TEST_REF, &reference);
  EXPECT_FLOAT_EQ(reference, 0.75f);
}

// On PowerVR a Greater test whose reference is 0.01 or less is turned off. At 0.02 it stays on.
// GEqual and non-PowerVR devices are unaffected, so those cases keep it enabled.
TEST_F(DeviceStateCacheTest, PowerVRSkipsANearlyOpenGreaterAlphaTest) {
  struct Case {
    bool powerVR;
    int function;
    float reference;
    bool enabled;
  };
  const Case cases[] = {
      {true, kFuncGreater, 0.01f, false}, {true, kFuncGreater, 0.0f, false}, {true, kFuncGreater, 0.02f, true},
      {true, kFuncGEqual, 0.01f, true},   {false, kFuncGreater, 0.01f, true},
  };
  for (const Case& c : cases) {
    GetGraphicsCaps().isPowerVR = c.powerVR;
    // Invalidating and then enabling the test by hand means the cache cannot absorb the disable. A
    // skipped test therefore shows as GL_ALPHA_TEST turning off.
    device->InvalidateState();
    glEnable(GL_ALPHA_TEST);
    device->SetBlendState(Blend(kBlendOne, kBlendZero, 15, c.function), c.reference);
    EXPECT_EQ(glIsEnabled(GL_ALPHA_TEST) != 0, c.enabled) << c.powerVR << " " << c.function << " " << c.reference;
  }
}

// After raw GL work and an invalidation, the depth state that was current
// before must reach GL again.
TEST_F(DeviceStateCacheTest, InvalidationForgetsTheCurrentStateObjects) {
  const GfxDepthState* depth = Depth(false, kFuncLEqual);
  const GfxBlendState* blend = Blend(kBlendSrcAlpha, kBlendOne);
  const GfxRasterState* raster = Raster(kCullFront);
  device->SetDepthState(depth);
  device->SetBlendState(blend, 0);
  device->SetRasterState(raster);
  // A script draws with raw GL and then invalidates.
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_ALWAYS);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  device->InvalidateState();

  // Without the invalidation the cache would still hold this depth state, none of these three
  // calls would be made, and GL would keep the raw values set above.
  GLCallRecorder recorder;
  device->SetDepthState(depth);
  EXPECT_TRUE(recorder.Has("DepthFunc", {GL_LEQUAL}));
  EXPECT_TRUE(recorder.Has("Enable", {GL_DEPTH_TEST}));
  EXPECT_TRUE(recorder.Has("DepthMask", {GL_FALSE}));
  device->SetBlendState(blend, 0);
  device->SetRasterState(raster);
  GLboolean write = GL_TRUE;
  GLint function = 0;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &write);
  glGetIntegerv(GL_DEPTH_FUNC, &function);
  EXPECT_FALSE(write);
  EXPECT_EQ(function, GL_LEQUAL);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
}

TEST_F(DeviceStateCacheTest, RasterStateCullAndDepthBias) {
  device->SetRasterState(Raster(kCullFront, 2, 1.5f));
  GLint face = 0;
  GLfloat factor = 0, units = 0;
  glGetIntegerv(GL_CULL_FACE_MODE, &face);
  glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &factor);
  glGetFloatv(GL_POLYGON_OFFSET_UNITS, &units);
  EXPECT_EQ(face, GL_FRONT);
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  EXPECT_FLOAT_EQ(factor, 1.5f);
  EXPECT_FLOAT_EQ(units, 2.0f);
  EXPECT_TRUE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
  device->SetRasterState(Raster(kCullOff));
  EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
  EXPECT_FALSE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
  // A mirrored object re-derives the winding and re-applies the culling.
  device->SetRasterState(Raster(kCullBack));
  // The recorder starts here so that it records only what the mirroring call sends.
  GLCallRecorder recorder;
  device->SetNormalizationBackface(kNormalize, true);
  GLint frontFace = 0;
  glGetIntegerv(GL_FRONT_FACE, &frontFace);
  EXPECT_EQ(frontFace, GL_CCW);
  EXPECT_TRUE(recorder.Has("FrontFace", {GL_CCW}));
  // The default winding is CW (see NormalizationAndWinding). The mirror flag and the user flag
  // each flip it once, so both together give CW again.
  device->SetUserBackfaceMode(true);
  glGetIntegerv(GL_FRONT_FACE, &frontFace);
  EXPECT_EQ(frontFace, GL_CW);
}

// glClear is issued even when nothing is requested, with a zero mask, and ClearColor goes out only
// when colour is cleared.
TEST_F(DeviceStateCacheTest, ClearSendsOnlyTheRequestedBuffers) {
  struct Case {
    unsigned flags;
    GLbitfield bits;
  };
  const Case cases[] = {{0, 0},
                        {kGfxClearColor, GL_COLOR_BUFFER_BIT},
                        {kGfxClearDepth, GL_DEPTH_BUFFER_BIT},
                        {kGfxClearAll, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT}};
  for (const Case& c : cases) {
    GLCallRecorder recorder;
    device->Clear(c.flags, ColorRGBA(0.25f, 0.5f, 0.75f, 1), 1.0f, 0);
    ASSERT_EQ(recorder.Count("Clear"), 1) << c.flags;
    // The recorder keeps the arguments as doubles, so the expected bitfield is converted before
    // comparing.
    EXPECT_EQ(recorder.Named("Clear")[0].args[0], static_cast<double>(c.bits)) << c.flags;
    EXPECT_EQ(recorder.Count("ClearColor"), (c.flags & kGfxClearColor) ? 1 : 0) << c.flags;
  }
  // Clearing colour opens the colour mask and depth the depth write; the
  // states that closed them are applied again afterwards.
  const GfxBlendState* blend = Blend(kBlendOne, kBlendZero, 0);
  const GfxDepthState* depth = Depth(false, kFuncLess);
  device->SetBlendState(blend, 0);
  device->SetDepthState(depth);
  device->Clear(kGfxClearColor | kGfxClearDepth, ColorRGBA(0, 0, 0, 1), 1.0f, 0);
  GLboolean mask[4] = {};
  glGetBooleanv(GL_COLOR_WRITEMASK, mask);
  EXPECT_TRUE(mask[0] && mask[1] && mask[2] && mask[3]);
  // The same state objects, set again after the clear, are not absorbed by the cache: their masks
  // are sent again.
  GLCallRecorder recorder;
  device->SetBlendState(blend, 0);
  device->SetDepthState(depth);
  EXPECT_TRUE(recorder.Has("ColorMask", {0, 0, 0, 0}));
  EXPECT_TRUE(recorder.Has("DepthMask", {GL_FALSE}));
}

TEST_F(DeviceStateCacheTest, ScissorAndViewportRectangles) {
  // Two equal scissor rects enable the test once but send the rectangle both times. The rectangle
  // is not cached, while the enable is.
  GLCallRecorder recorder;
  device->SetScissorRect(1, 2, 3, 4);
  device->SetScissorRect(1, 2, 3, 4);
  EXPECT_EQ(recorder.Count("Enable"), 1);
  EXPECT_EQ(recorder.Count("Scissor"), 2);
  EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
  int rect[4] = {};
  // GetScissorRect fills x, y, width, height; the width is 3 here.
  device->GetScissorRect(rect);
  EXPECT_EQ(rect[2], 3);
  device->DisableScissor();
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
  device->SetViewport(4, 5, 6, 7);
  device->GetViewport(rect);
  EXPECT_EQ(rect[0], 4);
  EXPECT_EQ(rect[3], 7);
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 6);
}

// A 4-vertex strip makes 2 triangles, and 6 ushort indices make 2 more. The last argument of
// DrawElementsGLES is 4 vertices, so the statistics come to 2 calls, 4 triangles and 8 vertices.
TEST_F(DeviceStateCacheTest, DrawsThroughTheTableAreCounted) {
  const GLfloat triangle[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
  const GLushort indices[] = {0, 1, 2, 1, 3, 2};
  // The vertices come from a client-side array that the test enables itself and disables again
  // right after the draws.
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, triangle);
  GfxDeviceStats& stats = device->GetFrameStats();
  stats.ResetFrame();
  GLCallRecorder recorder;
  DrawArraysGLES(stats, GL_TRIANGLE_STRIP, 0, 4);
  DrawElementsGLES(stats, GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, indices, 4);
  glDisableClientState(GL_VERTEX_ARRAY);
  EXPECT_EQ(recorder.Count("DrawArrays"), 1);
  EXPECT_EQ(recorder.Count("DrawElements"), 1);
  EXPECT_EQ(stats.GetDraw().calls, 2);
  EXPECT_EQ(stats.GetDraw().triangles, 4);
  EXPECT_EQ(stats.GetDraw().vertices, 8);
  EXPECT_EQ(stats.GetDraw().batchedTriangles, 4);
  // ResetFrame sets the draw counters back to zero.
  stats.ResetFrame();
  EXPECT_EQ(stats.GetDraw().calls, 0);
}

}  // namespace
