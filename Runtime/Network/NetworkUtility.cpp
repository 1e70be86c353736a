/*
 * Lists this device's IPv4 addresses and measures round trips to an address with one ICMP echo.
 * The interface list comes from an installable source whose default wraps getifaddrs and
 * inet_ntop; GetIPAddresses filters that list into fixed 16-byte text slots. PingTime is a
 * reference-counted record guarded by its mutex. PingThreadMain fills it in on a worker thread and
 * drops its reference on every exit path. BuildEchoRequest and InternetChecksum produce the packet
 * that thread sends.
 */
#include "Runtime/Network/NetworkUtility.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Platform/Net/SystemAddress.h"
#include "Runtime/Utilities/InstalledHost.h"
#include "Runtime/Utilities/LogAssert.h"

namespace {

InstalledHost<NetworkInterfaceSource> g_InterfaceSource;

// A message with the system's error text after it, as the C library's error
// printer writes it, on the engine console.
void PrintSystemError(const char* message, int error) { ConsolePrintf("%s: %s\n", message, std::strerror(error)); }

}  // namespace

bool NetworkInterfaceSource::List(std::vector<NetworkInterfaceEntry>& entries, int& error) {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) {
    error = errno;
    return false;
  }
  // Every system entry is appended, including those without an address; filtering happens in
  // GetIPAddresses.
  for (const ifaddrs* it = list; it; it = it->ifa_next) {
    NetworkInterfaceEntry entry;
    entry.name = it->ifa_name ? it->ifa_name : "";
    entry.hasAddress = it->ifa_addr != nullptr;
    entry.up = (it->ifa_flags & IFF_UP) != 0;
    entry.ipv4 = entry.hasAddress && it->ifa_addr->sa_family == AF_INET;
    if (entry.ipv4) entry.address = reinterpret_cast<const sockaddr_in*>(it->ifa_addr)->sin_addr.s_addr;
    entries.push_back(entry);
  }
  // The list is freed only after the names have been copied into std::string.
  freeifaddrs(list);
  return true;
}

bool NetworkInterfaceSource::ToText(const NetworkInterfaceEntry& entry, char* text, size_t size) {
  in_addr address;
  address.s_addr = entry.address;
  return inet_ntop(AF_INET, &address, text, socklen_t(size)) != nullptr;
}

NetworkInterfaceSource& GetNetworkInterfaceSource() { return g_InterfaceSource.Get(); }
void SetNetworkInterfaceSource(NetworkInterfaceSource* source) { g_InterfaceSource.Set(source); }

int GetIPAddresses(char* buffer) {
  // The whole buffer is zeroed first, so unused slots end up as all zeros.
  std::memset(buffer, 0, kIPAddressBufferSize);
  std::vector<NetworkInterfaceEntry> entries;
  int error = 0;
  NetworkInterfaceSource& source = GetNetworkInterfaceSource();
  if (!source.List(entries, error)) {
    PrintSystemError("Error getting interface addresses", error);
    return 0;
  }
  int count = 0;
  for (const NetworkInterfaceEntry& entry : entries) {
    if (count == kMaxIPAddresses) break;
    if (!entry.hasAddress || !entry.up || !entry.ipv4) continue;
    // Slot `count` starts at count*16, so the third address sits at offset 32. Entries that fail
    // or are skipped leave `count` unchanged, so the next address reuses their slot.
    char* slot = buffer + size_t(count) * kIPAddressSlotSize;
    if (!source.ToText(entry, slot, kIPAddressSlotSize)) {
      std::memset(slot, 0, kIPAddressSlotSize);
      ConsolePrintf("%s: inet_ntop failed!\n", entry.name.c_str());
      continue;
    }
    // This forces a terminator even if the source filled all 16 bytes.
    slot[kIPAddressSlotSize - 1] = 0;
    // The loopback address is no address of this device for others.
    if (std::strcmp(slot, "127.0.0.1") == 0) {
      std::memset(slot, 0, kIPAddressSlotSize);
      continue;
    }
    ++count;
  }
  return count;
}

PingTime* PingTime::Create(const std::string& address) { return new PingTime(address); }

void PingTime::Retain() {
  Mutex::AutoLock lock(m_Mutex);
  ++m_References;
}

void PingTime::Release() {
  bool last;
  {
    Mutex::AutoLock lock(m_Mutex);
    last = --m_References == 0;
  }
  // The delete happens after the lock's scope ends, because deleting the record destroys the mutex
  // that the lock holds.
  if (last) delete this;
}

std::string PingTime::GetAddress() {
  Mutex::AutoLock lock(m_Mutex);
  return m_Address;
}

int PingTime::GetTime() {
  Mutex::AutoLock lock(m_Mutex);
  return m_Time;
}

bool PingTime::IsDone() {
  Mutex::AutoLock lock(m_Mutex);
  return m_Done;
}

void PingTime::SetTime(int milliseconds) {
  Mutex::AutoLock lock(m_Mutex);
  m_Time = milliseconds;
}

void PingTime::SetDone(bool done) {
  Mutex::AutoLock lock(m_Mutex);
  m_Done = done;
}

uint16_t InternetChecksum(const uint8_t* data, size_t size) {
  uint32_t sum = 0;
  size_t i = 0;
  // Bytes are summed as big-endian 16-bit words; an odd last byte is padded with a zero low byte.
  for (; i + 1 < size; i += 2) sum += uint32_t(data[i]) << 8 | data[i + 1];
  if (i < size) sum += uint32_t(data[i]) << 8;
  // Two folds absorb all carries. For example, 0x2FFFF folds to 0x10001 and then to 0x10002, and
  // the complement of its low 16 bits is 0xFFFD.
  sum = (sum >> 16) + (sum & 0xFFFFu);
  sum += sum >> 16;
  return uint16_t(~sum & 0xFFFFu);
}

void BuildEchoRequest(uint8_t (&packet)[kEchoRequestSize]) {
  // The checksum bytes are still zero when the sum is taken, as the checksum requires.
  std::memset(packet, 0, sizeof packet);
  packet[0] = 8;
  // Bytes 8 to 62 are 'X' and byte 63 stays zero.
  std::memset(packet + 8, 'X', kEchoRequestSize - 9);
  const uint16_t checksum = InternetChecksum(packet, sizeof packet);
  packet[2] = uint8_t(checksum >> 8);
  packet[3] = uint8_t(checksum);
}

void* PingThreadMain(void* userData) {
  PingTime& record = *static_cast<PingTime*>(userData);
  // Time -1 and done false remain whenever an early exit below returns before a measurement.
  record.SetTime(-1);
  record.SetDone(false);
  const std::string address = record.GetAddress();
  if (address.empty()) {
    ReportLogMessage("No IP present in PingTime structure.", 0, "Runtime/Network/NetworkUtility", 0, kError);
    record.Release();
    return nullptr;
  }
  // A datagram ICMP socket needs no privileges where the system allows it
  // (net.ipv4.ping_group_range); elsewhere the failure is reported.
  const int socketHandle = socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
  if (socketHandle < 0) {
    PrintSystemError("Ping: Error creating socket", errno);
    record.Release();
    return nullptr;
  }
  // recv waits at most one second for the reply.
  timeval timeout{1, 0};
  if (setsockopt(socketHandle, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) != 0)
    PrintSystemError("Ping: Error setting socket options", errno);
  sockaddr_in target{};
  target.sin_family = AF_INET;
  if (inet_pton(AF_INET, address.c_str(), &target.sin_addr) != 1 ||
      connect(socketHandle, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) {
    // When errno holds 0, the error is reported as EINVAL.
    PrintSystemError("Ping: Error during connect", errno ? errno : EINVAL);
    close(socketHandle);
    record.Release();
    return nullptr;
  }
  uint8_t request[kEchoRequestSize];
  BuildEchoRequest(request);
  const uint64_t sent = net::GetTimeMS();
  int time = -1;
  if (send(socketHandle, request, sizeof request, 0) != ssize_t(sizeof request)) {
    PrintSystemError("Ping: Error sending ICMP packet", errno);
    close(socketHandle);
    record.Release();
    return nullptr;
  }
  uint8_t reply[kEchoRequestSize];
  const ssize_t received = recv(socketHandle, reply, sizeof reply, 0);
  // After a receive error or timeout, the record ends with time -1 and done true.
  if (received < 0) {
    PrintSystemError("Ping: Error receiving ICMP packet response. Possibly a timeout.", errno);
  } else if (received == 0) {
    // This path returns with done still false.
    ConsolePrintf("Ping: Nothing to receive\n");
    close(socketHandle);
    record.Release();
    return nullptr;
  } else {
    time = int(net::GetTimeMS() - sent);
  }
  if (close(socketHandle) != 0) PrintSystemError("Ping: Error closing socket", errno);
  record.SetTime(time);
  record.SetDone(true);
  record.Release();
  return nullptr;
}
