#pragma once
// MasterServerInterface: the global manager (slot 16) through which a server
// advertises itself on a master server and peers ask for the host list. It
// stores no fields of its own.
#include "Runtime/BaseClasses/GameManager.h"

class MasterServerInterface : public GlobalGameManager {
  REGISTER_DERIVED_CLASS(MasterServerInterface, GlobalGameManager)
  DECLARE_OBJECT_SERIALIZE(MasterServerInterface)

 public:
  MasterServerInterface(BaseAllocator* allocator, ObjectCreationMode mode) : GlobalGameManager(allocator, mode) {}
  ~MasterServerInterface() override = default;
};

// The manager of slot 16; null before the global managers are loaded.
MasterServerInterface* GetMasterServerInterface();

template <class TransferFunction>
void MasterServerInterface::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
}
