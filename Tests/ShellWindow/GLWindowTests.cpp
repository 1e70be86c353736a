// The display's window mode under a virtual X server (run through
// xvfb-run): a present shows the layer's renderbuffer in the window, GL state
// the copy touches is given back, and mouse buttons arrive as pointer events
// in points.
#include <gtest/gtest.h>
// After gtest: X11's macros (None, Bool) clash with its names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "Platform/Shell/GLContext.h"
#include "Platform/Shell/GLDisplay.h"
#include "Platform/Shell/GLES.h"

namespace {

constexpr int kPointsWide = 40, kPointsHigh = 30;
constexpr float kScale = 2.0f;

// The window is the only top-level child the test's X connection sees mapped
// with the screen's pixel size.
Window FindShellWindow(Display* x11) {
  Window root = DefaultRootWindow(x11), parent = 0, *children = nullptr, found = 0;
  unsigned count = 0;
  XQueryTree(x11, root, &root, &parent, &children, &count);
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(x11, children[i], &attributes) && attributes.map_state == IsViewable &&
        attributes.width == kPointsWide * kScale && attributes.height == kPointsHigh * kScale)
      found = children[i];
  }
  if (children) XFree(children);
  return found;
}

TEST(GLWindow, APresentShowsTheRenderbufferAndPointerEventsArriveInPoints) {
  ASSERT_TRUE(shell::OpenDisplay(shell::DisplayMode::kWindow, kPointsWide, kPointsHigh, kScale));
  EXPECT_EQ(shell::GetDisplayMode(), shell::DisplayMode::kWindow);
  std::unique_ptr<shell::GLContext> context = shell::GLContext::Create(1);
  ASSERT_NE(context, nullptr);
  ASSERT_TRUE(shell::GLContext::SetCurrentContext(context.get()));

  // The drawing surface, as the shell's view makes it, cleared with raw GL:
  // red with a green bottom-left corner (GL's origin).
  shell::GLLayer layer;
  layer.width = kPointsWide;
  layer.height = kPointsHigh;
  layer.contentsScale = kScale;
  GLuint renderbuffer = 0, framebuffer = 0;
  glGenRenderbuffersOES(1, &renderbuffer);
  glBindRenderbufferOES(GL_RENDERBUFFER_OES, renderbuffer);
  ASSERT_TRUE(context->RenderbufferStorageFromDrawable(layer));
  glGenFramebuffersOES(1, &framebuffer);
  glBindFramebufferOES(GL_FRAMEBUFFER_OES, framebuffer);
  glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, renderbuffer);
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, 10, 10);
  glClearColor(0, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glViewport(1, 2, 3, 4);

  ASSERT_TRUE(context->PresentRenderbuffer());
  glFinish();
  // What the copy touched is as it was.
  GLint bound = 0, viewport[4] = {};
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &bound);
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(static_cast<GLuint>(bound), framebuffer);
  EXPECT_EQ(viewport[0], 1);
  EXPECT_EQ(viewport[3], 4);
  EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  // The window's pixels, read through X: the top left of the window is the
  // top left of the frame (red), its bottom left the green corner.
  Display* x11 = XOpenDisplay(nullptr);
  ASSERT_NE(x11, nullptr);
  // Mapping is asynchronous: on a loaded machine the window shows a moment later.
  Window window = 0;
  for (int tries = 0; tries < 2000 && !window; ++tries) {
    XSync(x11, False);
    window = FindShellWindow(x11);
    if (!window) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_NE(window, 0u);
  XImage* image = XGetImage(x11, window, 0, 0, kPointsWide * kScale, kPointsHigh * kScale, AllPlanes, ZPixmap);
  ASSERT_NE(image, nullptr);
  auto colour = [&](int x, int y) {
    const unsigned long pixel = XGetPixel(image, x, y);
    return std::vector<int>{static_cast<int>((pixel & image->red_mask) ? 1 : 0),
                            static_cast<int>((pixel & image->green_mask) ? 1 : 0),
                            static_cast<int>((pixel & image->blue_mask) ? 1 : 0)};
  };
  EXPECT_EQ(colour(0, 0), (std::vector<int>{1, 0, 0}));
  EXPECT_EQ(colour(79, 0), (std::vector<int>{1, 0, 0}));
  EXPECT_EQ(colour(0, 59), (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(colour(9, 50), (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(colour(10, 49), (std::vector<int>{1, 0, 0}));
  XDestroyImage(image);

  // A press, a drag and a release on the window, sent as X events.
  struct Event {
    int phase;
    float x, y;
    int button;
  };
  std::vector<Event> events;
  shell::SetPointerCallback([&](int phase, float x, float y, int button) { events.push_back({phase, x, y, button}); });
  auto send = [&](int type, int x, int y, unsigned button, unsigned state) {
    XEvent event{};
    if (type == MotionNotify) {
      event.xmotion = XMotionEvent{};
      event.xmotion.type = MotionNotify;
      event.xmotion.window = window;
      event.xmotion.x = x;
      event.xmotion.y = y;
      event.xmotion.state = state;
    } else {
      event.xbutton.type = type;
      event.xbutton.window = window;
      event.xbutton.x = x;
      event.xbutton.y = y;
      event.xbutton.button = button;
      event.xbutton.state = state;
    }
    XSendEvent(x11, window, False, type == MotionNotify ? ButtonMotionMask : (type == ButtonPress ? ButtonPressMask : ButtonReleaseMask), &event);
  };
  send(ButtonPress, 10, 20, Button1, 0);
  send(MotionNotify, 30, 40, 0, Button1Mask);
  send(ButtonRelease, 31, 41, Button1, Button1Mask);
  send(ButtonPress, 2, 2, 4, 0);  // a wheel step is no touch
  XSync(x11, False);
  for (int tries = 0; tries < 2000 && events.size() < 3; ++tries) {
    shell::PumpDisplayEvents();
    if (events.size() < 3) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  shell::PumpDisplayEvents();
  shell::SetPointerCallback(nullptr);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].phase, 0);
  EXPECT_FLOAT_EQ(events[0].x, 5.0f);
  EXPECT_FLOAT_EQ(events[0].y, 10.0f);
  EXPECT_EQ(events[0].button, 1);
  EXPECT_EQ(events[1].phase, 1);
  EXPECT_FLOAT_EQ(events[1].x, 15.0f);
  EXPECT_EQ(events[2].phase, 3);
  EXPECT_FLOAT_EQ(events[2].y, 20.5f);
  XCloseDisplay(x11);

  glBindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
  glDeleteFramebuffersOES(1, &framebuffer);
  glDeleteRenderbuffersOES(1, &renderbuffer);
  shell::GLContext::SetCurrentContext(nullptr);
  context.reset();
  // The display stays open until the process ends: terminating EGL on X11
  // unloads Mesa's driver with two small blocks it never frees, which the
  // leak checker then reports against a module it can no longer name.
}

}  // namespace
