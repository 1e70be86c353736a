#pragma once
// InputManager: the global manager (slot 1) that holds the named input axes
// of the player data, the key and mouse-button state of the current frame,
// the emulated mouse and the flags the GUI and the quit request share. The
// four buttons of an axis are key codes in memory and key names in the
// stored data. Main thread only.
//
// Key queries take any integer: code 0 (no key) and any code outside 0..529
// (a mouse button past the last one, a negative button) are never held,
// never went down or up, and writing their state does nothing. The script bindings rely on that and
// pass codes through unchecked.
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/BitArray.h"
#include "Runtime/Serialize/SerializeTraitsBase.h"
#include "Runtime/Serialize/TransferMetaFlags.h"

// One named input axis.
struct InputAxis {
  DECLARE_SERIALIZE_RECORD(InputAxis)

  enum Type { kKeyOrMouseButton = 0, kMouseMovement = 1, kJoystickAxis = 2, kWindowMovement = 3 };

  explicit InputAxis(const std::string& name = std::string()) : m_Name(name) {}
  virtual ~InputAxis() = default;

  // One frame of the axis: dt is the frame's delta time in seconds.
  virtual void Update(const class InputManager& input, float dt);

  std::string m_Name;
  std::string descriptiveName;
  std::string descriptiveNegativeName;
  // Key codes; 0 is no key.
  int positiveButton = 0;
  int negativeButton = 0;
  int altPositiveButton = 0;
  int altNegativeButton = 0;
  int joyNum = 0;
  int type = kKeyOrMouseButton;
  // The smoothed value and the unsmoothed one; not stored.
  float value = 0.0f;
  float rawValue = 0.0f;
  int axis = 0;
  float gravity = 0.0f;
  float dead = 0.001f;
  float sensitivity = 0.1f;
  bool snap = false;
  bool invert = false;
};

namespace input_detail {
// Stores a key code as its name. The name lives only in this frame, so the
// type tree must not point into it.
template <class TransferFunction>
void TransferKeyName(TransferFunction& transfer, int& code, const char* name, TransferMetaFlags metaFlags) {
  std::string keyName;
  if (transfer.IsWriting()) keyName = KeyToString(code);
  TransferStandIn(transfer, keyName, name, metaFlags);
  if (transfer.IsReading()) code = StringToKey(keyName);
}
}  // namespace input_detail

template <class TransferFunction>
void InputAxis::Transfer(TransferFunction& transfer) {
  TransferSetVersion(transfer, 3);
  transfer.Transfer(m_Name, "m_Name");
  transfer.Transfer(descriptiveName, "descriptiveName");
  transfer.Transfer(descriptiveNegativeName, "descriptiveNegativeName");
  input_detail::TransferKeyName(transfer, negativeButton, "negativeButton", kMetaSetting);
  input_detail::TransferKeyName(transfer, positiveButton, "positiveButton", kMetaSetting);
  input_detail::TransferKeyName(transfer, altNegativeButton, "altNegativeButton", kNoTransferFlags);
  input_detail::TransferKeyName(transfer, altPositiveButton, "altPositiveButton", kNoTransferFlags);
  transfer.Transfer(gravity, "gravity");
  transfer.Transfer(dead, "dead");
  transfer.Transfer(sensitivity, "sensitivity", kMetaSetting);
  transfer.Transfer(snap, "snap");
  transfer.Transfer(invert, "invert");
  transfer.Align();
  transfer.Transfer(type, "type", kMetaSetting);
  transfer.Transfer(axis, "axis");
  transfer.Transfer(joyNum, "joyNum");
}

class InputManager : public GlobalGameManager {
  REGISTER_DERIVED_CLASS(InputManager, GlobalGameManager)
  DECLARE_OBJECT_SERIALIZE(InputManager)

 public:
  enum { kJoystickCount = 10, kJoystickAxisCount = 20 };

  // Starts with the default axes and every key up.
  InputManager(BaseAllocator* allocator, ObjectCreationMode mode);
  ~InputManager() override = default;

  // The default axes replace the axes; the typed text is emptied.
  void Reset() override;
  // Forgets all input state (ResetInputState).
  void CheckConsistency() override;

  const std::vector<InputAxis>& GetAxes() const { return m_Axes; }
  std::vector<InputAxis>& GetAxes() { return m_Axes; }

  // Held now, or went down this frame. False for 0 and codes outside 0..529.
  bool GetKey(int code) const;
  // The key went down / up this frame. False for 0 and codes outside 0..529.
  bool GetKeyDown(int code) const;
  bool GetKeyUp(int code) const;
  // Records a key change; 0 and codes outside 0..529 are ignored.
  void SetKeyState(int code, bool down);
  // Mouse button b is key code 323 + b; any b whose code is outside the
  // table (the sum taken without overflow) is false.
  bool GetMouseButton(int button) const;
  bool GetMouseButtonDown(int button) const;
  bool GetMouseButtonUp(int button) const;

  // True when any button of any axis of that name (case-sensitive) is held.
  bool GetButton(const std::string& name) const;
  // The smoothed / unsmoothed value of the first axis of that name; 0 when
  // there is none.
  float GetAxis(const std::string& name) const;
  float GetAxisRaw(const std::string& name) const;

  // 0 when either index is outside the table.
  float GetJoystickAxis(int joystick, int axis) const;
  void SetJoystickAxis(int joystick, int axis, float value);

  // The emulated mouse: position in pixels (origin bottom left) and the
  // frame's movement (x, y, scroll).
  const Vector2f& GetMousePosition() const { return m_MousePosition; }
  void SetMousePosition(const Vector2f& position) { m_MousePosition = position; }
  const Vector3f& GetMouseDelta() const { return m_MouseDelta; }
  void SetMouseDelta(const Vector3f& delta) { m_MouseDelta = delta; }
  const Vector2f& GetWindowMovement() const { return m_WindowMovement; }

  const std::string& GetInputString() const { return m_InputString; }
  const std::string& GetCompositionString() const { return m_CompositionString; }
  const Vector2f& GetCompositionCursorPos() const { return m_CompositionCursorPos; }
  void SetCompositionCursorPos(const Vector2f& position) { m_CompositionCursorPos = position; }

  // The GUI's text-field focus and the quit request.
  bool GetTextFieldInput() const { return m_TextFieldInput; }
  void SetTextFieldInput(bool input) { m_TextFieldInput = input; }
  bool ShouldQuit() const { return m_ShouldQuit; }
  void SetShouldQuit(bool quit) { m_ShouldQuit = quit; }

  // Once a frame: every axis in order, with the time manager's delta time
  // (0 without a time manager).
  void ProcessInput();
  void ProcessInput(float deltaTime);
  // End of every frame: the frame's key changes, mouse and window movement
  // and typed text are forgotten; held keys stay.
  void InputEndFrame();
  // Every axis value, key, joystick value and movement back to 0.
  void ResetInputState();

 private:
  std::vector<InputAxis> m_Axes;
  BitArray m_HeldKeys;
  BitArray m_KeysDownThisFrame;
  BitArray m_KeysUpThisFrame;
  Vector3f m_MouseDelta{0.0f, 0.0f, 0.0f};
  Vector2f m_MousePosition{0.0f, 0.0f};
  Vector2f m_WindowMovement{0.0f, 0.0f};
  float m_JoystickAxes[kJoystickCount][kJoystickAxisCount] = {};
  std::string m_InputString;
  std::string m_CompositionString;
  Vector2f m_CompositionCursorPos{0.0f, 0.0f};
  bool m_TextFieldInput = false;
  bool m_ShouldQuit = false;
};

// The manager of slot 1; null before "mainData" has been preloaded.
InputManager* GetInputManager();

template <class TransferFunction>
void InputManager::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  transfer.Transfer(m_Axes, "m_Axes", kMetaSetting);
}
