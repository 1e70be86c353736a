#pragma once
// The built-in calls by which a client asks the server for another batch of
// view ids ("__RPCRequestViewIDBatch", no parameters) and the server answers
// with the batch number ("__RPCReceiveViewIDBatch", one big-endian int32).
// The handlers work through the lookups the network manager provides.
#include <string>

#include "Platform/Net/Peer.h"

class NetworkViewIDBatchAllocator;

extern const char* const kRequestViewIDBatchRPC;
extern const char* const kReceiveViewIDBatchRPC;

class NetworkViewIDBatchHost {
 public:
  virtual ~NetworkViewIDBatchHost() = default;
  // The connected player at the address, -1 when there is none.
  virtual int GetPlayerIDFromAddress(const net::SystemAddress& address) const = 0;
  virtual net::SystemAddress GetServerAddress() const = 0;
  virtual NetworkViewIDBatchAllocator& GetViewIDAllocator() = 0;
  virtual int GetDebugLevel() const = 0;
  // Sends a call: high priority, reliable ordered, channel 0, no timestamp.
  virtual bool SendRPC(const std::string& name, const net::BitStream& parameters,
                       const net::SystemAddress& address) = 0;
};

// Registers both handlers with the peer; each call reaches `host`.
void RegisterViewIDBatchCalls(net::Peer& peer, NetworkViewIDBatchHost& host);

// Server side of "__RPCRequestViewIDBatch".
void RPCRequestViewIDBatch(net::RPCParameters* call);
// Client side of "__RPCReceiveViewIDBatch".
void RPCReceiveViewIDBatch(net::RPCParameters* call);
