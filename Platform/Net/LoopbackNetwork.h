#pragma once
// An in-process network of peers for tests: every peer lives on its own
// 127.0.0.x address, time is explicit, and nothing moves until the test
// pumps or advances the clock. It runs the same handshake frames as the real
// peer (with the password proved, never sent) and models reliable ordered
// delivery, unreliable sequenced delivery (older messages dropped), the
// connection limit, attempts and their failure, notices and timeouts. A test
// can drop or reorder unreliable traffic, fail a chosen send, cut a link
// without notice, inject any library message, and read every datagram.
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "Platform/Net/Peer.h"

namespace net {

class LoopbackPeer;

class LoopbackNetwork {
 public:
  struct Datagram {
    SystemAddress from;
    SystemAddress to;
    std::vector<uint8_t> bytes;  // the frame as it would travel
  };

  LoopbackNetwork();
  ~LoopbackNetwork();
  LoopbackNetwork(const LoopbackNetwork&) = delete;
  LoopbackNetwork& operator=(const LoopbackNetwork&) = delete;

  // A new peer on the next address (127.0.0.1, 127.0.0.2, ...). The peer
  // must not outlive the network.
  std::unique_ptr<Peer> CreatePeer();
  // The next peer created shares the IPv4 address of `address` (two
  // programs on one host), on a port of its own.
  void PlaceNextPeerOnHostOf(const SystemAddress& address) { m_NextPeerIP = address.binaryAddress; }

  uint64_t Now() const { return m_Now; }
  // Delivers everything due at the current time.
  void Pump();
  // Moves the clock forward, delivering and timing out on the way.
  void Advance(uint64_t milliseconds);

  // One-way delay of every datagram (default 0).
  void SetLatency(uint64_t milliseconds) { m_Latency = milliseconds; }
  // Drops each unreliable datagram with this probability (seeded, so runs repeat).
  void SetUnreliableLoss(double probability, uint32_t seed = 1);
  // Delays unreliable datagrams by a random 0..spread ms, so they overtake each other.
  void SetUnreliableReorder(uint64_t spreadMilliseconds, uint32_t seed = 1);
  // The next send of the peer at `from` fails (returns false, sends nothing).
  void FailNextSend(const SystemAddress& from);
  // Cuts the link between two peers without a notice: each side loses the
  // connection after its timeout.
  void Sever(const SystemAddress& a, const SystemAddress& b);
  // Puts `message` in the receive queue of the peer at `to`, from `from`.
  void Inject(const SystemAddress& to, const SystemAddress& from, const std::vector<uint8_t>& message);

  // Hands raw frame bytes to the peer at `to` as if they came from `from`
  // (the frame and ping readers under test).
  void DeliverRaw(const SystemAddress& to, const SystemAddress& from, const std::vector<uint8_t>& bytes);

  const std::vector<Datagram>& Captured() const { return m_Captured; }
  void ClearCaptured() { m_Captured.clear(); }

 private:
  friend class LoopbackPeer;
  struct Event {
    SystemAddress from, to;
    std::vector<uint8_t> bytes;
    bool reliable = true;
    bool sequenced = false;
    uint8_t channel = 0;
    uint32_t sequence = 0;
  };

  void Transmit(const SystemAddress& from, const SystemAddress& to, std::vector<uint8_t> bytes, bool reliable,
                bool sequenced = false, uint8_t channel = 0, uint32_t sequence = 0);
  void Schedule(uint64_t at, Event event);
  LoopbackPeer* Find(const SystemAddress& address) const;
  void Remove(LoopbackPeer* peer);
  bool RunDue();
  uint64_t NextDue() const;

  uint64_t m_Now = 0;
  uint64_t m_Latency = 0;
  double m_Loss = 0;
  uint64_t m_ReorderSpread = 0;
  std::mt19937 m_LossRandom{1};
  std::mt19937 m_ReorderRandom{1};
  uint32_t m_NextHost = 1;
  uint32_t m_NextPeerIP = 0;
  std::vector<LoopbackPeer*> m_Peers;
  std::multimap<uint64_t, Event> m_Events;
  std::vector<Datagram> m_Captured;
};

}  // namespace net
