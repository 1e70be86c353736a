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

struct GLContext::Native {
  EGLContext context = EGL_NO_CONTEXT;
  struct Drawable {
    int width, height;
    GLenum format;
  };
  // Renderbuffers whose storage came from a layer, by name.
  std::map<GLuint, Drawable> drawables;
  // The window copy's read framebuffer and texture, made on first present.
  GLuint copyFramebuffer = 0;
  GLuint copyTexture = 0;
  std::vector<unsigned char> pixels;
};

namespace {

thread_local GLContext* tCurrent = nullptr;

}  // namespace

GLContext::GLContext(int api, std::unique_ptr<Native> native) : m_API(api), m_Native(std::move(native)) {}

std::unique_ptr<GLContext> GLContext::Create(int api) {
  const GLDisplayEGL* egl = GetDisplayEGL();
  if (api != 1 || !egl) return nullptr;
  const EGLint attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
  auto native = std::make_unique<Native>();
  native->context = eglCreateContext(egl->display, egl->config, EGL_NO_CONTEXT, attributes);
  if (native->context == EGL_NO_CONTEXT) {
    std::fprintf(stderr, "GLContext: cannot create an OpenGL ES 1 context (EGL error 0x%04X)\n", eglGetError());
    return nullptr;
  }
  return std::unique_ptr<GLContext>(new GLContext(api, std::move(native)));
}

GLContext::~GLContext() {
  const GLDisplayEGL* egl = GetDisplayEGL();
  if (!egl) return;
  if (m_Native->copyFramebuffer || m_Native->copyTexture) {
    GLContext* previous = tCurrent;
    if (SetCurrentContext(this)) {
      if (m_Native->copyFramebuffer) glDeleteFramebuffersOES(1, &m_Native->copyFramebuffer);
      if (m_Native->copyTexture) glDeleteTextures(1, &m_Native->copyTexture);
      SetCurrentContext(previous == this ? nullptr : previous);
    }
  }
  if (tCurrent == this) SetCurrentContext(nullptr);
  eglDestroyContext(egl->display, m_Native->context);
}

bool GLContext::SetCurrentContext(GLContext* context) {
  const GLDisplayEGL* egl = GetDisplayEGL();
  if (!egl) {
    if (!context) tCurrent = nullptr;
    return context == nullptr;
  }
  const EGLSurface surface = context ? egl->windowSurface : EGL_NO_SURFACE;
  const EGLContext native = context ? context->m_Native->context : EGL_NO_CONTEXT;
  if (!eglMakeCurrent(egl->display, surface, surface, native)) return false;
  tCurrent = context;
  return true;
}

GLContext* GLContext::GetCurrentContext() { return tCurrent; }

bool GLContext::RenderbufferStorageFromDrawable(const GLLayer& layer) {
  GLint bound = 0;
  glGetIntegerv(GL_RENDERBUFFER_BINDING_OES, &bound);
  if (bound == 0) return false;
  const int width = static_cast<int>(std::round(layer.width * layer.contentsScale));
  const int height = static_cast<int>(std::round(layer.height * layer.contentsScale));
  GLint maximum = 0;
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE_OES, &maximum);
  if (width <= 0 || height <= 0 || width > maximum || height > maximum) return false;
  while (glGetError() != GL_NO_ERROR) {
  }
  const GLenum format = layer.colorFormat == DrawableColorFormat::kRGB565 ? GL_RGB565_OES : GL_RGBA8_OES;
  glRenderbufferStorageOES(GL_RENDERBUFFER_OES, format, width, height);
  if (glGetError() != GL_NO_ERROR) return false;
  m_Native->drawables[static_cast<GLuint>(bound)] = {width, height, format};
  return true;
}

bool GLContext::PresentRenderbuffer() {
  GLint bound = 0;
  glGetIntegerv(GL_RENDERBUFFER_BINDING_OES, &bound);
  const auto drawable = m_Native->drawables.find(static_cast<GLuint>(bound));
  if (drawable == m_Native->drawables.end()) return false;
  // A renderbuffer deleted (its name perhaps made again) or given other
  // storage since is no longer the layer's.
  GLint width = 0, height = 0, format = 0;
  glGetRenderbufferParameterivOES(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_WIDTH_OES, &width);
  glGetRenderbufferParameterivOES(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_HEIGHT_OES, &height);
  glGetRenderbufferParameterivOES(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_INTERNAL_FORMAT_OES, &format);
  if (width != drawable->second.width || height != drawable->second.height ||
      static_cast<GLenum>(format) != drawable->second.format) {
    m_Native->drawables.erase(drawable);
    return false;
  }
  if (GetDisplayMode() == DisplayMode::kWindow && !CopyRenderbufferToWindow(static_cast<GLuint>(bound)))
    return false;
  ++m_PresentCount;
  return true;
}

bool GLContext::CopyRenderbufferToWindow(unsigned renderbuffer) {
  const GLDisplayEGL* egl = GetDisplayEGL();
  const Native::Drawable size = m_Native->drawables[renderbuffer];
  // What the copy changes, so that the engine's cached state stays true.
  GLint framebuffer = 0, texture = 0, activeTexture = 0, clientTexture = 0, viewport[4] = {};
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &framebuffer);
  glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
  glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE, &clientTexture);
  glActiveTexture(GL_TEXTURE0);
  glClientActiveTexture(GL_TEXTURE0);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
  glGetIntegerv(GL_VIEWPORT, viewport);
  const GLenum capabilities[] = {GL_TEXTURE_2D, GL_BLEND, GL_DEPTH_TEST, GL_CULL_FACE, GL_LIGHTING, GL_ALPHA_TEST,
                                 GL_FOG, GL_SCISSOR_TEST, GL_COLOR_MATERIAL, GL_STENCIL_TEST};
  const GLenum arrays[] = {GL_VERTEX_ARRAY, GL_TEXTURE_COORD_ARRAY, GL_COLOR_ARRAY, GL_NORMAL_ARRAY};
  bool enabled[sizeof(capabilities) / sizeof(capabilities[0])];
  bool arrayEnabled[sizeof(arrays) / sizeof(arrays[0])];
  for (size_t i = 0; i < sizeof(capabilities) / sizeof(capabilities[0]); ++i) enabled[i] = glIsEnabled(capabilities[i]);
  for (size_t i = 0; i < sizeof(arrays) / sizeof(arrays[0]); ++i) arrayEnabled[i] = glIsEnabled(arrays[i]);
  void* vertexPointer = nullptr;
  void* texCoordPointer = nullptr;
  GLint vertexSize = 0, vertexType = 0, vertexStride = 0, texSize = 0, texType = 0, texStride = 0;
  glGetPointerv(GL_VERTEX_ARRAY_POINTER, &vertexPointer);
  glGetIntegerv(GL_VERTEX_ARRAY_SIZE, &vertexSize);
  glGetIntegerv(GL_VERTEX_ARRAY_TYPE, &vertexType);
  glGetIntegerv(GL_VERTEX_ARRAY_STRIDE, &vertexStride);
  glGetPointerv(GL_TEXTURE_COORD_ARRAY_POINTER, &texCoordPointer);
  glGetIntegerv(GL_TEXTURE_COORD_ARRAY_SIZE, &texSize);
  glGetIntegerv(GL_TEXTURE_COORD_ARRAY_TYPE, &texType);
  glGetIntegerv(GL_TEXTURE_COORD_ARRAY_STRIDE, &texStride);
  GLint arrayBuffer = 0, packAlignment = 4, unpackAlignment = 4, envMode = 0;
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
  glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpackAlignment);
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &envMode);

  if (!m_Native->copyFramebuffer) glGenFramebuffersOES(1, &m_Native->copyFramebuffer);
  if (!m_Native->copyTexture) glGenTextures(1, &m_Native->copyTexture);
  glBindFramebufferOES(GL_FRAMEBUFFER_OES, m_Native->copyFramebuffer);
  glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, renderbuffer);
  m_Native->pixels.resize(static_cast<size_t>(size.width) * size.height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glReadPixels(0, 0, size.width, size.height, GL_RGBA, GL_UNSIGNED_BYTE, m_Native->pixels.data());
  glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, 0);
  glBindFramebufferOES(GL_FRAMEBUFFER_OES, 0);

  glBindTexture(GL_TEXTURE_2D, m_Native->copyTexture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, size.width, size.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               m_Native->pixels.data());
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  for (GLenum capability : capabilities)
    if (capability != GL_TEXTURE_2D) glDisable(capability);
  glEnable(GL_TEXTURE_2D);
  glViewport(0, 0, egl->windowWidth, egl->windowHeight);
  glMatrixMode(GL_TEXTURE);
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  static const GLfloat kCorners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
  static const GLfloat kTexCoords[] = {0, 0, 1, 0, 0, 1, 1, 1};
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glVertexPointer(2, GL_FLOAT, 0, kCorners);
  glTexCoordPointer(2, GL_FLOAT, 0, kTexCoords);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  const bool swapped = eglSwapBuffers(egl->display, egl->windowSurface) == EGL_TRUE;

  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_TEXTURE);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glVertexPointer(vertexSize, static_cast<GLenum>(vertexType), vertexStride, vertexPointer);
  glTexCoordPointer(texSize, static_cast<GLenum>(texType), texStride, texCoordPointer);
  glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer));
  for (size_t i = 0; i < sizeof(arrays) / sizeof(arrays[0]); ++i)
    arrayEnabled[i] ? glEnableClientState(arrays[i]) : glDisableClientState(arrays[i]);
  for (size_t i = 0; i < sizeof(capabilities) / sizeof(capabilities[0]); ++i)
    enabled[i] ? glEnable(capabilities[i]) : glDisable(capabilities[i]);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, envMode);
  glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
  glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignment);
  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
  glActiveTexture(static_cast<GLenum>(activeTexture));
  glClientActiveTexture(static_cast<GLenum>(clientTexture));
  glBindFramebufferOES(GL_FRAMEBUFFER_OES, static_cast<GLuint>(framebuffer));
  return swapped;
}

}  // namespace shell
