// Internal calls of KorvoEngine.Input: keys, buttons and the emulated mouse
// of the input manager, the typed and composed text, touches, the
// accelerometer and the device orientation. Without an input manager (before
// the global managers are loaded) nothing is held and no text was typed.
#include <cstdio>

#include "PlatformDependent/iPhonePlayer/MotionSensors.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingCallBarrier.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace {

// Names are shown in the message up to this many bytes.
constexpr size_t kShownNameBytes = 512;

// The code of a key name; an unknown name raises. The name's native copy is
// gone before the raise leaves the frame.
int KeyCodeOrRaise(MonoString* name) {
  // The buffer sits outside the inner scope so the message text outlives the string; snprintf cuts
  // longer names to 511 bytes plus the terminator.
  char shown[kShownNameBytes];
  {
    const std::string text = MonoStringToCpp(name);
    const int code = StringToKey(text);
    // StringToKey answers 0 for an unknown name, so any nonzero value is a valid code.
    if (code != 0) return code;
    std::snprintf(shown, sizeof(shown), "%s", text.c_str());
  }
  // The message is formatted from the stack copy, not from the destroyed string.
  RaiseKorvoException("Input Key named: %s is unknown", shown);
}

mono_bool Input_GetKeyString(MonoString* name) {
  // The name is checked before the manager is fetched, so an unknown name raises even when there
  // is no input manager.
  const int code = KeyCodeOrRaise(name);
  const InputManager* input = GetInputManager();
  return input && input->GetKey(code);
}

mono_bool Input_GetKeyUpString(MonoString* name) {
  const int code = KeyCodeOrRaise(name);
  const InputManager* input = GetInputManager();
  return input && input->GetKeyUp(code);
}

mono_bool Input_GetKeyDownInt(int code) {
  // Code 0 answers false without raising. Other codes must lie in 1 .. kKeyCodeCount - 1:
  // kKeyCodeCount or -5 raise, kKeyCodeCount - 1 is asked.
  if (code == 0) return false;
  if (code < 1 || code >= kKeyCodeCount) RaiseKorvoException("%s", "Invalid KeyCode enum.");
  const InputManager* input = GetInputManager();
  return input && input->GetKeyDown(code);
}

mono_bool Input_GetButton(MonoString* axisName) {
  const InputManager* input = GetInputManager();
  // The axis name is converted only when a manager exists, because && stops at a null manager.
  return input && input->GetButton(MonoStringToCpp(axisName));
}

// Buttons whose key code falls outside the key table answer false (the
// input manager checks).
mono_bool Input_GetMouseButton(int button) {
  const InputManager* input = GetInputManager();
  return input && input->GetMouseButton(button);
}

mono_bool Input_GetMouseButtonDown(int button) {
  const InputManager* input = GetInputManager();
  return input && input->GetMouseButtonDown(button);
}

mono_bool Input_GetMouseButtonUp(int button) {
  const InputManager* input = GetInputManager();
  return input && input->GetMouseButtonUp(button);
}

Vector3f Input_get_mousePosition() {
  const InputManager* input = GetInputManager();
  // With no manager the answer is the origin.
  if (!input) return Vector3f(0.0f, 0.0f, 0.0f);
  const Vector2f& position = input->GetMousePosition();
  // The 2D position is widened, and z is always 0.
  return Vector3f(position.x, position.y, 0.0f);
}

MonoString* Input_get_inputString() {
  const InputManager* input = GetInputManager();
  // With no manager the managed string is built from an empty text.
  return CreateMonoStringOrEmpty(input ? input->GetInputString().c_str() : "");
}

MonoString* Input_get_compositionString() {
  const InputManager* input = GetInputManager();
  return CreateMonoStringOrEmpty(input ? input->GetCompositionString().c_str() : "");
}

void Input_INTERNAL_set_compositionCursorPos(const Vector2f* position) {
  InputManager* input = GetInputManager();
  // A null position pointer is ignored, just like a missing manager.
  if (input && position) input->SetCompositionCursorPos(*position);
}

int Input_get_touchCount() { return static_cast<int>(GetTouchCount()); }

ScriptTouch Input_GetTouch(int index) {
  // The sign is checked before the unsigned cast, which would turn -1 into a huge index. Example:
  // with 3 touches, index 3 raises and index 2 goes on.
  if (index < 0 || static_cast<uint32_t>(index) >= GetTouchCount()) RaiseKorvoException("%s", "Index out of bounds.");
  ScriptTouch touch{};
  // The touch is zero-filled first; if the lookup still fails after the bounds check, a different
  // message is raised.
  if (!GetTouch(static_cast<uint32_t>(index), touch)) RaiseKorvoException("%s", "Internal error.");
  return touch;
}

Vector3f Input_get_acceleration() { return GetAcceleration(); }

int Input_get_deviceOrientation() { return GetDeviceOrientation(); }

// Any nonzero mono_bool counts as true.
void Input_set_multiTouchEnabled(mono_bool enabled) { SetMultiTouchEnabled(enabled != 0); }

// Each entry pairs the managed method's full name with its native function, and the names must
// match the managed declarations exactly.
const InternalCall kInputCalls[] = {
    {"KorvoEngine.Input::GetKeyString", SCRIPTING_CALL(Input_GetKeyString)},
    {"KorvoEngine.Input::GetKeyUpString", SCRIPTING_CALL(Input_GetKeyUpString)},
    {"KorvoEngine.Input::GetKeyDownInt", SCRIPTING_CALL(Input_GetKeyDownInt)},
    {"KorvoEngine.Input::GetButton", SCRIPTING_CALL(Input_GetButton)},
    {"KorvoEngine.Input::GetMouseButton", SCRIPTING_CALL(Input_GetMouseButton)},
    {"KorvoEngine.Input::GetMouseButtonDown", SCRIPTING_CALL(Input_GetMouseButtonDown)},
    {"KorvoEngine.Input::GetMouseButtonUp", SCRIPTING_CALL(Input_GetMouseButtonUp)},
    {"KorvoEngine.Input::get_mousePosition", SCRIPTING_CALL(Input_get_mousePosition)},
    {"KorvoEngine.Input::get_inputString", SCRIPTING_CALL(Input_get_inputString)},
    {"KorvoEngine.Input::get_compositionString", SCRIPTING_CALL(Input_get_compositionString)},
    {"KorvoEngine.Input::INTERNAL_set_compositionCursorPos",
     SCRIPTING_CALL(Input_INTERNAL_set_compositionCursorPos)},
    {"KorvoEngine.Input::get_touchCount", SCRIPTING_CALL(Input_get_touchCount)},
    {"KorvoEngine.Input::GetTouch", SCRIPTING_CALL(Input_GetTouch)},
    {"KorvoEngine.Input::get_acceleration", SCRIPTING_CALL(Input_get_acceleration)},
    {"KorvoEngine.Input::get_deviceOrientation", SCRIPTING_CALL(Input_get_deviceOrientation)},
    {"KorvoEngine.Input::set_multiTouchEnabled", SCRIPTING_CALL(Input_set_multiTouchEnabled)},
};

}  // namespace

// Wraps the static table for registration.
InternalCallTable GetInputBindings() { return MakeInternalCallTable(kInputCalls); }
