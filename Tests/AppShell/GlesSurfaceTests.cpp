// The drawing surface's framebuffers on a real OpenGL ES 1.1 context. Mesa
// has no multisample framebuffer extension: those paths run with a faked
// extension list, and the extension's two calls are recorded (the storage
// call gives plain storage, so the framebuffers are still complete).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Classes/iPhone_GlesSupport.h"
#include "Platform/Shell/GLContext.h"
#include "Platform/Shell/GLES.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceHost.h"
#include "Runtime/Misc/PlayerState.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Tests/GLSupport/GLESTestContext.h"

namespace {

// One recorded call to the multisample storage entry point, kept so a test can check the sample
// count, format and pixel size the surface asked for.
struct StorageCall {
  GLsizei samples;
  GLenum format;
  GLsizei width, height;
};
// Shared by every test in this file; SetUp clears it, and tests that build more than one surface
// clear it again before each build.
std::vector<StorageCall> gStorageCalls;
int gResolveCalls = 0;
struct DiscardCall {
  GLenum target;
  std::vector<GLenum> attachments;
};
std::vector<DiscardCall> gDiscardCalls;

// Stands in for the multisample storage call: the sample count is only recorded and dropped, and
// the target, format and size go unchanged to the single-sample storage call.
void GL_APIENTRY RecordStorage(GLenum target, GLsizei samples, GLenum format, GLsizei width, GLsizei height) {
  gStorageCalls.push_back({samples, format, width, height});
  glRenderbufferStorageOES(target, format, width, height);
}
// Only counts calls, so no pixels move and a test can tell whether a resolve was asked for.
void GL_APIENTRY RecordResolve() { ++gResolveCalls; }
// Copies the count attachments out of the caller's array, so a case can compare the whole list in
// order after the call returns.
void GL_APIENTRY RecordDiscard(GLenum target, GLsizei count, const GLenum* attachments) {
  gDiscardCalls.push_back({target, std::vector<GLenum>(attachments, attachments + count)});
}

// Allocation callback for CreateSurfaceColorBuffer that hands the layer to the test context, the
// path a working drawable would take.
bool AllocateFromTestLayer(const shell::GLLayer& layer) {
  return GetTestGLContext().RenderbufferStorageFromDrawable(layer);
}
// Allocation callback that always fails, to drive the colour buffer's failure path.
bool RefuseAllocation(const shell::GLLayer&) { return false; }

// The override is reset first, so glGetString returns the driver's own list and not one faked by
// an earlier UseExtensions.
std::string RealExtensions() {
  ResetGLExtensionStringForTests();
  return reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
}

// Starts at -1, so a query that writes nothing shows up as a value that no bound name would have.
GLint Bound(GLenum binding) {
  GLint value = -1;
  glGetIntegerv(binding, &value);
  return value;
}

// Makes InitializeGfxDevice create a GLES device over the current test context.
class DeviceHost : public GfxDeviceHost {
 public:
  GfxDevice* CreateMainWindowAndDevice() override { return CreateGfxDeviceGLES(); }
};

class GlesSurfaceTest : public ::testing::Test {
 protected:
  // The order matters: the context must exist before the device, the classes must be registered
  // before the quality manager is made, and the host must be set before InitializeGfxDevice asks
  // it for a device. The two multisample entry points are always replaced, but
  // UseExtensions(false, false) leaves both extensions out of the list, so each test starts
  // single-sampled without discard unless it asks otherwise.
  void SetUp() override {
    ASSERT_TRUE(EnsureTestGLContext());
    EnsureGfxTestClassesRegistered();
    m_Quality = static_cast<QualitySettings*>(MakeTestManager(ClassID(QualitySettings), ManagerContext::kQualitySettings));
    SetGfxDeviceHost(&m_Host);
    ASSERT_TRUE(InitializeGfxDevice());
    shell::ReplaceGLEntryPoint("glRenderbufferStorageMultisampleAPPLE", reinterpret_cast<void*>(&RecordStorage));
    shell::ReplaceGLEntryPoint("glResolveMultisampleFramebufferAPPLE", reinterpret_cast<void*>(&RecordResolve));
    gStorageCalls.clear();
    gResolveCalls = 0;
    gDiscardCalls.clear();
    UseExtensions(false, false);
  }
  // Buffers are freed while the context and device still exist. The extension list and its flags
  // go back to the driver's own, and qualityReady is cleared, so the next test starts from
  // defaults.
  void TearDown() override {
    DestroySurfaceBuffers(&m_Surface);
    SetResolveSurface(nullptr);
    shell::ReplaceGLEntryPoint("glRenderbufferStorageMultisampleAPPLE", nullptr);
    shell::ReplaceGLEntryPoint("glResolveMultisampleFramebufferAPPLE", nullptr);
    shell::ReplaceGLEntryPoint("glDiscardFramebufferEXT", nullptr);
    ResetGLExtensionStringForTests();
    QueryFramebufferExtensions();
    GetPlayerState().qualityReady = false;
    DestroyGfxDevice();
    SetGfxDeviceHost(nullptr);
    RemoveTestManager(m_Quality, ManagerContext::kQualitySettings);
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
    glBindRenderbufferOES(GL_RENDERBUFFER_OES, 0);
    // glGetError returns one pending flag per call, so it is called until none are left and the
    // next test's error checks start clean.
    while (glGetError() != GL_NO_ERROR) {
    }
  }

  // The driver's list with the discard extension removed or kept and the
  // multisample one added or not; the flags follow.
  void UseExtensions(bool discard, bool multisample) {
    // Padding both ends with a space lets the search match a whole name, first and last entries
    // included, and never the start of a longer name. For example, " A GL_EXT_discard_framebuffer
    // B " becomes " A B ".
    std::string list = " " + RealExtensions() + " ";
    const std::string discardName = " GL_EXT_discard_framebuffer ";
    const size_t at = list.find(discardName);
    if (!discard && at != std::string::npos) list.replace(at, discardName.size(), " ");
    // The appended names each end in a space, so a later append stays a separate word.
    if (discard && at == std::string::npos) list += "GL_EXT_discard_framebuffer ";
    if (multisample) list += "GL_APPLE_framebuffer_multisample ";
    SetGLExtensionStringForTests(list.c_str());
    // Must follow SetGLExtensionStringForTests: the flags are read from whatever list is set when
    // this runs.
    QueryFramebufferExtensions();
    // Only replaced when the extension is listed; TearDown and the discard test put the driver's
    // entry point back.
    if (discard) shell::ReplaceGLEntryPoint("glDiscardFramebufferEXT", reinterpret_cast<void*>(&RecordDiscard));
  }

  // Writes to the current quality level only. Setting qualityReady makes GetAntiAliasingSamples
  // use this value instead of returning its argument, as TheQualityLevelChoosesTheSampleCount
  // checks.
  void SetQualityAntiAliasing(int value) {
    m_Quality->GetQualityForIndex(m_Quality->GetCurrentIndex()).antiAliasing = value;
    GetPlayerState().qualityReady = true;
  }

  // What the shell's view creation does: the record, the layer's colour
  // buffer, then depth and multisample buffers.
  void BuildSurface(GLenum colorFormat, GLenum depthFormat, int width, int height, float scale = 1) {
    // The layer is sized in points and the surface in pixels. With 20 x 10 at scale 2, the layer
    // holds 20 x 10 and the surface 40 x 20.
    m_Layer.width = static_cast<float>(width);
    m_Layer.height = static_cast<float>(height);
    m_Layer.contentsScale = scale;
    m_Layer.colorFormat =
        colorFormat == GL_RGB565_OES ? shell::DrawableColorFormat::kRGB565 : shell::DrawableColorFormat::kRGBA8;
    m_Surface = GlesSurface();
    m_Surface.colorFormat = colorFormat;
    m_Surface.depthFormat = depthFormat;
    // The argument 0 is the count used while quality settings are not ready.
    m_Surface.msaaSamples = static_cast<uint32_t>(GetAntiAliasingSamples(0));
    m_Surface.width = std::round(width * scale);
    m_Surface.height = std::round(height * scale);
    CreateSurfaceColorBuffer(&m_Surface, m_Layer, &AllocateFromTestLayer);
    // The count is cleared after the colour buffer and before the depth buffers, so without the
    // extension no multisample buffers are made even when quality asks for samples.
    if (!IsMultisampleFramebufferAvailable()) m_Surface.msaaSamples = 0;
    CreateSurfaceDepthAndMSAABuffers(&m_Surface);
    // Leaves the layer's colour renderbuffer bound, which is the one PresentRenderbuffer presents.
    GLES_CHK(glBindRenderbufferOES(GL_RENDERBUFFER_OES, m_Surface.colorRenderbuffer));
    // Registers the surface for ResolveSurfaceToTarget; TearDown clears it again.
    SetResolveSurface(&m_Surface);
  }

  // Must outlive the device, since SetGfxDeviceHost keeps its address until TearDown clears it.
  DeviceHost m_Host;
  // Made in SetUp and handed back with RemoveTestManager in TearDown.
  QualitySettings* m_Quality = nullptr;
  GlesSurface m_Surface;
  shell::GLLayer m_Layer;
};

// Expected byte of a channel stored with the given bits and read back as 8.
int Quantized(float value, int bits) {
  // For example, 0.5 in 5 bits gives 31 levels: it is stored as 16 (15.5 rounded) and read back as
  // 132 (16 * 255 / 31 = 131.6). In 8 bits it reads back as 128.
  const int levels = (1 << bits) - 1;
  const int stored = static_cast<int>(std::lround(value * levels));
  return static_cast<int>(std::lround(stored * 255.0 / levels));
}

TEST_F(GlesSurfaceTest, AFrameClearedIntoTheSurfaceReadsBackInItsFormat) {
  struct Case {
    GLenum colorFormat;
    GLenum depthFormat;
    int bits[3];
  };
  // The third case has no depth buffer, which must still leave the framebuffer complete.
  const Case cases[] = {{GL_RGBA8_OES, GL_DEPTH_COMPONENT16_OES, {8, 8, 8}},
                        {GL_RGB565_OES, GL_DEPTH_COMPONENT16_OES, {5, 6, 5}},
                        {GL_RGBA8_OES, 0, {8, 8, 8}}};
  const float colour[3] = {1.0f, 0.5f, 0.25f};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "format 0x" << std::hex << c.colorFormat << " depth 0x" << c.depthFormat);
    // 20 x 10 points at scale 2, so every size check below expects 40 x 20 pixels.
    BuildSurface(c.colorFormat, c.depthFormat, 20, 10, 2.0f);
    ASSERT_NE(m_Surface.colorRenderbuffer, 0u);
    ASSERT_NE(m_Surface.framebuffer, 0u);
    // No multisample framebuffer, because SetUp's extension list leaves the multisample extension
    // out.
    EXPECT_EQ(m_Surface.msaaFramebuffer, 0u);
    EXPECT_EQ(m_Surface.depthRenderbuffer != 0, c.depthFormat != 0);
    EXPECT_EQ(GetGfxDevice().GetMainFramebuffer(), m_Surface.framebuffer);
    EXPECT_EQ(static_cast<GLuint>(Bound(GL_FRAMEBUFFER_BINDING_OES)), m_Surface.framebuffer);
    EXPECT_EQ(static_cast<GLuint>(Bound(GL_RENDERBUFFER_BINDING_OES)), m_Surface.colorRenderbuffer);
    EXPECT_EQ(glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE_OES));
    // The storage is the layer's size in pixels and in its format.
    GLint width = 0, height = 0, format = 0, depthBits = 0;
    glGetRenderbufferParameterivOES(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_WIDTH_OES, &width);
    glGetRenderbufferParameterivOES(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_HEIGHT_OES, &height);
    glGetRenderbufferParameterivOES(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_INTERNAL_FORMAT_OES, &format);
    EXPECT_EQ(width, 40);
    EXPECT_EQ(height, 20);
    EXPECT_EQ(static_cast<GLenum>(format), c.colorFormat);
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    // A depth format of 0 means no depth renderbuffer, so the bound framebuffer reports 0 depth
    // bits.
    EXPECT_EQ(depthBits, c.depthFormat ? 16 : 0);

    // Raw GL: clear the whole frame, then a scissored corner to black.
    glClearColor(colour[0], colour[1], colour[2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    // A 4 x 2 box at the framebuffer origin; the checks below expect rows 0 and 1 of the read-back
    // to be its bottom rows.
    glScissor(0, 0, 4, 2);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    const std::vector<unsigned char> pixels = ReadFramebufferRGBA(m_Surface.framebuffer, 40, 20);
    // The samples sit on both sides of each box edge (x 3 and 4, y 1 and 2) and at the far corner
    // (39, 19).
    for (int y : {0, 1, 2, 19})
      for (int x : {0, 3, 4, 39}) {
        // Four bytes per pixel, in rows 40 pixels wide.
        const unsigned char* p = &pixels[static_cast<size_t>(y * 40 + x) * 4];
        const bool corner = x < 4 && y < 2;
        // A tolerance of 1 allows for the driver rounding differently when it converts back to 8
        // bits.
        for (int channel = 0; channel < 3; ++channel)
          EXPECT_NEAR(p[channel], corner ? 0 : Quantized(colour[channel], c.bits[channel]), 1)
              << "x " << x << " y " << y << " channel " << channel;
        // Alpha reads 255 even from RGB565, which stores no alpha.
        EXPECT_EQ(p[3], 255);
      }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // Headless present keeps the frame: the bound renderbuffer is the layer's.
    const int presents = GetTestGLContext().GetPresentCount();
    EXPECT_TRUE(GetTestGLContext().PresentRenderbuffer());
    EXPECT_EQ(GetTestGLContext().GetPresentCount(), presents + 1);
    // The present must leave the colour buffer's contents unchanged.
    EXPECT_EQ(ReadFramebufferRGBA(m_Surface.framebuffer, 40, 20), pixels);
    if (m_Surface.depthRenderbuffer) {
      glBindRenderbufferOES(GL_RENDERBUFFER_OES, m_Surface.depthRenderbuffer);
      EXPECT_FALSE(GetTestGLContext().PresentRenderbuffer());  // not storage from a layer
    }

    // Kept because DestroySurfaceBuffers zeroes the fields, and the GL names are needed to check
    // that the objects are gone.
    const GLuint framebuffer = m_Surface.framebuffer, color = m_Surface.colorRenderbuffer;
    DestroySurfaceBuffers(&m_Surface);
    EXPECT_EQ(m_Surface.framebuffer, 0u);
    EXPECT_EQ(m_Surface.colorRenderbuffer, 0u);
    EXPECT_EQ(m_Surface.depthRenderbuffer, 0u);
    EXPECT_FALSE(glIsFramebufferOES(framebuffer));
    EXPECT_FALSE(glIsRenderbufferOES(color));
  }
}

TEST_F(GlesSurfaceTest, AFailedStorageMakesNoFramebuffer) {
  GLuint previous = 0;
  glGenRenderbuffersOES(1, &previous);
  // A renderbuffer is bound beforehand, so the test can see that the failure path restores this
  // binding.
  glBindRenderbufferOES(GL_RENDERBUFFER_OES, previous);
  m_Surface = GlesSurface();
  m_Surface.colorFormat = GL_RGBA8_OES;
  testing::internal::CaptureStdout();
  CreateSurfaceColorBuffer(&m_Surface, m_Layer, &RefuseAllocation);
  const std::string out = testing::internal::GetCapturedStdout();
  // The failure is reported on stdout as this exact line.
  EXPECT_EQ(out, "FAILED allocating render buffer storage from gles context\n");
  EXPECT_EQ(m_Surface.colorRenderbuffer, 0u);
  EXPECT_EQ(m_Surface.framebuffer, 0u);
  EXPECT_EQ(static_cast<GLuint>(Bound(GL_RENDERBUFFER_BINDING_OES)), previous);
  // An empty layer is refused by the context itself.
  EXPECT_FALSE(GetTestGLContext().RenderbufferStorageFromDrawable(shell::GLLayer()));
  glDeleteRenderbuffersOES(1, &previous);
}

TEST_F(GlesSurfaceTest, GLErrorsArePrintedWithTheirPlace) {
  // glEnable with a value that is not a capability raises GL_INVALID_ENUM, which the expected line
  // prints as 0x0500.
  glEnable(0x1234);  // not a capability
  testing::internal::CaptureStdout();
  CheckGLError("Classes/Somewhere", 42);
  CheckGLError("Classes/Somewhere", 43);  // read once: nothing left
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "OpenGLES error 0x0500 in Classes/Somewhere:42\n");
}

TEST_F(GlesSurfaceTest, TheQualityLevelChoosesTheSampleCount) {
  UseExtensions(false, true);
  ASSERT_TRUE(IsMultisampleFramebufferAvailable());
  // Until start-up has finished, the default.
  m_Quality->GetQualityForIndex(m_Quality->GetCurrentIndex()).antiAliasing = 8;
  // qualityReady is still false from SetUp, so the level's 8 is ignored and the argument is
  // returned.
  EXPECT_EQ(GetAntiAliasingSamples(3), 3);

  struct Case {
    int antiAliasing;
    uint32_t samples;
    bool multisampled;
  };
  // The expected counts cap 8 at 4 and turn negatives into 0. A count of 1 is kept on the record
  // but builds no multisample buffers.
  const Case cases[] = {{8, 4, true}, {2, 2, true}, {1, 1, false}, {0, 0, false}, {-3, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "antiAliasing " << c.antiAliasing);
    SetQualityAntiAliasing(c.antiAliasing);
    EXPECT_EQ(GetAntiAliasingSamples(0), static_cast<int32_t>(c.samples));
    gStorageCalls.clear();
    BuildSurface(GL_RGBA8_OES, GL_DEPTH_COMPONENT16_OES, 16, 8);
    EXPECT_EQ(m_Surface.msaaSamples, c.samples);
    EXPECT_EQ(m_Surface.msaaFramebuffer != 0, c.multisampled);
    EXPECT_EQ(m_Surface.msaaColorRenderbuffer != 0, c.multisampled);
    EXPECT_EQ(m_Surface.msaaDepthRenderbuffer != 0, c.multisampled);
    // A multisampled surface keeps its depth only on the multisample framebuffer, so there is no
    // single-sample depth renderbuffer.
    EXPECT_EQ(m_Surface.depthRenderbuffer != 0, !c.multisampled);
    EXPECT_EQ(GetGfxDevice().GetMainFramebuffer(), c.multisampled ? m_Surface.msaaFramebuffer : m_Surface.framebuffer);
    if (c.multisampled) {
      // Two storage calls, colour first and then depth, at the surface's 16 x 8 pixels.
      ASSERT_EQ(gStorageCalls.size(), 2u);
      EXPECT_EQ(gStorageCalls[0].samples, static_cast<GLsizei>(c.samples));
      EXPECT_EQ(gStorageCalls[0].format, static_cast<GLenum>(GL_RGBA8_OES));
      EXPECT_EQ(gStorageCalls[0].width, 16);
      EXPECT_EQ(gStorageCalls[0].height, 8);
      EXPECT_EQ(gStorageCalls[1].format, static_cast<GLenum>(GL_DEPTH_COMPONENT16_OES));
      // The engine renders into the multisample framebuffer.
      EXPECT_EQ(static_cast<GLuint>(Bound(GL_FRAMEBUFFER_BINDING_OES)), m_Surface.msaaFramebuffer);
      EXPECT_EQ(glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE_OES));
    } else {
      EXPECT_TRUE(gStorageCalls.empty());
    }
    // Only a multisampled surface resolves into another target.
    gResolveCalls = 0;
    testing::internal::CaptureStdout();  // the faked extension's binds are GL errors here
    // 12345 is a target name that belongs to neither of the surface's framebuffers. Resolving into
    // either of its own framebuffers is refused in every case.
    EXPECT_EQ(ResolveSurfaceToTarget(12345, 0, 0, 0, 0), c.multisampled);
    EXPECT_FALSE(ResolveSurfaceToTarget(m_Surface.framebuffer, 0, 0, 0, 0));
    EXPECT_FALSE(ResolveSurfaceToTarget(m_Surface.msaaFramebuffer, 0, 0, 0, 0));
    // The output is captured only to keep it out of the test log; it is not checked.
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(gResolveCalls, c.multisampled ? 1 : 0);
    // Each case builds a new surface, so the previous one is freed first.
    DestroySurfaceBuffers(&m_Surface);
    EXPECT_EQ(m_Surface.msaaFramebuffer, 0u);
    EXPECT_EQ(m_Surface.msaaColorRenderbuffer, 0u);
    EXPECT_EQ(m_Surface.msaaDepthRenderbuffer, 0u);
  }
}

TEST_F(GlesSurfaceTest, WithoutTheMultisampleExtensionNothingIsMultisampled) {
  // Holds because SetUp's extension list leaves the multisample extension out.
  ASSERT_FALSE(IsMultisampleFramebufferAvailable());
  SetQualityAntiAliasing(8);
  BuildSurface(GL_RGBA8_OES, GL_DEPTH_COMPONENT16_OES, 16, 8);
  EXPECT_EQ(m_Surface.msaaSamples, 0u);
  EXPECT_EQ(m_Surface.msaaFramebuffer, 0u);
  // After a present the wanted count is not followed either.
  UpdateSurfaceSampleCount(&m_Surface);
  EXPECT_EQ(m_Surface.msaaSamples, 0u);
  EXPECT_EQ(m_Surface.msaaFramebuffer, 0u);
  // A stale count on the record does not make it resolve.
  m_Surface.msaaSamples = 4;
  EXPECT_FALSE(ResolveSurfaceToTarget(12345, 0, 0, 0, 0));
  ResolveAndDiscardSurface(&m_Surface);
  // Set back to 0 before TearDown frees the surface.
  m_Surface.msaaSamples = 0;
  EXPECT_TRUE(gStorageCalls.empty());
  EXPECT_EQ(gResolveCalls, 0);
  // The real driver has neither entry point: calling them does nothing.
  EXPECT_FALSE(shell::HasGLEntryPoint("glResolveMultisampleFramebufferAPPLE"));
  shell::ReplaceGLEntryPoint("glResolveMultisampleFramebufferAPPLE", nullptr);
  glResolveMultisampleFramebufferAPPLE();
}

TEST_F(GlesSurfaceTest, AChangedSampleCountTakesEffectAfterThePresent) {
  UseExtensions(false, true);
  SetQualityAntiAliasing(0);
  BuildSurface(GL_RGBA8_OES, GL_DEPTH_COMPONENT16_OES, 16, 8);
  ASSERT_EQ(m_Surface.msaaFramebuffer, 0u);

  SetQualityAntiAliasing(2);
  // SetQualityAntiAliasing only changes the settings; the surface follows them only when
  // UpdateSurfaceSampleCount runs.
  EXPECT_EQ(m_Surface.msaaSamples, 0u);  // nothing before the present
  UpdateSurfaceSampleCount(&m_Surface);
  EXPECT_EQ(m_Surface.msaaSamples, 2u);
  EXPECT_NE(m_Surface.msaaFramebuffer, 0u);
  // Switching to multisampling removes the single-sample depth renderbuffer.
  EXPECT_EQ(m_Surface.depthRenderbuffer, 0u);
  EXPECT_EQ(GetGfxDevice().GetMainFramebuffer(), m_Surface.msaaFramebuffer);
  EXPECT_EQ(static_cast<GLuint>(Bound(GL_FRAMEBUFFER_BINDING_OES)), m_Surface.msaaFramebuffer);
  // The layer's colour renderbuffer stays bound, so a present still shows the resolved frame.
  EXPECT_EQ(static_cast<GLuint>(Bound(GL_RENDERBUFFER_BINDING_OES)), m_Surface.colorRenderbuffer);
  // Unchanged: the buffers stay, the multisample framebuffer is bound again.
  const GLuint msaa = m_Surface.msaaFramebuffer;
  glBindFramebufferOES(GL_FRAMEBUFFER_OES, m_Surface.framebuffer);
  UpdateSurfaceSampleCount(&m_Surface);
  EXPECT_EQ(m_Surface.msaaFramebuffer, msaa);
  EXPECT_EQ(static_cast<GLuint>(Bound(GL_FRAMEBUFFER_BINDING_OES)), msaa);

  SetQualityAntiAliasing(0);
  UpdateSurfaceSampleCount(&m_Surface);
  EXPECT_EQ(m_Surface.msaaFramebuffer, 0u);
  EXPECT_NE(m_Surface.depthRenderbuffer, 0u);
  EXPECT_EQ(GetGfxDevice().GetMainFramebuffer(), m_Surface.framebuffer);
  // Going back to single-sampling deletes the multisample framebuffer and brings back
  // single-sample depth.
  EXPECT_FALSE(glIsFramebufferOES(msaa));
}

TEST_F(GlesSurfaceTest, DiscardFollowsTheExtensionsAndTheBuffers) {
  // Each case gives which extensions are listed, the quality's antiAliasing and the depth format,
  // then whether a discard is expected and with which target and attachments.
  struct Case {
    bool discard, multisample;
    int antiAliasing;
    GLenum depthFormat;
    bool called;
    GLenum target;
    std::vector<GLenum> attachments;
  };
  // Stencil is always in the list, even without a depth buffer. Colour is discarded only after a
  // multisample resolve, and then from the read framebuffer. An antiAliasing of 1 with the
  // extension is treated as single-sampled.
  const Case cases[] = {
      {false, false, 0, GL_DEPTH_COMPONENT16_OES, false, 0, {}},
      {false, true, 4, GL_DEPTH_COMPONENT16_OES, false, 0, {}},
      {true, false, 0, GL_DEPTH_COMPONENT16_OES, true, GL_FRAMEBUFFER_OES,
       {GL_DEPTH_ATTACHMENT_OES, GL_STENCIL_ATTACHMENT_OES}},
      {true, false, 0, 0, true, GL_FRAMEBUFFER_OES, {GL_STENCIL_ATTACHMENT_OES}},
      // Asked for 4 samples without the extension: never multisampled, colour kept.
      {true, false, 4, GL_DEPTH_COMPONENT16_OES, true, GL_FRAMEBUFFER_OES,
       {GL_DEPTH_ATTACHMENT_OES, GL_STENCIL_ATTACHMENT_OES}},
      {true, true, 4, GL_DEPTH_COMPONENT16_OES, true, GL_READ_FRAMEBUFFER_APPLE,
       {GL_COLOR_ATTACHMENT0_OES, GL_DEPTH_ATTACHMENT_OES, GL_STENCIL_ATTACHMENT_OES}},
      {true, true, 1, 0, true, GL_FRAMEBUFFER_OES, {GL_STENCIL_ATTACHMENT_OES}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "discard " << c.discard << " multisample " << c.multisample << " aa "
                                    << c.antiAliasing << " depth " << c.depthFormat);
    UseExtensions(c.discard, c.multisample);
    SetQualityAntiAliasing(c.antiAliasing);
    BuildSurface(GL_RGBA8_OES, c.depthFormat, 8, 8);
    gDiscardCalls.clear();
    gResolveCalls = 0;
    testing::internal::CaptureStdout();
    ResolveAndDiscardSurface(&m_Surface);
    testing::internal::GetCapturedStdout();
    // Mirrors the sample rule: multisampled only when the extension is listed and the level asks
    // for at least 2 samples.
    const bool multisampled = c.multisample && c.antiAliasing >= 2;
    EXPECT_EQ(gResolveCalls, multisampled ? 1 : 0);
    ASSERT_EQ(gDiscardCalls.size(), c.called ? 1u : 0u);
    if (c.called) {
      EXPECT_EQ(gDiscardCalls[0].target, c.target);
      EXPECT_EQ(gDiscardCalls[0].attachments, c.attachments);
    }
    DestroySurfaceBuffers(&m_Surface);
    // Puts the driver's entry point back, since UseExtensions installs the recorder only in cases
    // that list the extension.
    shell::ReplaceGLEntryPoint("glDiscardFramebufferEXT", nullptr);
  }
}

TEST_F(GlesSurfaceTest, TheDriversDiscardKeepsTheColour) {
  UseExtensions(true, false);
  shell::ReplaceGLEntryPoint("glDiscardFramebufferEXT", nullptr);  // the real one
  BuildSurface(GL_RGBA8_OES, GL_DEPTH_COMPONENT16_OES, 8, 8);
  glClearColor(0, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  testing::internal::CaptureStdout();
  ResolveAndDiscardSurface(&m_Surface);
  // Empty output means the driver's discard raised no GL error that would have been printed.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  const std::vector<unsigned char> pixels = ReadFramebufferRGBA(m_Surface.framebuffer, 8, 8);
  // The colour cleared before the discard, green, is still there afterwards.
  EXPECT_EQ(pixels[0], 0);
  EXPECT_EQ(pixels[1], 255);
  EXPECT_EQ(pixels[2], 0);
}

}  // namespace

namespace {

// The framebuffer calls of a resolve into another target, recorded; binds
// of GL_FRAMEBUFFER_OES still reach the driver so bindings stay true.
std::vector<std::vector<GLenum>> gFramebufferCalls;
using BindFramebuffer = void(GL_APIENTRYP)(GLenum, GLuint);
// The driver's own bind, fetched before RecordBind replaces it, so RecordBind can forward to it.
BindFramebuffer gRealBind = nullptr;

// The first element tags which call was made. Only GL_FRAMEBUFFER_OES binds reach the driver; draw
// and read binds are only recorded, so they raise no GL error and leave the real binding alone.
void GL_APIENTRY RecordBind(GLenum target, GLuint framebuffer) {
  gFramebufferCalls.push_back({0xB1, target, framebuffer});
  if (target == GL_FRAMEBUFFER_OES) gRealBind(target, framebuffer);
}
// Level and texture target are left out of the record, and the call never reaches the driver.
void GL_APIENTRY RecordTexture(GLenum target, GLenum attachment, GLenum, GLuint texture, GLint) {
  gFramebufferCalls.push_back({0x7E, target, attachment, texture});
}
void GL_APIENTRY RecordRenderbuffer(GLenum target, GLenum attachment, GLenum, GLuint renderbuffer) {
  gFramebufferCalls.push_back({0x4B, target, attachment, renderbuffer});
}

TEST_F(GlesSurfaceTest, AResolveIntoATargetAttachesTexturesBeforeRenderbuffers) {
  UseExtensions(false, true);
  SetQualityAntiAliasing(4);
  BuildSurface(GL_RGBA8_OES, GL_DEPTH_COMPONENT16_OES, 8, 8);
  ASSERT_NE(m_Surface.msaaFramebuffer, 0u);
  GLuint previous = 0;
  // A framebuffer of the test's own is bound first, to check that the resolve binds it again at
  // the end.
  glGenFramebuffersOES(1, &previous);
  glBindFramebufferOES(GL_FRAMEBUFFER_OES, previous);

  // Must be fetched before the replacement below, or the recorder would end up forwarding to
  // itself.
  gRealBind = reinterpret_cast<BindFramebuffer>(shell::GetDriverGLEntryPoint("glBindFramebufferOES"));
  ASSERT_NE(gRealBind, nullptr);
  shell::ReplaceGLEntryPoint("glBindFramebufferOES", reinterpret_cast<void*>(&RecordBind));
  shell::ReplaceGLEntryPoint("glFramebufferTexture2DOES", reinterpret_cast<void*>(&RecordTexture));
  shell::ReplaceGLEntryPoint("glFramebufferRenderbufferOES", reinterpret_cast<void*>(&RecordRenderbuffer));
  struct Case {
    GLuint colorTexture, colorRenderbuffer, depthTexture, depthRenderbuffer;
    std::vector<std::vector<GLenum>> attachments;
  };
  // When both a texture and a renderbuffer are given, only the texture is attached. Renderbuffers
  // are used when the textures are 0, and nothing is attached when all four are 0.
  const Case cases[] = {
      {11, 12, 13, 14, {{0x7E, GL_DRAW_FRAMEBUFFER_APPLE, GL_COLOR_ATTACHMENT0_OES, 11},
                        {0x7E, GL_DRAW_FRAMEBUFFER_APPLE, GL_DEPTH_ATTACHMENT_OES, 13}}},
      {0, 12, 0, 14, {{0x4B, GL_DRAW_FRAMEBUFFER_APPLE, GL_COLOR_ATTACHMENT0_OES, 12},
                      {0x4B, GL_DRAW_FRAMEBUFFER_APPLE, GL_DEPTH_ATTACHMENT_OES, 14}}},
      {0, 0, 0, 0, {}},
  };
  for (const Case& c : cases) {
    gFramebufferCalls.clear();
    gResolveCalls = 0;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(ResolveSurfaceToTarget(99, c.colorTexture, c.colorRenderbuffer, c.depthTexture, c.depthRenderbuffer));
    testing::internal::GetCapturedStdout();
    // Expected order: bind the target as draw framebuffer, attach, bind the multisample
    // framebuffer for reading, then bind the caller's framebuffer again.
    std::vector<std::vector<GLenum>> expected = {{0xB1, GL_DRAW_FRAMEBUFFER_APPLE, 99}};
    expected.insert(expected.end(), c.attachments.begin(), c.attachments.end());
    expected.push_back({0xB1, GL_READ_FRAMEBUFFER_APPLE, m_Surface.msaaFramebuffer});
    expected.push_back({0xB1, GL_FRAMEBUFFER_OES, previous});
    EXPECT_EQ(gFramebufferCalls, expected);
    EXPECT_EQ(gResolveCalls, 1);
    // The real binding is back to the caller's, because RecordBind forwards GL_FRAMEBUFFER_OES
    // binds.
    EXPECT_EQ(static_cast<GLuint>(Bound(GL_FRAMEBUFFER_BINDING_OES)), previous);
  }
  // The driver's entry points are put back before the framebuffer is deleted, so the delete and
  // TearDown use real GL.
  shell::ReplaceGLEntryPoint("glBindFramebufferOES", nullptr);
  shell::ReplaceGLEntryPoint("glFramebufferTexture2DOES", nullptr);
  shell::ReplaceGLEntryPoint("glFramebufferRenderbufferOES", nullptr);
  glDeleteFramebuffersOES(1, &previous);
}

TEST_F(GlesSurfaceTest, ADeviceMadeAfterTheSurfaceRendersIntoIt) {
  BuildSurface(GL_RGBA8_OES, GL_DEPTH_COMPONENT16_OES, 8, 8);
  DestroyGfxDevice();
  ASSERT_TRUE(InitializeGfxDevice());
  // A recreated device is expected to take the existing surface's framebuffer as its main one
  // without the surface being built again.
  EXPECT_EQ(GetGfxDevice().GetMainFramebuffer(), m_Surface.framebuffer);
}

}  // namespace
