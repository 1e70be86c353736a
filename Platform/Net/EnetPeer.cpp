/*
 * Implements the Peer interface on an ENet host serviced by a background thread. Most public calls
 * and each service pass hold the one mutex in State, which keeps a map from ENet peers to
 * Connection records and a queue of incoming Packets that PopIncoming drains. A connection is
 * usable only after a handshake carried in frames on channel 0: the connector sends its GUID, the
 * acceptor answers with a nonce challenge, the connector returns a password proof, and the
 * acceptor replies Accepted or Refused. Ping datagrams bypass ENet through an intercept hook.
 */
#include "Platform/Net/EnetPeer.h"

#include <arpa/inet.h>
#include <enet/enet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "Platform/Net/BitStream.h"
#include "Platform/Net/PeerFrames.h"

namespace net {

namespace {

// Channels 0..31 carry the reliable kinds, 32..63 the unreliable ones, so an
// unreliable message never waits behind a lost reliable one.
constexpr size_t kEnetChannels = 2 * kNumberOfOrderedStreams;
// Peer slots beyond the connection limit, for refusing politely and for
// this peer's own outgoing connections.
constexpr size_t kSparePeers = 8;
// Sent as the disconnect data by a closing side; a DISCONNECT event carrying it is reported as a
// notification, anything else as a lost connection.
constexpr enet_uint32 kGracefulDisconnect = 0x4B56;
// 4 MiB: the largest message Send accepts and the host's packet size limit.
constexpr size_t kMaximumMessageSize = 4u << 20;
// Cap on data held per connection while it waits for acceptance; further messages are dropped.
constexpr size_t kMaximumEarlyMessages = 4096;

// call_once runs enet_initialize once per process, even when several peers start on different
// threads.
void EnsureEnetInitialized() {
  static std::once_flag once;
  std::call_once(once, [] { enet_initialize(); });
}

// ENet keeps hosts in network byte order; SystemAddress holds host order.
SystemAddress FromEnet(const ENetAddress& address) { return SystemAddress(ntohl(address.host), address.port); }

ENetAddress ToEnet(const SystemAddress& address) {
  ENetAddress out;
  out.host = htonl(address.binaryAddress);
  out.port = address.port;
  return out;
}

uint32_t FirstInterfaceAddress() {
  uint32_t found = 0x7F000001u;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return found;
  for (ifaddrs* it = list; it; it = it->ifa_next) {
    if (!it->ifa_addr || it->ifa_addr->sa_family != AF_INET) continue;
    const uint32_t address = ntohl(reinterpret_cast<sockaddr_in*>(it->ifa_addr)->sin_addr.s_addr);
    if ((address >> 24) != 127) {
      found = address;
      break;
    }
  }
  freeifaddrs(list);
  return found;
}

}  // namespace

struct EnetPeer::State {
  // Incoming links move AwaitConnect, Challenged, Established; outgoing ones Outgoing, Answered,
  // Established. Closing marks a link being torn down, whose frames and disconnect then queue
  // nothing.
  enum Stage { kAwaitConnect, kChallenged, kOutgoing, kAnswered, kEstablished, kClosing };
  struct Connection {
    SystemAddress address;
    PeerGUID guid;
    Stage stage = kAwaitConnect;
    std::array<uint8_t, kNonceSize> nonce{};
    std::string password;  // outgoing, until the challenge is answered
    // Deadline in GetTimeMS() milliseconds for finishing the handshake; Service drops the
    // connection once it passes.
    uint64_t failAt = 0;
    // Position in establishment order, used to sort GetConnectionList.
    uint64_t order = 0;
    std::vector<std::vector<uint8_t>> early;  // data that overtook the acceptance
  };

  Reporter report;
  mutable std::mutex mutex;
  ENetHost* host = nullptr;
  std::thread thread;
  std::atomic<bool> running{false};
  PeerGUID guid;
  uint16_t maxConnections = 0;
  unsigned timeoutMs = 10000;
  uint64_t order = 0;
  std::string incomingPassword;
  SystemAddress seenAs;
  std::map<ENetPeer*, Connection> connections;
  std::deque<std::unique_ptr<Packet>> incoming;

  // Set only while Service runs, so the static Intercept callback, which receives just the
  // ENetHost, can reach this State.
  static thread_local State* servicing;

  Connection* Find(const SystemAddress& address, ENetPeer** peer = nullptr) {
    for (auto& [p, c] : connections)
      if (c.address == address) {
        if (peer) *peer = p;
        return &c;
      }
    return nullptr;
  }
  // Counts established links only; handshakes in progress take no slot until they finish.
  unsigned Established() const {
    unsigned n = 0;
    for (const auto& entry : connections) n += entry.second.stage == kEstablished ? 1 : 0;
    return n;
  }
  void Queue(const uint8_t* data, size_t length, const SystemAddress& from, const PeerGUID& sender) {
    auto packet = std::make_unique<Packet>();
    packet->Assign(data, length);
    packet->systemAddress = from;
    packet->guid = sender;
    incoming.push_back(std::move(packet));
  }
  void QueueId(uint8_t id, const SystemAddress& from, const PeerGUID& sender) { Queue(&id, 1, from, sender); }
  // A packet ENet would not queue is destroyed here, since it was never handed over.
  static void SendFrame(ENetPeer* peer, const std::vector<uint8_t>& frame, uint8_t channel, enet_uint32 flags) {
    ENetPacket* packet = enet_packet_create(frame.data(), frame.size(), flags);
    if (packet && enet_peer_send(peer, channel, packet) != 0) enet_packet_destroy(packet);
  }
  // Sets ENet's minimum and maximum timeout both to ms, with the default retry limit.
  void ApplyTimeout(ENetPeer* peer, unsigned ms) const { enet_peer_timeout(peer, 0, ms, ms); }

  void OnFrame(ENetPeer* peer, Connection& c, const uint8_t* data, size_t length) {
    Frame frame;
    if (!DecodeFrame(data, length, frame)) return;
    switch (frame.type) {
      case kFrameData:
        if (c.stage == kEstablished) {
          Queue(frame.payload, frame.payloadLength, c.address, c.guid);
        } else if (c.stage == kAnswered && c.early.size() < kMaximumEarlyMessages) {
          c.early.emplace_back(frame.payload, frame.payload + frame.payloadLength);
        }
        return;
      case kFrameConnect: {
        if (c.stage != kAwaitConnect) return;
        // A GUID already established on another connection is refused, so the same peer cannot
        // connect twice.
        for (const auto& entry : connections)
          if (entry.second.stage == kEstablished && entry.second.guid == frame.guid) {
            Refuse(peer, ID_ALREADY_CONNECTED);
            return;
          }
        if (Established() >= maxConnections) {
          Refuse(peer, ID_NO_FREE_INCOMING_CONNECTIONS);
          return;
        }
        // A fresh random nonce per attempt; the response must prove the password against this
        // nonce.
        c.guid = frame.guid;
        RandomBytes(c.nonce.data(), c.nonce.size());
        c.stage = kChallenged;
        SendFrame(peer, EncodeChallengeFrame(guid, c.nonce), 0, ENET_PACKET_FLAG_RELIABLE);
        return;
      }
      case kFrameChallenge:
        if (c.stage != kOutgoing) return;
        c.guid = frame.guid;
        c.stage = kAnswered;
        SendFrame(peer, EncodeResponseFrame(ComputePasswordProof(c.password, frame.nonce)), 0,
                  ENET_PACKET_FLAG_RELIABLE);
        // Cleared once the proof is sent, so the password is not kept for the connection's life.
        c.password.clear();
        return;
      case kFrameResponse:
        if (c.stage != kChallenged) return;
        // With no incoming password set, any proof is accepted.
        if (!incomingPassword.empty() &&
            !ProofMatches(ComputePasswordProof(incomingPassword, c.nonce), frame.proof)) {
          Refuse(peer, ID_INVALID_PASSWORD);
          return;
        }
        // Capacity is checked again because other links may have been established since the
        // challenge.
        if (Established() >= maxConnections) {
          Refuse(peer, ID_NO_FREE_INCOMING_CONNECTIONS);
          return;
        }
        c.stage = kEstablished;
        c.order = ++order;
        ApplyTimeout(peer, timeoutMs);
        // Accepted tells the connector the address this side sees it from, which becomes its
        // external ID.
        SendFrame(peer, EncodeAcceptedFrame(c.address), 0, ENET_PACKET_FLAG_RELIABLE);
        QueueId(ID_NEW_INCOMING_CONNECTION, c.address, c.guid);
        return;
      case kFrameAccepted: {
        if (c.stage != kAnswered) return;
        c.stage = kEstablished;
        c.order = ++order;
        seenAs = frame.address;
        ApplyTimeout(peer, timeoutMs);
        QueueId(ID_CONNECTION_REQUEST_ACCEPTED, c.address, c.guid);
        for (const std::vector<uint8_t>& message : c.early) Queue(message.data(), message.size(), c.address, c.guid);
        c.early.clear();
        return;
      }
      case kFrameRefused:
        // Only the connecting side acts on a refusal; the reason byte is queued as the message id.
        if (c.stage != kOutgoing && c.stage != kAnswered) return;
        QueueId(frame.reason, c.address, c.guid);
        connections.erase(peer);
        // The record is erased first, and a reset peer produces no DISCONNECT event, so no second
        // failure is reported.
        enet_peer_reset(peer);
        return;
      case kFrameDisconnect:
        return;
    }
  }

  void Refuse(ENetPeer* peer, uint8_t reason) {
    SendFrame(peer, EncodeRefusedFrame(reason), 0, ENET_PACKET_FLAG_RELIABLE);
    // Closing makes later frames and the eventual DISCONNECT event queue nothing; disconnect_later
    // lets the queued refusal go out before the disconnect.
    connections[peer].stage = kClosing;
    enet_peer_disconnect_later(peer, 0);
  }

  void OnEvent(const ENetEvent& event) {
    switch (event.type) {
      case ENET_EVENT_TYPE_CONNECT: {
        auto it = connections.find(event.peer);
        // For an outgoing link the ENet connection is up, so the handshake starts; an unknown peer
        // is a new incoming link, recorded in AwaitConnect with a deadline.
        if (it != connections.end() && it->second.stage == kOutgoing) {
          SendFrame(event.peer, EncodeConnectFrame(guid), 0, ENET_PACKET_FLAG_RELIABLE);
        } else if (it == connections.end()) {
          Connection c;
          c.address = FromEnet(event.peer->address);
          c.failAt = GetTimeMS() + timeoutMs;  // a handshake that never comes frees the slot
          connections[event.peer] = c;
          ApplyTimeout(event.peer, timeoutMs);
        }
        return;
      }
      case ENET_EVENT_TYPE_RECEIVE: {
        auto it = connections.find(event.peer);
        // Frames from peers without a record are dropped; the packet is destroyed in every case,
        // since the receiver owns it.
        if (it != connections.end()) OnFrame(event.peer, it->second, event.packet->data, event.packet->dataLength);
        enet_packet_destroy(event.packet);
        return;
      }
      case ENET_EVENT_TYPE_DISCONNECT: {
        auto it = connections.find(event.peer);
        if (it == connections.end()) return;
        // Copied because erasing invalidates the reference.
        const Connection c = it->second;
        connections.erase(it);
        // Established links report a notification or a loss by the disconnect data, pending
        // outgoing attempts report a failed attempt, and incoming handshakes and closing links end
        // silently.
        if (c.stage == kEstablished)
          QueueId(event.data == kGracefulDisconnect ? ID_DISCONNECTION_NOTIFICATION : ID_CONNECTION_LOST, c.address,
                  c.guid);
        else if (c.stage == kOutgoing || c.stage == kAnswered)
          QueueId(ID_CONNECTION_ATTEMPT_FAILED, c.address, c.guid);
        return;
      }
      case ENET_EVENT_TYPE_NONE:
        return;
    }
  }

  void Service() {
    // Published for Intercept, which ENet calls from inside enet_host_service.
    servicing = this;
    ENetEvent event;
    while (enet_host_service(host, &event, 0) > 0) OnEvent(event);
    const uint64_t now = GetTimeMS();
    // Handshakes past their deadline are dropped, and only outgoing ones queue a failure for the
    // caller; established and closing links are left to ENet's own timeout.
    for (auto it = connections.begin(); it != connections.end();) {
      const Stage stage = it->second.stage;
      if ((stage == kOutgoing || stage == kAnswered) && it->second.failAt <= now) {
        QueueId(ID_CONNECTION_ATTEMPT_FAILED, it->second.address, it->second.guid);
        enet_peer_reset(it->first);
        it = connections.erase(it);
      } else if ((stage == kAwaitConnect || stage == kChallenged) && it->second.failAt <= now) {
        enet_peer_reset(it->first);
        it = connections.erase(it);
      } else {
        ++it;
      }
    }
    // Sends the frames queued while handling events, such as challenges and refusals.
    enet_host_flush(host);
    servicing = nullptr;
  }

  // Called by ENet for each received datagram before protocol handling; returning 1 consumes it, 0
  // lets ENet parse it. A reply becomes a pong message for the caller; a plain request is always
  // answered with the echoed time, the if-open kind only while an established slot is free.
  static int Intercept(ENetHost* enetHost, ENetEvent*) {
    State* self = servicing;
    PingKind kind;
    uint64_t time;
    if (!self || !DecodePingDatagram(enetHost->receivedData, enetHost->receivedDataLength, kind, time)) return 0;
    const SystemAddress from = FromEnet(enetHost->receivedAddress);
    if (kind == kPingReply) {
      const std::vector<uint8_t> pong = MakePongMessage(time);
      self->Queue(pong.data(), pong.size(), from, UNASSIGNED_PEER_GUID);
    } else if (kind == kPingRequest || self->Established() < self->maxConnections) {
      const std::vector<uint8_t> reply = EncodePingDatagram(kPingReply, time);
      ENetBuffer buffer;
      buffer.data = const_cast<uint8_t*>(reply.data());
      buffer.dataLength = reply.size();
      enet_socket_send(enetHost->socket, &enetHost->receivedAddress, &buffer, 1);
    }
    return 1;
  }

  // Each pass services under the lock, then waits up to 2 ms for socket input with the lock
  // released, so callers can take the mutex between passes.
  void Run() {
    while (running.load()) {
      {
        std::lock_guard<std::mutex> lock(mutex);
        Service();
      }
      enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE;
      enet_socket_wait(host->socket, &condition, 2);
    }
  }
};

thread_local EnetPeer::State* EnetPeer::State::servicing = nullptr;

EnetPeer::EnetPeer(Reporter reporter) : m_State(std::make_unique<State>()) {
  m_State->report = std::move(reporter);
  uint64_t g = 0;
  RandomBytes(reinterpret_cast<uint8_t*>(&g), sizeof g);
  // An all-ones draw is replaced by 1.
  m_State->guid = PeerGUID(g == ~0ull ? 1 : g);
}

// With blockMs 0, every connection is reset at once, without notifications.
EnetPeer::~EnetPeer() { Shutdown(0, 0, LOW_PRIORITY); }

bool EnetPeer::Startup(uint16_t maxConnections, uint16_t port) {
  State& s = *m_State;
  // Fails when already started; after Shutdown the host is null and it can start again.
  if (s.host) return false;
  EnsureEnetInitialized();
  ENetAddress address;
  address.host = ENET_HOST_ANY;
  address.port = port;
  // Connection slots plus spares, capped by ENet's peer id limit.
  const size_t peers = std::min<size_t>(static_cast<size_t>(maxConnections) + kSparePeers, ENET_PROTOCOL_MAXIMUM_PEER_ID);
  ENetHost* host = enet_host_create(&address, peers, kEnetChannels, 0, 0);
  if (!host) {
    if (s.report) s.report("Could not open a network socket on port " + std::to_string(port));
    return false;
  }
  // Routes raw datagrams through Intercept so ping traffic never reaches ENet's protocol handling.
  host->intercept = &State::Intercept;
  host->maximumPacketSize = kMaximumMessageSize;
  s.host = host;
  s.maxConnections = maxConnections;
  s.running = true;
  // The thread holds a reference to State, which outlives it because Shutdown joins the thread
  // before the peer is gone.
  s.thread = std::thread([&s] { s.Run(); });
  return true;
}

uint16_t EnetPeer::GetBoundPort() const {
  std::lock_guard<std::mutex> lock(m_State->mutex);
  return m_State->host ? m_State->host->address.port : 0;
}

bool EnetPeer::Connect(const std::string& hostName, uint16_t port, const std::string& password, unsigned attempts,
                       unsigned intervalMs) {
  State& s = *m_State;
  SystemAddress target;
  // Dotted addresses parse directly; other names go through ENet's resolver before the lock is
  // taken, so a slow lookup does not stall the service thread.
  if (!target.FromString(hostName, port)) {
    ENetAddress resolved;
    if (enet_address_set_host(&resolved, hostName.c_str()) != 0) return false;
    target = SystemAddress(ntohl(resolved.host), port);
  }
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.host) return false;
  // Any existing record blocks a new attempt: true with an ALREADY_CONNECTED message when
  // established, false while a handshake or close is pending.
  if (State::Connection* c = s.Find(target)) {
    if (c->stage == State::kEstablished) s.QueueId(ID_ALREADY_CONNECTED, target, c->guid);
    return c->stage == State::kEstablished;
  }
  const ENetAddress address = ToEnet(target);
  ENetPeer* peer = enet_host_connect(s.host, &address, kEnetChannels, 0);
  if (!peer) return false;
  // Attempts and interval count at least 1 each; 5 attempts at 500 ms give a 2500 ms deadline,
  // used for both the handshake and ENet's timeout.
  const unsigned window = std::max(1u, attempts) * std::max(1u, intervalMs);
  State::Connection c;
  c.address = target;
  c.stage = State::kOutgoing;
  c.password = password;
  c.failAt = GetTimeMS() + window;
  s.connections[peer] = c;
  s.ApplyTimeout(peer, window);
  // Flushed so the connect goes out without waiting for the next service pass.
  enet_host_flush(s.host);
  return true;
}

void EnetPeer::Shutdown(unsigned blockMs, uint8_t, PacketPriority) {
  State& s = *m_State;
  if (!s.host) return;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    // With blockMs above 0, established links are disconnected gracefully and stay Closing until
    // their DISCONNECT event removes them; every other record is reset and erased.
    for (auto it = s.connections.begin(); it != s.connections.end();) {
      if (blockMs > 0 && it->second.stage == State::kEstablished) {
        enet_peer_disconnect(it->first, kGracefulDisconnect);
        it->second.stage = State::kClosing;
        ++it;
      } else {
        enet_peer_reset(it->first);
        it = s.connections.erase(it);
      }
    }
    enet_host_flush(s.host);
  }
  // Waits up to blockMs, polling every 2 ms with the lock released so the service thread can
  // process the disconnects.
  const uint64_t deadline = GetTimeMS() + blockMs;
  while (GetTimeMS() < deadline) {
    {
      std::lock_guard<std::mutex> lock(s.mutex);
      if (s.connections.empty()) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // The thread is stopped and joined before the host is destroyed, so no service pass touches a
  // freed host.
  s.running = false;
  if (s.thread.joinable()) s.thread.join();
  std::lock_guard<std::mutex> lock(s.mutex);
  for (auto& entry : s.connections) enet_peer_reset(entry.first);
  s.connections.clear();
  enet_host_destroy(s.host);
  s.host = nullptr;
  s.incoming.clear();
  s.seenAs = SystemAddress();
}

bool EnetPeer::IsActive() const {
  std::lock_guard<std::mutex> lock(m_State->mutex);
  return m_State->host != nullptr;
}

bool EnetPeer::Send(const uint8_t* data, size_t length, PacketPriority, PacketReliability reliability,
                    uint8_t orderingChannel, const SystemAddress& address, bool broadcast) {
  State& s = *m_State;
  // Empty and oversized messages are refused before the lock is taken.
  if (length == 0 || length > kMaximumMessageSize) return false;
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.host) return false;
  // Reliable kinds map to ENet's reliable flag, UNRELIABLE to unsequenced, and the remaining kinds
  // to plain unreliable packets, which ENet sequences.
  const bool reliable = reliability == RELIABLE || reliability == RELIABLE_ORDERED || reliability == RELIABLE_SEQUENCED;
  const enet_uint32 flags = reliable ? ENET_PACKET_FLAG_RELIABLE
                                     : (reliability == UNRELIABLE ? ENET_PACKET_FLAG_UNSEQUENCED : 0);
  // Ordering channel 5 goes to channel 5 when reliable and to 5 + kNumberOfOrderedStreams when
  // not; larger channels wrap modulo kNumberOfOrderedStreams.
  const uint8_t channel = static_cast<uint8_t>(orderingChannel % kNumberOfOrderedStreams +
                                               (reliable ? 0 : kNumberOfOrderedStreams));
  const std::vector<uint8_t> frame = EncodeDataFrame(data, length);
  bool sent = false;
  for (auto& [peer, c] : s.connections) {
    if (c.stage != State::kEstablished) continue;
    // Broadcast sends to every established link except address; otherwise only address receives.
    if (broadcast ? c.address == address : c.address != address) continue;
    // One packet per recipient; the result is true when at least one was queued.
    ENetPacket* packet = enet_packet_create(frame.data(), frame.size(), flags);
    if (!packet) continue;
    if (enet_peer_send(peer, channel, packet) != 0) {
      enet_packet_destroy(packet);
      continue;
    }
    sent = true;
  }
  if (sent) enet_host_flush(s.host);
  return sent;
}

void EnetPeer::CloseConnection(const SystemAddress& address, bool sendNotification, uint8_t, PacketPriority) {
  State& s = *m_State;
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.host) return;
  ENetPeer* peer = nullptr;
  State::Connection* c = s.Find(address, &peer);
  if (!c) return;
  // Graceful only for an established link with notification asked; otherwise the record is reset
  // and erased at once, and nothing is queued for the caller.
  if (sendNotification && c->stage == State::kEstablished) {
    enet_peer_disconnect(peer, kGracefulDisconnect);
    c->stage = State::kClosing;
  } else {
    enet_peer_reset(peer);
    s.connections.erase(peer);
  }
  enet_host_flush(s.host);
}

bool EnetPeer::IsConnected(const SystemAddress& address) const {
  std::lock_guard<std::mutex> lock(m_State->mutex);
  const State::Connection* c = m_State->Find(address);
  return c && c->stage == State::kEstablished;
}

std::vector<SystemAddress> EnetPeer::GetConnectionList() const {
  std::lock_guard<std::mutex> lock(m_State->mutex);
  std::vector<std::pair<uint64_t, SystemAddress>> ordered;
  for (const auto& entry : m_State->connections)
    if (entry.second.stage == State::kEstablished) ordered.push_back({entry.second.order, entry.second.address});
  // Sorted by establishment order, oldest first.
  std::sort(ordered.begin(), ordered.end());
  std::vector<SystemAddress> list;
  for (const auto& entry : ordered) list.push_back(entry.second);
  return list;
}

SystemAddress EnetPeer::GetInternalID() const {
  std::lock_guard<std::mutex> lock(m_State->mutex);
  if (!m_State->host) return UNASSIGNED_SYSTEM_ADDRESS;
  const ENetAddress& bound = m_State->host->address;
  // When bound to all interfaces, the first non-loopback IPv4 address is reported instead.
  const uint32_t address = bound.host == ENET_HOST_ANY ? FirstInterfaceAddress() : ntohl(bound.host);
  return SystemAddress(address, bound.port);
}

SystemAddress EnetPeer::GetExternalID(const SystemAddress&) const {
  {
    std::lock_guard<std::mutex> lock(m_State->mutex);
    // The address the remote side reported in the last Accepted frame; the internal ID until one
    // arrives.
    if (m_State->seenAs.IsAssigned()) return m_State->seenAs;
  }
  return GetInternalID();
}

PeerGUID EnetPeer::GetMyGUID() const { return m_State->guid; }

PeerGUID EnetPeer::GetGuidFromSystemAddress(const SystemAddress& address) const {
  std::lock_guard<std::mutex> lock(m_State->mutex);
  const State::Connection* c = m_State->Find(address);
  return c ? c->guid : UNASSIGNED_PEER_GUID;
}

void EnetPeer::SetOccasionalPing(bool) {}  // ENet measures the round trip on every connection

int EnetPeer::GetLastPing(const SystemAddress& address) const {
  std::lock_guard<std::mutex> lock(m_State->mutex);
  ENetPeer* peer = nullptr;
  const State::Connection* c = m_State->Find(address, &peer);
  // ENet's round trip time in milliseconds for an established link, -1 otherwise.
  return c && c->stage == State::kEstablished ? static_cast<int>(peer->roundTripTime) : -1;
}

void EnetPeer::Ping(const std::string& hostName, uint16_t port, bool onlyReplyOnAcceptingConnections) {
  SystemAddress target;
  if (!target.FromString(hostName, port)) {
    ENetAddress resolved;
    if (enet_address_set_host(&resolved, hostName.c_str()) != 0) return;
    target = SystemAddress(ntohl(resolved.host), port);
  }
  std::lock_guard<std::mutex> lock(m_State->mutex);
  if (!m_State->host) return;
  // A raw datagram carrying the send time, which the target's Intercept echoes back so the pong
  // can show the round trip.
  const std::vector<uint8_t> datagram =
      EncodePingDatagram(onlyReplyOnAcceptingConnections ? kPingRequestIfOpen : kPingRequest, GetTimeMS());
  const ENetAddress address = ToEnet(target);
  ENetBuffer buffer;
  buffer.data = const_cast<uint8_t*>(datagram.data());
  buffer.dataLength = datagram.size();
  enet_socket_send(m_State->host->socket, &address, &buffer, 1);
}

void EnetPeer::SetTimeoutTime(unsigned timeoutMs) {
  std::lock_guard<std::mutex> lock(m_State->mutex);
  // Zero becomes 1 ms; established links take the new value now, the rest when they are
  // established.
  m_State->timeoutMs = timeoutMs ? timeoutMs : 1;
  for (auto& entry : m_State->connections)
    if (entry.second.stage == State::kEstablished) m_State->ApplyTimeout(entry.first, m_State->timeoutMs);
}

void EnetPeer::SetIncomingPassword(const std::string& password) {
  std::lock_guard<std::mutex> lock(m_State->mutex);
  m_State->incomingPassword = password;
}

std::string EnetPeer::GetIncomingPassword() const {
  std::lock_guard<std::mutex> lock(m_State->mutex);
  return m_State->incomingPassword;
}

std::unique_ptr<Packet> EnetPeer::PopIncoming() {
  std::lock_guard<std::mutex> lock(m_State->mutex);
  // Oldest first; null when nothing is waiting.
  if (m_State->incoming.empty()) return nullptr;
  std::unique_ptr<Packet> packet = std::move(m_State->incoming.front());
  m_State->incoming.pop_front();
  return packet;
}

}  // namespace net
