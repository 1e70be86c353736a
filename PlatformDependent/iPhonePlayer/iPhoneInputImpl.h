#pragma once
// Touch input: the platform's touch events turned into a fixed table of 16
// touch slots that scripts read once per frame, and the mouse that the
// touches emulate (the input manager's mouse buttons 0..2, position and
// delta, and the GUI's mouse events). Also the device-orientation query and
// the multi-touch switch of the OpenGL ES view. Main thread only.
//
// A frame: the shell forwards touch events (ProcessTouches) between ticks;
// the tick calls AgeTouchPhases once before the player loop. During the
// loop a slot is visible when an event wrote it since the previous tick, or
// it is still down (then stationary, or showing its delayed end).
#include <cstdint>

#include "Platform/Shell/Touch.h"
#include "Runtime/Math/Vector2.h"

enum { kMaxTouchCount = 16 };

// The record scripts receive: eight 32-bit words in this order.
struct ScriptTouch {
  int32_t id;
  Vector2f position;
  Vector2f positionDelta;
  float timeDelta;
  int32_t tapCount;
  int32_t phase;
};

// One slot of the touch table.
struct TouchSlot {
  int32_t id = 0;
  Vector2f position;
  Vector2f positionDelta;
  float timeDelta = 0.0f;
  int32_t tapCount = 0;
  int32_t phase = 0;
  // The platform touch owning the slot (identity only, never owned); null
  // when the slot is free.
  const shell::Touch* touch = nullptr;
  uint32_t frameStamp = 0;
  float timestamp = 0.0f;
  // 3 or 4 when the touch ended or was cancelled in the input frame it began
  // in; the end is shown one frame later. 0 otherwise.
  int32_t pendingPhase = 0;
};

// Start-up: input frame 1, every slot free, no acceleration events.
void InitializeTouchInput();
// Player clean-up: slots freed, acceleration events cleared, device
// orientation notifications stopped.
void ShutdownTouchInput();
// Every slot i: id i, free, stamp 0, phase cancelled, nothing pending.
void ResetTouchSlots();

// One platform touch event: touches are those that changed, allTouches all
// the touches the platform still knows. A touch down but missing from
// allTouches is cancelled with "Stale touch detected!". More touches than
// slots are ignored until a slot frees.
void ProcessTouches(const shell::TouchSet& touches, const shell::TouchSet& allTouches);
// Once per frame before the player loop: delayed ends shown, untouched down
// touches made stationary, the input frame advanced, the mouse emulated.
void AgeTouchPhases();

// The input-frame counter (0 before start-up); the accelerometer shares it.
uint32_t GetInputFrame();

// Visible slots; GetTouch copies the index-th of them in slot order and
// answers false when there are not more than index visible slots.
uint32_t GetTouchCount();
bool GetTouch(uint32_t index, ScriptTouch& touch);
// Slots whose touch is down (not ended, not cancelled).
uint32_t GetActiveTouchCount();
// Read-only view of the table (tests, diagnostics).
const TouchSlot& GetTouchSlot(int index);

// A point of the view (origin top left) to the screen (origin bottom left):
// (x, screen height - y), the height being the screen manager's in pixels.
Vector2f TouchPointToScreen(float x, float y);

// The OpenGL ES view's multiple-touch flag (nothing when there is no view).
void SetMultiTouchEnabled(bool enabled);
// The device's orientation (0 unknown, 1 portrait, 2 upside down, 3
// landscape left, 4 landscape right, 5 face up, 6 face down); starts the
// orientation notifications when they are not running.
int GetDeviceOrientation();
void StopDeviceOrientationNotifications();

// The mouse emulation that AgeTouchPhases runs: buttons 0..2 held by the
// first three down touches, the position the average of the visible touches,
// then the GUI's mouse events.
void UpdateTouchMouseEmulation();
void SendTouchMouseEvents();
struct GUIInputEvent;
void FillTouchMouseEvent(GUIInputEvent& event);
// Forgets the emulation's memory (previous down count, last position, last
// button states), as in a fresh process (tests).
void ResetTouchMouseEmulationForTests();
