// The graphics device on a real OpenGL ES 1.1 context: capabilities read
// from the driver, the extension test, the global device through the
// application host, and the copy of the screen into a texture.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/Shell/GLContext.h"
#include "Platform/Shell/GLES.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceHost.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Tests/GLSupport/GLESTestContext.h"
#include "Tests/Support/ConsoleCapture.h"

namespace {

// The extension string kept by the device is reset before and after each test, so a string faked
// by one test never reaches another. TearDown also drops the host and destroys the global device.
class GfxDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(EnsureTestGLContext());
    ResetGLExtensionStringForTests();
  }
  void TearDown() override {
    ResetGLExtensionStringForTests();
    SetGfxDeviceHost(nullptr);
    DestroyGfxDevice();
  }
};

TEST_F(GfxDeviceTest, CapabilitiesComeFromTheContext) {
  ConsoleCapture console;
  // Creating the device reads the capabilities from the context and prints renderer, vendor,
  // version and the extension string exactly once each.
  std::unique_ptr<GfxDevice> device(CreateGfxDeviceGLES());
  const GraphicsCaps& caps = GetGraphicsCaps();
  EXPECT_FALSE(caps.rendererString.empty());
  EXPECT_FALSE(caps.vendorString.empty());
  EXPECT_NE(caps.versionString.find("OpenGL ES-CM 1.1"), std::string::npos) << caps.versionString;
  EXPECT_EQ(caps.driverVersionString, caps.versionString);
  EXPECT_EQ(console.Count("Renderer: " + caps.rendererString + "\n"), 1);
  EXPECT_EQ(console.Count("Vendor:   " + caps.vendorString + "\n"), 1);
  EXPECT_EQ(console.Count("Version:  " + caps.versionString + "\n"), 1);
  const std::string extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  EXPECT_EQ(console.Count(extensions + "\n"), 1);
  EXPECT_EQ(console.Count("Creating OpenGLES1.x graphics device\n"), 1);

  GLint units = 0, textureSize = 0, renderbufferSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &textureSize);
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE_OES, &renderbufferSize);
  // The unit count is clamped into 1..8, so a driver reporting 16 gives 8 and one reporting 4
  // gives 4.
  EXPECT_EQ(caps.maxTexUnits, units < 1 ? 1 : (units > 8 ? 8 : units));
  EXPECT_EQ(caps.maxTextureSize, textureSize);
  EXPECT_EQ(caps.maxRenderTextureSize, renderbufferSize);
  EXPECT_EQ(caps.shaderCaps, 6);
  EXPECT_EQ(caps.maxLights, 8);

  // Each switch follows its extension as the driver lists it.
  auto listed = [&](const char* name) { return (" " + extensions + " ").find(std::string(" ") + name + " ") != std::string::npos; };
  EXPECT_EQ(caps.hasDepth24, listed("GL_OES_depth24"));
  EXPECT_EQ(caps.hasVertexArrayObjects, listed("GL_OES_vertex_array_object"));
  EXPECT_EQ(caps.hasAnisoFilter, listed("GL_EXT_texture_filter_anisotropic"));
  // A compressed format needs its extension, and GL must take an upload of it.
  if (!listed("GL_EXT_texture_compression_s3tc") && !listed("GL_EXT_texture_compression_dxt1")) {
    EXPECT_FALSE(caps.supportsTextureFormat[10]);
  }
  if (!listed("GL_EXT_texture_compression_s3tc")) {
    EXPECT_FALSE(caps.supportsTextureFormat[11]);
  }
  EXPECT_EQ(caps.supportsTextureFormat[34], listed("GL_OES_compressed_ETC1_RGB8_texture"));
  if (!listed("GL_IMG_texture_compression_pvrtc")) {
    EXPECT_FALSE(caps.supportsTextureFormat[30]);
  }
  // Full npot extensions give level 2, the limited ones level 1, and otherwise 0.
  const int npot = listed("GL_OES_texture_npot") || listed("GL_ARB_texture_non_power_of_two")
                       ? 2
                       : (listed("GL_APPLE_texture_2D_limited_npot") || listed("GL_IMG_texture_npot") ? 1 : 0);
  EXPECT_EQ(caps.npotSupport, npot);
  EXPECT_TRUE(caps.supportsRenderTextureFormat[0]);
  // Mesa renders into 5-6-5 textures: the probe must find it.
  EXPECT_TRUE(caps.supportsRenderTextureFormat[4]);
  EXPECT_EQ(caps.isPowerVR, caps.rendererString.find("PowerVR") != std::string::npos);
  EXPECT_TRUE(caps.hasRenderToTexture);

  // The probe leaves the bindings as it found them and GL without errors.
  GLint framebuffer = -1, texture = -1;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &framebuffer);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
  EXPECT_EQ(framebuffer, 0);
  EXPECT_EQ(texture, 0);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  EXPECT_TRUE(device->IsValidState());
  EXPECT_EQ(device->GetRenderer(), 7);
  EXPECT_FALSE(device->UsesHalfTexelOffset());
  // On a fresh device texture IDs start at 1 and rise by one per call.
  EXPECT_EQ(device->CreateTextureID(), 1);
  EXPECT_EQ(device->CreateTextureID(), 2);
}

// A name matches only when it stands between blanks or at either end of the list. Empty names,
// names containing a blank and a null name never match.
TEST_F(GfxDeviceTest, ExtensionsMatchOnlyAsWholeWords) {
  struct Case {
    const char* extensions;
    const char* name;
    bool expected;
  };
  const Case cases[] = {
      {"GL_OES_depth24 GL_OES_rgb8", "GL_OES_depth24", true},         // at the start
      {"GL_OES_rgb8 GL_OES_depth24", "GL_OES_depth24", true},         // at the end
      {"GL_A GL_OES_depth24 GL_B", "GL_OES_depth24", true},           // between
      {"GL_OES_depth24", "GL_OES_depth24", true},                     // alone
      {"GL_OES_depth24", "GL_OES_depth", false},                      // prefix of another name
      {"GL_X_GL_OES_depth24", "GL_OES_depth24", false},               // suffix of another name
      {"GL_OES_depth24x GL_OES_depth24", "GL_OES_depth24", true},     // a later whole occurrence
      {"GL_OES_depth24 GL_OES_rgb8", "", false},                      // empty name
      {"GL_OES_depth24 GL_OES_rgb8", "GL_OES_depth24 GL_OES_rgb8", false},  // name with a blank
      {"GL_OES_depth24 ", "GL_OES_depth24 ", false},
      {"", "GL_OES_depth24", false},
      {"GL_A   GL_OES_depth24   GL_B", "GL_OES_depth24", true},   // several blanks between names
      {"  GL_OES_depth24", "GL_OES_depth24", true},               // blanks before the first
      {"GL_A   GL_OES_depth24x", "GL_OES_depth24", false},
  };
  for (const Case& c : cases) {
    SetGLExtensionStringForTests(c.extensions);
    EXPECT_EQ(QueryGLExtension(c.name), c.expected) << "'" << c.name << "' in '" << c.extensions << "'";
  }
  EXPECT_FALSE(QueryGLExtension(nullptr));
}

// Once the string has been fetched, the device keeps it. The query succeeds even with no context
// current, and the context is then made current again for the following tests.
TEST_F(GfxDeviceTest, TheExtensionStringIsFetchedOnce) {
  ASSERT_TRUE(QueryGLExtension("GL_OES_framebuffer_object"));
  // The kept string survives a context that answers nothing.
  shell::GLContext* context = &GetTestGLContext();
  ASSERT_TRUE(shell::GLContext::SetCurrentContext(nullptr));
  EXPECT_TRUE(QueryGLExtension("GL_OES_framebuffer_object"));
  ASSERT_TRUE(shell::GLContext::SetCurrentContext(context));
}

// Counts device creations and presents, records each resolve request's five arguments, and answers
// resolves with resolveAnswer.
class RecordingHost : public GfxDeviceHost {
 public:
  GfxDevice* CreateMainWindowAndDevice() override {
    ++creations;
    return makeDevice ? CreateGfxDeviceGLES() : nullptr;
  }
  void PresentFrame() override { ++presents; }
  bool ResolveSurfaceToTarget(unsigned target, unsigned colorTexture, unsigned colorRenderbuffer,
                              unsigned depthTexture, unsigned depthRenderbuffer) override {
    resolves.push_back({target, colorTexture, colorRenderbuffer, depthTexture, depthRenderbuffer});
    return resolveAnswer;
  }
  bool makeDevice = true;
  bool resolveAnswer = false;
  int creations = 0;
  int presents = 0;
  std::vector<std::vector<unsigned>> resolves;
};

TEST_F(GfxDeviceTest, TheGlobalDeviceComesFromTheHost) {
  // With no host set, the neutral host creates no device.
  EXPECT_FALSE(InitializeGfxDevice());  // the neutral host makes none
  EXPECT_FALSE(IsGfxDevice());

  RecordingHost host;
  SetGfxDeviceHost(&host);
  host.makeDevice = false;
  EXPECT_FALSE(InitializeGfxDevice());
  EXPECT_FALSE(IsGfxDevice());
  host.makeDevice = true;
  ConsoleCapture console;
  ASSERT_TRUE(InitializeGfxDevice());
  EXPECT_TRUE(IsGfxDevice());
  // The refused attempt and the successful one both reached the host, which makes two creations.
  EXPECT_EQ(host.creations, 2);

  GfxDevice& device = GetGfxDevice();
  device.BeginFrame();
  device.EndFrame();
  // EndFrame presents nothing; only PresentFrame reaches the host.
  EXPECT_EQ(host.presents, 0);
  device.PresentFrame();
  EXPECT_EQ(host.presents, 1);
  device.Finish();
  device.SetMainFramebuffer(7);
  EXPECT_EQ(device.GetMainFramebuffer(), 7u);

  device.GetFrameStats().AddDrawCall(10, 30, 5, 0);
  device.GetFrameStats().AddDrawCall(2, 6, 1, 1);
  EXPECT_EQ(device.GetFrameStats().GetDraw().calls, 2);
  EXPECT_EQ(device.GetFrameStats().GetDraw().batchedTriangles, 11);
  device.GetFrameStats().ResetFrame();
  EXPECT_EQ(device.GetFrameStats().GetDraw().calls, 0);
  EXPECT_EQ(device.GetFrameStats().GetDraw().triangles, 0);
  EXPECT_EQ(device.GetFrameStats().GetDraw().drawTicks, 0);
  // The constructor's screen figures: 64 x 64 x (4 + (4 + 4) x 1).
  EXPECT_EQ(device.GetFrameStats().GetScreen().memory, 64 * 64 * 12);

  DestroyGfxDevice();
  EXPECT_FALSE(IsGfxDevice());
}

// An RGBA texture of the size attached to a framebuffer of its own.
struct TextureTarget {
  // The texture starts black, so a copy that never happened can be seen. The new framebuffer is
  // left bound and the texture unbound.
  TextureTarget(int width, int height) {
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    std::vector<unsigned char> black(static_cast<size_t>(width) * height * 4, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, black.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffersOES(1, &framebuffer);
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, framebuffer);
    glFramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, texture, 0);
  }
  // The default framebuffer is bound before the framebuffer is deleted.
  ~TextureTarget() {
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
    glDeleteFramebuffersOES(1, &framebuffer);
    glDeleteTextures(1, &texture);
  }
  GLuint texture = 0;
  GLuint framebuffer = 0;
};

// A pack alignment of 1 keeps the rows tightly packed. The framebuffer read is left bound
// afterwards.
std::vector<unsigned char> ReadRGBA(GLuint framebuffer, int width, int height) {
  std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
  glBindFramebufferOES(GL_FRAMEBUFFER_OES, framebuffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

TEST_F(GfxDeviceTest, TheScreenIsCopiedIntoATextureUnlessTheHostResolvedIt) {
  RecordingHost host;
  SetGfxDeviceHost(&host);
  ASSERT_TRUE(InitializeGfxDevice());
  TextureTarget screen(16, 16);
  TextureTarget copy(8, 8);
  // The "screen": left half red, right half blue, by scissored clears.
  glBindFramebufferOES(GL_FRAMEBUFFER_OES, screen.framebuffer);
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, 8, 16);
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glScissor(8, 0, 8, 16);
  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);

  // The host says it resolved: the texture stays black.
  host.resolveAnswer = true;
  // With the host answering true, it receives the target framebuffer and texture with zero for the
  // rest, and the device copies nothing.
  GetGfxDevice().CopyScreenIntoTexture(copy.framebuffer, copy.texture, 4, 4, 8, 8);
  ASSERT_EQ(host.resolves.size(), 1u);
  EXPECT_EQ(host.resolves[0], (std::vector<unsigned>{copy.framebuffer, copy.texture, 0, 0, 0}));
  std::vector<unsigned char> pixels = ReadRGBA(copy.framebuffer, 8, 8);
  EXPECT_EQ(pixels[0], 0);
  EXPECT_EQ(pixels[2], 0);

  // Otherwise the rectangle (4, 4, 8, 8) lands at the texture's origin.
  host.resolveAnswer = false;
  // ReadRGBA left the copy framebuffer bound, so the screen is bound again as the source of the
  // copy.
  glBindFramebufferOES(GL_FRAMEBUFFER_OES, screen.framebuffer);
  GetGfxDevice().CopyScreenIntoTexture(copy.framebuffer, copy.texture, 4, 4, 8, 8);
  pixels = ReadRGBA(copy.framebuffer, 8, 8);
  // Row 3 of the copy comes from screen columns 4..11. Columns 4..7 are red and 8..11 are blue, so
  // x < 4 is red and the rest blue.
  for (int x = 0; x < 8; ++x) {
    const unsigned char* p = &pixels[static_cast<size_t>(3 * 8 + x) * 4];
    EXPECT_EQ(p[0], x < 4 ? 255 : 0) << x;
    EXPECT_EQ(p[2], x < 4 ? 0 : 255) << x;
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace

namespace {

// GL state is changed outside the device, and one invalidation has to put each of these switches
// back to its default.
TEST_F(GfxDeviceTest, InvalidatingTheStateIssuesTheDefaults) {
  std::unique_ptr<GfxDevice> device(CreateGfxDeviceGLES());
  // GL work outside the device.
  const int units = GetGraphicsCaps().maxTexUnits;
  for (int unit = 0; unit < units; ++unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glEnable(GL_TEXTURE_2D);
    glClientActiveTexture(GL_TEXTURE0 + unit);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  }
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT3);
  glEnable(GL_FOG);
  glFogf(GL_FOG_DENSITY, 0.7f);
  glFrontFace(GL_CCW);
  glLightModelf(GL_LIGHT_MODEL_TWO_SIDE, 1);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);

  device->InvalidateState();
  for (int unit = 0; unit < units; ++unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << unit;
    glClientActiveTexture(GL_TEXTURE0 + unit);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY)) << unit;
  }
  GLint active = 0, frontFace = 0, twoSide = -1;
  GLfloat density = -1;
  // Unit 2 is made active just before the second invalidation, to show that it resets the active
  // unit to 0.
  glActiveTexture(GL_TEXTURE2);
  device->InvalidateState();
  glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
  glGetIntegerv(GL_FRONT_FACE, &frontFace);
  glGetIntegerv(GL_LIGHT_MODEL_TWO_SIDE, &twoSide);
  glGetFloatv(GL_FOG_DENSITY, &density);
  EXPECT_EQ(active, GL_TEXTURE0);
  EXPECT_EQ(frontFace, GL_CW);
  EXPECT_EQ(twoSide, 0);
  EXPECT_EQ(density, 0.0f);
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  EXPECT_FALSE(glIsEnabled(GL_LIGHT3));
  EXPECT_FALSE(glIsEnabled(GL_FOG));
  EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
  EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
