/*
 * Registers the time, input and delayed-call manager classes in this fixed order.
 */
#include "Runtime/Input/InputClassRegistration.h"

#include "Runtime/BaseClasses/ObjectDefines.h"

DECLARE_REGISTER_CLASS(TimeManager)
DECLARE_REGISTER_CLASS(InputManager)
DECLARE_REGISTER_CLASS(DelayedCallManager)

void RegisterInputClasses() {
  RegisterClass_TimeManager();
  RegisterClass_InputManager();
  RegisterClass_DelayedCallManager();
}
