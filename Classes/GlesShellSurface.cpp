/*
 * Wraps one shell GLContext and one GlesSurface record, and hands surface work to the free
 * functions that take the record. The constructor registers the instance in two places: in
 * gSurface, through which the layer-storage callback AllocateFromLayer reaches the context, and as
 * the resolve surface. The destructor clears both before it drops the context. Calls that need the
 * context answer false while none has been created.
 */
#include "Classes/GlesShellSurface.h"

#include "Runtime/Misc/CaptureScreenshot.h"

namespace {

// Only the instance built last is reachable here; the destructor clears this pointer only if it
// still points at that instance.
GlesShellSurface* gSurface = nullptr;

// The surface support's renderbuffer storage: from the layer, by the
// shell's context.
bool AllocateFromLayer(const shell::GLLayer& layer) { return gSurface && gSurface->AllocateRenderbufferFromLayer(layer); }

}  // namespace

GlesShellSurface::GlesShellSurface() {
  gSurface = this;
  SetResolveSurface(&m_Surface);
}

GlesShellSurface::~GlesShellSurface() {
  SetResolveSurface(nullptr);
  if (gSurface == this) gSurface = nullptr;
  DropContext();
}

bool GlesShellSurface::CreateContext(int api) {
  m_Context = shell::GLContext::Create(api);
  return m_Context != nullptr;
}

void GlesShellSurface::DropContext() {
  if (!m_Context) return;
  // Makes no context current before destroying one that may still be current.
  if (shell::GLContext::GetCurrentContext() == m_Context.get()) shell::GLContext::SetCurrentContext(nullptr);
  m_Context.reset();
}

bool GlesShellSurface::MakeContextCurrent() { return m_Context && shell::GLContext::SetCurrentContext(m_Context.get()); }

bool GlesShellSurface::IsContextCurrent() {
  return m_Context && shell::GLContext::GetCurrentContext() == m_Context.get();
}

void GlesShellSurface::RestoreContext(void* context) {
  shell::GLContext::SetCurrentContext(static_cast<shell::GLContext*>(context));
}

bool GlesShellSurface::AllocateRenderbufferFromLayer(const shell::GLLayer& layer) {
  return m_Context && m_Context->RenderbufferStorageFromDrawable(layer);
}

bool GlesShellSurface::PresentRenderbuffer() { return m_Context && m_Context->PresentRenderbuffer(); }

void GlesShellSurface::InitSurfaceRecord(bool rgba8, bool depth16, int samples) {
  // Replaces the whole record, buffer names and size included, before it sets the formats.
  m_Surface = GlesSurface{};
  m_Surface.colorFormat = rgba8 ? GL_RGBA8_OES : GL_RGB565_OES;
  // 0 means no depth buffer, because buffer creation skips the depth attachments when depthFormat
  // is 0.
  m_Surface.depthFormat = depth16 ? GL_DEPTH_COMPONENT16_OES : 0;
  m_Surface.msaaSamples = static_cast<uint32_t>(samples);
}

void GlesShellSurface::SetSurfaceSize(float width, float height) {
  m_Surface.width = width;
  m_Surface.height = height;
}

void GlesShellSurface::CreateSurfaceColorBuffer(const shell::GLLayer& layer) {
  ::CreateSurfaceColorBuffer(&m_Surface, layer, AllocateFromLayer);
}

void GlesShellSurface::BindColorRenderbuffer() { glBindRenderbufferOES(GL_RENDERBUFFER_OES, m_Surface.colorRenderbuffer); }

void GlesShellSurface::Viewport(int width, int height) { glViewport(0, 0, width, height); }

bool GlesShellSurface::CaptureFrame(const std::string& path) {
  // Binds the resolved single-sample framebuffer for the capture and restores the previous binding
  // afterwards.
  if (!m_Surface.framebuffer || !IsContextCurrent()) return false;
  GLint previous = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &previous);
  glBindFramebufferOES(GL_FRAMEBUFFER_OES, m_Surface.framebuffer);
  QueueScreenshot(path);
  TakeQueuedScreenshot();
  glBindFramebufferOES(GL_FRAMEBUFFER_OES, static_cast<GLuint>(previous));
  return true;
}
