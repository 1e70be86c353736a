/*
 * Declares the registration functions of the three network classes with DECLARE_REGISTER_CLASS and
 * calls each of them from RegisterNetworkClasses.
 */
#include "Runtime/Network/NetworkClassRegistration.h"

#include "Runtime/BaseClasses/ObjectDefines.h"

DECLARE_REGISTER_CLASS(MasterServerInterface)
DECLARE_REGISTER_CLASS(NetworkManager)
DECLARE_REGISTER_CLASS(NetworkView)

void RegisterNetworkClasses() {
  RegisterClass_MasterServerInterface();
  RegisterClass_NetworkManager();
  RegisterClass_NetworkView();
}
