/*
 * Keeps one headless GL ES context for the whole process and gives tests helpers around it:
 * registering the graphics classes, putting managers into context slots and taking them out,
 * reading back framebuffer pixels, a scoped framebuffer backed by renderbuffers, and a reset of
 * fixed-function state. EnsureTestGLContext must succeed before any GL helper here runs, because
 * each one issues GL calls on whatever context is current. ReadFramebufferRGBA and TestFramebuffer
 * save the framebuffer binding they disturb and put it back, so they can be used in the middle of
 * a test's own drawing.
 */
#include "Tests/GLSupport/GLESTestContext.h"

#include <memory>

#include "Platform/Shell/GLContext.h"
#include "Platform/Shell/GLDisplay.h"
#include "Platform/Shell/GLES.h"
#include "Runtime/BaseClasses/BaseClassesRegistration.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/CameraClassRegistration.h"
#include "Runtime/Graphics/GraphicsClassRegistration.h"
#include "Runtime/Misc/SettingsClassRegistration.h"
#include "Tests/Support/TestStartUp.h"

namespace {

// A function-local static, so every caller shares the one context; it lives until the process
// exits rather than ending with a test.
std::unique_ptr<shell::GLContext>& Context() {
  static std::unique_ptr<shell::GLContext> context;
  return context;
}

}  // namespace

bool EnsureTestGLContext() {
  // Once created, the context is reused: it is made current again only if another context became
  // current, and the result reports whether that worked. The display is not opened a second time.
  if (Context()) return shell::GLContext::GetCurrentContext() == Context().get() ||
                        shell::GLContext::SetCurrentContext(Context().get());
  // The display is 64 x 48, the same size that ResetTestGLState restores as the viewport.
  if (!shell::OpenDisplay(shell::DisplayMode::kHeadless, 64, 48, 1.0f)) return false;
  // If creation fails, Context() stays null, so the next call opens the display and tries again.
  Context() = shell::GLContext::Create(1);
  return Context() && shell::GLContext::SetCurrentContext(Context().get());
}

// Only valid after EnsureTestGLContext has created the context.
shell::GLContext& GetTestGLContext() { return *Context(); }

void EnsureGfxTestClassesRegistered() {
  // The base classes are registered before the settings, camera and graphics classes.
  RunTestStartUp([] {
    RegisterBaseClasses();
    RegisterSettingsClasses();
    RegisterCameraClasses();
    RegisterGraphicsClasses();
  });
}

Object* MakeTestManager(int classID, int slot) {
  EnsureGfxTestClassesRegistered();
  // Reset gives the object its defaults without loading anything. Storing it in the slot lets code
  // that looks up that manager through the context find it.
  Object* object = Object::CreateInstance(classID);
  object->Reset();
  SetManagerPtrInContext(slot, object);
  return object;
}

void RemoveTestManager(Object* manager, int slot) {
  // The slot is cleared before the object is destroyed, so nothing reaches the manager through the
  // context while it is being torn down.
  SetManagerPtrInContext(slot, nullptr);
  DestroySingleObject(manager);
}

std::vector<unsigned char> ReadFramebufferRGBA(unsigned framebuffer, int width, int height) {
  // Four bytes per pixel, so 64 x 48 gives 12288 bytes. The size_t cast keeps the product out of
  // int arithmetic.
  std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
  GLint previous = 0, alignment = 4;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &previous);
  glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
  glBindFramebufferOES(GL_FRAMEBUFFER_OES, framebuffer);
  // Alignment 1 matches the tightly packed buffer computed above. The caller's alignment was read
  // first and is restored right after the read.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  glPixelStorei(GL_PACK_ALIGNMENT, alignment);
  // Restoring the earlier binding lets this run while a TestFramebuffer or any other target is
  // bound.
  glBindFramebufferOES(GL_FRAMEBUFFER_OES, static_cast<GLuint>(previous));
  return pixels;
}

TestFramebuffer::TestFramebuffer(int width, int height) : m_Width(width), m_Height(height) {
  // The binding in place before construction is saved so the destructor can restore it.
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &m_Previous);
  glGenRenderbuffersOES(1, &m_Color);
  glBindRenderbufferOES(GL_RENDERBUFFER_OES, m_Color);
  glRenderbufferStorageOES(GL_RENDERBUFFER_OES, GL_RGBA8_OES, width, height);
  glGenRenderbuffersOES(1, &m_Depth);
  glBindRenderbufferOES(GL_RENDERBUFFER_OES, m_Depth);
  glRenderbufferStorageOES(GL_RENDERBUFFER_OES, GL_DEPTH_COMPONENT16_OES, width, height);
  glGenFramebuffersOES(1, &m_Framebuffer);
  // The new framebuffer stays bound after both attachments, so draws go to it until the destructor
  // runs.
  glBindFramebufferOES(GL_FRAMEBUFFER_OES, m_Framebuffer);
  glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, m_Color);
  glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES, m_Depth);
}

TestFramebuffer::~TestFramebuffer() {
  // The saved binding is put back before the deletes, so deleting the bound framebuffer cannot
  // leave the context with binding 0.
  glBindFramebufferOES(GL_FRAMEBUFFER_OES, static_cast<GLuint>(m_Previous));
  glDeleteFramebuffersOES(1, &m_Framebuffer);
  glDeleteRenderbuffersOES(1, &m_Color);
  glDeleteRenderbuffersOES(1, &m_Depth);
}

void ResetTestGLState() {
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LESS);
  for (GLenum cap : {GL_BLEND, GL_ALPHA_TEST, GL_CULL_FACE, GL_DEPTH_TEST, GL_SCISSOR_TEST, GL_POLYGON_OFFSET_FILL,
                     GL_FOG, GL_LIGHTING, GL_COLOR_MATERIAL, GL_NORMALIZE, GL_RESCALE_NORMAL})
    glDisable(cap);
  for (int light = 0; light < 8; ++light) glDisable(GL_LIGHT0 + light);
  glBlendFunc(GL_ONE, GL_ZERO);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);
  glPolygonOffset(0, 0);
  glColor4f(1, 1, 1, 1);
  // Texture matrices too: a test drawing with one loaded would otherwise
  // hand it to the next test's fresh device, which takes them as identity.
  GLint units = 1;
  // Stays 1 if the query writes nothing.
  glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
  glMatrixMode(GL_TEXTURE);
  for (GLint unit = 0; unit < units; ++unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glLoadIdentity();
  }
  // Unit 0 is made active again, so later texture calls go to the default unit.
  glActiveTexture(GL_TEXTURE0);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glViewport(0, 0, 64, 48);
}
