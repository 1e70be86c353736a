/*
 * Defines the unassigned address and GUID sentinels, the dotted-quad text form of addresses, the
 * decimal text form of GUIDs and the library clock. Both parsers write their result only after
 * every check has passed, so a false return leaves the object unchanged.
 */
#include "Platform/Net/SystemAddress.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>

namespace net {

const SystemAddress UNASSIGNED_SYSTEM_ADDRESS;
const PeerGUID UNASSIGNED_PEER_GUID;

std::string SystemAddress::ToString(bool writePort) const {
  // The first octet comes from the high byte, so 0x7F000001 prints as 127.0.0.1.
  std::string text = std::to_string(binaryAddress >> 24) + "." + std::to_string((binaryAddress >> 16) & 0xFF) + "." +
                     std::to_string((binaryAddress >> 8) & 0xFF) + "." + std::to_string(binaryAddress & 0xFF);
  if (writePort) text += ":" + std::to_string(port);
  return text;
}

bool SystemAddress::FromString(const std::string& text, uint16_t defaultPort) {
  std::string host = text;
  uint32_t parsedPort = defaultPort;
  const size_t colon = text.find(':');
  if (colon != std::string::npos) {
    host = text.substr(0, colon);
    const std::string digits = text.substr(colon + 1);
    // At most five characters, all digits, so strtoul sees a plain number. Values from 65536 to
    // 99999 are then caught by the range check just below.
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
      return false;
    parsedPort = static_cast<uint32_t>(std::strtoul(digits.c_str(), nullptr, 10));
    if (parsedPort > 0xFFFF) return false;
  }
  if (host == "localhost") host = "127.0.0.1";
  uint32_t address = 0;
  int octets = 0;
  size_t i = 0;
  while (octets < 4) {
    size_t start = i;
    uint32_t octet = 0;
    while (i < host.size() && host[i] >= '0' && host[i] <= '9' && i - start < 3) octet = octet * 10 + (host[i++] - '0');
    // An octet reads at most three digits, so "1234.0.0.1" reads 123 and then fails at the dot
    // check on '4'. A missing octet or a value such as 256 fails here.
    if (i == start || octet > 255) return false;
    address = (address << 8) | octet;
    ++octets;
    if (octets < 4) {
      if (i >= host.size() || host[i] != '.') return false;
      ++i;
    }
  }
  // Trailing characters after the fourth octet are refused.
  if (i != host.size()) return false;
  binaryAddress = address;
  port = static_cast<uint16_t>(parsedPort);
  return true;
}

std::string PeerGUID::ToString() const { return std::to_string(g); }

bool PeerGUID::FromString(const std::string& text) {
  // Twenty digits is the most a 64-bit value can have. Twenty-digit values above the maximum are
  // caught by the ERANGE check below.
  if (text.empty() || text.size() > 20 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  // errno is cleared first, so the check below sees only strtoull's own result.
  errno = 0;
  const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
  if (errno == ERANGE) return false;
  g = value;
  return true;
}

uint64_t GetTimeMS() {
  // The start is fixed on the first call, so that call returns 0 and later calls return the
  // milliseconds elapsed since it.
  static const auto start = std::chrono::steady_clock::now();
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

}  // namespace net
