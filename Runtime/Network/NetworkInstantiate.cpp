// Objects made and removed on every peer: the engine's own calls
// "__RPCNetworkInstantiate" (a listed prefab by GUID, position, rotation,
// group and one view id per NetworkView) and "__RPCNetworkDestroy" (a view
// id), their sending side, and the server's checks that a client only uses
// and removes view ids of its own.
#include <vector>

#include "Platform/Net/Peer.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/CloneObject.h"
#include "Runtime/Network/NetworkLogging.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkStatePacker.h"
#include "Runtime/Network/NetworkView.h"

// These names are both the registered handler names and the names sent with each call, so sender
// and receiver must agree on them.
const char* const kNetworkInstantiateRPC = "__RPCNetworkInstantiate";
const char* const kNetworkDestroyRPC = "__RPCNetworkDestroy";

namespace {

// The parameters of an instantiate call.
struct InstantiateCall {
  int32_t group = 0;
  GUID guid;
  // kInstantiateWholeObject copies the whole prefab; any other value selects one component of the
  // prefab by index.
  uint8_t componentIndex = kInstantiateWholeObject;
  Vector3f position = Vector3f(0, 0, 0);
  Quaternionf rotation = Quaternionf(0, 0, 0, 1);
  std::vector<NetworkViewID> viewIDs;
};

// A compact view id takes at least this many bits.
constexpr uint32_t kSmallestViewIDBits = 16;

// Reads the fields in the exact order WriteInstantiateCall writes them; a false result means the
// stream was short or the count was impossible.
bool ReadInstantiateCall(net::BitStream& bits, InstantiateCall& call) {
  NetworkStatePacker packer(bits, true);
  packer.Serialize(call.group);
  for (uint32_t& word : call.guid.data) packer.Serialize(word);
  packer.Serialize(call.componentIndex);
  packer.Serialize(call.position, 0.0f);
  packer.Serialize(call.rotation, 0.0f);
  int32_t count = 0;
  packer.Serialize(count);
  // The count comes from the wire: bounded by the bits left before anything
  // is reserved.
  if (!packer.IsOk() || count < 0 || uint32_t(count) > bits.GetNumberOfUnreadBits() / kSmallestViewIDBits)
    return false;
  // With 160 unread bits, at most 160/16 = 10 ids are accepted, so a huge count from the wire is
  // refused before resize reserves memory for it.
  call.viewIDs.resize(size_t(count));
  for (NetworkViewID& id : call.viewIDs) packer.Serialize(id);
  return packer.IsOk();
}

void WriteInstantiateCall(net::BitStream& bits, const InstantiateCall& call) {
  // The packer serializes through the same calls as ReadInstantiateCall, so it works on a copy of
  // the const call.
  InstantiateCall copy = call;
  NetworkStatePacker packer(bits, false);
  packer.Serialize(copy.group);
  for (uint32_t& word : copy.guid.data) packer.Serialize(word);
  packer.Serialize(copy.componentIndex);
  packer.Serialize(copy.position, 0.0f);
  packer.Serialize(copy.rotation, 0.0f);
  int32_t count = int32_t(copy.viewIDs.size());
  packer.Serialize(count);
  for (NetworkViewID& id : copy.viewIDs) packer.Serialize(id);
}

// The network views of the hierarchy, depth first: each game object's
// components in order, then its children.
std::vector<NetworkView*> ViewsDepthFirst(Transform& root) {
  std::vector<Object*> objects;
  CollectHierarchyObjects(root, objects);
  std::vector<NetworkView*> views;
  for (Object* object : objects)
    if (NetworkView* view = dynamic_korvo_cast<NetworkView>(object)) views.push_back(view);
  return views;
}

// Returns null when the object has no Transform, and callers check for it.
Transform* TransformOf(Korvo::GameObject& object) { return object.QueryComponent<Transform>(); }

// Whether a client of `manager` takes the engine's calls from `sender`.
bool IsFromServer(const NetworkManager& manager, const net::SystemAddress& sender) {
  return sender == manager.GetServerAddress() || (manager.GetUseProxy() && sender == manager.GetProxyAddress());
}

// The receiving handler runs its checks in order (sender, parsing, group, then id ownership on a
// server), and each failure stops the call before anything is instantiated.
void RPCNetworkInstantiate(net::RPCParameters* call) {
  NetworkManager* manager = GetNetworkManager();
  if (!manager) return;
  const net::SystemAddress sender = call->sender;
  // A server or an unconnected peer skips this check; only a client restricts the senders it
  // accepts.
  if (manager->GetPeerType() == kNetworkClient && !IsFromServer(*manager, sender)) {
    NetworkError(NetworkFormat("Network.Instantiate from %s ignored: a client takes it only from its server",
                               sender.ToString().c_str()));
    return;
  }
  // The call's bits are read into a stream here, and the same stream is rewound for each later
  // use.
  net::BitStream parameters = net::BitStream::FromBits(call->input, call->numberOfBitsOfData);
  InstantiateCall read;
  if (!ReadInstantiateCall(parameters, read)) {
    NetworkError(NetworkFormat("Malformed Network.Instantiate from %s refused", sender.ToString().c_str()));
    return;
  }
  // A sender with no player entry also fails here, since MayReceiveGroupFrom refuses unknown
  // addresses.
  if (!manager->MayReceiveGroupFrom(sender, read.group)) {
    NetworkLog(manager->GetDebugLevel(), kNetworkLogInfo,
               "Network.Instantiate was ignored since the group of the network view is disabled.");
    return;
  }
  // A client may only name view ids of its own batches.
  if (manager->GetPeerType() == kNetworkServer) {
    const int senderID = manager->GetPlayerIDFromAddress(sender);
    for (const NetworkViewID& id : read.viewIDs) {
      // An unknown sender (-1) fails for every id, while a call with no ids passes this loop.
      if (senderID != -1 && manager->GetViewIDAllocator().FindOwner(id.m_ID, id.m_Type) == senderID) continue;
      NetworkError(NetworkFormat("Network.Instantiate from player %d refused: view ID %s is not its own", senderID,
                                 NetworkViewID::ToString(id).c_str()));
      return;
    }
  }
  // A remote timestamp of 0 is treated as no timestamp.
  const uint64_t* timestamp = call->remoteTimestamp ? &call->remoteTimestamp : nullptr;
  // NetworkInstantiate parses the stream again from its start, so the read pointer is rewound
  // after the parse above.
  parameters.ResetReadPointer();
  manager->NetworkInstantiate(parameters, sender, timestamp);
  // Rewound again so that ServerRelayRPC receives the full parameters, unchanged.
  parameters.ResetReadPointer();
  manager->ServerRelayRPC(kNetworkInstantiateRPC, kRPCNetworkInstantiateMode, NetworkViewID::GetUnassigned(),
                          read.group, timestamp, sender, parameters);
}

// The destroy handler applies the same sender check as the instantiate handler, then parses a
// single view id, checks ownership on a server, and destroys.
void RPCNetworkDestroy(net::RPCParameters* call) {
  NetworkManager* manager = GetNetworkManager();
  if (!manager) return;
  const net::SystemAddress sender = call->sender;
  if (manager->GetPeerType() == kNetworkClient && !IsFromServer(*manager, sender)) {
    NetworkError(NetworkFormat("Network.Destroy from %s ignored: a client takes it only from its server",
                               sender.ToString().c_str()));
    return;
  }
  net::BitStream parameters = net::BitStream::FromBits(call->input, call->numberOfBitsOfData);
  NetworkViewID viewID;
  if (!NetworkViewID::Read(viewID, parameters)) {
    NetworkError(NetworkFormat("Malformed Network.Destroy from %s refused", sender.ToString().c_str()));
    return;
  }
  NetworkLog(manager->GetDebugLevel(), kNetworkLogFull,
             NetworkFormat("Network destroying view ID '%s'", NetworkViewID::ToString(viewID).c_str()));
  // A client may only destroy objects of its own view ids.
  if (manager->GetPeerType() == kNetworkServer) {
    const int senderID = manager->GetPlayerIDFromAddress(sender);
    // An unknown sender is refused as well as a client naming another player's view id.
    if (senderID == -1 || manager->GetViewIDAllocator().FindOwner(viewID.m_ID, viewID.m_Type) != senderID) {
      NetworkError(NetworkFormat("Network.Destroy from player %d refused: view ID %s is not its own", senderID,
                                 NetworkViewID::ToString(viewID).c_str()));
      return;
    }
  }
  // The group is read before the object is destroyed, because the view goes with it; it stays 0
  // when the view is not found.
  int group = 0;
  if (NetworkView* view = manager->FindView(viewID)) {
    group = view->GetGroup();
    if (Korvo::GameObject* object = view->GetGameObjectPtr()) DestroyObjectImmediate(object);
  } else {
    NetworkError(NetworkFormat("Couldn't perform remote Network.Destroy because the network view '%s' could not be "
                               "located.",
                               NetworkViewID::ToString(viewID).c_str()));
  }
  // Only a server passes the destroy on; a client or an unconnected peer stops after acting
  // locally.
  if (manager->GetPeerType() != kNetworkServer) return;
  parameters.ResetReadPointer();
  const uint64_t* timestamp = call->remoteTimestamp ? &call->remoteTimestamp : nullptr;
  manager->SendRPC(kNetworkDestroyRPC, parameters, net::HIGH_PRIORITY, sender, timestamp, group);
}

}  // namespace

// Called from the NetworkManager constructor for its peer, so both handlers exist before any
// connection.
void RegisterNetworkInstantiateCalls(net::Peer& peer) {
  peer.RegisterAsRemoteProcedureCall(kNetworkInstantiateRPC, &RPCNetworkInstantiate);
  peer.RegisterAsRemoteProcedureCall(kNetworkDestroyRPC, &RPCNetworkDestroy);
}

// Rebuilds the reverse map keyed by prefab instance id; if one prefab appears under two GUIDs, the
// later one in m_AssetToPrefab's iteration order wins.
void NetworkManager::SetAssetToPrefab(const AssetToPrefab& prefabs) {
  m_AssetToPrefab = prefabs;
  m_PrefabToAsset.clear();
  for (const auto& entry : m_AssetToPrefab) m_PrefabToAsset[entry.second.GetInstanceID()] = entry.first;
}

// A sender with no player entry is passed on as id -1.
Object* NetworkManager::NetworkInstantiate(net::BitStream& parameters, const net::SystemAddress& sender,
                                           const uint64_t* timestamp) {
  return InstantiateFromCall(parameters, GetPlayerIDFromAddress(sender), timestamp);
}

// Builds the object a call describes on this peer: it finds the listed prefab, copies it at the
// given pose, assigns the view ids, wakes the copies, then calls each script's instantiate hook.
Object* NetworkManager::InstantiateFromCall(net::BitStream& parameters, int senderID, const uint64_t* timestamp) {
  InstantiateCall call;
  if (!ReadInstantiateCall(parameters, call)) {
    NetworkError("Network.Instantiate received malformed parameters");
    return nullptr;
  }
  // Only prefabs registered through SetAssetToPrefab or loaded in m_AssetToPrefab can be
  // instantiated.
  const auto found = m_AssetToPrefab.find(PrefabGUID(call.guid));
  if (found == m_AssetToPrefab.end()) {
    NetworkError("Network.Instantiate on the receiving client failed because the asset couldn't be found in the project");
    return nullptr;
  }
  Korvo::GameObject* prefab = found->second.Deref();
  if (!prefab) {
    NetworkError("Network.Instantiate sent component but found asset is not a prefab.");
    return nullptr;
  }
  Object* source = prefab;
  // With the component form, index 3 on a prefab of 3 components is refused; index 2 copies only
  // that component.
  if (call.componentIndex != kInstantiateWholeObject) {
    if (call.componentIndex >= prefab->GetComponentCount()) {
      NetworkError("Network.Instantiate component index is out of bounds.");
      return nullptr;
    }
    source = prefab->GetComponentAtIndex(call.componentIndex);
    if (!source) {
      NetworkError("Network.Instantiate sent component but found asset is not a prefab.");
      return nullptr;
    }
  }
  CloneRemapTable remap;
  Object* clone = InstantiatePlaced(*source, call.position, call.rotation, remap);
  Korvo::GameObject* object = ToGameObject(clone);
  if (!object)
    if (Korvo::Component* component = ToComponent(clone)) object = component->GetGameObjectPtr();
  // A cloned component leads to its game object, so the root Transform is the same in both forms.
  Transform* root = object ? TransformOf(*object) : nullptr;
  if (!clone || !root) {
    NetworkError("Network.Instantiate could not copy the prefab");
    // The copies already made in `remap` are still woken before returning null.
    AwakeClonedObjects(remap);
    return nullptr;
  }

  // One id per view, depth first; what is left over or missing is reported.
  int remaining = int(call.viewIDs.size());
  size_t next = 0;
  for (NetworkView* view : ViewsDepthFirst(*root)) {
    // Three views with two ids: the first two views take ids and leave remaining at 0, then the
    // third finds none and sets remaining to -1; two views with three ids leave remaining at 1 and
    // the last id unused.
    if (next == call.viewIDs.size()) {
      remaining = -1;
      break;
    }
    view->SetViewID(call.viewIDs[next++]);
    --remaining;
  }
  if (remaining != 0)
    NetworkError("Network.Instantiate received non-matching number of view id's as contained in prefab");

  // The ids are captured before AwakeClonedObjects, which may destroy objects, so later steps look
  // each object up again instead of keeping pointers.
  const int cloneID = clone->GetInstanceID();
  const int objectID = object->GetInstanceID();
  AwakeClonedObjects(remap);

  // The scripts are told in the same order; one may destroy anything, so
  // each is found again by id.
  std::vector<int> scripts;
  if (Korvo::GameObject* alive = dynamic_cast<Korvo::GameObject*>(IDToPointer(objectID)))
    if (Transform* transform = TransformOf(*alive)) {
      std::vector<Object*> objects;
      CollectHierarchyObjects(*transform, objects);
      NetworkRPCHost& host = GetNetworkRPCHost();
      for (Object* each : objects)
        if (each->GetClassID() == host.GetScriptClassID()) scripts.push_back(each->GetInstanceID());
    }
  RPCCallInfo info;
  // The remote time is divided by 1000 (2500 becomes 2.5), and -1 stands for no timestamp.
  info.timestamp = timestamp ? double(*timestamp) / 1000.0 : -1.0;
  info.sender = senderID;
  info.viewID = NetworkViewID::GetUnassigned();
  for (int scriptID : scripts) {
    Korvo::Component* script = dynamic_cast<Korvo::Component*>(IDToPointer(scriptID));
    if (!script) continue;
    // The name is read before the call, since the script may destroy its own object.
    const std::string name = script->GetGameObjectPtr() ? script->GetGameObjectPtr()->GetName() : "";
    // A negative result from CallNetworkInstantiate is reported as a missing script, with the
    // script's instance id attached.
    if (GetNetworkRPCHost().CallNetworkInstantiate(*script, info) < 0)
      NetworkError(NetworkFormat("Network instantiated object, %s, has a missing script component attached",
                                 name.c_str()),
                   scriptID);
  }
  // May be null when a script destroyed the clone during its hook.
  return IDToPointer(cloneID);
}

// Keeps at least m_MinimumViewIDs ids on hand: with a minimum of 10 and 5 available, a server
// allocates one batch for itself, while a client asks the server for one.
void NetworkManager::KeepViewIDsAvailable() {
  if (int(m_Allocator.GetAvailableCount()) >= m_MinimumViewIDs) return;
  if (m_PeerType == kNetworkServer) {
    const int batch = m_Allocator.AllocateBatch(m_PlayerID);
    if (batch >= 0) m_Allocator.AddServerBatch(uint32_t(batch));
  } else if (m_PeerType == kNetworkClient && m_Allocator.GetOutstandingBatchRequests() == 0) {
    // A client keeps only one batch request outstanding, and the counter goes up only when the
    // request was actually sent.
    net::BitStream none;
    if (SendRPC(kRequestViewIDBatchRPC, none, m_UseProxy ? m_ProxyAddress : m_ServerAddress))
      m_Allocator.AddOutstandingBatchRequest();
    else
      NetworkError("Failed to request a batch of view IDs from the server");
  }
}

// The local view ids are taken first, then the call is sent and the object is built on this peer
// from the same parameters.
Object* NetworkManager::Instantiate(Korvo::GameObject& prefab, const Vector3f& position, const Quaternionf& rotation,
                                    int group) {
  if (m_PeerType == kNetworkNotConnected) {
    NetworkError("Failed Network.Instantiate because we are not connected.");
    return nullptr;
  }
  const auto asset = m_PrefabToAsset.find(prefab.GetInstanceID());
  if (asset == m_PrefabToAsset.end()) {
    NetworkError(NetworkFormat("Network.Instantiate of '%s' failed: it is not in the network manager's prefab list",
                               prefab.GetName()));
    return nullptr;
  }
  // The number of views in the prefab decides how many ids the call needs.
  Transform* root = TransformOf(prefab);
  const size_t views = root ? ViewsDepthFirst(*root).size() : 0;
  // A server can top up at once from its own allocator, so it tries that before the shortage
  // check.
  if (m_PeerType == kNetworkServer && m_Allocator.GetAvailableCount() < views) KeepViewIDsAvailable();
  // A client still short of ids sends a request and fails this call; a later call may succeed once
  // the server's batch arrives.
  if (m_Allocator.GetAvailableCount() < views) {
    KeepViewIDsAvailable();
    NetworkError("Network.Instantiate failed: not enough view IDs are available yet");
    return nullptr;
  }
  InstantiateCall call;
  call.group = group;
  call.guid = asset->second;
  call.position = position;
  call.rotation = rotation;
  // Ids are taken only after the count check has passed, so a failed call consumes none.
  for (size_t i = 0; i < views; ++i) call.viewIDs.push_back(m_Allocator.AllocateViewID());
  net::BitStream parameters;
  WriteInstantiateCall(parameters, call);
  const uint64_t now = m_Peer->GetTime();
  if (m_PeerType == kNetworkServer) {
    // The server sends the call to everyone and buffers it, so players that connect later receive
    // it from SendBufferedRPCs.
    SendRPC(kNetworkInstantiateRPC, parameters, net::HIGH_PRIORITY, net::UNASSIGNED_SYSTEM_ADDRESS, &now, group);
    AddBufferedRPC(kNetworkInstantiateRPC, m_PlayerID, NetworkViewID::GetUnassigned(), group, parameters);
  } else if (!m_Peer->RPC(kNetworkInstantiateRPC, &parameters, net::HIGH_PRIORITY, net::RELIABLE_ORDERED, 0,
                          m_UseProxy ? m_ProxyAddress : m_ServerAddress, false, &now)) {
    NetworkError("Couldn't send RPC function '__RPCNetworkInstantiate'\n");
  }
  // Refills the ids this call consumed.
  KeepViewIDsAvailable();
  parameters.ResetReadPointer();
  // The stream is rewound so the local copy parses the same parameters, with this peer's own id
  // and timestamp.
  return InstantiateFromCall(parameters, m_PlayerID, &now);
}

// The destroy message is sent before the local object is removed, and it is sent even when the
// view is not found here.
void NetworkManager::NetworkDestroy(const NetworkViewID& viewID) {
  NetworkView* view = FindView(viewID);
  const int group = view ? view->GetGroup() : 0;
  net::BitStream parameters;
  NetworkViewID::Write(viewID, parameters);
  const uint64_t now = m_Peer->GetTime();
  // When the peer is not connected, nothing is sent and only the local destroy happens.
  if (m_PeerType == kNetworkServer)
    SendRPC(kNetworkDestroyRPC, parameters, net::HIGH_PRIORITY, net::UNASSIGNED_SYSTEM_ADDRESS, &now, group);
  else if (m_PeerType == kNetworkClient &&
           !m_Peer->RPC(kNetworkDestroyRPC, &parameters, net::HIGH_PRIORITY, net::RELIABLE_ORDERED, 0,
                        m_UseProxy ? m_ProxyAddress : m_ServerAddress, false, &now))
    NetworkError("Couldn't send RPC function '__RPCNetworkDestroy'\n");
  if (!view) {
    NetworkError(NetworkFormat("Couldn't perform Network.Destroy because the network view '%s' could not be located.",
                               NetworkViewID::ToString(viewID).c_str()));
    return;
  }
  if (Korvo::GameObject* object = view->GetGameObjectPtr()) DestroyObjectImmediate(object);
}
