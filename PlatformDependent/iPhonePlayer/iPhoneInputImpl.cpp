/*
 * Keeps a global table of touch slots, filled from platform touch events and read by scripts once
 * per frame, and drives a mouse emulation from it. ProcessTouches gives each changed platform
 * touch a slot (FindSlot) and merges the event into it (TakeTouch), stamping the slot with the
 * current input frame. Touches missing from the platform's full set are cancelled. AgeTouchPhases
 * then shows delayed ends, makes untouched down slots stationary, advances the frame counter and
 * runs the emulation. The emulation sets the input manager's mouse keys, position and delta, and
 * queues GUI mouse events. A slot is visible when its stamp is one less than the counter, so
 * script reads belong after AgeTouchPhases.
 */
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"

#include <algorithm>

#include "PlatformDependent/iPhonePlayer/GUIEventHost.h"
#include "PlatformDependent/iPhonePlayer/InputShellHost.h"
#include "PlatformDependent/iPhonePlayer/MotionSensors.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace {

// Phase codes stored in phase and pendingPhase. Only end phases are ever put in pendingPhase, so 0
// there means nothing is pending.
enum { kBegan = 0, kMoved = 1, kStationary = 2, kEnded = 3, kCancelled = 4 };

bool IsEnd(int phase) { return phase == kEnded || phase == kCancelled; }

// All of this module's state, in one global instance: the frame counter, the slots, and what the
// mouse emulation remembers between frames.
struct TouchInput {
  // Starts at 0. InitializeTouchInput sets it to 1, and AgeTouchPhases adds 1 each tick. A slot
  // stamped with the current value was written since the last tick.
  uint32_t inputFrame = 0;
  TouchSlot slots[kMaxTouchCount];
  // Mouse emulation.
  uint32_t previousDownCount = 0;
  // The previous average position, from which the next mouse delta is taken.
  Vector2f lastMousePosition;
  // States of buttons 0 and 1 as last sent to the GUI, so that only changes become down or up
  // events.
  bool lastButtonDown[2] = {false, false};
};

TouchInput gInput;

// A slot is visible when it was written or aged during the previous input frame. For example, a
// slot stamped 5 is visible while inputFrame is 6.
bool IsVisible(const TouchSlot& slot) { return slot.touch && slot.frameStamp + 1 == gInput.inputFrame; }
// Only phase is checked, so a touch that began and ended in one frame counts as down while it
// still shows kBegan.
bool IsDown(const TouchSlot& slot) { return slot.touch && !IsEnd(slot.phase); }

// Clears the per-frame totals, so positionDelta and timeDelta only add up events within one input
// frame.
void ResetSlotForEvent(TouchSlot& slot, int phase) {
  slot.positionDelta = Vector2f(0.0f, 0.0f);
  slot.timeDelta = 0.0f;
  slot.tapCount = 0;
  slot.phase = phase;
  slot.pendingPhase = 0;
}

// The slot of a touch that is not finished, else a free slot it takes; null
// when every slot is in use.
TouchSlot* FindSlot(const shell::Touch* touch) {
  // First pass looks for the touch's own slot. A slot that ended in this frame, or has an end
  // pending, is skipped, so a reused touch pointer gets a fresh slot and the ended one stays
  // visible.
  for (TouchSlot& slot : gInput.slots) {
    if (slot.touch != touch) continue;
    const bool finished = (slot.frameStamp >= gInput.inputFrame && IsEnd(slot.phase)) || IsEnd(slot.pendingPhase);
    if (!finished) return &slot;
  }
  // Second pass claims the first free slot. TakeTouch's began branch or its new-frame branch then
  // resets the slot's accumulators.
  for (TouchSlot& slot : gInput.slots) {
    if (slot.touch) continue;
    slot.touch = touch;
    return &slot;
  }
  // All slots are taken, and the event for this touch is dropped.
  return nullptr;
}

// Merges one event into a slot. Several events in one frame add up their deltas. Their phases
// combine so that a began stays visible and a move overrides stationary.
void TakeTouch(TouchSlot& slot, const shell::Touch& touch, float scale) {
  const int phase = static_cast<int>(touch.phase);
  if (phase == kBegan) {
    slot.timestamp = static_cast<float>(touch.timestamp);
    ResetSlotForEvent(slot, kBegan);
  } else if (slot.frameStamp < gInput.inputFrame) {
    ResetSlotForEvent(slot, phase);
  } else if (IsEnd(phase)) {
    // A began stays visible for this frame; its end shows in the next.
    if (slot.phase == kBegan)
      slot.pendingPhase = phase;
    else
      slot.phase = phase;
  } else if (phase == kMoved && slot.phase == kStationary) {
    slot.phase = kMoved;
  }
  // Points are multiplied by the view scale, then flipped to a bottom-left origin.
  slot.position = TouchPointToScreen(scale * touch.x, scale * touch.y);
  const Vector2f previous = TouchPointToScreen(scale * touch.previousX, scale * touch.previousY);
  // Deltas add up within a frame. For example, moves from x 10 to 12 and then 12 to 15 give a
  // delta x of 5.
  slot.positionDelta = slot.positionDelta + (slot.position - previous);
  slot.tapCount = touch.tapCount;
  // Time since the slot's stored timestamp, which is 0 for a began. A negative difference is
  // dropped instead of added.
  const float elapsed = static_cast<float>(touch.timestamp - static_cast<double>(slot.timestamp));
  if (elapsed >= 0.0f) slot.timeDelta += elapsed;
  slot.frameStamp = gInput.inputFrame;
  slot.timestamp = static_cast<float>(touch.timestamp);
  if (slot.timeDelta < 0.0f) slot.timeDelta = 0.0f;
  if (slot.timestamp < 0.0f) slot.timestamp = 0.0f;
}

}  // namespace

// Starting at 1 puts the stamp 0 of a reset slot in an earlier frame. As a result, the first event
// resets the slot instead of merging into it.
void InitializeTouchInput() {
  gInput.inputFrame = 1;
  ResetTouchSlots();
  ClearAccelerationEvents();
}

void ShutdownTouchInput() {
  ResetTouchSlots();
  ClearAccelerationEvents();
  StopDeviceOrientationNotifications();
}

// Slot ids stay fixed to their index. With no touch, a reset slot is neither visible nor down.
void ResetTouchSlots() {
  for (int i = 0; i < kMaxTouchCount; ++i) {
    TouchSlot& slot = gInput.slots[i];
    slot.id = i;
    slot.touch = nullptr;
    slot.frameStamp = 0;
    slot.phase = kCancelled;
    slot.pendingPhase = 0;
  }
}

// May run several times per input frame, once per platform event.
void ProcessTouches(const shell::TouchSet& touches, const shell::TouchSet& allTouches) {
  const float scale = GetInputShellHost().GetScreenScale();
  // Frees slots from earlier frames that hold no touch or an ended one. Slots that ended in this
  // frame keep their touch so that the end can be shown.
  for (TouchSlot& slot : gInput.slots)
    if (slot.frameStamp < gInput.inputFrame && (!slot.touch || IsEnd(slot.phase))) slot.touch = nullptr;

  for (const shell::Touch* touch : touches) {
    if (!touch) continue;
    if (TouchSlot* slot = FindSlot(touch)) TakeTouch(*slot, *touch, scale);
  }

  // A touch the platform no longer reports without having ended it: scripts
  // see it cancelled for one frame (a touch that began must end), then its
  // slot is freed as any ended touch's.
  for (TouchSlot& slot : gInput.slots) {
    // Skips free slots and slots already ended or with an end pending.
    if (!slot.touch || IsEnd(slot.phase) || IsEnd(slot.pendingPhase)) continue;
    if (std::find(allTouches.begin(), allTouches.end(), slot.touch) != allTouches.end()) continue;
    // The touch began in this frame, so the cancel waits in pendingPhase and scripts see kBegan
    // first.
    if (slot.frameStamp >= gInput.inputFrame && slot.phase == kBegan) {
      slot.pendingPhase = kCancelled;  // its began shows first
    } else {
      // A slot not written in this frame gets a zero delta, just as aging does for stationary
      // slots.
      if (slot.frameStamp < gInput.inputFrame) slot.positionDelta = Vector2f(0.0f, 0.0f);
      slot.phase = kCancelled;
      slot.frameStamp = gInput.inputFrame;
    }
    ReportLogMessage("Stale touch detected!", 0, "PlatformDependent/iPhonePlayer/iPhoneInputImpl", 235, kError, 0, 0);
  }
}

// Must run once per tick, before scripts read. It settles this frame's slots, then advances the
// counter that makes them visible.
void AgeTouchPhases() {
  for (TouchSlot& slot : gInput.slots) {
    // First pass: a began that showed last frame now shows its pending end. It is stamped with the
    // closing frame so that it is visible next.
    if (slot.frameStamp < gInput.inputFrame && slot.touch && !IsEnd(slot.phase) && IsEnd(slot.pendingPhase)) {
      slot.phase = slot.pendingPhase;
      slot.pendingPhase = 0;
      slot.positionDelta = Vector2f(0.0f, 0.0f);
      slot.frameStamp = gInput.inputFrame;
    }
  }
  // Second pass: every down slot with no event in this frame becomes stationary with a zero delta,
  // so a held touch stays visible in every frame.
  for (TouchSlot& slot : gInput.slots) {
    if (slot.frameStamp < gInput.inputFrame && slot.touch && !IsEnd(slot.phase)) {
      slot.phase = kStationary;
      slot.positionDelta = Vector2f(0.0f, 0.0f);
      slot.frameStamp = gInput.inputFrame;
    }
  }
  // The advance makes each slot stamped with the old value visible during the coming frame.
  ++gInput.inputFrame;
  UpdateTouchMouseEmulation();
}

uint32_t GetInputFrame() { return gInput.inputFrame; }

uint32_t GetTouchCount() {
  uint32_t count = 0;
  for (const TouchSlot& slot : gInput.slots)
    if (IsVisible(slot)) ++count;
  return count;
}

bool GetTouch(uint32_t index, ScriptTouch& touch) {
  for (const TouchSlot& slot : gInput.slots) {
    if (!IsVisible(slot)) continue;
    // The post-decrement counts visible slots down. Index 0 takes the first visible slot, and
    // index 2 skips two and takes the third.
    if (index-- != 0) continue;
    touch.id = slot.id;
    touch.position = slot.position;
    touch.positionDelta = slot.positionDelta;
    touch.timeDelta = slot.timeDelta;
    touch.tapCount = slot.tapCount;
    touch.phase = slot.phase;
    return true;
  }
  return false;
}

uint32_t GetActiveTouchCount() {
  uint32_t count = 0;
  for (const TouchSlot& slot : gInput.slots)
    if (IsDown(slot)) ++count;
  return count;
}

// The index is clamped to 0..15, so -3 reads slot 0 and 40 reads slot 15.
const TouchSlot& GetTouchSlot(int index) { return gInput.slots[std::clamp(index, 0, kMaxTouchCount - 1)]; }

Vector2f TouchPointToScreen(float x, float y) {
  const ScreenManager* screen = GetScreenManagerPtr();
  // Without a screen manager the height is 0, and y is only negated.
  const float height = screen ? static_cast<float>(screen->GetHeight()) : 0.0f;
  return Vector2f(x, height - y);
}

void SetMultiTouchEnabled(bool enabled) { GetInputShellHost().SetGLViewMultipleTouchEnabled(enabled); }

int GetDeviceOrientation() {
  InputShellHost& host = GetInputShellHost();
  // Notifications start on the first query and run until StopDeviceOrientationNotifications.
  if (!host.IsGeneratingDeviceOrientationNotifications()) host.BeginGeneratingDeviceOrientationNotifications();
  return host.GetDeviceOrientation();
}

void StopDeviceOrientationNotifications() {
  InputShellHost& host = GetInputShellHost();
  if (host.IsGeneratingDeviceOrientationNotifications()) host.EndGeneratingDeviceOrientationNotifications();
}

// Button k is pressed while k is less than the down count, and released only if it was counted
// last pass. For example, going from 3 down to 1 keeps button 0 and releases buttons 1 and 2.
void UpdateTouchMouseEmulation() {
  InputManager* input = GetInputManager();
  const uint32_t down = GetActiveTouchCount();
  if (input) {
    for (uint32_t k = 0; k < 3; ++k) {
      if (k < down)
        input->SetKeyState(kMouseButtonKeyCode + int(k), true);
      else if (k < gInput.previousDownCount)
        input->SetKeyState(kMouseButtonKeyCode + int(k), false);
    }
  }
  gInput.previousDownCount = down;

  // The mouse goes to the average of the visible touches. With none visible, the position and
  // delta are not set.
  const uint32_t count = GetTouchCount();
  if (count > 0) {
    Vector2f sum(0.0f, 0.0f);
    ScriptTouch touch;
    for (uint32_t i = 0; i < count; ++i)
      if (GetTouch(i, touch)) sum = sum + touch.position;
    // For example, touches at (100,200) and (300,400) give (200,300).
    const Vector2f position = sum * (1.0f / static_cast<float>(count));
    if (input) {
      input->SetMousePosition(position);
      const Vector2f delta = position - gInput.lastMousePosition;
      input->SetMouseDelta(Vector3f(delta.x, delta.y, 0.0f));
    }
    gInput.lastMousePosition = position;
  }
  // The GUI events are derived from the key states and delta just set.
  SendTouchMouseEvents();
}

void ResetTouchMouseEmulationForTests() {
  gInput.previousDownCount = 0;
  gInput.lastMousePosition = Vector2f(0.0f, 0.0f);
  gInput.lastButtonDown[0] = gInput.lastButtonDown[1] = false;
}

// Flips y back to a top-left origin: on a 480-high screen, mouse y 100 becomes 380.
void FillTouchMouseEvent(GUIInputEvent& event) {
  event = GUIInputEvent();
  const InputManager* input = GetInputManager();
  const ScreenManager* screen = GetScreenManagerPtr();
  const Vector2f mouse = input ? input->GetMousePosition() : Vector2f(0.0f, 0.0f);
  event.mousePositionX = mouse.x;
  event.mousePositionY = (screen ? static_cast<float>(screen->GetHeight()) : 0.0f) - mouse.y;
  event.pressure = 1.0f;
  // Raised to the highest tap count among the first touches, never below 1.
  event.clickCount = 1;
  const uint32_t down = GetActiveTouchCount();
  ScriptTouch touch;
  for (uint32_t i = 0; i < down; ++i)
    if (GetTouch(i, touch)) event.clickCount = std::max(event.clickCount, int(touch.tapCount));
}

// A move or drag is queued only when the squared delta exceeds 1e-6. Then a down or up event is
// queued for each button whose key differs from the state last sent.
void SendTouchMouseEvents() {
  const InputManager* input = GetInputManager();
  if (!input) return;
  GUIEventHost& gui = GetGUIEventHost();
  const Vector3f& delta = input->GetMouseDelta();
  if (delta.x * delta.x + delta.y * delta.y + delta.z * delta.z > 1e-6f) {
    GUIInputEvent event;
    FillTouchMouseEvent(event);
    event.type = GUIInputEvent::kMouseMove;
    event.button = 0;
    // If button 1 is held, the event is a drag with button 1; if only button 0 is held, it is a
    // drag with button 0.
    if (input->GetKey(kMouseButtonKeyCode)) event.type = GUIInputEvent::kMouseDrag;
    if (input->GetKey(kMouseButtonKeyCode + 1)) {
      event.type = GUIInputEvent::kMouseDrag;
      event.button |= 1;
    }
    gui.QueueEvent(event);
  }
  for (int button = 0; button < 2; ++button) {
    const bool held = input->GetKey(kMouseButtonKeyCode + button);
    if (held == gInput.lastButtonDown[button]) continue;
    GUIInputEvent event;
    FillTouchMouseEvent(event);
    event.button = button;
    event.type = held ? GUIInputEvent::kMouseDown : GUIInputEvent::kMouseUp;
    gui.QueueEvent(event);
    gInput.lastButtonDown[button] = held;
  }
}
