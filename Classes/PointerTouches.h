#pragma once
// The window mode's mouse as one touch: the display's pointer events (a
// button down, drags with it held, its release) become the began, moved and
// ended phases of one touch object, delivered to the window's OpenGL ES
// view like the phone's touches, with the clock at delivery as timestamp.
// Main thread.
#include <functional>
#include <memory>

#include "Classes/AppController.h"

// Installs the display's pointer callback for controller's window; now is
// the platform clock. Replaces any earlier callback.
void ConnectPointerToTouches(AppController& controller, std::function<double()> now);
