#pragma once
// NetworkView: makes one component of its game object, the observed one,
// known on the network under a view id. Its owner sends the observed
// component's state at the manager's send rate: in full the first time each
// player gets it (128) and afterwards as updates (127), reliable and delta
// compressed against the last state sent, or unreliable and complete.
// Scope and initial-state bits are kept per player scope index.
#include <cstdint>
#include <list>
#include <vector>

#include "Platform/Net/SystemAddress.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Network/NetworkViewID.h"
#include "Runtime/Serialize/TransferIntField.h"

namespace net {
class BitStream;
struct RPCParameters;
}
class NetworkStatePacker;

// What a script's serializer is told of the message.
struct NetworkMessageInfoData {
  double timestamp = -1.0;  // seconds; -1 without a time and on the sender
  int sender = -1;          // player id; -1 on the sender
  NetworkViewID viewID;
};

// The stored view id's meta flag (recorded in the type tree only).
constexpr TransferMetaFlags kNetworkViewIDMetaFlag = 16;

// State synchronisation modes ("m_StateSynchronization").
enum { kNetworkStateSyncOff = 0, kNetworkStateSyncReliableDelta = 1, kNetworkStateSyncUnreliable = 2 };

class NetworkView : public Behaviour {
  REGISTER_DERIVED_CLASS(NetworkView, Behaviour)
  DECLARE_OBJECT_SERIALIZE(NetworkView)
 public:
  static constexpr uint8_t kStateUpdateID = 127;
  static constexpr uint8_t kInitialStateID = 128;
  static constexpr uint8_t kProxyStateID = 133;

  NetworkView(BaseAllocator* allocator, ObjectCreationMode mode) : Behaviour(allocator, mode) {}
  ~NetworkView() override;

  void PostLoad(int mode) override;
  void Reset() override;
  void AddToManager() override;
  void RemoveFromManager() override;

  // The handler of every script call's arrival (NetworkRPC.cpp).
  static void ReceiveRPC(net::RPCParameters* call);

  const NetworkViewID& GetViewID() const { return m_ViewID; }
  void SetViewID(const NetworkViewID& id);
  const net::SystemAddress& GetOwnerAddress() const { return m_OwnerAddress; }
  int GetGroup() const { return m_Group; }
  void SetGroup(int group) { m_Group = group; }
  int GetStateSynchronization() const { return m_StateSynchronization; }
  // Moves the view between the manager's lists when it is added.
  void SetStateSynchronization(int mode);
  bool IsReliableDelta() const { return m_StateSynchronization == kNetworkStateSyncReliableDelta; }
  Korvo::Component* GetObserved() const;
  void SetObserved(Korvo::Component* component) { m_Observed = component; }

  void SetScope(unsigned index, bool inScope);
  // An index beyond the array is first taken into scope.
  bool IsInScope(unsigned index);
  void SetInitialStateSent(unsigned index, bool sent);
  bool HasInitialState(unsigned index) const;
  const std::vector<bool>& GetScope() const { return m_Scope; }
  // Forgets what every player got (a disconnect).
  void ResetPerPlayerState();

  // Sends the state to every player but `target` (broadcast) or to `target`.
  void SendState(const net::SystemAddress& target, bool broadcast);
  // Builds a state message in `stream`; true when anything changed.
  bool PackState(net::BitStream& stream, std::vector<uint8_t>* newState, const std::vector<uint8_t>* previous,
                 uint8_t messageID);
  // Applies a state message read up to its state.
  void UnpackState(net::BitStream& stream, const NetworkMessageInfoData& info, uint8_t messageID);
  bool HasReceivedInitialState() const { return m_InitialStateReceived; }
  const std::vector<uint8_t>& GetLastSentState() const { return m_LastSentState; }

  // Manager list memberships.
  std::list<NetworkView*>::iterator m_ListNode;
  bool m_InList = false;
  bool m_ListIsSynchronised = false;
  std::list<NetworkView*>::iterator m_AllViewsNode;
  bool m_InAllViews = false;

 private:
  bool Serialize(NetworkStatePacker& packer, NetworkMessageInfoData& info, Korvo::Component& observed);

  NetworkViewID m_ViewID;
  PPtr<Korvo::Component> m_Observed;
  net::SystemAddress m_OwnerAddress{0, 0};
  int32_t m_Group = 0;
  int32_t m_StateSynchronization = kNetworkStateSyncReliableDelta;
  std::vector<uint8_t> m_LastSentState;
  std::vector<uint8_t> m_LastReceivedState;
  std::vector<bool> m_InitialStateSent;
  std::vector<bool> m_Scope;
  bool m_InitialStateReceived = false;
};

template <class TransferFunction>
void NetworkView::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  TransferIntField(transfer, m_StateSynchronization, "m_StateSynchronization");
  transfer.Transfer(m_Observed, "m_Observed");
  transfer.Transfer(m_ViewID, "m_ViewID", kNetworkViewIDMetaFlag);
}
