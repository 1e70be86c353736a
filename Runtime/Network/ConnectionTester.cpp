/*
 * Runs one reachability or NAT-type test at a time on a network peer of its own, connected to a
 * fixed tester address. Start creates or restarts that peer, connects it to the tester and records
 * the test kind and start time. ProcessPacket is then polled: it reads the peer's messages, moves
 * m_Status to a result and shuts the peer down through EndTest. EndTest resets the test kind to
 * kNoTest, so later polls just return the stored status. ReportReachable is called from outside
 * when the tester reaches the listening port.
 */
#include "Runtime/Network/ConnectionTester.h"

#include "Platform/Net/BitStream.h"
#include "Platform/Net/Net.h"
#include "Runtime/Network/NetworkLogging.h"
#include "Runtime/Network/NetworkUtility.h"

namespace {
// Sent to the tester in the public-address test, followed by the listening port as an int32.
constexpr uint8_t kTestRequestID = 253;
// The tester's answer to kTestRequestID; on its own it counts as the port being blocked.
constexpr uint8_t kTestAnswerID = 254;
// Passed to Connect: 12 attempts, 500 ms apart.
constexpr unsigned kTesterConnectAttempts = 12;
constexpr unsigned kTesterConnectIntervalMs = 500;
}  // namespace

ConnectionTester::ConnectionTester(const net::SystemAddress& tester) : m_TesterAddress(tester) {}

// The detection plugin is a member, so it is detached before the peer it is attached to is shut
// down; without a peer there is nothing to release.
ConnectionTester::~ConnectionTester() {
  if (!m_Peer) return;
  m_Peer->DetachPlugin(&m_Detection);
  m_Peer->Shutdown(0);
}

bool ConnectionTester::Start(int kind, double now) {
  if (!m_Peer || !m_Peer->IsActive()) {
    // A peer that ended a test starts afresh on a new port: the tester may
    // not have noticed the old connection end yet.
    if (m_Peer) m_Peer->DetachPlugin(&m_Detection);
    m_Peer = GetNet().CreatePeer();
    m_Peer->AttachPlugin(&m_Detection);
  }
  // A reused peer that is still active skips Startup; Startup(2, 0) is only tried on a fresh or
  // stopped peer.
  if (!m_Peer->IsActive() && !m_Peer->Startup(2, 0)) {
    NetworkError("Failed to start the connection tester's network peer.");
    m_Status = kError;
    return false;
  }
  if (!m_Peer->IsConnected(m_TesterAddress) &&
      !m_Peer->Connect(m_TesterAddress.ToString(false), m_TesterAddress.port, "", kTesterConnectAttempts,
                       kTesterConnectIntervalMs)) {
    NetworkError(NetworkFormat("Failed to connect to the connection tester at %s", m_TesterAddress.ToString().c_str()));
    m_Status = kError;
    // Leaving the peer inactive makes the next Start replace it with a new one.
    m_Peer->Shutdown(0);
    return false;
  }
  // Any kind other than kNATTypeTest runs the public-address test.
  m_TestKind = kind == kNATTypeTest ? kNATTypeTest : kPublicAddressTest;
  m_Status = kUndetermined;
  m_StartTime = now;
  return true;
}

// Clearing the kind stops both the timeout check and message reading in ProcessPacket; results
// from the tester's answer pass 200 ms, error endings pass 0.
void ConnectionTester::EndTest(unsigned blockMs) {
  m_TestKind = kNoTest;
  m_Peer->Shutdown(blockMs, 0, net::LOW_PRIORITY);
}

void ConnectionTester::ReportReachable() {
  m_Status = kPublicIPIsConnectable;
  EndTest(200);
}

int ConnectionTester::ProcessPacket(double now, const net::SystemAddress& facilitator, uint16_t listeningPort,
                                    int debugLevel) {
  // Checked before the peer's state, so a stalled test still ends: started at 5.0, polled at 15.5,
  // 10.5 > 10 gives kError.
  if (m_TestKind != kNoTest && now - m_StartTime > kTestTimeout) {
    NetworkPlainLog("Timeout during connection test");
    m_Status = kError;
    EndTest(0);
    return kError;
  }
  if (!m_Peer || !m_Peer->IsActive() || m_TestKind == kNoTest) return m_Status;

  // An all-ones address means no facilitator is set; only then can nothing match it.
  const bool hasFacilitator = facilitator.binaryAddress != 0xFFFFFFFFu;
  bool ended = false;
  // The test may end inside the loop; the peer is then shut down and
  // gives no more messages.
  while (m_Peer->IsActive()) {
    net::Packet* packet = m_Peer->ReceiveIgnoreRPC();
    if (!packet) break;
    const net::SystemAddress sender = packet->systemAddress;
    const bool fromFacilitator = hasFacilitator && sender == facilitator;
    const bool fromTester = sender == m_TesterAddress;
    // An empty packet gives id -1, which reaches the default case and is logged.
    const int id = packet->length > 0 ? packet->data[0] : -1;
    const int natType = packet->length > 1 ? packet->data[1] : -1;
    // The packet is freed at once; only the copied sender, id and type byte are used below.
    m_Peer->DeallocatePacket(packet);
    switch (id) {
      case net::ID_CONNECTION_REQUEST_ACCEPTED:
        // Acceptances from the facilitator are ignored; only the tester's starts a test.
        if (fromFacilitator) break;
        if (!fromTester) goto invalid;
        if (m_TestKind == kNATTypeTest) {
          NetworkLog(debugLevel, kNetworkLogInfo, "Starting NAT connection test\n");
          m_Detection.DetectNATType(m_TesterAddress);
        } else {
          net::BitStream request;
          request.Write(kTestRequestID);
          request.Write(static_cast<int32_t>(listeningPort));
          m_Peer->Send(request, net::HIGH_PRIORITY, net::RELIABLE, 0, m_TesterAddress, false);
          NetworkLog(debugLevel, kNetworkLogInfo,
                     NetworkFormat("Connection Tester requesting test on external IP and port %d", listeningPort));
        }
        break;
      case net::ID_CONNECTION_ATTEMPT_FAILED:
        if (fromFacilitator)
          NetworkError("ConnectionTester is unable to connect to the facilitator, test finished.");
        else
          NetworkLog(debugLevel, kNetworkLogInfo,
                     NetworkFormat("Connection tester failed to connect to %s", sender.ToString().c_str()));
        m_Status = kError;
        // Errors set ended instead of calling EndTest here, so the loop stops and EndTest(0) runs
        // once after it.
        ended = true;
        break;
      case net::ID_DISCONNECTION_NOTIFICATION:
      case net::ID_CONNECTION_BANNED:
        m_Status = kError;
        ended = true;
        break;
      case net::ID_NO_FREE_INCOMING_CONNECTIONS:
        NetworkError("The facilitator is not accepting new connections, test finished.");
        m_Status = kError;
        ended = true;
        break;
      case net::ID_CONNECTION_LOST:
        NetworkError("Connection Tester lost connection with facilitator.");
        m_Status = kError;
        ended = true;
        break;
      case net::ID_NAT_TYPE_DETECTION_RESULT:
        // The detection client passes only the tester's answer with its type byte.
        switch (natType) {
          case 1: m_Status = kFullCone; break;
          case 2: m_Status = kAddressRestrictedCone; break;
          case 3: m_Status = kLimitedPortRestricted; break;
          case 4: m_Status = kLimitedSymmetric; break;
          default:
            m_Status = kError;
            NetworkError("Connection Tester returned invalid NAT type.");
            break;
        }
        ended = true;
        break;
      case kTestAnswerID:
        if (!fromTester) goto invalid;
        m_Status = kPublicIPPortBlocked;
        // EndTest shuts the peer down, so the while condition ends the loop.
        EndTest(200);
        break;
      default:
      // Messages of a known type from the wrong sender jump here and share this log line.
      invalid:
        NetworkLog(debugLevel, kNetworkLogInfo,
                   NetworkFormat("ConnectionTester received invalid message type %d from %s", id,
                                 sender.ToString().c_str()));
        break;
    }
    if (ended) break;
  }
  if (ended) EndTest(0);
  return m_Status;
}
