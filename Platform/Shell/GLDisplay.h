#pragma once
// The process's display, the stand-in of the phone's screen: headless (a
// surfaceless EGL display; drawing goes into framebuffer objects only) or an
// X11 window that shows what is presented. One display per process, opened
// once on the main thread before any GLContext is created.
#include <functional>

namespace shell {

enum class DisplayMode { kHeadless, kWindow };

// Opens the display once; width/height are the main screen's size in points,
// scale its pixels per point (the window is width*scale x height*scale pixels).
// Returns false (with a message on standard error) when EGL or X11 cannot be
// opened or the sizes are not positive; true at once when already open.
bool OpenDisplay(DisplayMode mode, int width, int height, float scale);
// Destroys the window and terminates EGL; contexts must be destroyed first.
void CloseDisplay();
bool IsDisplayOpen();
DisplayMode GetDisplayMode();
// The main screen's bounds in points, and its scale (0, 0 and 1 when closed).
int GetScreenWidth();
int GetScreenHeight();
float GetScreenScale();

// Window mode: pumps X11 events; mouse button presses, motions with a button
// held and releases go to the callback (x, y in points from the top left;
// button 1..3; phase 0 down, 1 drag, 3 up). Headless: does nothing.
using PointerCallback = std::function<void(int phase, float x, float y, int button)>;
void SetPointerCallback(PointerCallback callback);
void PumpDisplayEvents();

}  // namespace shell
