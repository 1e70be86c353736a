#pragma once
// InputManager: the global manager (slot 1) that holds the named input axes
// of the player data. The four buttons of an axis are key codes in memory
// and key names in the stored data.
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Serialize/SerializeTraitsBase.h"
#include "Runtime/Serialize/TransferMetaFlags.h"

// One named input axis.
struct InputAxis {
  DECLARE_SERIALIZE_RECORD(InputAxis)

  enum Type { kKeyOrMouseButton = 0, kMouseMovement = 1, kJoystickAxis = 2, kWindowMovement = 3 };

  explicit InputAxis(const std::string& name = std::string()) : m_Name(name) {}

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
  // Starts with the default axes.
  InputManager(BaseAllocator* allocator, ObjectCreationMode mode);
  ~InputManager() override = default;

  // The default axes replace the axes.
  void Reset() override;

  const std::vector<InputAxis>& GetAxes() const { return m_Axes; }

 private:
  std::vector<InputAxis> m_Axes;
};

// The manager of slot 1; null before "mainData" has been preloaded.
InputManager* GetInputManager();

template <class TransferFunction>
void InputManager::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  transfer.Transfer(m_Axes, "m_Axes", kMetaSetting);
}
