#pragma once
// MasterServerInterface: the global manager (slot 16) through which a server
// advertises itself on a master server and peers ask for the host list. It
// stores no fields of its own.
#include "Platform/Net/Peer.h"
#include "Runtime/BaseClasses/GameManager.h"

class MasterServerInterface : public GlobalGameManager {
  REGISTER_DERIVED_CLASS(MasterServerInterface, GlobalGameManager)
  DECLARE_OBJECT_SERIALIZE(MasterServerInterface)

 public:
  MasterServerInterface(BaseAllocator* allocator, ObjectCreationMode mode) : GlobalGameManager(allocator, mode) {}
  ~MasterServerInterface() override = default;

  // The master server this interface talks to (unassigned until set); the
  // network manager hands it every message from that address.
  const net::SystemAddress& GetMasterServerAddress() const { return m_MasterServerAddress; }
  void SetMasterServerAddress(const net::SystemAddress& address) { m_MasterServerAddress = address; }
  // A message from the master server. Its replies (host registration and
  // the host list) are read once the master server protocol is built; until
  // then they are counted and dropped.
  void ProcessPacket(const net::Packet& packet);
  int GetReceivedMessageCount() const { return m_ReceivedMessages; }

 private:
  net::SystemAddress m_MasterServerAddress;
  int m_ReceivedMessages = 0;
};

// The manager of slot 16; null before the global managers are loaded.
MasterServerInterface* GetMasterServerInterface();

template <class TransferFunction>
void MasterServerInterface::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
}
