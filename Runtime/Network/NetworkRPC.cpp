/*
 * Receives script calls from the peer library and runs them on network views. ReceiveRPC checks
 * that the sender may call, reads the header that WriteRPCHeader writes, forwards a relayed
 * targeted call to its player, finds the view and checks its group. It then lets the manager pass
 * the call on and buffer it, and hands the arguments to InvokeScriptRPC, which asks the installed
 * scripting host to find and run the method. Script method names are kept in one set, so a name
 * registered before any manager exists still reaches a later peer through RegisterScriptRPCNames.
 */
#include "Runtime/Network/NetworkRPC.h"

#include <set>

#include "Platform/Net/Peer.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Network/NetworkLogging.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"

namespace {

InstalledHost<NetworkRPCHost> g_RPCHost;

// Names of the script methods that carry the call attribute, for managers
// made after the scripts were read. Main thread only.
std::set<std::string>& ScriptRPCNames() {
  // Built on the first call and kept for the rest of the run; names are only ever added.
  static std::set<std::string>* names = new std::set<std::string>;
  return *names;
}

}  // namespace

int NetworkRPCHost::GetScriptClassID() const { return ClassID(MonoBehaviour); }

NetworkRPCHost& GetNetworkRPCHost() { return g_RPCHost.Get(); }
void SetNetworkRPCHost(NetworkRPCHost* host) { g_RPCHost.Set(host); }

void RegisterScriptRPCName(const std::string& name) {
  // A name already in the set stops here, so each name is registered on the current peer at most
  // once; with no manager yet it waits in the set for RegisterScriptRPCNames.
  if (!ScriptRPCNames().insert(name).second) return;
  if (NetworkManager* manager = GetNetworkManager())
    manager->GetPeer().RegisterAsRemoteProcedureCall(name, &NetworkView::ReceiveRPC);
}

void RegisterScriptRPCNames(net::Peer& peer) {
  for (const std::string& name : ScriptRPCNames()) peer.RegisterAsRemoteProcedureCall(name, &NetworkView::ReceiveRPC);
}

void WriteRPCHeader(net::BitStream& stream, const NetworkViewID& viewID, int mode, bool relay, int32_t target) {
  NetworkViewID::Write(viewID, stream);
  // The three mode bits go highest first: mode 7 writes 1,1,1 and mode 2 writes 0,1,0. ReceiveRPC
  // reads them back in the same order.
  stream.WriteBit((mode & 4) != 0);
  stream.WriteBit((mode & 2) != 0);
  stream.WriteBit((mode & 1) != 0);
  // Only the targeted modes (3 and 7) carry the relay bit; the target id follows just when that
  // bit is set.
  if ((mode & 3) != kRPCTarget) return;
  stream.WriteBit(relay);
  if (relay) stream.Write(target);
}

bool InvokeScriptRPC(Korvo::GameObject& gameObject, const std::string& name, net::BitStream& arguments,
                     uint32_t argumentsStart, const RPCCallInfo& info) {
  // A script may destroy its object or its siblings while it runs: the
  // object is found again by id before each component.
  const int objectID = gameObject.GetInstanceID();
  const std::string objectName = gameObject.GetName();
  NetworkRPCHost& host = GetNetworkRPCHost();
  const int scriptClassID = host.GetScriptClassID();
  bool found = false;
  // There is no end test in the loop header because the component count is read again from the
  // object found this round, since a script may have changed the object.
  for (int i = 0;; ++i) {
    Korvo::GameObject* object = dynamic_cast<Korvo::GameObject*>(IDToPointer(objectID));
    if (!object || i >= object->GetComponentCount()) break;
    if (object->GetComponentClassIDAtIndex(i) != scriptClassID) continue;
    Korvo::Component* component = object->GetComponentAtIndex(i);
    if (!component) continue;
    const int check = host.CheckRPCAttribute(*component, name);
    // A refusal ends the whole call at once, while a component without the method is passed over.
    if (check < 0) return false;
    if (check == 0) continue;
    found = true;
    // Each attempt starts from the first argument bit, since an earlier InvokeRPC that failed may
    // have read some of them.
    arguments.SetReadOffset(argumentsStart);
    if (host.InvokeRPC(*component, name, arguments, info)) return true;
  }
  // The error covers only the case where no script had the method; when some had it but none ran
  // it, the false return is all the caller gets.
  if (!found)
    NetworkError(NetworkFormat("RPC call failed because the function '%s' does not exist in any script attached to'%s'",
                               name.c_str(), objectName.c_str()),
                 objectID);
  return false;
}

void NetworkView::ReceiveRPC(net::RPCParameters* call) {
  NetworkManager* manager = GetNetworkManager();
  if (!manager || !call->functionName) return;
  const std::string name = call->functionName;
  const net::SystemAddress sender = call->sender;
  const int debugLevel = manager->GetDebugLevel();
  // A client takes calls only from its server (or the proxy it came through).
  if (manager->GetPeerType() == kNetworkClient && sender != manager->GetServerAddress() &&
      !(manager->GetUseProxy() && sender == manager->GetProxyAddress())) {
    NetworkError(NetworkFormat("RPC '%s' from %s ignored: a client takes calls only from its server", name.c_str(),
                               sender.ToString().c_str()));
    return;
  }
  // Every read below is checked, so a message too short for its header is logged and dropped.
  net::BitStream parameters = net::BitStream::FromBits(call->input, call->numberOfBitsOfData);
  NetworkViewID viewID;
  bool b4 = false, b2 = false, b1 = false;
  if (!NetworkViewID::Read(viewID, parameters) || !parameters.ReadBit(b4) || !parameters.ReadBit(b2) ||
      !parameters.ReadBit(b1)) {
    NetworkError(NetworkFormat("RPC '%s' from %s is too short to name its view", name.c_str(),
                               sender.ToString().c_str()));
    return;
  }
  // Rebuilt in the order WriteRPCHeader split it: bits 1,1,1 give 7, a buffered call for one
  // player.
  const int mode = (b4 ? 4 : 0) | (b2 ? 2 : 0) | (b1 ? 1 : 0);
  // The texts are only made when they are logged: this runs for every call.
  if (debugLevel >= kNetworkLogFull)
    NetworkLog(debugLevel, kNetworkLogFull,
               NetworkFormat("Received RPC '%s'- mode %d - sender %s", name.c_str(), mode & 3,
                             sender.ToString().c_str()));
  if ((mode & 3) == kRPCTarget) {
    bool relay = false;
    if (!parameters.ReadBit(relay)) {
      NetworkError(NetworkFormat("RPC '%s' from %s ends before its relay flag", name.c_str(), sender.ToString().c_str()));
      return;
    }
    if (relay) {
      int32_t target = -1;
      if (!parameters.Read(target)) {
        NetworkError(NetworkFormat("RPC '%s' from %s ends before its target", name.c_str(), sender.ToString().c_str()));
        return;
      }
      NetworkLog(debugLevel, kNetworkLogFull,
                 NetworkFormat("Relay RPC to specifc target - player ID %s", std::to_string(target).c_str()));
      net::BitStream relayed;
      // The forwarded copy keeps the view id and mode but clears the relay flag, so the receiving
      // player runs it instead of relaying it again; the unread bits, the arguments, follow
      // unchanged.
      WriteRPCHeader(relayed, viewID, mode, false);
      relayed.WriteFrom(parameters, parameters.GetNumberOfUnreadBits());
      // A relayed call ends here: the server itself neither runs nor buffers it.
      manager->RelayRPCToPlayer(name, relayed, target);
      return;
    }
  }
  // The header has been read by now, so this is where the arguments begin; for mode 3 that is just
  // after the relay bit.
  const uint32_t argumentsStart = parameters.GetReadOffset();
  NetworkView* view = manager->FindView(viewID);
  if (!view) {
    NetworkError(NetworkFormat("Could't invoke RPC function '%s' because the networkView '%s' doesn't exist",
                               name.c_str(), NetworkViewID::ToString(viewID).c_str()));
    return;
  }
  if (!manager->MayReceiveGroupFrom(sender, view->GetGroup())) {
    NetworkLog(debugLevel, kNetworkLogInfo,
               NetworkFormat("RPC %s is ignored since the group of the network view is disabled.", name.c_str()));
    return;
  }
  // A remote timestamp of 0 counts as no time and gives the script -1. Otherwise milliseconds
  // become seconds, so 1500 gives 1.5.
  const uint64_t* timestamp = call->remoteTimestamp ? &call->remoteTimestamp : nullptr;
  // ServerRelayRPC forwards the whole message with its header, so the stream is rewound to bit 0
  // first; InvokeScriptRPC finds the arguments again through argumentsStart.
  parameters.SetReadOffset(0);
  manager->ServerRelayRPC(name, mode, viewID, view->GetGroup(), timestamp, sender, parameters);
  Korvo::GameObject* gameObject = view->GetGameObjectPtr();
  if (!gameObject) return;
  RPCCallInfo info;
  info.timestamp = timestamp ? double(*timestamp) / 1000.0 : -1.0;
  info.sender = manager->GetPlayerIDFromAddress(sender);
  info.viewID = viewID;
  InvokeScriptRPC(*gameObject, name, parameters, argumentsStart, info);
}
