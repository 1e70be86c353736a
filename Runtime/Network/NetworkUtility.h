#pragma once
// Two services that talk to the operating system directly: this device's
// own IPv4 addresses (a server reports them to the master server) and a
// round trip to an address with one ICMP echo request, run on the network
// manager's ping thread for queued PingTime records.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Threads/Mutex.h"

// The address list: 10 slots of 16 bytes, each one dotted-quad text ending
// in a zero byte; unused slots are all zeros.
constexpr int kMaxIPAddresses = 10;
constexpr size_t kIPAddressSlotSize = 16;
constexpr size_t kIPAddressBufferSize = kMaxIPAddresses * kIPAddressSlotSize;

// One entry of the system's interface list.
struct NetworkInterfaceEntry {
  std::string name;
  bool hasAddress = false;
  bool up = false;
  bool ipv4 = false;
  uint32_t address = 0;  // network byte order
};

// Where the interface list comes from. Installed by: tests only (the
// default reads the system's list).
class NetworkInterfaceSource {
 public:
  virtual ~NetworkInterfaceSource() = default;
  // The list; false with the system's error number when it cannot be read.
  virtual bool List(std::vector<NetworkInterfaceEntry>& entries, int& error);
  // The address as text into `text` (`size` bytes); false when it fails.
  virtual bool ToText(const NetworkInterfaceEntry& entry, char* text, size_t size);
};
NetworkInterfaceSource& GetNetworkInterfaceSource();
void SetNetworkInterfaceSource(NetworkInterfaceSource* source);

// Fills `buffer` (kIPAddressBufferSize bytes) with the addresses of the up
// interfaces, 127.0.0.1 left out, at most 10; returns how many.
int GetIPAddresses(char* buffer);

// A ping's record, shared by the queue, the script side and the ping thread
// and freed when the last of them releases it. Its fields are read and
// written under its mutex.
class PingTime {
 public:
  // One reference, the creator's.
  static PingTime* Create(const std::string& address);
  void Retain();
  // Frees the record when this was the last reference.
  void Release();

  std::string GetAddress();
  int GetTime();
  bool IsDone();
  void SetTime(int milliseconds);
  void SetDone(bool done);

 private:
  explicit PingTime(const std::string& address) : m_Address(address) {}
  ~PingTime() = default;

  Mutex m_Mutex;
  int32_t m_Time = -1;  // ms; -1 before a measurement and after a failure
  bool m_Done = false;
  std::string m_Address;
  int32_t m_References = 1;
};

// The ping thread's entry: one measurement for the record (a PingTime*),
// whose reference it then releases.
void* PingThreadMain(void* record);

// The 64-byte echo request: type 8, code 0, the checksum, four zero bytes,
// 55 times 'X' and a zero byte.
constexpr size_t kEchoRequestSize = 64;
void BuildEchoRequest(uint8_t (&packet)[kEchoRequestSize]);
// The Internet checksum (RFC 1071) of `size` bytes.
uint16_t InternetChecksum(const uint8_t* data, size_t size);
