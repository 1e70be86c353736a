#include "Runtime/Input/InputManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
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

}  // namespace

InputManager::InputManager(BaseAllocator* allocator, ObjectCreationMode mode) : GlobalGameManager(allocator, mode) {
  MakeDefaultAxes(m_Axes);
}

void InputManager::Reset() {
  Super::Reset();
  m_Axes.clear();
  MakeDefaultAxes(m_Axes);
}

InputManager* GetInputManager() {
  return static_cast<InputManager*>(GetManagerFromContext(ManagerContext::kInputManager));
}
