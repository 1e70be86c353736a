// The display and OpenGL ES context stand-ins on the headless (surfaceless)
// EGL display: opening, contexts, renderbuffer storage from a layer and the
// headless present.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include "Platform/Shell/GLContext.h"
#include "Platform/Shell/GLDisplay.h"
#include "Platform/Shell/GLDisplayEGL.h"
#include "Platform/Shell/GLES.h"

namespace {

// Reads one parameter of whatever renderbuffer is bound to GL_RENDERBUFFER_OES in the current
// context. The -1 start value is returned if the query writes nothing.
GLint RenderbufferParameter(GLenum name) {
  GLint value = -1;
  glGetRenderbufferParameterivOES(GL_RENDERBUFFER_OES, name, &value);
  return value;
}

// Each test calls OpenAndMakeCurrent to get the headless display and one ES 1 context that is
// current. TearDown undoes only the context part.
class GLContextTest : public ::testing::Test {
 protected:
  // Clears the current context before the owning pointer is reset. It runs even after a failed
  // ASSERT, so the next test starts with nothing current. The display is left open for later
  // tests.
  void TearDown() override {
    shell::GLContext::SetCurrentContext(nullptr);
    m_Context.reset();
  }
  // Opens at 160×120 points with scale 2. Once a display is open, OpenDisplay returns true and
  // keeps the first settings, as the first test shows. Every test after the first therefore reuses
  // the same display.
  void OpenAndMakeCurrent() {
    ASSERT_TRUE(shell::OpenDisplay(shell::DisplayMode::kHeadless, 160, 120, 2.0f));
    m_Context = shell::GLContext::Create(1);
    ASSERT_NE(m_Context, nullptr);
    ASSERT_TRUE(shell::GLContext::SetCurrentContext(m_Context.get()));
  }
  std::unique_ptr<shell::GLContext> m_Context;
};

TEST_F(GLContextTest, TheDisplayOpensOnceHeadless) {
  // Closes whatever display an earlier test left open, so the refusals below are checked against a
  // closed display.
  shell::CloseDisplay();
  EXPECT_FALSE(shell::IsDisplayOpen());
  EXPECT_EQ(shell::GLContext::Create(1), nullptr);  // no display yet
  // Stderr is captured across both refused opens, a zero width and a zero scale. The message is
  // then searched for once in the combined output.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(shell::OpenDisplay(shell::DisplayMode::kHeadless, 0, 120, 1.0f));
  EXPECT_FALSE(shell::OpenDisplay(shell::DisplayMode::kHeadless, 160, 120, 0.0f));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("GLDisplay: invalid screen size"), std::string::npos);
  EXPECT_FALSE(shell::IsDisplayOpen());

  ASSERT_TRUE(shell::OpenDisplay(shell::DisplayMode::kHeadless, 160, 120, 2.0f));
  EXPECT_TRUE(shell::IsDisplayOpen());
  EXPECT_EQ(shell::GetDisplayMode(), shell::DisplayMode::kHeadless);
  // Opened once: a second call changes nothing.
  EXPECT_TRUE(shell::OpenDisplay(shell::DisplayMode::kWindow, 10, 10, 1.0f));
  // The second open's mode, size and scale are all ignored; the first open's values stay.
  EXPECT_EQ(shell::GetDisplayMode(), shell::DisplayMode::kHeadless);
  EXPECT_EQ(shell::GetScreenWidth(), 160);
  EXPECT_EQ(shell::GetScreenHeight(), 120);
  EXPECT_EQ(shell::GetScreenScale(), 2.0f);
  // Headless there are no pointer events.
  int events = 0;
  shell::SetPointerCallback([&](int, float, float, int) { ++events; });
  shell::PumpDisplayEvents();
  // Cleared before `events` leaves scope, since the callback captures it by reference.
  shell::SetPointerCallback(nullptr);
  EXPECT_EQ(events, 0);
}

TEST_F(GLContextTest, OnlyOpenGLES1ContextsAreMadeAndMadeCurrent) {
  OpenAndMakeCurrent();
  // API numbers 0, 2 and 3 are each refused; only 1 yields a context.
  for (int api : {0, 2, 3}) EXPECT_EQ(shell::GLContext::Create(api), nullptr) << api;
  EXPECT_EQ(m_Context->GetAPI(), 1);
  EXPECT_EQ(shell::GLContext::GetCurrentContext(), m_Context.get());
  const std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  EXPECT_NE(version.find("OpenGL ES-CM 1.1"), std::string::npos) << version;

  // A second context has its own objects.
  std::unique_ptr<shell::GLContext> other = shell::GLContext::Create(1);
  ASSERT_NE(other, nullptr);
  // The renderbuffer is generated and bound while m_Context is current, so its name belongs to
  // that context. glIsRenderbufferOES reports true only for a name that has been bound, hence the
  // bind.
  GLuint renderbuffer = 0;
  glGenRenderbuffersOES(1, &renderbuffer);
  glBindRenderbufferOES(GL_RENDERBUFFER_OES, renderbuffer);
  ASSERT_TRUE(shell::GLContext::SetCurrentContext(other.get()));
  EXPECT_EQ(shell::GLContext::GetCurrentContext(), other.get());
  // The other context shares no objects, so the name is unknown there.
  EXPECT_FALSE(glIsRenderbufferOES(renderbuffer));
  ASSERT_TRUE(shell::GLContext::SetCurrentContext(nullptr));
  EXPECT_EQ(shell::GLContext::GetCurrentContext(), nullptr);
  // With no context current, glGetString returns null.
  EXPECT_EQ(glGetString(GL_VERSION), nullptr);  // none current
  ASSERT_TRUE(shell::GLContext::SetCurrentContext(m_Context.get()));
  EXPECT_TRUE(glIsRenderbufferOES(renderbuffer));
  glDeleteRenderbuffersOES(1, &renderbuffer);
}

TEST_F(GLContextTest, ALayerGivesTheBoundRenderbufferItsStorage) {
  OpenAndMakeCurrent();
  shell::GLLayer layer;
  layer.width = 160;
  layer.height = 120;
  // contentsScale multiplies the point size into pixels: 160×120 points at 1.5 give 240×180.
  layer.contentsScale = 1.5f;
  // Nothing bound: nothing to give storage to.
  glBindRenderbufferOES(GL_RENDERBUFFER_OES, 0);
  EXPECT_FALSE(m_Context->RenderbufferStorageFromDrawable(layer));

  GLuint renderbuffer = 0, framebuffer = 0;
  glGenRenderbuffersOES(1, &renderbuffer);
  glBindRenderbufferOES(GL_RENDERBUFFER_OES, renderbuffer);
  struct Case {
    shell::DrawableColorFormat format;
    GLenum internalFormat;
    float width, height;
    int pixelWidth, pixelHeight;
  };
  // The colour format picks the internal format: kRGBA8 gives GL_RGBA8_OES and kRGB565 gives
  // GL_RGB565_OES.
  const Case cases[] = {{shell::DrawableColorFormat::kRGBA8, GL_RGBA8_OES, 160, 120, 240, 180},
                        {shell::DrawableColorFormat::kRGB565, GL_RGB565_OES, 33, 11, 50, 17}};  // 49.5, 16.5 round up
  // Each pass re-stores the same bound renderbuffer, replacing the previous case's storage.
  for (const Case& c : cases) {
    layer.colorFormat = c.format;
    layer.width = c.width;
    layer.height = c.height;
    ASSERT_TRUE(m_Context->RenderbufferStorageFromDrawable(layer));
    EXPECT_EQ(RenderbufferParameter(GL_RENDERBUFFER_WIDTH_OES), c.pixelWidth);
    EXPECT_EQ(RenderbufferParameter(GL_RENDERBUFFER_HEIGHT_OES), c.pixelHeight);
    EXPECT_EQ(static_cast<GLenum>(RenderbufferParameter(GL_RENDERBUFFER_INTERNAL_FORMAT_OES)), c.internalFormat);
  }
  // Empty or beyond the driver's limit: refused, the storage stays.
  GLint maximum = 0;
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE_OES, &maximum);
  // Width 0, width -4 and one pixel above GL_MAX_RENDERBUFFER_SIZE_OES are each refused at scale
  // 1. The 50-pixel width from the last good case must survive all three.
  for (float width : {0.0f, -4.0f, static_cast<float>(maximum) + 1}) {
    layer.width = width;
    layer.contentsScale = 1;
    EXPECT_FALSE(m_Context->RenderbufferStorageFromDrawable(layer)) << width;
  }
  EXPECT_EQ(RenderbufferParameter(GL_RENDERBUFFER_WIDTH_OES), 50);

  // Headless present keeps the layer's renderbuffer as it is.
  glGenFramebuffersOES(1, &framebuffer);
  glBindFramebufferOES(GL_FRAMEBUFFER_OES, framebuffer);
  glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, renderbuffer);
  // An opaque blue clear into the layer's renderbuffer. After the present, the read-back blue
  // channel must still be 255.
  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  const int presents = m_Context->GetPresentCount();
  EXPECT_TRUE(m_Context->PresentRenderbuffer());
  EXPECT_EQ(m_Context->GetPresentCount(), presents + 1);
  unsigned char pixel[4] = {};
  // Reads from the still-bound framebuffer, whose colour attachment is the presented renderbuffer.
  glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  EXPECT_EQ(pixel[2], 255);
  // A renderbuffer with storage of its own, or none bound: no present.
  GLuint plain = 0;
  glGenRenderbuffersOES(1, &plain);
  glBindRenderbufferOES(GL_RENDERBUFFER_OES, plain);
  // This storage comes from glRenderbufferStorageOES, not from a layer, so the present refuses it.
  glRenderbufferStorageOES(GL_RENDERBUFFER_OES, GL_RGBA8_OES, 4, 4);
  EXPECT_FALSE(m_Context->PresentRenderbuffer());
  glBindRenderbufferOES(GL_RENDERBUFFER_OES, 0);
  EXPECT_FALSE(m_Context->PresentRenderbuffer());
  // A deleted drawable is no longer one.
  glBindRenderbufferOES(GL_RENDERBUFFER_OES, renderbuffer);
  // Deleting the bound renderbuffer unbinds it. Rebinding the freed name does not bring back the
  // layer storage, so the present fails and the count stays at one above the start.
  glDeleteRenderbuffersOES(1, &renderbuffer);
  glBindRenderbufferOES(GL_RENDERBUFFER_OES, renderbuffer);
  EXPECT_FALSE(m_Context->PresentRenderbuffer());
  EXPECT_EQ(m_Context->GetPresentCount(), presents + 1);
  glBindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
  glDeleteFramebuffersOES(1, &framebuffer);
  glDeleteRenderbuffersOES(1, &plain);
  // Deletes the name rebound above.
  glDeleteRenderbuffersOES(1, &renderbuffer);
}

// The headless present returns with the frame finished in the driver, as a
// window's swap does: a fence put in after a heavy frame has signalled by
// the time the present returns (the rasterizer would still be busy with it
// otherwise, and frames would pile up in the driver).
TEST_F(GLContextTest, TheHeadlessPresentWaitsForTheFrameInTheDriver) {
  OpenAndMakeCurrent();
  // The shell's EGL display handle is needed for the fence calls below.
  const shell::GLDisplayEGL* egl = shell::GetDisplayEGL();
  ASSERT_NE(egl, nullptr);
  // The fence functions are looked up at run time. All three must exist for the check to run at
  // all.
  const auto createSync = reinterpret_cast<PFNEGLCREATESYNCKHRPROC>(eglGetProcAddress("eglCreateSyncKHR"));
  const auto getSync = reinterpret_cast<PFNEGLGETSYNCATTRIBKHRPROC>(eglGetProcAddress("eglGetSyncAttribKHR"));
  const auto destroySync = reinterpret_cast<PFNEGLDESTROYSYNCKHRPROC>(eglGetProcAddress("eglDestroySyncKHR"));
  ASSERT_TRUE(createSync && getSync && destroySync) << "EGL_KHR_fence_sync";

  shell::GLLayer layer;
  // A large layer at the default scale, so the blended frame below is real rasterizer work.
  layer.width = layer.height = 1024;
  GLuint renderbuffer = 0, framebuffer = 0;
  glGenRenderbuffersOES(1, &renderbuffer);
  glBindRenderbufferOES(GL_RENDERBUFFER_OES, renderbuffer);
  ASSERT_TRUE(m_Context->RenderbufferStorageFromDrawable(layer));
  glGenFramebuffersOES(1, &framebuffer);
  glBindFramebufferOES(GL_FRAMEBUFFER_OES, framebuffer);
  glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, renderbuffer);
  glViewport(0, 0, 1024, 1024);
  // A frame of many blended full-screen quads: far more work than a call's
  // return takes.
  const GLfloat quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(2, GL_FLOAT, 0, quad);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glClear(GL_COLOR_BUFFER_BIT);
  // 100 blended quads at alpha 0.1, with red stepping through sevenths.
  for (int i = 0; i < 100; ++i) {
    glColor4f(static_cast<float>(i % 7) / 7, 0.5f, 0.25f, 0.1f);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  }
  glDisable(GL_BLEND);
  glDisableClientState(GL_VERTEX_ARRAY);
  // The fence goes in after the draws and before the present.
  const EGLSyncKHR fence = createSync(egl->display, EGL_SYNC_FENCE_KHR, nullptr);
  ASSERT_NE(fence, EGL_NO_SYNC_KHR);
  EXPECT_TRUE(m_Context->PresentRenderbuffer());
  EGLint status = 0;
  // The status is read without waiting, so it is signalled only if the present itself waited for
  // the frame.
  EXPECT_TRUE(getSync(egl->display, fence, EGL_SYNC_STATUS_KHR, &status));
  EXPECT_EQ(status, EGL_SIGNALED_KHR);
  destroySync(egl->display, fence);
  glBindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
  glDeleteFramebuffersOES(1, &framebuffer);
  glDeleteRenderbuffersOES(1, &renderbuffer);
}

}  // namespace
