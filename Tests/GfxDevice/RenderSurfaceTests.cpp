// The OpenGL ES surfaces of render textures on the real context: their
// storage and memory, the switching of the shared framebuffer between them
// and the screen, and the colour format of the current target.
#include <gtest/gtest.h>

#include "Platform/Shell/GLES.h"
#include "Runtime/GfxDevice/opengles/RenderTextureGLES.h"
#include "Tests/GfxDevice/RenderTargetTestEnvironment.h"
#include "Tests/Support/ConsoleCapture.h"

namespace {

// Counts the framebuffer binds and texture attachments that reach the driver while the wrappers
// below are installed.
int gFramebufferCalls = 0;

// Passes each call on to the driver's own entry point, so that GL behaves exactly as it would
// without the wrapper.
void GL_APIENTRY CountBindFramebuffer(GLenum target, GLuint framebuffer) {
  ++gFramebufferCalls;
  reinterpret_cast<void(GL_APIENTRYP)(GLenum, GLuint)>(shell::GetDriverGLEntryPoint("glBindFramebufferOES"))(
      target, framebuffer);
}

void GL_APIENTRY CountAttachTexture(GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level) {
  ++gFramebufferCalls;
  reinterpret_cast<void(GL_APIENTRYP)(GLenum, GLenum, GLenum, GLuint, GLint)>(
      shell::GetDriverGLEntryPoint("glFramebufferTexture2DOES"))(target, attachment, textarget, texture, level);
}

// The name attached there; 0 when nothing is.
GLint Attachment(GLuint framebuffer, GLenum attachment) {
  // The current binding is saved first and restored at the end, so probing a framebuffer does not
  // change what the device has bound.
  GLint previous = 0, type = -1, name = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &previous);
  glBindFramebufferOES(GL_FRAMEBUFFER_OES, framebuffer);
  glGetFramebufferAttachmentParameterivOES(GL_FRAMEBUFFER_OES, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE_OES,
                                           &type);
  // A type of 0 means nothing is attached, so the name query is skipped and name stays 0.
  if (type != 0)
    glGetFramebufferAttachmentParameterivOES(GL_FRAMEBUFFER_OES, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME_OES,
                                             &name);
  glBindFramebufferOES(GL_FRAMEBUFFER_OES, static_cast<GLuint>(previous));
  return name;
}

class RenderSurfaceTest : public RenderTargetTest {};

TEST_F(RenderSurfaceTest, StorageAndMemoryFollowTheFormats) {
  // For a 256 x 256 surface of 65536 pixels, RGB565 takes 2 bytes each (131072) and ARGB32 takes 4
  // (262144); 16-bit depth is charged 131072 and 24-bit depth 262144.
  struct Case {
    int format;
    bool depth24;
    int colourBytes, depthBytes, depthBits;
  };
  const Case cases[] = {
      {kRTFormatRGB565, false, 131072, 131072, 16},  // 16-bit depth asked for
      {kRTFormatARGB32, true, 262144, 262144, 24},   // 24-bit asked for and offered
      {kRTFormatARGB32, false, 262144, 131072, 16},  // 24-bit asked for, not offered
  };
  GfxDevice& device = GetGfxDevice();
  for (const Case& c : cases) {
    // Changing the capabilities is allowed here, because the fixture restores the saved copy in
    // TearDown.
    GetGraphicsCaps().hasDepth24 = c.depth24;
    // Depth format 1 goes only to the RGB565 case; the others ask for format 2, which gets 24 bits
    // only when hasDepth24 is set, so the last case falls back to 16.
    const int depthFormat = c.depthBits == 16 && c.format == kRTFormatRGB565 ? 1 : 2;
    const int64_t before = device.GetFrameStats().GetRenderTextureMemory();
    int colourMemory = -1, depthMemory = -1;
    const unsigned texture = static_cast<unsigned>(device.CreateTextureID());
    RenderSurfaceGLES* colour =
        device.CreateRenderColorSurface(texture, 256, 256, c.format, true, false, false, &colourMemory);
    RenderSurfaceGLES* depth = device.CreateRenderDepthSurface(0, 256, 256, depthFormat, true, &depthMemory);
    ASSERT_NE(colour, nullptr);
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(colourMemory, c.colourBytes) << c.format;
    EXPECT_EQ(depthMemory, c.depthBytes) << c.format;
    EXPECT_EQ(device.GetFrameStats().GetRenderTextureMemory() - before, c.colourBytes + c.depthBytes);
    EXPECT_TRUE(device.IsTextureValid(texture));
    GLint bits = 0;
    // Reads the depth bits GL actually allocated, instead of trusting the requested format.
    glBindRenderbufferOES(GL_RENDERBUFFER_OES, depth->renderbuffer);
    glGetRenderbufferParameterivOES(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_DEPTH_SIZE_OES, &bits);
    EXPECT_EQ(bits, c.depthBits);
    // DestroyRenderSurface nulls the caller's pointer, gives back the memory it was passed and
    // invalidates the colour texture id.
    device.DestroyRenderSurface(colour, colourMemory);
    device.DestroyRenderSurface(depth, depthMemory);
    EXPECT_EQ(colour, nullptr);
    EXPECT_EQ(depth, nullptr);
    EXPECT_EQ(device.GetFrameStats().GetRenderTextureMemory(), before);
    EXPECT_FALSE(device.IsTextureValid(texture));
  }
  // Depth format 0: a record without a renderbuffer.
  int memory = -1;
  // Depth format 0 still yields a surface, but one with no renderbuffer and no memory charged.
  RenderSurfaceGLES* none = device.CreateRenderDepthSurface(0, 64, 64, 0, true, &memory);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->renderbuffer, 0u);
  EXPECT_EQ(memory, 0);
  device.DestroyRenderSurface(none, memory);
}

TEST_F(RenderSurfaceTest, SurfacesTheDeviceCannotMakeAreRefused) {
  GfxDevice& device = GetGfxDevice();
  const unsigned texture = static_cast<unsigned>(device.CreateTextureID());
  struct Case {
    const char* what;
    int width, height, format;
    bool powerOfTwo, cube;
    int npot;
  };
  const Case cases[] = {
      {"cube", 64, 64, 0, true, true, 2},
      {"non-power-of-two without support", 60, 60, 0, false, false, 0},
      {"depth format", 64, 64, 1, true, false, 2},
      {"beyond the format table", 64, 64, 99, true, false, 2},
      {"negative format", 64, 64, -1, true, false, 2},
      {"the default format itself", 64, 64, 7, true, false, 2},
  };
  // Each case changes the capabilities' npotSupport value; every refused request must still write
  // 0 over the -1 placed in memory.
  for (const Case& c : cases) {
    GetGraphicsCaps().npotSupport = c.npot;
    int memory = -1;
    EXPECT_EQ(
        device.CreateRenderColorSurface(texture, c.width, c.height, c.format, c.powerOfTwo, c.cube, false, &memory),
        nullptr)
        << c.what;
    EXPECT_EQ(memory, 0) << c.what;
  }
  GetGraphicsCaps().npotSupport = 0;
  int memory = -1;
  // A 60 x 60 depth surface is refused when npotSupport is 0; none of these refusals added
  // anything to the render-texture memory.
  EXPECT_EQ(device.CreateRenderDepthSurface(0, 60, 60, 1, false, &memory), nullptr);
  EXPECT_EQ(device.GetFrameStats().GetRenderTextureMemory(), 0);
}

TEST_F(RenderSurfaceTest, SwitchingAttachesDetachesAndSkipsRepeats) {
  GfxDevice& device = GetGfxDevice();
  const unsigned texture = static_cast<unsigned>(device.CreateTextureID());
  int colourMemory = 0, depthMemory = 0;
  RenderSurfaceGLES* colour = device.CreateRenderColorSurface(texture, 32, 32, 0, true, false, false, &colourMemory);
  RenderSurfaceGLES* depth = device.CreateRenderDepthSurface(0, 32, 32, 1, true, &depthMemory);
  ASSERT_TRUE(colour && depth);
  // All render-texture targets are attached to this one framebuffer, and the test checks for a
  // nonzero name.
  const GLuint shared = device.EnsureSharedFramebuffer();
  ASSERT_NE(shared, 0u);

  // SetRenderTargets returns true when the targets changed; the last argument is the face.
  EXPECT_TRUE(device.SetRenderTargets(colour, depth, -1));
  EXPECT_EQ(BoundFramebuffer(), static_cast<GLint>(shared));
  EXPECT_EQ(glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE_OES));
  EXPECT_EQ(Attachment(shared, GL_COLOR_ATTACHMENT0_OES), static_cast<GLint>(texture));
  EXPECT_EQ(Attachment(shared, GL_DEPTH_ATTACHMENT_OES), static_cast<GLint>(depth->renderbuffer));
  EXPECT_EQ(device.GetActiveRenderColorSurface(), colour);

  // The same pair and face again: nothing reaches GL.
  gFramebufferCalls = 0;
  // Swaps in the counting wrappers, and restores them straight after, so the rest of the test and
  // other tests call the driver directly.
  void* previousBind =
      shell::ReplaceGLEntryPoint("glBindFramebufferOES", reinterpret_cast<void*>(&CountBindFramebuffer));
  void* previousAttach =
      shell::ReplaceGLEntryPoint("glFramebufferTexture2DOES", reinterpret_cast<void*>(&CountAttachTexture));
  // A repeated pair returns false and issues no bind or attach calls.
  EXPECT_FALSE(device.SetRenderTargets(colour, depth, -1));
  EXPECT_EQ(gFramebufferCalls, 0);
  shell::ReplaceGLEntryPoint("glBindFramebufferOES", previousBind);
  shell::ReplaceGLEntryPoint("glFramebufferTexture2DOES", previousAttach);

  // Back to the screen: the shared framebuffer lets go of both surfaces.
  EXPECT_TRUE(device.SetRenderTargets(nullptr, nullptr, -1));
  // Switching to the screen binds the fixture's framebuffer and detaches both surfaces, so the
  // shared framebuffer holds no stale names.
  EXPECT_EQ(BoundFramebuffer(), static_cast<GLint>(m_Screen->Name()));
  EXPECT_EQ(Attachment(shared, GL_COLOR_ATTACHMENT0_OES), 0);
  EXPECT_EQ(Attachment(shared, GL_DEPTH_ATTACHMENT_OES), 0);
  EXPECT_EQ(device.GetActiveRenderColorSurface(), nullptr);
  // A second switch to the screen is also a repeat, so it returns false.
  EXPECT_FALSE(device.SetRenderTargets(nullptr, nullptr, -1));

  // Destroying a bound surface says so and falls back to the screen.
  EXPECT_TRUE(device.SetRenderTargets(colour, depth, -1));
  {
    ConsoleCapture console;
    // The colour surface being destroyed is still bound; the device logs a warning that names its
    // source file and falls back to the screen.
    device.DestroyRenderSurface(colour, colourMemory);
    EXPECT_EQ(console.Count("RenderTexture warning: Destroying active render texture. Switching to main context."), 1)
        << console.Text();
    EXPECT_EQ(console.Count("Runtime/GfxDevice/opengles/RenderTextureGLES"), 1);
  }
  EXPECT_EQ(BoundFramebuffer(), static_cast<GLint>(m_Screen->Name()));
  EXPECT_EQ(device.GetActiveRenderColorSurface(), nullptr);
  device.DestroyRenderSurface(depth, depthMemory);
  // Destroying the depth surface after the fallback raises no GL error.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(RenderSurfaceTest, TheCurrentColourFormatFollowsTheTarget) {
  GfxDevice& device = GetGfxDevice();
  struct Case {
    GLenum storage;
    int format;
  };
  // With the screen as the target, the format reported follows the storage of the bound
  // renderbuffer: RGBA4 gives 5, RGB5_A1 gives 6, RGB565 gives 4 and RGBA8 gives 0.
  const Case cases[] = {{GL_RGBA4_OES, 5}, {GL_RGB5_A1_OES, 6}, {GL_RGB565_OES, 4}, {GL_RGBA8_OES, 0}};
  for (const Case& c : cases) {
    GLuint renderbuffer = 0;
    glGenRenderbuffersOES(1, &renderbuffer);
    glBindRenderbufferOES(GL_RENDERBUFFER_OES, renderbuffer);
    glRenderbufferStorageOES(GL_RENDERBUFFER_OES, c.storage, 8, 8);
    EXPECT_EQ(GetCurrentColorFormatGLES(), c.format) << c.storage;
    // The default render-texture format is that one only when render textures support it.
    EXPECT_EQ(device.GetDefaultRTFormat(), IsSupportedRenderTextureFormat(c.format) ? c.format : 0);
    // Once that format is marked unsupported, the default falls back to 0; the caps are then
    // restored for the next case.
    GetGraphicsCaps().supportsRenderTextureFormat[c.format] = false;
    EXPECT_EQ(device.GetDefaultRTFormat(), 0);
    GetGraphicsCaps() = m_SavedCaps;
    glDeleteRenderbuffersOES(1, &renderbuffer);
  }
  // An active colour surface answers with its own format.
  int memory = 0, depthMemory = 0;
  RenderSurfaceGLES* colour = device.CreateRenderColorSurface(static_cast<unsigned>(device.CreateTextureID()), 8, 8,
                                                              kRTFormatRGB565, true, false, false, &memory);
  RenderSurfaceGLES* depth = device.CreateRenderDepthSurface(0, 8, 8, 1, true, &depthMemory);
  // Once a colour surface is active, the reported format is that surface's own RGB565, not the
  // format of the bound renderbuffer.
  device.SetRenderTargets(colour, depth, -1);
  EXPECT_EQ(GetCurrentColorFormatGLES(), kRTFormatRGB565);
  EXPECT_TRUE(IsColorTargetActiveGLES());
  device.SetRenderTargets(nullptr, nullptr, -1);
  device.DestroyRenderSurface(colour, memory);
  device.DestroyRenderSurface(depth, depthMemory);
}

}  // namespace
