/*
 * Simulates a network of peers inside one process, driven by a virtual clock instead of sockets.
 * Each LoopbackPeer implements Peer by encoding the PeerFrames handshake, data and disconnect
 * frames and ping datagrams, then handing them to LoopbackNetwork::Transmit. Transmit stores each
 * one as a time-keyed event due at m_Now plus m_Latency, and may drop or delay it when it is
 * unreliable. RunDue delivers due events to the addressed peer's Deliver and runs every peer's
 * connect retries and loss timeouts. Advance walks the clock through each due time. Received
 * messages wait in each peer's m_Incoming until PopIncoming takes them in order.
 */
#include "Platform/Net/LoopbackNetwork.h"

#include <algorithm>
#include <array>
#include <deque>
#include <limits>

#include "Platform/Net/PeerFrames.h"

namespace net {

// Registered in the network's peer list by CreatePeer and unregistered in the destructor, so the
// network never calls a destroyed peer; the network must outlive its peers.
class LoopbackPeer : public Peer {
 public:
  LoopbackPeer(LoopbackNetwork& network, uint32_t host, uint32_t ip) : m_Network(network), m_Host(host) {
    m_Address.binaryAddress = ip;
    m_Address.port = 0;
    // The host counter sits in the low bits, so peers created by one network get distinct GUIDs.
    m_Guid = PeerGUID(0x4B56000000000000ull | host);
  }
  ~LoopbackPeer() override {
    // Shutdown with no block time orphans each established partner, which reports
    // ID_CONNECTION_LOST after its own timeout; removal afterwards stops further deliveries to
    // this object.
    Shutdown(0, 0, LOW_PRIORITY);
    m_Network.Remove(this);
  }

  bool Startup(uint16_t maxConnections, uint16_t port) override {
    if (m_Started) return false;
    // Port 0 picks 50000 plus the host number, e.g. host 3 binds 50003; startup fails if another
    // active peer already holds that address.
    const uint16_t chosen = port ? port : static_cast<uint16_t>(50000 + m_Host);
    SystemAddress wanted(m_Address.binaryAddress, chosen);
    if (m_Network.Find(wanted)) return false;
    m_Address = wanted;
    m_MaxConnections = maxConnections;
    m_Started = true;
    return true;
  }
  uint16_t GetBoundPort() const override { return m_Started ? m_Address.port : 0; }

  bool Connect(const std::string& host, uint16_t port, const std::string& password, unsigned attempts,
               unsigned intervalMs) override {
    SystemAddress target;
    if (!m_Started || !target.FromString(host, port)) return false;
    // When the host string has no ':' the port argument is forced onto the target.
    if (host.find(':') == std::string::npos) target.port = port;
    // An existing established connection produces a local ID_ALREADY_CONNECTED and no traffic.
    if (m_Connections.count(target) && m_Connections[target].established) {
      Queue(ID_ALREADY_CONNECTED, target, m_Connections[target].guid);
      return true;
    }
    Pending pending;
    pending.password = password;
    // Zero attempts or interval are clamped to 1; the first connect frame goes out on the next
    // RunDue because nextAttempt is now. A repeated Connect replaces the pending entry and its
    // challenge state.
    pending.attemptsLeft = attempts ? attempts : 1;
    pending.interval = intervalMs ? intervalMs : 1;
    pending.nextAttempt = m_Network.Now();
    m_Pending[target] = pending;
    return true;
  }

  void Shutdown(unsigned blockMs, uint8_t, PacketPriority) override {
    if (!m_Started) return;
    for (auto& [address, connection] : m_Connections) {
      if (!connection.established) continue;
      // With a nonzero block time a reliable disconnect frame lets the partner queue
      // ID_DISCONNECTION_NOTIFICATION; the time itself is never waited on.
      if (blockMs > 0)
        m_Network.Transmit(m_Address, address, EncodeDisconnectFrame(), true);
      else if (LoopbackPeer* other = m_Network.Find(address))
        other->Orphan(m_Address);
    }
    m_Connections.clear();
    m_Pending.clear();
    // Undelivered received messages are discarded too.
    m_Incoming.clear();
    m_Started = false;
  }
  bool IsActive() const override { return m_Started; }

  bool Send(const uint8_t* data, size_t length, PacketPriority, PacketReliability reliability,
            uint8_t orderingChannel, const SystemAddress& address, bool broadcast) override {
    if (!m_Started || length == 0) return false;
    // The one-shot failure set by the network is consumed by the next send, whatever its target.
    if (m_FailNextSend) {
      m_FailNextSend = false;
      return false;
    }
    bool sent = false;
    for (auto& [target, connection] : m_Connections) {
      // Connections with a loss timer running are skipped, as if the link were dead.
      if (!connection.established || connection.lossAt) continue;
      // Broadcast sends to every established connection except address; otherwise only to address.
      if (broadcast ? target == address : target != address) continue;
      const bool reliable = reliability != UNRELIABLE && reliability != UNRELIABLE_SEQUENCED;
      const bool sequenced = reliability == UNRELIABLE_SEQUENCED || reliability == RELIABLE_SEQUENCED;
      // The per-channel counter is pre-incremented, so the first sequence is 1 and beats the
      // receiver's initial 0.
      const uint8_t channel = orderingChannel % kNumberOfOrderedStreams;
      m_Network.Transmit(m_Address, target, EncodeDataFrame(data, length), reliable, sequenced, channel,
                         ++connection.sendSequence[channel]);
      sent = true;
    }
    // False when no connection matched.
    return sent;
  }

  void CloseConnection(const SystemAddress& address, bool sendNotification, uint8_t, PacketPriority) override {
    auto it = m_Connections.find(address);
    // An unknown address only cancels a pending attempt, silently.
    if (it == m_Connections.end()) {
      m_Pending.erase(address);
      return;
    }
    // Half-open entries are erased without telling the other side.
    if (it->second.established) {
      if (sendNotification)
        m_Network.Transmit(m_Address, address, EncodeDisconnectFrame(), true);
      else if (LoopbackPeer* other = m_Network.Find(address))
        other->Orphan(m_Address);
    }
    m_Connections.erase(it);
  }
  bool IsConnected(const SystemAddress& address) const override {
    auto it = m_Connections.find(address);
    return it != m_Connections.end() && it->second.established;
  }
  std::vector<SystemAddress> GetConnectionList() const override {
    // Sorting by the establishment counter lists connections in the order they were made, not map
    // order.
    std::vector<std::pair<uint64_t, SystemAddress>> ordered;
    for (const auto& [address, connection] : m_Connections)
      if (connection.established) ordered.push_back({connection.order, address});
    std::sort(ordered.begin(), ordered.end());
    std::vector<SystemAddress> list;
    for (const auto& entry : ordered) list.push_back(entry.second);
    return list;
  }
  SystemAddress GetInternalID() const override { return m_Address; }
  PeerGUID GetMyGUID() const override { return m_Guid; }
  PeerGUID GetGuidFromSystemAddress(const SystemAddress& address) const override {
    auto it = m_Connections.find(address);
    // Also returns the GUID of a half-open entry taken from its connect frame.
    return it == m_Connections.end() ? UNASSIGNED_PEER_GUID : it->second.guid;
  }
  // Connections always measure their round trip here.
  void SetOccasionalPing(bool) override {}
  int GetLastPing(const SystemAddress& address) const override {
    // A fixed round trip of twice the one-way latency; -1 when not connected.
    return IsConnected(address) ? static_cast<int>(2 * m_Network.m_Latency) : -1;
  }
  void Ping(const std::string& host, uint16_t port, bool onlyReplyOnAcceptingConnections) override {
    SystemAddress target;
    if (!m_Started || !target.FromString(host, port)) return;
    if (host.find(':') == std::string::npos) target.port = port;
    // Sent unreliable, so loss and reordering apply; the current time travels along so the reply
    // yields the round trip.
    m_Network.Transmit(m_Address, target,
                       EncodePingDatagram(onlyReplyOnAcceptingConnections ? kPingRequestIfOpen : kPingRequest,
                                          m_Network.Now()),
                       false);
  }
  // Read by Orphan when a loss timer starts, so a change affects only later losses.
  void SetTimeoutTime(unsigned timeoutMs) override { m_Timeout = timeoutMs ? timeoutMs : 1; }
  uint64_t GetTime() const override { return m_Network.Now(); }

  // The network's side.
  void FailNextSend() { m_FailNextSend = true; }
  // Starts the loss timer once; until it expires IsConnected still reports true, but the
  // connection neither sends nor accepts data.
  void Orphan(const SystemAddress& address) {
    auto it = m_Connections.find(address);
    if (it != m_Connections.end() && it->second.established && !it->second.lossAt)
      it->second.lossAt = m_Network.Now() + m_Timeout;
  }
  void Queue(uint8_t id, const SystemAddress& from, const PeerGUID& guid) {
    const uint8_t message[1] = {id};
    QueueMessage(message, 1, from, guid);
  }
  void QueueMessage(const uint8_t* data, size_t length, const SystemAddress& from, const PeerGUID& guid) {
    auto packet = std::make_unique<Packet>();
    packet->Assign(data, length);
    packet->systemAddress = from;
    packet->guid = guid;
    m_Incoming.push_back(std::move(packet));
  }

  // Ping datagrams are recognised first; anything else must decode as a frame.
  void Deliver(const LoopbackNetwork::Event& event) {
    PingKind kind;
    uint64_t time;
    if (DecodePingDatagram(event.bytes.data(), event.bytes.size(), kind, time)) {
      if (!m_Started) return;
      // A reply becomes a pong message for the application; a request is answered unless it asked
      // only when open and all slots are taken, e.g. max 2 with 2 established.
      if (kind == kPingReply) {
        const std::vector<uint8_t> pong = MakePongMessage(time);
        QueueMessage(pong.data(), pong.size(), event.from, UNASSIGNED_PEER_GUID);
      } else if (kind == kPingRequest || EstablishedCount() < m_MaxConnections) {
        m_Network.Transmit(m_Address, event.from, EncodePingDatagram(kPingReply, time), false);
      }
      return;
    }
    Frame frame;
    // A stopped peer ignores every frame.
    if (!m_Started || !DecodeFrame(event.bytes.data(), event.bytes.size(), frame)) return;
    switch (frame.type) {
      case kFrameData: {
        auto it = m_Connections.find(event.from);
        if (it == m_Connections.end() || !it->second.established || it->second.lossAt) return;
        // Sequenced data older than or equal to the newest seen on its channel is dropped, e.g.
        // after 5 arrives a late 4 is discarded.
        if (event.sequenced) {
          uint32_t& newest = it->second.receiveSequence[event.channel];
          if (event.sequence <= newest) return;
          newest = event.sequence;
        }
        QueueMessage(frame.payload, frame.payloadLength, event.from, it->second.guid);
        return;
      }
      // A fresh connect resets any half-open entry from the same address and issues a new random
      // nonce with the challenge.
      case kFrameConnect: {
        auto it = m_Connections.find(event.from);
        if (it != m_Connections.end() && it->second.established) {
          m_Network.Transmit(m_Address, event.from, EncodeRefusedFrame(ID_ALREADY_CONNECTED), true);
          return;
        }
        if (EstablishedCount() >= m_MaxConnections) {
          m_Network.Transmit(m_Address, event.from, EncodeRefusedFrame(ID_NO_FREE_INCOMING_CONNECTIONS), true);
          return;
        }
        Connection& connection = m_Connections[event.from];
        connection = Connection();
        connection.guid = frame.guid;
        RandomBytes(connection.nonce.data(), connection.nonce.size());
        m_Network.Transmit(m_Address, event.from, EncodeChallengeFrame(m_Guid, connection.nonce), true);
        return;
      }
      case kFrameChallenge: {
        auto it = m_Pending.find(event.from);
        // Challenges only count for an attempt this peer started.
        if (it == m_Pending.end()) return;
        it->second.challenged = true;
        it->second.remoteGuid = frame.guid;
        // The proof combines the password given to Connect with the challenger's nonce.
        m_Network.Transmit(m_Address, event.from,
                           EncodeResponseFrame(ComputePasswordProof(it->second.password, frame.nonce)), true);
        return;
      }
      case kFrameResponse: {
        auto it = m_Connections.find(event.from);
        if (it == m_Connections.end() || it->second.established) return;
        const std::string password = GetIncomingPassword();
        // An empty incoming password accepts any proof.
        if (!password.empty() && !ProofMatches(ComputePasswordProof(password, it->second.nonce), frame.proof)) {
          m_Connections.erase(it);
          m_Network.Transmit(m_Address, event.from, EncodeRefusedFrame(ID_INVALID_PASSWORD), true);
          return;
        }
        // Capacity is checked again because other handshakes may have completed since the connect
        // frame.
        if (EstablishedCount() >= m_MaxConnections) {
          m_Connections.erase(it);
          m_Network.Transmit(m_Address, event.from, EncodeRefusedFrame(ID_NO_FREE_INCOMING_CONNECTIONS), true);
          return;
        }
        it->second.established = true;
        it->second.order = ++m_ConnectionOrder;
        // The accepted frame carries the connecting side's address as seen here.
        m_Network.Transmit(m_Address, event.from, EncodeAcceptedFrame(event.from), true);
        Queue(ID_NEW_INCOMING_CONNECTION, event.from, it->second.guid);
        return;
      }
      case kFrameAccepted: {
        auto it = m_Pending.find(event.from);
        // An accepted frame without a prior challenge is ignored.
        if (it == m_Pending.end() || !it->second.challenged) return;
        Connection& connection = m_Connections[event.from];
        connection = Connection();
        connection.guid = it->second.remoteGuid;
        connection.established = true;
        connection.order = ++m_ConnectionOrder;
        m_Pending.erase(it);
        Queue(ID_CONNECTION_REQUEST_ACCEPTED, event.from, connection.guid);
        return;
      }
      case kFrameRefused: {
        // Refusals matter only while an attempt is pending; the reason byte becomes the queued
        // message id.
        if (!m_Pending.erase(event.from)) return;
        Queue(frame.reason, event.from, UNASSIGNED_PEER_GUID);
        return;
      }
      case kFrameDisconnect: {
        auto it = m_Connections.find(event.from);
        // Disconnects from unknown or half-open entries are ignored.
        if (it == m_Connections.end() || !it->second.established) return;
        const PeerGUID guid = it->second.guid;
        m_Connections.erase(it);
        Queue(ID_DISCONNECTION_NOTIFICATION, event.from, guid);
        return;
      }
    }
  }

  // Connection attempts and timeouts due at `now`; true when anything ran.
  bool RunTimers(uint64_t now) {
    bool ran = false;
    for (auto it = m_Pending.begin(); it != m_Pending.end();) {
      Pending& pending = it->second;
      if (pending.nextAttempt > now) {
        ++it;
        continue;
      }
      ran = true;
      // A failure is reported one interval after the last attempt, e.g. 2 attempts of 500 ms from
      // t=0 send at 0 and 500 and fail at 1000 unless accepted first.
      if (pending.attemptsLeft == 0) {
        const SystemAddress target = it->first;
        it = m_Pending.erase(it);
        Queue(ID_CONNECTION_ATTEMPT_FAILED, target, UNASSIGNED_PEER_GUID);
        continue;
      }
      --pending.attemptsLeft;
      pending.nextAttempt = now + pending.interval;
      m_Network.Transmit(m_Address, it->first, EncodeConnectFrame(m_Guid), true);
      ++it;
    }
    for (auto it = m_Connections.begin(); it != m_Connections.end();) {
      // A lossAt of 0 means no timer is running.
      if (it->second.lossAt && it->second.lossAt <= now) {
        const SystemAddress address = it->first;
        const PeerGUID guid = it->second.guid;
        it = m_Connections.erase(it);
        Queue(ID_CONNECTION_LOST, address, guid);
        ran = true;
      } else {
        ++it;
      }
    }
    return ran;
  }
  uint64_t NextTimer() const {
    // Maximum value when nothing is scheduled.
    uint64_t next = std::numeric_limits<uint64_t>::max();
    for (const auto& entry : m_Pending) next = std::min(next, entry.second.nextAttempt);
    for (const auto& entry : m_Connections)
      if (entry.second.lossAt) next = std::min(next, entry.second.lossAt);
    return next;
  }

 protected:
  std::unique_ptr<Packet> PopIncoming() override {
    if (m_Incoming.empty()) return nullptr;
    std::unique_ptr<Packet> packet = std::move(m_Incoming.front());
    m_Incoming.pop_front();
    return packet;
  }

 private:
  // Half-open while established is false: created by an incoming connect and waiting for the
  // response.
  struct Connection {
    PeerGUID guid;
    bool established = false;
    uint64_t order = 0;
    uint64_t lossAt = 0;
    std::array<uint8_t, kNonceSize> nonce{};
    uint32_t sendSequence[kNumberOfOrderedStreams] = {};
    uint32_t receiveSequence[kNumberOfOrderedStreams] = {};
  };
  // An outgoing attempt; erased on acceptance, refusal or failure.
  struct Pending {
    std::string password;
    unsigned attemptsLeft = 0;
    unsigned interval = 500;
    uint64_t nextAttempt = 0;
    bool challenged = false;
    PeerGUID remoteGuid;
  };
  // Half-open entries do not count against the connection limit.
  unsigned EstablishedCount() const {
    unsigned count = 0;
    for (const auto& entry : m_Connections) count += entry.second.established ? 1 : 0;
    return count;
  }

  LoopbackNetwork& m_Network;
  uint32_t m_Host;
  SystemAddress m_Address;
  PeerGUID m_Guid;
  bool m_Started = false;
  bool m_FailNextSend = false;
  unsigned m_MaxConnections = 0;
  unsigned m_Timeout = 10000;
  uint64_t m_ConnectionOrder = 0;
  std::map<SystemAddress, Connection> m_Connections;
  std::map<SystemAddress, Pending> m_Pending;
  std::deque<std::unique_ptr<Packet>> m_Incoming;
};

LoopbackNetwork::LoopbackNetwork() = default;
LoopbackNetwork::~LoopbackNetwork() = default;

std::unique_ptr<Peer> LoopbackNetwork::CreatePeer() {
  const uint32_t host = m_NextHost++;
  // A one-time address override is consumed here; otherwise the host number is combined with a
  // fixed prefix.
  const uint32_t ip = m_NextPeerIP ? m_NextPeerIP : 0x7F000000u | host;
  m_NextPeerIP = 0;
  auto peer = std::make_unique<LoopbackPeer>(*this, host, ip);
  m_Peers.push_back(peer.get());
  return peer;
}

void LoopbackNetwork::Remove(LoopbackPeer* peer) {
  m_Peers.erase(std::remove(m_Peers.begin(), m_Peers.end(), peer), m_Peers.end());
}

LoopbackPeer* LoopbackNetwork::Find(const SystemAddress& address) const {
  // Only started peers are found, so stopped peers receive nothing and a started peer cannot take
  // a bound address.
  for (LoopbackPeer* peer : m_Peers)
    if (peer->IsActive() && peer->GetInternalID() == address) return peer;
  return nullptr;
}

void LoopbackNetwork::SetUnreliableLoss(double probability, uint32_t seed) {
  m_Loss = probability;
  // Loss applies only to unreliable transmissions; the seed makes drops repeatable.
  m_LossRandom.seed(seed);
}

void LoopbackNetwork::SetUnreliableReorder(uint64_t spreadMilliseconds, uint32_t seed) {
  // Unreliable transmissions get an extra delay drawn uniformly from 0 to the spread inclusive.
  m_ReorderSpread = spreadMilliseconds;
  m_ReorderRandom.seed(seed);
}

void LoopbackNetwork::FailNextSend(const SystemAddress& from) {
  if (LoopbackPeer* peer = Find(from)) peer->FailNextSend();
}

void LoopbackNetwork::Sever(const SystemAddress& a, const SystemAddress& b) {
  // Each side reports ID_CONNECTION_LOST after its own timeout.
  if (LoopbackPeer* peer = Find(a)) peer->Orphan(b);
  if (LoopbackPeer* peer = Find(b)) peer->Orphan(a);
}

void LoopbackNetwork::Inject(const SystemAddress& to, const SystemAddress& from, const std::vector<uint8_t>& message) {
  // Skips frames, latency and handshake; the message is queued at once with no GUID.
  if (LoopbackPeer* peer = Find(to)) peer->QueueMessage(message.data(), message.size(), from, UNASSIGNED_PEER_GUID);
}

// Decoded by the target immediately, without latency, loss or reordering.
void LoopbackNetwork::DeliverRaw(const SystemAddress& to, const SystemAddress& from,
                                 const std::vector<uint8_t>& bytes) {
  Event event;
  event.from = from;
  event.to = to;
  event.bytes = bytes;
  if (LoopbackPeer* peer = Find(to)) peer->Deliver(event);
}

void LoopbackNetwork::Transmit(const SystemAddress& from, const SystemAddress& to, std::vector<uint8_t> bytes,
                               bool reliable, bool sequenced, uint8_t channel, uint32_t sequence) {
  // Captured before the loss decision, so dropped transmissions are recorded too.
  m_Captured.push_back({from, to, bytes});
  uint64_t at = m_Now + m_Latency;
  if (!reliable) {
    if (m_Loss > 0 && std::uniform_real_distribution<double>(0, 1)(m_LossRandom) < m_Loss) return;
    if (m_ReorderSpread) at += std::uniform_int_distribution<uint64_t>(0, m_ReorderSpread)(m_ReorderRandom);
  }
  Event event;
  event.from = from;
  event.to = to;
  event.bytes = std::move(bytes);
  event.reliable = reliable;
  event.sequenced = sequenced;
  event.channel = channel;
  event.sequence = sequence;
  Schedule(at, std::move(event));
}

void LoopbackNetwork::Schedule(uint64_t at, Event event) { m_Events.emplace(at, std::move(event)); }

bool LoopbackNetwork::RunDue() {
  bool ran = false;
  // Deliveries may schedule more at the same time (no latency): bounded rounds.
  for (int round = 0; round < 10000; ++round) {
    bool any = false;
    while (!m_Events.empty() && m_Events.begin()->first <= m_Now) {
      Event event = std::move(m_Events.begin()->second);
      m_Events.erase(m_Events.begin());
      if (LoopbackPeer* peer = Find(event.to)) peer->Deliver(event);
      any = true;
    }
    // A snapshot, plus a membership check per peer, keeps iteration valid if peers are removed
    // during delivery.
    const std::vector<LoopbackPeer*> peers = m_Peers;
    for (LoopbackPeer* peer : peers)
      if (std::find(m_Peers.begin(), m_Peers.end(), peer) != m_Peers.end() && peer->RunTimers(m_Now)) any = true;
    if (!any) break;
    ran = true;
  }
  return ran;
}

uint64_t LoopbackNetwork::NextDue() const {
  // Combines the earliest event with every peer's earliest timer.
  uint64_t next = m_Events.empty() ? std::numeric_limits<uint64_t>::max() : m_Events.begin()->first;
  for (const LoopbackPeer* peer : m_Peers) next = std::min(next, peer->NextTimer());
  return next;
}

void LoopbackNetwork::Pump() { RunDue(); }

// Stepping to each due time fires timers at their exact moments, e.g. from 0 with a retry due at
// 500, Advance(1000) runs at 0, 500 and 1000.
void LoopbackNetwork::Advance(uint64_t milliseconds) {
  const uint64_t target = m_Now + milliseconds;
  RunDue();
  for (;;) {
    const uint64_t next = NextDue();
    if (next > target) break;
    // Keeps the clock from moving backwards when something is already overdue.
    m_Now = std::max(m_Now, next);
    RunDue();
  }
  m_Now = target;
  RunDue();
}

}  // namespace net
