#pragma once
// The stand-in of the phone's OpenGL ES context: an EGL context of API 1
// (OpenGL ES 1.1) on the display of GLDisplay.h. Headless, nothing is ever
// drawn to a window surface: the drawing surface is a framebuffer object
// whose colour renderbuffer gets its storage from a layer. In window mode,
// presenting copies that renderbuffer into the window.
#include <memory>

#include "Platform/Shell/GLLayer.h"

namespace shell {

class GLContext {
 public:
  // Null when the API is not 1 (only OpenGL ES 1.1 exists here), the display
  // is not open, or EGL cannot create the context.
  static std::unique_ptr<GLContext> Create(int api);
  // Makes the context current on the calling thread (null makes none
  // current). False when EGL refuses; the previous context stays current.
  static bool SetCurrentContext(GLContext* context);
  static GLContext* GetCurrentContext();

  ~GLContext();
  GLContext(const GLContext&) = delete;
  GLContext& operator=(const GLContext&) = delete;

  int GetAPI() const { return m_API; }

  // Storage for the renderbuffer bound to GL_RENDERBUFFER_OES, sized from the
  // layer (roundf(width*scale) x roundf(height*scale) pixels) in its colour
  // format. False when no renderbuffer is bound, the size is empty or too
  // large, or GL refuses; the context must be current.
  bool RenderbufferStorageFromDrawable(const GLLayer& layer);
  // Shows the renderbuffer bound to GL_RENDERBUFFER_OES. Window mode copies
  // its pixels into the window and swaps; headless keeps it (nothing to
  // show) once GL has finished drawing it, so either way the frame is done
  // in the driver when this returns. False when the bound renderbuffer did
  // not get its storage from a layer. GL state the copy touches is restored.
  bool PresentRenderbuffer();

  // How often PresentRenderbuffer succeeded (tests and the player's log).
  int GetPresentCount() const { return m_PresentCount; }

 private:
  struct Native;
  GLContext(int api, std::unique_ptr<Native> native);
  bool CopyRenderbufferToWindow(unsigned renderbuffer);

  int m_API;
  std::unique_ptr<Native> m_Native;
  int m_PresentCount = 0;
};

}  // namespace shell
