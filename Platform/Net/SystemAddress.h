#pragma once
// A peer's address (IPv4 and UDP port) and its globally unique id, with the
// text forms the network layer logs.
#include <cstdint>
#include <string>

namespace net {

struct SystemAddress {
  // The IPv4 address with its first octet in the high byte (127.0.0.1 is
  // 0x7F000001); 0xFFFFFFFF with port 0xFFFF is the unassigned address.
  uint32_t binaryAddress = 0xFFFFFFFFu;
  uint16_t port = 0xFFFF;

  SystemAddress() = default;
  SystemAddress(uint32_t address, uint16_t p) : binaryAddress(address), port(p) {}

  // "a.b.c.d:port", or "a.b.c.d" without the port.
  std::string ToString(bool writePort = true) const;
  // Parses "a.b.c.d" or "a.b.c.d:port" (a port in the text wins over
  // `defaultPort`); "localhost" reads as 127.0.0.1. False leaves it alone.
  bool FromString(const std::string& text, uint16_t defaultPort = 0);
  bool IsAssigned() const { return !(binaryAddress == 0xFFFFFFFFu && port == 0xFFFF); }

  bool operator==(const SystemAddress& o) const { return binaryAddress == o.binaryAddress && port == o.port; }
  bool operator!=(const SystemAddress& o) const { return !(*this == o); }
  bool operator<(const SystemAddress& o) const {
    return binaryAddress != o.binaryAddress ? binaryAddress < o.binaryAddress : port < o.port;
  }
};

extern const SystemAddress UNASSIGNED_SYSTEM_ADDRESS;

struct PeerGUID {
  uint64_t g = ~0ull;

  PeerGUID() = default;
  explicit PeerGUID(uint64_t value) : g(value) {}
  // The decimal text of the 64-bit value.
  std::string ToString() const;
  bool FromString(const std::string& text);
  bool operator==(const PeerGUID& o) const { return g == o.g; }
  bool operator!=(const PeerGUID& o) const { return g != o.g; }
  bool operator<(const PeerGUID& o) const { return g < o.g; }
};

extern const PeerGUID UNASSIGNED_PEER_GUID;

// The library clock: milliseconds of a steady clock since the first call.
uint64_t GetTimeMS();

}  // namespace net
