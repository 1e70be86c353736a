// The network manager's side of state synchronisation: the view lists, the
// send pass and the receipt of state messages.
#include "Runtime/Network/NetworkLogging.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkSceneViewIDs.h"
#include "Runtime/Network/NetworkView.h"

// Unlinking first moves a view that is already linked, for example from the unsynchronised list to
// the synchronised one. It also keeps exactly one ID-map entry per linked view.
void NetworkManager::LinkView(NetworkView& view, bool synchronised) {
  UnlinkView(view);
  std::list<NetworkView*>& list = synchronised ? m_SyncViews : m_NonSyncViews;
  view.m_ListNode = list.insert(list.end(), &view);
  view.m_InList = true;
  view.m_ListIsSynchronised = synchronised;
  m_ViewsByID.emplace(view.GetViewID(), &view);
}

namespace {
// Several views may share an id, so only the entry pointing at this view is removed. If no entry
// matches, nothing happens.
void EraseByID(std::multimap<NetworkViewID, NetworkView*>& views, const NetworkViewID& id, NetworkView& view) {
  auto range = views.equal_range(id);
  for (auto it = range.first; it != range.second; ++it)
    if (it->second == &view) {
      views.erase(it);
      return;
    }
}
}  // namespace

// Call this after the id has changed, passing the old id: the map is keyed by the old one, and
// UnlinkView erases by the current id.
void NetworkManager::ViewIDChanged(NetworkView& view, const NetworkViewID& oldID) {
  if (!view.m_InList) return;
  EraseByID(m_ViewsByID, oldID, view);
  m_ViewsByID.emplace(view.GetViewID(), &view);
}

void NetworkManager::UnlinkView(NetworkView& view) {
  if (!view.m_InList) return;
  // The send pass goes on with the view after this one.
  if (view.m_ListIsSynchronised && m_PassNext == view.m_ListNode) ++m_PassNext;
  (view.m_ListIsSynchronised ? m_SyncViews : m_NonSyncViews).erase(view.m_ListNode);
  view.m_InList = false;
  // This erase uses the view's current id, so an earlier id change must already have gone through
  // ViewIDChanged.
  EraseByID(m_ViewsByID, view.GetViewID(), view);
}

void NetworkManager::LinkToAllViews(NetworkView& view) {
  // Linking twice does nothing, and the view keeps its first position.
  if (view.m_InAllViews) return;
  view.m_AllViewsNode = m_AllViews.insert(m_AllViews.end(), &view);
  view.m_InAllViews = true;
}

void NetworkManager::UnlinkFromAllViews(NetworkView& view) {
  if (!view.m_InAllViews) return;
  m_AllViews.erase(view.m_AllViewsNode);
  view.m_InAllViews = false;
}

std::vector<RegisteredViewID> NetworkManager::GetRegisteredViewIDs() const {
  std::vector<RegisteredViewID> ids;
  ids.reserve(m_AllViews.size());
  // Each pair records the view's id at the time of this call.
  for (const NetworkView* view : m_AllViews) ids.push_back({view, view->GetViewID()});
  return ids;
}

NetworkView* NetworkManager::ViewIDToNetworkView(const NetworkViewID& id) const {
  // A synchronised view first, as the lists are searched.
  NetworkView* unsynchronised = nullptr;
  const auto range = m_ViewsByID.equal_range(id);
  // If an id maps to an unsynchronised view and then a synchronised one, the synchronised view is
  // returned. Otherwise the first unsynchronised entry is used.
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second->m_ListIsSynchronised) return it->second;
    if (!unsynchronised) unsynchronised = it->second;
  }
  if (unsynchronised) return unsynchronised;
  NetworkError(NetworkFormat("View ID %s not found during lookup. Strange behaviour may occur",
                             NetworkViewID::ToString(id).c_str()));
  return nullptr;
}

// A server sends every synchronised view in an enabled group to that view's owner address. A
// client sends only the views it owns, and sends them to the server.
void NetworkManager::SendStatePass() {
  const net::SystemAddress own = m_Peer->GetInternalID();
  // A script's serializer may destroy any view, so the next one is kept
  // where unlinking moves it on.
  for (m_PassNext = m_SyncViews.begin(); m_PassNext != m_SyncViews.end();) {
    NetworkView& view = **m_PassNext;
    ++m_PassNext;
    // Views whose group is not in the send mask are skipped on both peer types.
    if (!GroupMaskHas(m_SendGroupMask, view.GetGroup())) continue;
    if (m_PeerType == kNetworkServer)
      view.SendState(view.GetOwnerAddress(), true);
    else if (m_PeerType == kNetworkClient && view.GetOwnerAddress() == own)
      view.SendState(m_ServerAddress, false);
  }
  // Outside a pass, m_PassNext is end(), which never equals a view's node, so UnlinkView leaves it
  // alone.
  m_PassNext = m_SyncViews.end();
}

void NetworkManager::ReceiveStateUpdate(const net::SystemAddress& sender) {
  // The message is parsed from its first byte.
  m_Scratch.ResetReadPointer();
  uint8_t id = 0;
  double timestamp = -1.0;
  NetworkViewID viewID;
  if (!m_Scratch.Read(id)) return;
  // An optional prefix carries a millisecond time before the real message id. For example, 1500
  // becomes timestamp 1.5; without the prefix the timestamp stays -1.
  if (id == net::ID_TIMESTAMP) {
    uint64_t time = 0;
    if (!m_Scratch.Read(time) || !m_Scratch.Read(id)) return;
    timestamp = static_cast<double>(time) / 1000.0;
  }
  // Only the two state message ids are accepted, and the view id must follow them.
  if ((id != NetworkView::kStateUpdateID && id != NetworkView::kInitialStateID) ||
      !NetworkViewID::Read(viewID, m_Scratch)) {
    NetworkError(NetworkFormat("Malformed state update from %s ignored.", sender.ToString().c_str()));
    return;
  }
  const int player = GetPlayerIDFromAddress(sender);
  NetworkView* view = ViewIDToNetworkView(viewID);
  if (!view) {
    NetworkError(NetworkFormat("Received state update for view id' %s' but the NetworkView doesn't exist",
                               NetworkViewID::ToString(viewID).c_str()));
    return;
  }
  if (!MayReceiveGroupFrom(sender, view->GetGroup())) {
    NetworkLog(m_DebugLevel, kNetworkLogInfo,
               NetworkFormat("Received state update for view '%s' and ignored it because the channel %d is disabled.\n",
                             NetworkViewID::ToString(viewID).c_str(), view->GetGroup()));
    return;
  }
  // A client accepts updates only for views whose owner address has a zero binary address, and
  // only from the server, or from the proxy when one is used.
  if (m_PeerType == kNetworkClient) {
    if (view->GetOwnerAddress().binaryAddress != 0) {
      NetworkError("State update for an object this players owns has been received. Packet was ignored.");
      return;
    }
    const net::SystemAddress server = m_UseProxy ? m_ProxyAddress : m_ServerAddress;
    if (sender != server) {
      NetworkError(NetworkFormat("State update was received from someone else than the server. Packet was ignored. "
                                 "Sender was %s",
                                 sender.ToString().c_str()));
      return;
    }
  } else if (m_PeerType == kNetworkServer && view->GetOwnerAddress() != sender) {
    // A client drives only the views it owns.
    NetworkError(NetworkFormat("State update for view ID %s from %s, which does not own it. Packet was ignored.",
                               NetworkViewID::ToString(viewID).c_str(), sender.ToString().c_str()));
    return;
  } else if (m_PeerType == kNetworkNotConnected) {
    return;
  }
  NetworkMessageInfoData info;
  info.timestamp = timestamp;
  info.sender = player;
  info.viewID = viewID;
  view->UnpackState(m_Scratch, info, id);
}
