/*
 * Keeps one process-wide display record and opens it either as an X11 window with an EGL window
 * surface, or as a surfaceless EGL display with no window. GetDisplayEGL answers only after
 * OpenDisplay succeeded, and a failed open is undone by Reset. In window mode, PumpDisplayEvents
 * turns mouse buttons and drags into pointer callbacks in points. The pointer callback outlives
 * closing and reopening.
 */
#include "Platform/Shell/GLDisplay.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cmath>
#include <cstdio>

#include "Platform/Shell/GLDisplayEGL.h"

namespace shell {
namespace {

struct DisplayState {
  bool open = false;
  DisplayMode mode = DisplayMode::kHeadless;
  int width = 0, height = 0;
  float scale = 1;
  GLDisplayEGL egl;
  ::Display* x11 = nullptr;
  ::Window window = 0;
  Atom deleteWindow = 0;
  // Bit n is set while mouse button n (1..3) is held.
  unsigned heldButtons = 0;
  PointerCallback pointer;
};

DisplayState& State() {
  static DisplayState state;
  return state;
}

void Fail(const char* what) { std::fprintf(stderr, "GLDisplay: %s (EGL error 0x%04X)\n", what, eglGetError()); }

// The extension entry point is looked up at run time. When EGL lacks it the answer is
// EGL_NO_DISPLAY, and the caller falls back or fails.
EGLDisplay GetPlatformDisplay(EGLenum platform, void* native) {
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getPlatformDisplay) return EGL_NO_DISPLAY;
  return getPlatformDisplay(platform, native, nullptr);
}

bool ChooseConfig(DisplayState& state, EGLint surfaceType) {
  const EGLint attributes[] = {EGL_SURFACE_TYPE, surfaceType, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES_BIT,
                               EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_NONE};
  EGLint count = 0;
  // Asks for at most one OpenGL ES config with 8-bit red, green and blue; success needs exactly
  // one match.
  return eglChooseConfig(state.egl.display, attributes, &state.egl.config, 1, &count) && count == 1;
}

void CloseX11(DisplayState& state) {
  // The window is destroyed while its X11 connection is still open.
  if (state.window) XDestroyWindow(state.x11, state.window);
  if (state.x11) XCloseDisplay(state.x11);
  state.window = 0;
  state.x11 = nullptr;
}

bool OpenWindow(DisplayState& state) {
  state.x11 = XOpenDisplay(nullptr);
  if (!state.x11) {
    std::fprintf(stderr, "GLDisplay: cannot open the X11 display\n");
    return false;
  }
  // Window pixels are points times scale; 320x480 at scale 2 gives 640x960.
  const int pixelWidth = static_cast<int>(std::lround(state.width * state.scale));
  const int pixelHeight = static_cast<int>(std::lround(state.height * state.scale));
  const int screen = DefaultScreen(state.x11);
  state.window = XCreateSimpleWindow(state.x11, RootWindow(state.x11, screen), 0, 0, pixelWidth, pixelHeight, 0,
                                     BlackPixel(state.x11, screen), BlackPixel(state.x11, screen));
  XStoreName(state.x11, state.window, "Korvo");
  // The window keeps the screen's size: the engine's surface does not follow it.
  XSizeHints hints{};
  hints.flags = PMinSize | PMaxSize;
  hints.min_width = hints.max_width = pixelWidth;
  hints.min_height = hints.max_height = pixelHeight;
  XSetWMNormalHints(state.x11, state.window, &hints);
  // ButtonMotionMask reports motion only while a button is held, which is all the drag handling
  // needs.
  XSelectInput(state.x11, state.window, ButtonPressMask | ButtonReleaseMask | ButtonMotionMask | StructureNotifyMask);
  state.deleteWindow = XInternAtom(state.x11, "WM_DELETE_WINDOW", False);
  // Registers WM_DELETE_WINDOW in the window's protocols.
  XSetWMProtocols(state.x11, state.window, &state.deleteWindow, 1);
  XMapWindow(state.x11, state.window);
  XFlush(state.x11);

  state.egl.display = GetPlatformDisplay(EGL_PLATFORM_X11_KHR, state.x11);
  // Falls back to the core entry point when the platform-display extension is missing.
  if (state.egl.display == EGL_NO_DISPLAY) state.egl.display = eglGetDisplay(state.x11);
  if (state.egl.display == EGL_NO_DISPLAY || !eglInitialize(state.egl.display, nullptr, nullptr)) {
    Fail("cannot initialise EGL on the X11 display");
    return false;
  }
  if (!eglBindAPI(EGL_OPENGL_ES_API) || !ChooseConfig(state, EGL_WINDOW_BIT)) {
    Fail("no OpenGL ES 1 window configuration");
    return false;
  }
  state.egl.windowSurface = eglCreateWindowSurface(state.egl.display, state.egl.config, state.window, nullptr);
  if (state.egl.windowSurface == EGL_NO_SURFACE) {
    Fail("cannot create the window surface");
    return false;
  }
  // Stored for the window copy's viewport.
  state.egl.windowWidth = pixelWidth;
  state.egl.windowHeight = pixelHeight;
  return true;
}

bool OpenHeadless(DisplayState& state) {
  // The surfaceless platform needs no X11 connection, so headless runs need no X server.
  state.egl.display = GetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY);
  if (state.egl.display == EGL_NO_DISPLAY || !eglInitialize(state.egl.display, nullptr, nullptr)) {
    Fail("cannot open the surfaceless EGL display");
    return false;
  }
  // Only a pbuffer-capable config is chosen; no surface is created.
  if (!eglBindAPI(EGL_OPENGL_ES_API) || !ChooseConfig(state, EGL_PBUFFER_BIT)) {
    Fail("no OpenGL ES 1 configuration");
    return false;
  }
  return true;
}

void Reset(DisplayState& state) {
  if (state.egl.display != EGL_NO_DISPLAY) {
    // Unbinds everything before the surface and display are torn down.
    eglMakeCurrent(state.egl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (state.egl.windowSurface != EGL_NO_SURFACE) eglDestroySurface(state.egl.display, state.egl.windowSurface);
    eglTerminate(state.egl.display);
  }
  CloseX11(state);
  // The pointer callback is carried over the reset, so a callback installed before an open, even a
  // failed one, stays in place.
  PointerCallback pointer = std::move(state.pointer);
  state = DisplayState();
  state.pointer = std::move(pointer);
}

}  // namespace

const GLDisplayEGL* GetDisplayEGL() { return State().open ? &State().egl : nullptr; }

bool OpenDisplay(DisplayMode mode, int width, int height, float scale) {
  DisplayState& state = State();
  // Opening again while open changes nothing, even with another mode or size.
  if (state.open) return true;
  // !(scale > 0) also rejects NaN.
  if (width <= 0 || height <= 0 || !(scale > 0)) {
    std::fprintf(stderr, "GLDisplay: invalid screen size %dx%d at scale %g\n", width, height, scale);
    return false;
  }
  state.mode = mode;
  state.width = width;
  state.height = height;
  state.scale = scale;
  const bool opened = mode == DisplayMode::kWindow ? OpenWindow(state) : OpenHeadless(state);
  if (!opened) {
    Reset(state);
    return false;
  }
  state.open = true;
  return true;
}

void CloseDisplay() { Reset(State()); }

bool IsDisplayOpen() { return State().open; }
DisplayMode GetDisplayMode() { return State().mode; }
int GetScreenWidth() { return State().width; }
int GetScreenHeight() { return State().height; }
// Scale 1 while the display is closed.
float GetScreenScale() { return State().open ? State().scale : 1.0f; }

void SetPointerCallback(PointerCallback callback) { State().pointer = std::move(callback); }

void PumpDisplayEvents() {
  DisplayState& state = State();
  // Headless has no X11 connection, so there are no events to pump.
  if (!state.open || !state.x11) return;
  while (XPending(state.x11) > 0) {
    XEvent event;
    XNextEvent(state.x11, &event);
    // Converts window pixels to points, the inverse of the scale used to size the window.
    const float toPoints = 1.0f / state.scale;
    switch (event.type) {
      case ButtonPress:
      case ButtonRelease: {
        const unsigned button = event.xbutton.button;
        if (button < 1 || button > 3) break;  // wheel steps are no touches
        const bool down = event.type == ButtonPress;
        if (down)
          state.heldButtons |= 1u << button;
        else
          state.heldButtons &= ~(1u << button);
        if (state.pointer)
          state.pointer(down ? 0 : 3, event.xbutton.x * toPoints, event.xbutton.y * toPoints,
                        static_cast<int>(button));
        break;
      }
      case MotionNotify:
        // One callback per held button, so a drag with two buttons down is reported twice.
        for (int button = 1; button <= 3; ++button)
          if ((state.heldButtons & (1u << button)) && state.pointer)
            state.pointer(1, event.xmotion.x * toPoints, event.xmotion.y * toPoints, button);
        break;
      default:
        break;
    }
  }
}

}  // namespace shell
