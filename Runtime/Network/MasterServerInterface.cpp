#include "Runtime/Network/MasterServerInterface.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/ObjectSerialize.h"

IMPLEMENT_CLASS(MasterServerInterface)
IMPLEMENT_OBJECT_SERIALIZE(MasterServerInterface)

MasterServerInterface* GetMasterServerInterface() {
  return static_cast<MasterServerInterface*>(GetManagerFromContext(ManagerContext::kMasterServerInterface));
}

void MasterServerInterface::ProcessPacket(const net::Packet& packet) {
  (void)packet;
  ++m_ReceivedMessages;
}
