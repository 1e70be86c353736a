/*
 * Synchronises one observed component of a game object over the network under a view id. SendState
 * sorts the connected players into those that already hold an initial state and those that still
 * need one. It packs the observed state once for each group with PackState and sends it either
 * directly or wrapped for the proxy. UnpackState applies an arriving message through the same
 * Serialize path, with the packer in read mode. Reliable delta mode keeps the last sent and last
 * received state bytes, and each new message is delta coded against them.
 */
#include "Runtime/Network/NetworkView.h"

#include <cmath>

#include "Platform/Net/BitStream.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Network/NetworkLogging.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkSceneViewIDs.h"
#include "Runtime/Network/NetworkScriptHost.h"
#include "Runtime/Network/NetworkStatePacker.h"
#include "Runtime/Serialize/ObjectSerialize.h"

IMPLEMENT_CLASS(NetworkView)
IMPLEMENT_OBJECT_SERIALIZE(NetworkView)

namespace {

// Position, velocity and scale all pass kPositionTolerance to the packer, while rotations and
// animation values each have their own tolerance.
constexpr float kPositionTolerance = 0.00001f;
constexpr float kRotationTolerance = 0.0001f;
constexpr float kAnimationTolerance = 0.01f;

// Falls back to level 0 when there is no network manager, so the scope and initial-state setters
// can log without one.
int DebugLevel() {
  const NetworkManager* manager = GetNetworkManager();
  return manager ? manager->GetDebugLevel() : 0;
}

// The current local values are read first so that one sequence of calls serves both directions:
// when writing, the packer takes these values; when reading, it overwrites the locals, which are
// then applied.
void SerializeTransform(NetworkStatePacker& packer, Transform& transform) {
  Vector3f position = transform.GetLocalPosition();
  Quaternionf rotation = transform.GetLocalRotation();
  Vector3f scale = transform.GetLocalScale();
  packer.Serialize(position, kPositionTolerance);
  packer.Serialize(rotation, kRotationTolerance);
  packer.Serialize(scale, kPositionTolerance);
  // Writing leaves the transform untouched.
  if (!packer.IsReading()) return;
  // A received rotation is normalised before it is applied; for example (0,0,0,2) has length 2 and
  // becomes (0,0,0,1).
  const float length = std::sqrt(rotation.x * rotation.x + rotation.y * rotation.y + rotation.z * rotation.z +
                                 rotation.w * rotation.w);
  // A zero-length (or non-finite) rotation cannot be normalised: identity.
  if (!(length > 1e-6f) || !std::isfinite(length))
    rotation = Quaternionf(0, 0, 0, 1);
  else
    rotation = Quaternionf(rotation.x / length, rotation.y / length, rotation.z / length, rotation.w / length);
  // All three values are applied in one call, after the rotation has been cleaned up.
  transform.SetLocalTRS(position, rotation, scale);
}

// Uses the same read-then-apply pattern as the transform, over the body's position, rotation and
// both velocities.
void SerializeRigidbody(NetworkStatePacker& packer, Rigidbody& body) {
  Vector3f position = body.GetPosition();
  Quaternionf rotation = body.GetRotation();
  Vector3f velocity = body.GetVelocity();
  Vector3f angular = body.GetAngularVelocity();
  packer.Serialize(position, kPositionTolerance);
  packer.Serialize(rotation, kRotationTolerance);
  packer.Serialize(velocity, kPositionTolerance);
  packer.Serialize(angular, kPositionTolerance);
  if (!packer.IsReading()) return;
  body.SetPosition(position);
  body.SetRotation(rotation);
  body.SetVelocity(velocity);
  body.SetAngularVelocity(angular);
}

// Enabled, weight and time of every state, in list order (the states are
// built first when missing).
void SerializeAnimation(NetworkStatePacker& packer, Animation& animation) {
  // Entries carry no name and are matched by index only, so sender and receiver must have the same
  // states in the same order.
  const int count = animation.GetStateCount();
  for (int i = 0; i < count; ++i) {
    AnimationState* state = animation.GetStateAtIndex(i);
    // A missing state ends the loop, so the states after it are neither written nor read.
    if (!state) break;
    bool enabled = state->GetEnabled();
    float weight = state->GetWeight();
    // The state's time is narrowed to float for the packer.
    float time = static_cast<float>(state->GetTime());
    packer.Serialize(enabled);
    packer.Serialize(weight, kAnimationTolerance);
    packer.Serialize(time, kAnimationTolerance);
    if (!packer.IsReading()) continue;
    state->SetEnabled(enabled);
    state->SetWeight(weight);
    state->SetTime(time);
  }
}

}  // namespace

// Removes the view from both of the manager's lists, so the manager keeps no pointer to the
// destroyed view.
NetworkView::~NetworkView() {
  if (NetworkManager* manager = GetNetworkManager()) {
    manager->UnlinkView(*this);
    manager->UnlinkFromAllViews(*this);
  }
}

// Links the view into the manager's all-views list, then adjusts the id in up to three ways. It
// repairs a scene id, stamps the level prefix and clears a prefab's id. Any change is reported to
// the manager once, together with the id the view had on entry.
void NetworkView::PostLoad(int mode) {
  Super::PostLoad(mode);
  NetworkManager* manager = GetNetworkManager();
  if (!manager) return;
  manager->LinkToAllViews(*this);
  const NetworkViewID before = m_ViewID;
  // Repair runs only for an active object while the world is not playing. The info log fires only
  // when the repair gave an id to a view that was unassigned.
  if (GetGameObjectPtr() && GetGameObject().IsActive() && !IsWorldPlaying()) {
    const bool unassigned = m_ViewID == NetworkViewID::GetUnassigned();
    if (RepairSceneViewID(this, m_ViewID, manager->GetRegisteredViewIDs()) && unassigned)
      NetworkLog(manager->GetDebugLevel(), kNetworkLogInfo, "Allocating scene view ID to new object");
  }
  // A scene id takes the manager's current level prefix only when the lowest bit of mode is set.
  if ((mode & 1) && m_ViewID.IsSceneID()) m_ViewID.SetLevelPrefix(static_cast<uint32_t>(manager->GetLevelPrefix()));
  // A prefab's view gets its id when it is instantiated.
  if (IsPrefab()) m_ViewID = NetworkViewID::GetUnassigned();
  // Comparing against the id on entry means that repair, prefix and prefab reset together produce
  // at most one ViewIDChanged call.
  if (m_ViewID != before) manager->ViewIDChanged(*this, before);
}

// Defaults the observed component to the object's own transform when none is set, and only when
// the view has a game object.
void NetworkView::Reset() {
  Super::Reset();
  if (!m_Observed.Deref() && GetGameObjectPtr()) m_Observed = GetGameObject().QueryComponent<Transform>();
}

void NetworkView::AddToManager() {
  // The second argument tells the manager whether the view synchronises state, which is true for
  // any mode other than off.
  if (NetworkManager* manager = GetNetworkManager()) manager->LinkView(*this, m_StateSynchronization != 0);
}

void NetworkView::RemoveFromManager() {
  if (NetworkManager* manager = GetNetworkManager()) manager->UnlinkView(*this);
}

// Re-linking is needed because the manager files views by whether they synchronise. A view that
// has not been added yet only stores the mode.
void NetworkView::SetStateSynchronization(int mode) {
  m_StateSynchronization = mode;
  if (IsAddedToManager()) {
    RemoveFromManager();
    AddToManager();
  }
}

Korvo::Component* NetworkView::GetObserved() const { return m_Observed.Deref(); }

// Without a manager only the id is stored: no log, no owner address and no change notification.
void NetworkView::SetViewID(const NetworkViewID& id) {
  NetworkManager* manager = GetNetworkManager();
  if (!manager) {
    m_ViewID = id;
    return;
  }
  NetworkLog(manager->GetDebugLevel(), kNetworkLogFull,
             NetworkFormat("Assigning a view ID: old view ID '%s', new view ID '%s'\n",
                           NetworkViewID::ToString(m_ViewID).c_str(), NetworkViewID::ToString(id).c_str()));
  // The owner address depends on who owns the id. It is this peer's own internal id when this
  // player owns it, the owner's address on a server, and otherwise the zero address.
  const int owner = manager->GetViewIDAllocator().FindOwner(id.m_ID, id.m_Type);
  if (owner == manager->GetPlayerID())
    m_OwnerAddress = manager->GetPeer().GetInternalID();
  else if (manager->GetPeerType() == kNetworkServer)
    m_OwnerAddress = manager->GetAddressFromPlayerID(owner);
  else
    m_OwnerAddress = net::SystemAddress(0, 0);
  // Grows the scope array to the manager's count of scope indices, with the new entries in scope.
  // Existing entries keep their values.
  if (m_Scope.size() < manager->GetUsedScopeIndices().size()) m_Scope.resize(manager->GetUsedScopeIndices().size(), true);
  const NetworkViewID old = m_ViewID;
  m_ViewID = id;
  // The manager is told after the member has changed, and receives the old id so it can update its
  // lookup.
  manager->ViewIDChanged(*this, old);
}

// Beyond the array, the gap is filled with out-of-scope entries. For example, index 3 on a
// one-entry array adds entries 1 and 2 as false and then sets entry 3.
void NetworkView::SetScope(unsigned index, bool inScope) {
  const char* what = inScope ? "in" : "out of";
  if (index < m_Scope.size()) {
    m_Scope[index] = inScope;
    NetworkLog(DebugLevel(), kNetworkLogInfo,
               NetworkFormat("Scope index %u is now %s scope for %s", index, what, NetworkViewID::ToString(m_ViewID).c_str()));
  } else {
    m_Scope.resize(index + 1, false);
    m_Scope[index] = inScope;
    NetworkLog(DebugLevel(), kNetworkLogInfo,
               NetworkFormat("New scope index %u is now %s scope for %s", index, what,
                             NetworkViewID::ToString(m_ViewID).c_str()));
  }
}

// An unknown index counts as in scope and is recorded as such, so this query can grow m_Scope and
// log.
bool NetworkView::IsInScope(unsigned index) {
  if (index >= m_Scope.size()) {
    SetScope(index, true);
    return true;
  }
  return m_Scope[index];
}

// Clearing a bit beyond the array does nothing, because a missing bit already reads as not sent.
void NetworkView::SetInitialStateSent(unsigned index, bool sent) {
  if (index < m_InitialStateSent.size()) {
    m_InitialStateSent[index] = sent;
    NetworkLog(DebugLevel(), kNetworkLogInfo, NetworkFormat("Initial state being sent to index %u", index));
  } else if (sent) {
    m_InitialStateSent.resize(index + 1, false);
    m_InitialStateSent[index] = true;
  }
}

bool NetworkView::HasInitialState(unsigned index) const {
  return index < m_InitialStateSent.size() && m_InitialStateSent[index];
}

// Swapping with an empty vector releases the storage as well as the size.
void NetworkView::ResetPerPlayerState() {
  std::vector<bool>().swap(m_InitialStateSent);
  m_OwnerAddress = net::SystemAddress(0, 0);
}

// The component is tried as a rigidbody, then a transform, then an animation, and the first match
// packs the state and returns true. Anything else goes to the script host, whose result is
// returned.
bool NetworkView::Serialize(NetworkStatePacker& packer, NetworkMessageInfoData& info, Korvo::Component& observed) {
  if (Rigidbody* body = dynamic_cast<Rigidbody*>(&observed)) {
    SerializeRigidbody(packer, *body);
    return true;
  }
  if (Transform* transform = dynamic_cast<Transform*>(&observed)) {
    SerializeTransform(packer, *transform);
    return true;
  }
  if (Animation* animation = dynamic_cast<Animation*>(&observed)) {
    SerializeAnimation(packer, *animation);
    return true;
  }
  // Only a script can destroy views: a send checks its view after one ran.
  if (NetworkManager* manager = GetNetworkManager()) ++manager->GetSendScratch().scriptCalls;
  return GetNetworkScriptHost().SerializeScript(observed, packer, info);
}

// Writes the header (an optional proxy byte on a client using the proxy, the timestamp id and
// time, the message id and the view id) and then the state. It returns false when nothing is
// observed or the type is unsupported, and otherwise returns whether the packer saw a change.
bool NetworkView::PackState(net::BitStream& stream, std::vector<uint8_t>* newState,
                            const std::vector<uint8_t>* previous, uint8_t messageID) {
  NetworkManager& manager = *GetNetworkManager();
  // The stream is the manager's shared scratch stream, so earlier contents are dropped.
  stream.Reset();
  if (manager.GetUseProxy() && manager.GetPeerType() == kNetworkClient) stream.Write(kProxyStateID);
  stream.Write(uint8_t(net::ID_TIMESTAMP));
  stream.Write(static_cast<uint64_t>(manager.GetPeer().GetTime()));
  stream.Write(messageID);
  NetworkViewID::Write(m_ViewID, stream);
  NetworkMessageInfoData info;
  info.viewID = m_ViewID;
  Korvo::Component* observed = GetObserved();
  if (!observed) return false;
  // An empty previous state is passed as a null pointer with size 0.
  const uint8_t* previousBytes = previous && !previous->empty() ? previous->data() : nullptr;
  const int previousSize = previous ? static_cast<int>(previous->size()) : 0;
  // The last argument, false, puts the packer in write mode.
  NetworkStatePacker packer(stream, newState, previousBytes, previousSize, false);
  if (!Serialize(packer, info, *observed)) {
    NetworkError(NetworkFormat("Network View synchronization of  %s is not supported. Pack the state manually from a "
                               "script.",
                               observed->GetClassName().c_str()),
                 GetInstanceID());
    return false;
  }
  return packer.HasChanged();
}

void NetworkView::SendState(const net::SystemAddress& target, bool broadcast) {
  NetworkManager& manager = *GetNetworkManager();
  const bool client = manager.GetPeerType() == kNetworkClient;
  NetworkManager::SendScratch& scratch = manager.GetSendScratch();
  std::vector<const NetworkPlayerEntry*>& updates = scratch.updates;
  std::vector<const NetworkPlayerEntry*>& initials = scratch.initials;
  updates.clear();
  initials.clear();
  // A client sends to every connected player that is in scope, whatever the target and group. A
  // server also needs the address to match the target rule and the player's send group mask to
  // include the view's group.
  for (const NetworkPlayerEntry& player : manager.GetPlayers()) {
    if (player.disconnected) continue;
    const bool matches = broadcast ? player.address != target : player.address == target;
    const bool eligible = ((matches && GroupMaskHas(player.sendGroupMask, m_Group)) || client) &&
                          IsInScope(static_cast<unsigned>(player.scopeIndex));
    if (!eligible) continue;
    // A player that already holds an initial state gets an update. Any other player joins the
    // initial list and is marked as sent before the send, and the mark is cleared again if the
    // send fails.
    if (HasInitialState(static_cast<unsigned>(player.scopeIndex))) {
      updates.push_back(&player);
    } else {
      initials.push_back(&player);
      SetInitialStateSent(static_cast<unsigned>(player.scopeIndex), true);
    }
  }
  net::BitStream& stream = manager.GetScratchStream();
  const int level = manager.GetDebugLevel();
  const int id = GetInstanceID();
  const char* broadcastText = broadcast ? "on" : "off";
  // A relayed player gets the message behind the relay header, through the proxy.
  auto sendTo = [&](const NetworkPlayerEntry& player, net::PacketReliability reliability, const char* relayLog) {
    if (!player.relayed)
      return manager.GetPeer().Send(stream, net::HIGH_PRIORITY, reliability, 0, player.address, false);
    net::BitStream relay;
    relay.Write(net::ID_PROXY_RELAY_RPC);
    relay.Write(player.address);
    relay.WriteStream(stream);
    NetworkLog(level, kNetworkLogFull, NetworkFormat(relayLog, player.address.ToString().c_str()));
    return manager.GetPeer().Send(relay, net::HIGH_PRIORITY, reliability, 0, manager.GetProxyAddress(), false);
  };

  if (!updates.empty()) {
    std::vector<uint8_t>& newState = scratch.state;
    // In delta mode the update is packed against m_LastSentState into the scratch state buffer.
    // Otherwise neither buffer is used.
    const bool delta = IsReliableDelta();
    // The script call counter is sampled before packing. A different value afterwards means a
    // script ran, and only then is StillExists checked.
    const unsigned scripts = scratch.scriptCalls;
    const bool changed =
        PackState(stream, delta ? &newState : nullptr, delta ? &m_LastSentState : nullptr, kStateUpdateID);
    // A script's serializer may have destroyed the view.
    if (scripts != scratch.scriptCalls && !StillExists(id, this)) return;
    // An unchanged state sends nothing and leaves m_LastSentState as it was.
    if (changed) {
      NetworkLog(level, kNetworkLogFull,
                 NetworkFormat("Sending generic state update, broadcast %s, view ID '%s'\n", broadcastText,
                               NetworkViewID::ToString(m_ViewID).c_str()));
      // Delta updates build on each other and must arrive reliably and in order. Complete states
      // can be sent sequenced and unreliable.
      const net::PacketReliability reliability = delta ? net::RELIABLE_ORDERED : net::UNRELIABLE_SEQUENCED;
      for (const NetworkPlayerEntry* player : updates) {
        if (sendTo(*player, reliability, "Sending state update relay message through proxy, destination is %s"))
          continue;
        NetworkError(player->relayed ? "Failed to send relayed state update" : "Failed to send state update");
        // A reliable delta player that missed this change would never get
        // it: it gets a full initial state on the next pass instead.
        if (delta) SetInitialStateSent(static_cast<unsigned>(player->scopeIndex), false);
      }
      // Swapping makes the state just sent the base for the next delta and leaves the old bytes in
      // the scratch buffer.
      if (delta) m_LastSentState.swap(newState);
    }
  }
  if (!initials.empty()) {
    std::vector<uint8_t>& newState = scratch.state;
    const bool delta = IsReliableDelta();
    // Initial states are packed against an empty base, so the message stands on its own.
    const std::vector<uint8_t> empty;
    const unsigned scripts = scratch.scriptCalls;
    // The changed result is ignored because an initial state always goes out.
    PackState(stream, delta ? &newState : nullptr, delta ? &empty : nullptr, kInitialStateID);
    if (scripts != scratch.scriptCalls && !StillExists(id, this)) return;
    NetworkLog(level, kNetworkLogFull,
               NetworkFormat("Sending generic initial state update, broadcast %s, view ID '%s'\n", broadcastText,
                             NetworkViewID::ToString(m_ViewID).c_str()));
    for (const NetworkPlayerEntry* player : initials) {
      if (sendTo(*player, net::RELIABLE_ORDERED, "Sending initial state relay message through proxy, destination is %s"))
        continue;
      NetworkError(player->relayed ? "Failed to send relayed initial update" : "Failed to send initial update");
      SetInitialStateSent(static_cast<unsigned>(player->scopeIndex), false);
    }
    // In delta mode the initial state also becomes the base for later updates.
    if (delta) m_LastSentState.swap(newState);
  }
}

// An initial state clears the received base. A delta update that arrives before any initial state
// is dropped, since it has no base to decode against.
void NetworkView::UnpackState(net::BitStream& stream, const NetworkMessageInfoData& info, uint8_t messageID) {
  if (messageID == kInitialStateID) {
    m_InitialStateReceived = true;
    m_LastReceivedState.clear();
  } else if (IsReliableDelta() && !m_InitialStateReceived) {
    NetworkError(NetworkFormat("Received state update for view ID %s but no initial state has ever been sent. "
                               "Ignoring message.\n",
                               NetworkViewID::ToString(m_ViewID).c_str()));
    return;
  }
  Korvo::Component* observed = GetObserved();
  if (!observed) {
    NetworkPlainLog("Receiving state for an object whose network view exists but the observed object no longer exists");
    return;
  }
  // The decoded state goes into a local buffer. It becomes the base only after Serialize has run
  // and the view is known to still exist.
  std::vector<uint8_t> newState;
  const bool delta = IsReliableDelta();
  NetworkStatePacker packer(stream, delta ? &newState : nullptr,
                            delta && !m_LastReceivedState.empty() ? m_LastReceivedState.data() : nullptr,
                            delta ? static_cast<int>(m_LastReceivedState.size()) : 0, true);
  // Serialize takes a mutable reference, so the const info is copied.
  NetworkMessageInfoData copy = info;
  // Unlike sending, the existence check after Serialize is unconditional.
  const int id = GetInstanceID();
  const bool supported = Serialize(packer, copy, *observed);
  // A script's serializer may have destroyed the view.
  if (!StillExists(id, this)) return;
  if (!supported) {
    NetworkError("Network View synchronization error. Received packet but the observed class is not supported as a "
                 "synchronization type");
    return;
  }
  // What a short plain message did not carry keeps its current value.
  if (!packer.IsOk() && !delta)
    NetworkError(NetworkFormat("State update for view ID %s ended early; the values it did not carry are kept.",
                               NetworkViewID::ToString(m_ViewID).c_str()));
  NetworkLog(DebugLevel(), kNetworkLogFull,
             NetworkFormat("Received state update for view ID %s\n", NetworkViewID::ToString(m_ViewID).c_str()));
  // Stores the state just decoded as the base for the next delta.
  if (delta) m_LastReceivedState.swap(newState);
}
