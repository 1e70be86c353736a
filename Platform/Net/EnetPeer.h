#pragma once
// The real peer: UDP through ENet, with ENet's reliable and sequenced
// channels beneath the library's reliability kinds, the handshake frames of
// PeerFrames.h on top of ENet's own connection, and unconnected pings as raw
// datagrams on the host's socket. A network thread services the host (acks,
// pings and retries go on while the main thread is busy, so a long frame
// drops no connection) and hands received messages to the main thread
// through a queue under a lock.
#include <functional>
#include <memory>
#include <string>

#include "Platform/Net/Peer.h"

namespace net {

class EnetPeer : public Peer {
 public:
  typedef std::function<void(const std::string&)> Reporter;

  explicit EnetPeer(Reporter reporter = Reporter());
  ~EnetPeer() override;

  bool Startup(uint16_t maxConnections, uint16_t port) override;
  uint16_t GetBoundPort() const override;
  bool Connect(const std::string& host, uint16_t port, const std::string& password, unsigned attempts,
               unsigned intervalMs) override;
  void Shutdown(unsigned blockMs, uint8_t orderingChannel = 0, PacketPriority priority = LOW_PRIORITY) override;
  bool IsActive() const override;
  bool Send(const uint8_t* data, size_t length, PacketPriority priority, PacketReliability reliability,
            uint8_t orderingChannel, const SystemAddress& address, bool broadcast) override;
  using Peer::Send;
  void CloseConnection(const SystemAddress& address, bool sendNotification, uint8_t orderingChannel = 0,
                       PacketPriority priority = LOW_PRIORITY) override;
  bool IsConnected(const SystemAddress& address) const override;
  std::vector<SystemAddress> GetConnectionList() const override;
  SystemAddress GetInternalID() const override;
  SystemAddress GetExternalID(const SystemAddress& target) const override;
  PeerGUID GetMyGUID() const override;
  PeerGUID GetGuidFromSystemAddress(const SystemAddress& address) const override;
  void SetOccasionalPing(bool on) override;
  int GetLastPing(const SystemAddress& address) const override;
  void Ping(const std::string& host, uint16_t port, bool onlyReplyOnAcceptingConnections) override;
  void SetTimeoutTime(unsigned timeoutMs) override;
  void SetIncomingPassword(const std::string& password) override;
  std::string GetIncomingPassword() const override;

 protected:
  std::unique_ptr<Packet> PopIncoming() override;

 private:
  struct State;
  std::unique_ptr<State> m_State;
};

}  // namespace net
