#include "Runtime/Network/NetworkManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/ObjectSerialize.h"

IMPLEMENT_CLASS(NetworkManager)
IMPLEMENT_OBJECT_SERIALIZE(NetworkManager)

NetworkManager* GetNetworkManager() {
  return static_cast<NetworkManager*>(GetManagerFromContext(ManagerContext::kNetworkManager));
}
