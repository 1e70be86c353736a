#pragma once
// Installed by: nothing yet (the GUI manager will); tests install recording ones.
// The GUI's input-event queue as the touch input's mouse emulation reaches
// it. The GUI manager installs its queue when it exists; until then the
// neutral host drops every event. Main thread.

// The GUI's input event, as far as the touch input fills it.
struct GUIInputEvent {
  enum Type { kMouseDown = 0, kMouseUp = 1, kMouseMove = 2, kMouseDrag = 3, kIgnore = 11 };
  // A freshly initialised event is ignored.
  int type = kIgnore;
  // Pixels, origin top left.
  float mousePositionX = 0.0f;
  float mousePositionY = 0.0f;
  // 0 left, 1 right.
  int button = 0;
  float pressure = 0.0f;
  int clickCount = 0;
};

class GUIEventHost {
 public:
  virtual ~GUIEventHost() = default;
  // Takes a copy of the event for the next GUI pass.
  virtual void QueueEvent(const GUIInputEvent& event) { (void)event; }
};

// The installed host (never null); null restores the neutral one.
GUIEventHost& GetGUIEventHost();
void SetGUIEventHost(GUIEventHost* host);
