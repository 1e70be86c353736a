/*
 * Holds the input manager's default axes, the per-frame update of each axis type and the key
 * state. Keys live in three bit arrays: held keys, keys that went down this frame and keys that
 * went up this frame. SetKeyState writes them, and InputEndFrame clears only the per-frame ones.
 * ProcessInput runs InputAxis::Update on every axis, which reads keys, mouse delta, joystick
 * values or window movement back through the manager. Name queries scan the axis list linearly.
 */
#include "Runtime/Input/InputManager.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/ObjectSerialize.h"

IMPLEMENT_CLASS(InputManager)
IMPLEMENT_OBJECT_SERIALIZE(InputManager)

namespace {

struct DefaultAxis {
  const char* name;
  int type;
  const char* positive;
  const char* negative;
  const char* altPositive;
  const char* altNegative;
  float gravity;
  float dead;
  float sensitivity;
  bool snap;
  bool invert;
  int axis;
};

// Several names appear twice, once for keyboard and once for joystick. GetButton checks every axis
// of a name, but GetAxis and GetAxisRaw return the first, the keyboard one. Gravity and
// sensitivity of 1000 make a button axis reach its limit in one frame: 1000 * 0.016 is clamped to
// 1.
const DefaultAxis kDefaultAxes[] = {
    {"Horizontal", InputAxis::kKeyOrMouseButton, "right", "left", "d", "a", 3, 0.001f, 3, true, false, 0},
    {"Vertical", InputAxis::kKeyOrMouseButton, "up", "down", "w", "s", 3, 0.001f, 3, true, false, 0},
    {"Fire1", InputAxis::kKeyOrMouseButton, "left ctrl", "", "mouse 0", "", 1000, 0.001f, 1000, false, false, 0},
    {"Fire2", InputAxis::kKeyOrMouseButton, "left alt", "", "mouse 1", "", 1000, 0.001f, 1000, false, false, 0},
    {"Fire3", InputAxis::kKeyOrMouseButton, "left cmd", "", "mouse 2", "", 1000, 0.001f, 1000, false, false, 0},
    {"Jump", InputAxis::kKeyOrMouseButton, "space", "", "", "", 1000, 0.001f, 1000, false, false, 0},
    {"Mouse X", InputAxis::kMouseMovement, "", "", "", "", 0, 0, 0.1f, false, false, 0},
    {"Mouse Y", InputAxis::kMouseMovement, "", "", "", "", 0, 0, 0.1f, false, false, 1},
    {"Mouse ScrollWheel", InputAxis::kMouseMovement, "", "", "", "", 0, 0, 0.1f, false, false, 2},
    {"Window Shake X", InputAxis::kWindowMovement, "", "", "", "", 0, 0, 0.1f, false, false, 0},
    {"Window Shake Y", InputAxis::kWindowMovement, "", "", "", "", 0, 0, 0.1f, false, false, 1},
    {"Horizontal", InputAxis::kJoystickAxis, "", "", "", "", 0, 0.19f, 1, false, false, 0},
    {"Vertical", InputAxis::kJoystickAxis, "", "", "", "", 0, 0.19f, 1, false, true, 1},
    {"Fire1", InputAxis::kKeyOrMouseButton, "joystick button 0", "", "", "", 1000, 0.001f, 1000, false, false, 0},
    {"Fire2", InputAxis::kKeyOrMouseButton, "joystick button 1", "", "", "", 1000, 0.001f, 1000, false, false, 0},
    {"Fire3", InputAxis::kKeyOrMouseButton, "joystick button 2", "", "", "", 1000, 0.001f, 1000, false, false, 0},
    {"Jump", InputAxis::kKeyOrMouseButton, "joystick button 3", "", "", "", 1000, 0.001f, 1000, false, false, 0},
};

// Appends, so callers start from an empty list: the constructor has one and Reset clears first.
void MakeDefaultAxes(std::vector<InputAxis>& axes) {
  for (const DefaultAxis& d : kDefaultAxes) {
    InputAxis axis(d.name);
    axis.type = d.type;
    axis.positiveButton = StringToKey(d.positive);
    axis.negativeButton = StringToKey(d.negative);
    axis.altPositiveButton = StringToKey(d.altPositive);
    axis.altNegativeButton = StringToKey(d.altNegative);
    axis.gravity = d.gravity;
    axis.dead = d.dead;
    axis.sensitivity = d.sensitivity;
    axis.snap = d.snap;
    axis.invert = d.invert;
    axis.axis = d.axis;
    axes.push_back(axis);
  }
}

// The one range check of key codes: everything below relies on it. Code 0
// is no key and is never held either (axes without a button carry it).
bool IsKeyCode(int code) { return code > 0 && code < kKeyCodeCount; }

// The key code of a mouse button, or -1 (no key) when 323 + button falls
// outside the table; computed wide so that no button number overflows.
int MouseButtonKeyCode(int button) {
  // A button of INT_MAX would overflow int, but here it is only out of range and gives -1, which
  // IsKeyCode rejects.
  const long long code = static_cast<long long>(kMouseButtonKeyCode) + button;
  return code >= 0 && code < kKeyCodeCount ? static_cast<int>(code) : -1;
}

}  // namespace

void InputAxis::Update(const InputManager& input, float dt) {
  // The value was stored inverted last frame; this brings it back to the unflipped value before
  // smoothing, and the end of the method flips it again.
  if (invert) value = -value;
  switch (type) {
    case kKeyOrMouseButton: {
      const bool pos = input.GetKey(positiveButton) || input.GetKey(altPositiveButton);
      const bool neg = input.GetKey(negativeButton) || input.GetKey(altNegativeButton);
      // Opposite directions held together cancel the raw value and leave the smoothed one where it
      // is.
      if (pos && neg) {
        rawValue = 0.0f;
      } else if (pos) {
        rawValue = 1.0f;
        // With snap, reversing direction first jumps to 0, and ramping starts next frame.
        if (snap && value < 0.0f) {
          value = 0.0f;
        } else {
          value += sensitivity * dt;
          // Gravity adds while the value is still on the other side, so reversing is faster: at
          // -0.5 with sensitivity 3, gravity 3 and dt 0.1, the value goes to -0.2 and then to 0.1.
          if (value < 0.0f) value += gravity * dt;
          value = std::min(value, 1.0f);
        }
      } else if (neg) {
        rawValue = -1.0f;
        if (snap && value > 0.0f) {
          value = 0.0f;
        } else {
          value -= sensitivity * dt;
          if (value > 0.0f) value -= gravity * dt;
          value = std::max(value, -1.0f);
        }
      } else {
        rawValue = 0.0f;
        if (gravity != 0.0f) {
          const float step = gravity * dt;
          // The value moves toward 0 without crossing it: 0.2 with a step of 0.3 gives 0.
          value = value > 0.0f ? std::max(value - step, 0.0f) : std::min(value + step, 0.0f);
        }
      }
      break;
    }
    case kMouseMovement: {
      const Vector3f& delta = input.GetMouseDelta();
      // Axis 0 is x, 1 is y and any other index is the scroll value z.
      rawValue = axis == 0 ? delta.x : axis == 1 ? delta.y : delta.z;
      value = rawValue * sensitivity;
      break;
    }
    case kJoystickAxis: {
      rawValue = input.GetJoystickAxis(joyNum, axis);
      const float v = rawValue * sensitivity;
      // Clamped first, then the dead zone is cut out and the rest is stretched to reach 1. With
      // dead 0.19, v 0.595 gives (0.595 - 0.19) / 0.81 = 0.5. CheckConsistency keeps dead below 1
      // so the divisor is never 0.
      if (v > 1.0f)
        value = 1.0f;
      else if (v < -1.0f)
        value = -1.0f;
      else if (v > -dead && v < dead)
        value = 0.0f;
      else if (v > 0.0f)
        value = (v - dead) / (1.0f - dead);
      else
        value = -((-v - dead) / (1.0f - dead));
      break;
    }
    case kWindowMovement: {
      const Vector2f& movement = input.GetWindowMovement();
      // Axis 0 is x and any other index is y.
      rawValue = axis == 0 ? movement.x : movement.y;
      value = rawValue * sensitivity;
      break;
    }
    default:
      // An unknown kind is left as it is (undoing the inversion above).
      if (invert) value = -value;
      return;
  }
  // Both are flipped: rawValue is recomputed every frame, but value carries over, which is why the
  // start of the method undoes this.
  if (invert) {
    value = -value;
    rawValue = -rawValue;
  }
}

// Bit arrays sized to the key-code count, so every code IsKeyCode accepts can be indexed.
InputManager::InputManager(BaseAllocator* allocator, ObjectCreationMode mode)
    : GlobalGameManager(allocator, mode),
      m_HeldKeys(kKeyCodeCount),
      m_KeysDownThisFrame(kKeyCodeCount),
      m_KeysUpThisFrame(kKeyCodeCount) {
  MakeDefaultAxes(m_Axes);
}

void InputManager::Reset() {
  Super::Reset();
  m_Axes.clear();
  m_InputString.clear();
  // Only axes and typed text change; key and joystick state stay.
  MakeDefaultAxes(m_Axes);
}

void InputManager::CheckConsistency() {
  Super::CheckConsistency();
  // A stick's value is scaled by 1 / (1 - dead): a dead zone of 1 or more
  // (or NaN) would make every value infinite or NaN.
  const float below1 = std::nextafter(1.0f, 0.0f);
  // A NaN or negative dead zone fails the first test and becomes 0; anything from 1 up becomes the
  // largest float below 1.
  for (InputAxis& axis : m_Axes) axis.dead = axis.dead >= 0.0f ? std::min(axis.dead, below1) : 0.0f;
  ResetInputState();
}

bool InputManager::GetKey(int code) const {
  // A key pressed and released within one frame still reads as held for that frame, because its
  // down bit stays until InputEndFrame.
  return IsKeyCode(code) && (m_HeldKeys.Test(code) || m_KeysDownThisFrame.Test(code));
}

bool InputManager::GetKeyDown(int code) const { return IsKeyCode(code) && m_KeysDownThisFrame.Test(code); }

bool InputManager::GetKeyUp(int code) const { return IsKeyCode(code) && m_KeysUpThisFrame.Test(code); }

void InputManager::SetKeyState(int code, bool down) {
  if (!IsKeyCode(code)) return;
  // Only transitions set the down and up bits; a repeated down report for a held key sets nothing.
  const bool held = m_HeldKeys.Test(code);
  if (down && !held) m_KeysDownThisFrame.Set(code);
  if (!down && held) m_KeysUpThisFrame.Set(code);
  m_HeldKeys.Set(code, down);
}

bool InputManager::GetMouseButton(int button) const { return GetKey(MouseButtonKeyCode(button)); }

bool InputManager::GetMouseButtonDown(int button) const { return GetKeyDown(MouseButtonKeyCode(button)); }

bool InputManager::GetMouseButtonUp(int button) const { return GetKeyUp(MouseButtonKeyCode(button)); }

bool InputManager::GetButton(const std::string& name) const {
  for (const InputAxis& axis : m_Axes) {
    // Every axis of the name is checked, whatever its type. An axis without buttons holds code 0,
    // which GetKey rejects.
    if (axis.m_Name != name) continue;
    if (GetKey(axis.positiveButton) || GetKey(axis.negativeButton) || GetKey(axis.altPositiveButton) ||
        GetKey(axis.altNegativeButton))
      return true;
  }
  return false;
}

float InputManager::GetAxis(const std::string& name) const {
  for (const InputAxis& axis : m_Axes)
    if (axis.m_Name == name) return axis.value;
  return 0.0f;
}

float InputManager::GetAxisRaw(const std::string& name) const {
  for (const InputAxis& axis : m_Axes)
    if (axis.m_Name == name) return axis.rawValue;
  return 0.0f;
}

float InputManager::GetJoystickAxis(int joystick, int axis) const {
  // Out-of-range indices read as 0 instead of indexing past the table.
  if (joystick < 0 || joystick >= kJoystickCount || axis < 0 || axis >= kJoystickAxisCount) return 0.0f;
  return m_JoystickAxes[joystick][axis];
}

void InputManager::SetJoystickAxis(int joystick, int axis, float value) {
  if (joystick < 0 || joystick >= kJoystickCount || axis < 0 || axis >= kJoystickAxisCount) return;
  m_JoystickAxes[joystick][axis] = value;
}

void InputManager::ProcessInput() {
  const TimeManager* time = GetTimeManager();
  // A delta time of 0 stops smoothing, but raw, mouse, stick and window values are still taken.
  ProcessInput(time ? time->GetDeltaTime() : 0.0f);
}

void InputManager::ProcessInput(float deltaTime) {
  for (InputAxis& axis : m_Axes) axis.Update(*this, deltaTime);
}

void InputManager::InputEndFrame() {
  // Held keys stay, so GetKey keeps reporting them next frame.
  m_KeysDownThisFrame.Init(kKeyCodeCount);
  m_KeysUpThisFrame.Init(kKeyCodeCount);
  m_MouseDelta = Vector3f(0.0f, 0.0f, 0.0f);
  m_WindowMovement = Vector2f(0.0f, 0.0f);
  m_InputString.clear();
}

// Mouse position, composition text, typed text and the focus and quit flags are left as they are.
void InputManager::ResetInputState() {
  for (InputAxis& axis : m_Axes) {
    axis.value = 0.0f;
    axis.rawValue = 0.0f;
  }
  m_HeldKeys.Init(kKeyCodeCount);
  m_KeysDownThisFrame.Init(kKeyCodeCount);
  m_KeysUpThisFrame.Init(kKeyCodeCount);
  for (auto& joystick : m_JoystickAxes)
    for (float& value : joystick) value = 0.0f;
  m_MouseDelta = Vector3f(0.0f, 0.0f, 0.0f);
  m_WindowMovement = Vector2f(0.0f, 0.0f);
}

InputManager* GetInputManager() {
  return static_cast<InputManager*>(GetManagerFromContext(ManagerContext::kInputManager));
}
