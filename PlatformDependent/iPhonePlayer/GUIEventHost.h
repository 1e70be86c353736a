#pragma once
// Installed by: Runtime/GUI/GUIManager.cpp (CreateGUIManager); tests install recording ones.
// The GUI's input-event queue as the touch input's mouse emulation reaches
// it. The GUI manager installs its queue when it exists; until then the
// neutral host drops every event. Main thread.
#include <cstdint>

// The GUI's input event: the record the touch input fills, the GUI manager
// queues and delivers, and the managed Event holds as its instance data
// (the same field order and sizes). commandName is owned: copies copy it.
struct GUIInputEvent {
  enum Type {
    kMouseDown = 0,
    kMouseUp = 1,
    kMouseMove = 2,
    kMouseDrag = 3,
    kKeyDown = 4,
    kKeyUp = 5,
    kScrollWheel = 6,
    kRepaint = 7,
    kLayout = 8,
    kIgnore = 11,
    kUsed = 12,
  };
  // A freshly initialised event is ignored.
  int type = kIgnore;
  // Pixels, origin top left.
  float mousePositionX = 0.0f;
  float mousePositionY = 0.0f;
  // Movement since the last position (a scroll amount for ScrollWheel).
  float deltaX = 0.0f;
  float deltaY = 0.0f;
  // 0 left, 1 right.
  int button = 0;
  // Bit 0: Shift.
  int modifiers = 0;
  float pressure = 0.0f;
  int clickCount = 0;
  uint16_t character = 0;
  uint16_t keyCode = 0;
  char* commandName = nullptr;

  GUIInputEvent() = default;
  GUIInputEvent(const GUIInputEvent& other) { CopyFrom(other); }
  GUIInputEvent& operator=(const GUIInputEvent& other) {
    if (this != &other) {
      FreeCommandName();
      CopyFrom(other);
    }
    return *this;
  }
  ~GUIInputEvent() { FreeCommandName(); }
  // Replaces the command name by a copy of name (null for none).
  void SetCommandName(const char* name);

 private:
  void CopyFrom(const GUIInputEvent& other);
  void FreeCommandName();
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
