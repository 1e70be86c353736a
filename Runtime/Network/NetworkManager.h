#pragma once
// NetworkManager: the global manager (slot 15) that owns the game's network
// peer. Its stored settings are the network layer's log level, the state
// send rate and the table of network-instantiable prefabs by asset GUID.
#include <cstdint>
#include <map>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/TransferIntField.h"
#include "Runtime/Serialize/SerializeTraitsBase.h"
#include "Runtime/Serialize/TransferMetaFlags.h"
#include "Runtime/Utilities/GUID.h"

// The asset GUID of a prefab, stored as "GUID" with the words "data[0]" to
// "data[3]".
struct PrefabGUID : GUID {
  DECLARE_SERIALIZE_RECORD(GUID)

  PrefabGUID() = default;
  explicit PrefabGUID(const GUID& guid) : GUID(guid) {}
};

template <class TransferFunction>
void PrefabGUID::Transfer(TransferFunction& transfer) {
  transfer.Transfer(data[0], "data[0]");
  transfer.Transfer(data[1], "data[1]");
  transfer.Transfer(data[2], "data[2]");
  transfer.Transfer(data[3], "data[3]");
}

class NetworkManager : public GlobalGameManager {
  REGISTER_DERIVED_CLASS(NetworkManager, GlobalGameManager)
  DECLARE_OBJECT_SERIALIZE(NetworkManager)

 public:
  typedef std::map<PrefabGUID, PPtr<Korvo::GameObject>> AssetToPrefab;

  NetworkManager(BaseAllocator* allocator, ObjectCreationMode mode) : GlobalGameManager(allocator, mode) {}
  ~NetworkManager() override = default;

  // Unloading unused assets marks the manager without following its prefabs.
  bool SkipDependencyTracking() const override { return true; }

  int GetDebugLevel() const { return m_DebugLevel; }
  float GetSendRate() const { return m_Sendrate; }
  const AssetToPrefab& GetAssetToPrefab() const { return m_AssetToPrefab; }

 private:
  int32_t m_DebugLevel = 0;
  float m_Sendrate = 15.0f;
  AssetToPrefab m_AssetToPrefab;
};

// The manager of slot 15; null before the global managers are loaded.
NetworkManager* GetNetworkManager();

template <class TransferFunction>
void NetworkManager::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  TransferIntField(transfer, m_DebugLevel, "m_DebugLevel");
  transfer.Transfer(m_Sendrate, "m_Sendrate");
  transfer.Transfer(m_AssetToPrefab, "m_AssetToPrefab", kHideInEditorMask);
}
