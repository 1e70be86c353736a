/*
 * Registers and implements the two view-id batch calls. On the server, a request from a known
 * player allocates a batch and sends its number back to that sender. On the client, the reply is
 * accepted only when it parses as a non-negative int32, comes from the server address and the
 * allocator takes the batch. Both handlers find their host through the user data that registration
 * attaches, so RegisterViewIDBatchCalls must run with a host that outlives the peer's use of it.
 */
#include "Runtime/Network/NetworkViewIDBatchCalls.h"

#include <cstdio>

#include "Platform/Net/BitStream.h"
#include "Runtime/Network/NetworkLogging.h"
#include "Runtime/Network/NetworkViewIDAllocator.h"

const char* const kRequestViewIDBatchRPC = "__RPCRequestViewIDBatch";
const char* const kReceiveViewIDBatchRPC = "__RPCReceiveViewIDBatch";

void RegisterViewIDBatchCalls(net::Peer& peer, NetworkViewIDBatchHost& host) {
  peer.RegisterAsRemoteProcedureCall(kRequestViewIDBatchRPC, &RPCRequestViewIDBatch, &host);
  peer.RegisterAsRemoteProcedureCall(kReceiveViewIDBatchRPC, &RPCReceiveViewIDBatch, &host);
}

void RPCRequestViewIDBatch(net::RPCParameters* call) {
  NetworkViewIDBatchHost& host = *static_cast<NetworkViewIDBatchHost*>(call->userData);
  const int player = host.GetPlayerIDFromAddress(call->sender);
  if (player == -1) {
    NetworkError("Failed to send RPC batch to because he is not in the player list!");
    return;
  }
  NetworkViewIDBatchAllocator& allocator = host.GetViewIDAllocator();
  const int batch = allocator.AllocateBatch(player);
  if (batch < 0) return;  // refused and logged by the allocator
  net::BitStream parameters;
  parameters.Write(static_cast<int32_t>(batch));
  // The reply goes to call->sender, the address the request came from, not to an address derived
  // from the player number.
  if (host.SendRPC(kReceiveViewIDBatchRPC, parameters, call->sender)) {
    char text[128];
    std::snprintf(text, sizeof text, "Sent batch %d of size %d to %d\n", batch, allocator.GetBatchSize(), player);
    NetworkLog(host.GetDebugLevel(), kNetworkLogFull, text);
  } else {
    NetworkError("Failed to send RPC batch to client!");
  }
}

void RPCReceiveViewIDBatch(net::RPCParameters* call) {
  NetworkViewIDBatchHost& host = *static_cast<NetworkViewIDBatchHost*>(call->userData);
  net::BitStream parameters = net::BitStream::FromBits(call->input, call->numberOfBitsOfData);
  int32_t batch = 0;
  NetworkViewIDBatchAllocator& allocator = host.GetViewIDAllocator();
  // The conditions short-circuit in order: a failed read or a negative number is rejected before
  // the sender is checked, and AddBatch runs only for a reply from the server address, so a batch
  // from any other sender never reaches the allocator.
  if (parameters.Read(batch) && batch >= 0 && call->sender == host.GetServerAddress() &&
      allocator.AddBatch(static_cast<uint32_t>(batch))) {
    // Runs only after AddBatch accepted the batch.
    allocator.ReceivedBatchRequest();
  } else {
    NetworkError("Failed receiving RPC batch index");
  }
}
