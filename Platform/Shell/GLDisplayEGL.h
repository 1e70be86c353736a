#pragma once
// What GLContext needs of the open display's EGL objects. Only the Shell's
// GL sources include this: EGL types go no further.
#include <EGL/egl.h>

namespace shell {

struct GLDisplayEGL {
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLConfig config = nullptr;
  // The window's surface in window mode; EGL_NO_SURFACE headless.
  EGLSurface windowSurface = EGL_NO_SURFACE;
  int windowWidth = 0, windowHeight = 0;
};

// Null when the display is not open.
const GLDisplayEGL* GetDisplayEGL();

}  // namespace shell
