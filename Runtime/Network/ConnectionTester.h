#pragma once
// ConnectionTester: a peer of its own that asks the connection tester
// service whether this host's public address is reachable (253, answered by
// a connection back to the listening port or by 254) or which kind of NAT
// it sits behind (the library's NAT-type detection, 108). The network
// manager runs it every frame and keeps a copy of its status.
#include <cstdint>
#include <memory>

#include "Platform/Net/NatTypeDetectionClient.h"
#include "Platform/Net/Peer.h"

class ConnectionTester {
 public:
  // Status values.
  enum { kError = -2, kUndetermined = -1, kPublicIPIsConnectable = 2, kPublicIPPortBlocked = 3,
         kLimitedPortRestricted = 5, kLimitedSymmetric = 6, kFullCone = 7, kAddressRestrictedCone = 8 };
  // Test kinds.
  enum { kNoTest = 0, kNATTypeTest = 1, kPublicAddressTest = 2 };
  static constexpr double kTestTimeout = 10.0;

  explicit ConnectionTester(const net::SystemAddress& tester);
  ~ConnectionTester();
  ConnectionTester(const ConnectionTester&) = delete;
  ConnectionTester& operator=(const ConnectionTester&) = delete;

  // Connects the tester peer to the tester and starts a test of `kind`
  // now. False, logged, when the peer cannot start or connect.
  bool Start(int kind, double now);
  // Handles the tester peer's messages; returns the status. `facilitator`
  // is the manager's facilitator address, `listeningPort` the port the
  // tester is asked to reach.
  int ProcessPacket(double now, const net::SystemAddress& facilitator, uint16_t listeningPort, int debugLevel);
  // The tester connected to this host's listening port.
  void ReportReachable();

  int GetStatus() const { return m_Status; }
  int GetTestKind() const { return m_TestKind; }
  const net::SystemAddress& GetTesterAddress() const { return m_TesterAddress; }
  // The tester peer; null before the first test.
  net::Peer* GetPeer() { return m_Peer.get(); }

 private:
  void EndTest(unsigned blockMs);

  int32_t m_Status = kUndetermined;
  int32_t m_TestKind = kNoTest;
  std::unique_ptr<net::Peer> m_Peer;
  net::NatTypeDetectionClient m_Detection;
  net::SystemAddress m_TesterAddress;
  double m_StartTime = 0;
};
