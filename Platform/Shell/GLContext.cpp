/*
 * Backs the GL context with EGL. It creates contexts, tracks which context is current on each
 * thread, and records renderbuffers whose storage came from a layer, so that presenting can check
 * they still hold that storage. A headless present waits for GL to finish. A window present reads
 * the renderbuffer back, uploads it to a texture and draws that texture over the window surface,
 * saving and restoring the GL state it touches. Each context owns a copy framebuffer and texture,
 * created on the first window present and deleted in the destructor while the context is briefly
 * current.
 */
#include "Platform/Shell/GLContext.h"

#include <EGL/egl.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

#include "Platform/Shell/GLDisplay.h"
#include "Platform/Shell/GLDisplayEGL.h"
#include "Platform/Shell/GLES.h"

namespace shell {

// EGL and GL objects kept out of the header, one set per context.
struct GLContext::Native {
  EGLContext context = EGL_NO_CONTEXT;
  // The pixel size and internal format recorded when the storage was allocated, compared again at
  // each present.
  struct Drawable {
    int width, height;
    GLenum format;
  };
  // Renderbuffers whose storage came from a layer, by name.
  std::map<GLuint, Drawable> drawables;
  // The window copy's read framebuffer and texture, made on first present.
  GLuint copyFramebuffer = 0;
  GLuint copyTexture = 0;
  // Read-back buffer reused across presents and resized to width*height*4 bytes on each copy.
  std::vector<unsigned char> pixels;
};

namespace {

// This thread's current context. It changes only after a successful eglMakeCurrent, since current
// contexts are per thread.
thread_local GLContext* tCurrent = nullptr;

}  // namespace

GLContext::GLContext(int api, std::unique_ptr<Native> native) : m_API(api), m_Native(std::move(native)) {}

std::unique_ptr<GLContext> GLContext::Create(int api) {
  const GLDisplayEGL* egl = GetDisplayEGL();
  // Only API 1 is created, and a closed display (GetDisplayEGL null) also fails.
  if (api != 1 || !egl) return nullptr;
  const EGLint attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
  auto native = std::make_unique<Native>();
  // No shared context. EGL_CONTEXT_CLIENT_VERSION 1 requests OpenGL ES 1.x.
  native->context = eglCreateContext(egl->display, egl->config, EGL_NO_CONTEXT, attributes);
  if (native->context == EGL_NO_CONTEXT) {
    std::fprintf(stderr, "GLContext: cannot create an OpenGL ES 1 context (EGL error 0x%04X)\n", eglGetError());
    return nullptr;
  }
  // Built with new, not make_unique, because the constructor is private.
  return std::unique_ptr<GLContext>(new GLContext(api, std::move(native)));
}

GLContext::~GLContext() {
  const GLDisplayEGL* egl = GetDisplayEGL();
  if (!egl) return;
  // GL names can only be deleted while their context is current. So this context is made current
  // briefly, then the previous one is restored, or none if the previous one was this context.
  if (m_Native->copyFramebuffer || m_Native->copyTexture) {
    GLContext* previous = tCurrent;
    if (SetCurrentContext(this)) {
      if (m_Native->copyFramebuffer) glDeleteFramebuffersOES(1, &m_Native->copyFramebuffer);
      if (m_Native->copyTexture) glDeleteTextures(1, &m_Native->copyTexture);
      SetCurrentContext(previous == this ? nullptr : previous);
    }
  }
  // A destroyed context must not stay current here, or tCurrent would point at freed memory.
  if (tCurrent == this) SetCurrentContext(nullptr);
  eglDestroyContext(egl->display, m_Native->context);
}

bool GLContext::SetCurrentContext(GLContext* context) {
  const GLDisplayEGL* egl = GetDisplayEGL();
  // Without a display, only clearing the current context succeeds.
  if (!egl) {
    if (!context) tCurrent = nullptr;
    return context == nullptr;
  }
  // A context is bound with the display's window surface for both drawing and reading; null
  // unbinds both.
  const EGLSurface surface = context ? egl->windowSurface : EGL_NO_SURFACE;
  const EGLContext native = context ? context->m_Native->context : EGL_NO_CONTEXT;
  // tCurrent is updated only after EGL accepts, so a refusal leaves the previous context current.
  if (!eglMakeCurrent(egl->display, surface, surface, native)) return false;
  tCurrent = context;
  return true;
}

GLContext* GLContext::GetCurrentContext() { return tCurrent; }

bool GLContext::RenderbufferStorageFromDrawable(const GLLayer& layer) {
  GLint bound = 0;
  glGetIntegerv(GL_RENDERBUFFER_BINDING_OES, &bound);
  // Name 0 means no renderbuffer is bound.
  if (bound == 0) return false;
  // Example: a 320x480 layer at scale 2 gives 640x960 pixels.
  const int width = static_cast<int>(std::round(layer.width * layer.contentsScale));
  const int height = static_cast<int>(std::round(layer.height * layer.contentsScale));
  GLint maximum = 0;
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE_OES, &maximum);
  // A side larger than GL_MAX_RENDERBUFFER_SIZE_OES is refused before GL is asked.
  if (width <= 0 || height <= 0 || width > maximum || height > maximum) return false;
  // Drains earlier errors so the check after the storage call sees only that call's error.
  while (glGetError() != GL_NO_ERROR) {
  }
  // Every format other than RGB565 gets RGBA8.
  const GLenum format = layer.colorFormat == DrawableColorFormat::kRGB565 ? GL_RGB565_OES : GL_RGBA8_OES;
  glRenderbufferStorageOES(GL_RENDERBUFFER_OES, format, width, height);
  if (glGetError() != GL_NO_ERROR) return false;
  // Keyed by renderbuffer name, so allocating again on the same name overwrites the entry.
  m_Native->drawables[static_cast<GLuint>(bound)] = {width, height, format};
  return true;
}

bool GLContext::PresentRenderbuffer() {
  GLint bound = 0;
  glGetIntegerv(GL_RENDERBUFFER_BINDING_OES, &bound);
  // With nothing bound the name is 0, which is never entered because storage is refused for 0, so
  // the present fails.
  const auto drawable = m_Native->drawables.find(static_cast<GLuint>(bound));
  if (drawable == m_Native->drawables.end()) return false;
  // A renderbuffer deleted (its name perhaps made again) or given other
  // storage since is no longer the layer's.
  GLint width = 0, height = 0, format = 0;
  glGetRenderbufferParameterivOES(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_WIDTH_OES, &width);
  glGetRenderbufferParameterivOES(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_HEIGHT_OES, &height);
  glGetRenderbufferParameterivOES(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_INTERNAL_FORMAT_OES, &format);
  // A mismatch drops the entry, so later presents on that name fail until storage is taken from a
  // layer again.
  if (width != drawable->second.width || height != drawable->second.height ||
      static_cast<GLenum>(format) != drawable->second.format) {
    m_Native->drawables.erase(drawable);
    return false;
  }
  // A failed copy or swap fails the present and leaves the present count unchanged.
  if (GetDisplayMode() == DisplayMode::kWindow) {
    if (!CopyRenderbufferToWindow(static_cast<GLuint>(bound))) return false;
  } else {
    // Nothing swaps headless, and nothing else waits for the rasterizer:
    // without this, frames queue up in the driver (memory grows with every
    // frame) and a frame's cost leaves out its drawing. A window's swap
    // waits the same way.
    glFinish();
  }
  ++m_PresentCount;
  return true;
}

namespace {

// The capabilities and client arrays the window copy turns on or off.
const GLenum kCopyCapabilities[] = {GL_TEXTURE_2D, GL_BLEND, GL_DEPTH_TEST,    GL_CULL_FACE,     GL_LIGHTING,
                                    GL_ALPHA_TEST,  GL_FOG,   GL_SCISSOR_TEST, GL_COLOR_MATERIAL, GL_STENCIL_TEST};
// The client arrays the quad draw switches; vertex and texture coordinates are turned on, colours
// and normals off.
const GLenum kCopyArrays[] = {GL_VERTEX_ARRAY, GL_TEXTURE_COORD_ARRAY, GL_COLOR_ARRAY, GL_NORMAL_ARRAY};
constexpr size_t kCopyCapabilityCount = sizeof(kCopyCapabilities) / sizeof(kCopyCapabilities[0]);
constexpr size_t kCopyArrayCount = sizeof(kCopyArrays) / sizeof(kCopyArrays[0]);

// The GL state the window copy changes, saved on entry and put back on
// exit, so that the engine's cached state stays true. Leaves texture unit 0
// active (server and client side) for the copy.
class ScopedCopyState {
 public:
  // Order matters: the active units are read before switching to unit 0, and the 2D texture
  // binding is read after, so unit 0's binding is the one saved and rebound.
  ScopedCopyState() {
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &m_Framebuffer);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &m_ActiveTexture);
    glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE, &m_ClientTexture);
    glActiveTexture(GL_TEXTURE0);
    glClientActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &m_Texture);
    glGetIntegerv(GL_VIEWPORT, m_Viewport);
    for (size_t i = 0; i < kCopyCapabilityCount; ++i) m_Enabled[i] = glIsEnabled(kCopyCapabilities[i]);
    for (size_t i = 0; i < kCopyArrayCount; ++i) m_ArrayEnabled[i] = glIsEnabled(kCopyArrays[i]);
    glGetPointerv(GL_VERTEX_ARRAY_POINTER, &m_VertexPointer);
    glGetIntegerv(GL_VERTEX_ARRAY_SIZE, &m_VertexSize);
    glGetIntegerv(GL_VERTEX_ARRAY_TYPE, &m_VertexType);
    glGetIntegerv(GL_VERTEX_ARRAY_STRIDE, &m_VertexStride);
    glGetPointerv(GL_TEXTURE_COORD_ARRAY_POINTER, &m_TexCoordPointer);
    glGetIntegerv(GL_TEXTURE_COORD_ARRAY_SIZE, &m_TexSize);
    glGetIntegerv(GL_TEXTURE_COORD_ARRAY_TYPE, &m_TexType);
    glGetIntegerv(GL_TEXTURE_COORD_ARRAY_STRIDE, &m_TexStride);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &m_ArrayBuffer);
    glGetIntegerv(GL_PACK_ALIGNMENT, &m_PackAlignment);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &m_UnpackAlignment);
    // Read with unit 0 active, so this is unit 0's environment mode, the one the quad changes.
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &m_EnvMode);
  }
  // Unit 0 is still active on both the server and client side here. So the texture-coordinate
  // pointer, environment mode and texture binding go back to unit 0, where they were read, and the
  // active units are restored only afterwards.
  ~ScopedCopyState() {
    glVertexPointer(m_VertexSize, static_cast<GLenum>(m_VertexType), m_VertexStride, m_VertexPointer);
    glTexCoordPointer(m_TexSize, static_cast<GLenum>(m_TexType), m_TexStride, m_TexCoordPointer);
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(m_ArrayBuffer));
    for (size_t i = 0; i < kCopyArrayCount; ++i)
      m_ArrayEnabled[i] ? glEnableClientState(kCopyArrays[i]) : glDisableClientState(kCopyArrays[i]);
    for (size_t i = 0; i < kCopyCapabilityCount; ++i)
      m_Enabled[i] ? glEnable(kCopyCapabilities[i]) : glDisable(kCopyCapabilities[i]);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, m_EnvMode);
    glPixelStorei(GL_PACK_ALIGNMENT, m_PackAlignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, m_UnpackAlignment);
    glViewport(m_Viewport[0], m_Viewport[1], m_Viewport[2], m_Viewport[3]);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(m_Texture));
    glActiveTexture(static_cast<GLenum>(m_ActiveTexture));
    glClientActiveTexture(static_cast<GLenum>(m_ClientTexture));
    // The framebuffer goes back last, undoing the unbinding done by the read-back.
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, static_cast<GLuint>(m_Framebuffer));
  }
  ScopedCopyState(const ScopedCopyState&) = delete;
  ScopedCopyState& operator=(const ScopedCopyState&) = delete;

 private:
  GLint m_Framebuffer = 0, m_Texture = 0, m_ActiveTexture = 0, m_ClientTexture = 0, m_Viewport[4] = {};
  bool m_Enabled[kCopyCapabilityCount];
  bool m_ArrayEnabled[kCopyArrayCount];
  void* m_VertexPointer = nullptr;
  void* m_TexCoordPointer = nullptr;
  GLint m_VertexSize = 0, m_VertexType = 0, m_VertexStride = 0, m_TexSize = 0, m_TexType = 0, m_TexStride = 0;
  // The alignments start at 4, GL's initial value, before the constructor reads the real ones.
  GLint m_ArrayBuffer = 0, m_PackAlignment = 4, m_UnpackAlignment = 4, m_EnvMode = 0;
};

// Identity texture, projection and model-view matrices for the quad; the
// previous ones are pushed on entry and popped on exit.
class ScopedIdentityMatrices {
 public:
  // Pushes one matrix on each of the texture, projection and model-view stacks. The destructor
  // pops the same three.
  ScopedIdentityMatrices() {
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
  }
  ~ScopedIdentityMatrices() {
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    // Model-view is left selected whichever mode was active before.
    glMatrixMode(GL_MODELVIEW);
  }
  ScopedIdentityMatrices(const ScopedIdentityMatrices&) = delete;
  ScopedIdentityMatrices& operator=(const ScopedIdentityMatrices&) = delete;
};

// The renderbuffer's pixels, read through the copy framebuffer.
void ReadRenderbufferPixels(GLuint copyFramebuffer, GLuint renderbuffer, int width, int height,
                            std::vector<unsigned char>& pixels) {
  // The renderbuffer is attached to the context's own copy framebuffer just for the read, then
  // detached, so the engine's framebuffers are untouched.
  glBindFramebufferOES(GL_FRAMEBUFFER_OES, copyFramebuffer);
  glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, renderbuffer);
  // Four bytes per pixel; 640x960 gives 2457600 bytes.
  pixels.resize(static_cast<size_t>(width) * height * 4);
  // Alignment 1 keeps rows tightly packed for the read and the following upload, whatever the
  // width.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, 0);
  glBindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
}

void UploadCopyTexture(GLuint copyTexture, int width, int height, const std::vector<unsigned char>& pixels) {
  glBindTexture(GL_TEXTURE_2D, copyTexture);
  // Nearest filtering with no mipmaps keeps the texture complete with a single level and samples
  // pixels as read. The whole image is specified again on each present.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
}

// The bound texture over the whole window, unlit and untested, then the
// swap. False when EGL does not swap.
bool DrawWindowQuadAndSwap(const GLDisplayEGL& egl) {
  // GL_REPLACE shows texels unchanged, ignoring the current colour.
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  // Every listed capability except texturing is turned off, so blending, depth, fog or anything
  // else the engine left on cannot alter the quad.
  for (GLenum capability : kCopyCapabilities)
    if (capability != GL_TEXTURE_2D) glDisable(capability);
  glEnable(GL_TEXTURE_2D);
  // The viewport covers the window in its own pixels. If the renderbuffer's size differs, the
  // texture stretches to fit.
  glViewport(0, 0, egl.windowWidth, egl.windowHeight);
  const ScopedIdentityMatrices identity;
  // Clip-space corners of a strip: bottom-left, bottom-right, top-left, top-right. With identity
  // matrices they fill the viewport. Texture row 0 is the bottom row glReadPixels returned, so the
  // image keeps its orientation.
  static const GLfloat kCorners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
  static const GLfloat kTexCoords[] = {0, 0, 1, 0, 0, 1, 1, 1};
  // Buffer 0 so the arrays below are read from client memory.
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glVertexPointer(2, GL_FLOAT, 0, kCorners);
  glTexCoordPointer(2, GL_FLOAT, 0, kTexCoords);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  // The swap happens while the copy's state is still set. ScopedIdentityMatrices pops after this
  // expression, and ScopedCopyState restores in the caller after return.
  return eglSwapBuffers(egl.display, egl.windowSurface) == EGL_TRUE;
}

}  // namespace

bool GLContext::CopyRenderbufferToWindow(unsigned renderbuffer) {
  const GLDisplayEGL* egl = GetDisplayEGL();
  // operator[] on the map: PresentRenderbuffer calls this only after finding the name, so no entry
  // is created here.
  const Native::Drawable size = m_Native->drawables[renderbuffer];
  // Declared before any GL change, so its destructor restores everything after the read, upload,
  // draw and swap.
  const ScopedCopyState saved;
  // Created once per context on the first window present, and reused afterwards.
  if (!m_Native->copyFramebuffer) glGenFramebuffersOES(1, &m_Native->copyFramebuffer);
  if (!m_Native->copyTexture) glGenTextures(1, &m_Native->copyTexture);
  ReadRenderbufferPixels(m_Native->copyFramebuffer, renderbuffer, size.width, size.height, m_Native->pixels);
  UploadCopyTexture(m_Native->copyTexture, size.width, size.height, m_Native->pixels);
  return DrawWindowQuadAndSwap(*egl);
}

}  // namespace shell
