#pragma once
// The networking library's peer: one endpoint that listens, connects, sends
// and receives messages by reliability and channel, and calls remote
// procedures by name. Two implementations stand behind it: the real one over
// UDP (EnetPeer) and an in-process loopback twin with an explicit clock
// (LoopbackNetwork), chosen through the factory slot of Net.h.
//
// Threads: every operation is called from one thread (the engine's main
// thread); a real peer runs its own network thread behind them. Received
// messages are owned by the peer until DeallocatePacket.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Platform/Net/MessageIdentifiers.h"
#include "Platform/Net/SystemAddress.h"

namespace net {

class BitStream;
class Peer;

// One received message: its bytes (first byte the message id, or 27 and a
// 64-bit time before it), its sender and the sender's GUID.
struct Packet {
  SystemAddress systemAddress;
  PeerGUID guid;
  uint32_t length = 0;   // bytes
  uint32_t bitSize = 0;  // bits
  uint8_t* data = nullptr;
  std::vector<uint8_t> storage;

  void Assign(const uint8_t* bytes, size_t count);
};

// The record a remote procedure's handler is called with.
struct RPCParameters {
  const char* functionName = nullptr;
  const uint8_t* input = nullptr;  // the parameter bits, from bit 0 of input[0]
  uint32_t numberOfBitsOfData = 0;
  SystemAddress sender;
  uint64_t remoteTimestamp = 0;  // 0 without a timestamp
  Peer* recipient = nullptr;
  void* userData = nullptr;  // as registered
};

typedef void (*RPCFunction)(RPCParameters* parameters);

enum PluginReceiveResult { RR_STOP_PROCESSING_AND_DEALLOCATE, RR_CONTINUE_PROCESSING, RR_STOP_PROCESSING };

// An attachment that sees every received message before the caller and runs
// once per receive call (the NAT punch-through and type-detection clients).
class PeerPlugin {
 public:
  virtual ~PeerPlugin() = default;
  virtual void OnAttach(Peer& peer) { (void)peer; }
  virtual void OnDetach(Peer& peer) { (void)peer; }
  virtual void Update() {}
  virtual PluginReceiveResult OnReceive(Packet& packet) {
    (void)packet;
    return RR_CONTINUE_PROCESSING;
  }
};

class Peer {
 public:
  virtual ~Peer() = default;

  // Opens the peer for up to `maxConnections` connections on `port` (0: a
  // port the system chooses, read back with GetBoundPort). False when the
  // port cannot be bound or the peer is already started.
  virtual bool Startup(uint16_t maxConnections, uint16_t port) = 0;
  virtual uint16_t GetBoundPort() const = 0;
  // Starts connecting; the outcome arrives as a message (14, 15, 16, 18, 23).
  // `attempts` tries `intervalMs` apart. False when the host cannot be read
  // or the peer is not started.
  virtual bool Connect(const std::string& host, uint16_t port, const std::string& password, unsigned attempts = 12,
                       unsigned intervalMs = 500) = 0;
  // Closes every connection; with a block time the remote ends are told
  // (19) and the call waits up to that long for the notices to leave;
  // without one they find the connection lost (20).
  virtual void Shutdown(unsigned blockMs, uint8_t orderingChannel = 0, PacketPriority priority = LOW_PRIORITY) = 0;
  virtual bool IsActive() const = 0;

  // Sends to `address`, or with `broadcast` to every connection but that one.
  virtual bool Send(const uint8_t* data, size_t length, PacketPriority priority, PacketReliability reliability,
                    uint8_t orderingChannel, const SystemAddress& address, bool broadcast) = 0;
  bool Send(const BitStream& stream, PacketPriority priority, PacketReliability reliability, uint8_t orderingChannel,
            const SystemAddress& address, bool broadcast);

  // The next message, plug-ins first; remote procedure calls (11) are
  // dispatched to their handlers here and not returned.
  Packet* Receive();
  // The same, but every message is returned, calls included.
  Packet* ReceiveIgnoreRPC();
  void DeallocatePacket(Packet* packet);

  virtual void CloseConnection(const SystemAddress& address, bool sendNotification, uint8_t orderingChannel = 0,
                               PacketPriority priority = LOW_PRIORITY) = 0;
  virtual bool IsConnected(const SystemAddress& address) const = 0;
  // Connections established (handshake done), in the order they were made.
  virtual std::vector<SystemAddress> GetConnectionList() const = 0;
  // This peer's own address on its network (its interface and bound port).
  virtual SystemAddress GetInternalID() const = 0;
  // The address a remote peer sees, when known; else the internal one.
  virtual SystemAddress GetExternalID(const SystemAddress& target) const { (void)target; return GetInternalID(); }
  virtual PeerGUID GetMyGUID() const = 0;
  virtual PeerGUID GetGuidFromSystemAddress(const SystemAddress& address) const = 0;

  // The password a connecting peer must prove; empty accepts anybody.
  virtual void SetIncomingPassword(const std::string& password) { m_IncomingPassword = password; }
  virtual std::string GetIncomingPassword() const { return m_IncomingPassword; }
  // Security (encryption) is not modelled: these only record the wish.
  void DisableSecurity() { m_SecurityWanted = false; }
  bool IsSecurityWanted() const { return m_SecurityWanted; }

  virtual void SetOccasionalPing(bool on) = 0;
  // Round-trip time to a connection in milliseconds, -1 when unknown.
  virtual int GetLastPing(const SystemAddress& address) const = 0;
  // An unconnected ping; the answer arrives as 28 followed by the 64-bit
  // time the ping left (big-endian). With `onlyReplyOnAcceptingConnections`
  // a peer with no free connection does not answer.
  virtual void Ping(const std::string& host, uint16_t port, bool onlyReplyOnAcceptingConnections) = 0;
  // Drops connections that are silent for this long (ms).
  virtual void SetTimeoutTime(unsigned timeoutMs) = 0;
  // The library clock as this peer sees it (the twin's clock for the twin).
  virtual uint64_t GetTime() const { return GetTimeMS(); }

  void AttachPlugin(PeerPlugin* plugin);
  void DetachPlugin(PeerPlugin* plugin);

  // Remote procedure calls by name.
  void RegisterAsRemoteProcedureCall(const std::string& name, RPCFunction function, void* userData = nullptr);
  void UnregisterAsRemoteProcedureCall(const std::string& name);
  // Sends the call message (27 and the time first when `timestamp` is given).
  bool RPC(const std::string& name, const BitStream* parameters, PacketPriority priority,
           PacketReliability reliability, uint8_t orderingChannel, const SystemAddress& address, bool broadcast,
           const uint64_t* timestamp);
  // The same call message behind the relay header (134, `destination`), sent
  // to `relay`.
  bool RPCWithRelayHeader(const std::string& name, const BitStream* parameters, PacketPriority priority,
                          PacketReliability reliability, uint8_t orderingChannel, const SystemAddress& relay,
                          const SystemAddress& destination, const uint64_t* timestamp);
  // Runs the handler of one received call message; null on success, else
  // the reason it was not run.
  const char* HandleRPCPacket(const uint8_t* data, size_t length, const SystemAddress& sender);

 protected:
  // The next message from the transport (owned by the caller), or null.
  virtual std::unique_ptr<Packet> PopIncoming() = 0;

 private:
  struct Registration {
    RPCFunction function;
    void* userData;
  };
  Packet* ReceiveImpl(bool handleCalls);

  std::string m_IncomingPassword;
  bool m_SecurityWanted = false;
  std::vector<PeerPlugin*> m_Plugins;
  std::unordered_map<std::string, Registration> m_Calls;
  std::string m_LastError;
};

}  // namespace net
