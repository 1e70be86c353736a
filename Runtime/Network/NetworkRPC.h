#pragma once
// Remote procedure calls of scripts on network views. A call travels as the
// library's call by name; its parameter bits start with the view id and the
// mode (below), then the script arguments in the plain mode of the state
// packer. The scripting host finds and runs the method (NetworkRPCHost).
#include <cstdint>
#include <string>

#include "Platform/Net/BitStream.h"
#include "Runtime/Network/NetworkViewID.h"
#include "Runtime/Utilities/InstalledHost.h"

namespace net {
class Peer;
}
namespace Korvo {
class Component;
class GameObject;
}  // namespace Korvo
class NetworkView;

// The mode's low two bits say who runs a call; the bit of value 4 keeps it
// on the server for players who join later.
enum RPCMode {
  kRPCServer = 0,   // the server only
  kRPCOthers = 1,   // every peer but the sender
  kRPCAll = 2,      // every peer, the sender too
  kRPCTarget = 3,   // one chosen player
  kRPCBuffered = 4,
};
constexpr int kRPCNetworkInstantiateMode = kRPCAll | kRPCBuffered;
// The engine's own calls that make and remove objects on every peer.
extern const char* const kNetworkInstantiateRPC;
extern const char* const kNetworkDestroyRPC;
// Index of the instantiate call that means the whole game object.
constexpr uint8_t kInstantiateWholeObject = 255;
// Remove-buffered-calls message: int32 player, view id, int32 group mask.
constexpr uint8_t kRemoveRPCsID = 130;
// A server keeps at most this many buffered calls per sending player unless
// told otherwise (NetworkManager::SetMaxBufferedRPCsPerPlayer).
constexpr int kDefaultMaxBufferedRPCsPerPlayer = 100000;
// Longest string argument read from the wire, in characters.
constexpr uint32_t kMaxRPCStringLength = 4096;

// One call kept by the server, in arrival order.
struct BufferedRPC {
  std::string name;
  int32_t sender = -1;
  NetworkViewID viewID;
  int32_t group = 0;
  net::BitStream parameters;
};

// What a script call is told of its message.
struct RPCCallInfo {
  double timestamp = -1.0;  // seconds; -1 without a time
  int sender = -1;          // player id
  NetworkViewID viewID;
};

// The scripting host's side of script calls. Installed by:
// Runtime/Mono/NetworkRPCScripting.cpp (InstallNetworkRPCScripting).
class NetworkRPCHost {
 public:
  virtual ~NetworkRPCHost() = default;
  // The class of the components that calls are offered to (exactly, not
  // derived). Neutral: the script component's.
  virtual int GetScriptClassID() const;
  // Whether the script component has a method `name` that may be called:
  // -1 refused (logged, the call stops), 0 no such method, 1 yes.
  // Neutral: 0.
  virtual int CheckRPCAttribute(Korvo::Component& component, const std::string& name) {
    (void)component;
    (void)name;
    return 0;
  }
  // Reads the method's arguments from `arguments` (at their first bit) and
  // runs it; false, logged, when they do not match or the method threw.
  // Neutral: false.
  virtual bool InvokeRPC(Korvo::Component& component, const std::string& name, net::BitStream& arguments,
                         const RPCCallInfo& info) {
    (void)component;
    (void)name;
    (void)arguments;
    (void)info;
    return false;
  }
  // Tells the script component that its object was made by a network
  // instantiation ("OnNetworkInstantiate", its message info from `info`):
  // 1 told, 0 the script has no such method, -1 the script is missing.
  // Neutral: 0.
  virtual int CallNetworkInstantiate(Korvo::Component& component, const RPCCallInfo& info) {
    (void)component;
    (void)info;
    return 0;
  }
};
NetworkRPCHost& GetNetworkRPCHost();
void SetNetworkRPCHost(NetworkRPCHost* host);

// A method that scripts may call remotely: its name is registered on the
// network manager's peer now and on every peer a manager makes later.
void RegisterScriptRPCName(const std::string& name);
// Registers every name known so far on `peer` (a new manager's).
void RegisterScriptRPCNames(net::Peer& peer);
// Registers the handlers of the instantiate and destroy calls on `peer`.
void RegisterNetworkInstantiateCalls(net::Peer& peer);

// The head of a call's parameter bits. `target` is written (with a set relay
// flag) only for mode 3 with `relay`.
void WriteRPCHeader(net::BitStream& stream, const NetworkViewID& viewID, int mode, bool relay = false,
                    int32_t target = -1);

// Offers the call to the game object's script components in order: the
// first whose method runs ends it. `arguments` is rewound to
// `argumentsStart` for each. False when none ran it.
bool InvokeScriptRPC(Korvo::GameObject& gameObject, const std::string& name, net::BitStream& arguments,
                     uint32_t argumentsStart, const RPCCallInfo& info);
