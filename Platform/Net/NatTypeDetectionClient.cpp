/*
 * Sends a NAT-type request to a tester and filters the answers: DetectNATType remembers the
 * tester, and OnReceive lets a result through only from that address and only with its type byte.
 */
#include "Platform/Net/NatTypeDetectionClient.h"

namespace net {

bool NatTypeDetectionClient::DetectNATType(const SystemAddress& tester) {
  if (!m_Peer) return false;
  m_Tester = tester;
  const uint8_t request = ID_NAT_TYPE_DETECTION_REQUEST;
  return m_Peer->Send(&request, 1, HIGH_PRIORITY, RELIABLE_ORDERED, 0, tester, false);
}

PluginReceiveResult NatTypeDetectionClient::OnReceive(Packet& packet) {
  if (packet.length == 0 || packet.data[0] != ID_NAT_TYPE_DETECTION_RESULT) return RR_CONTINUE_PROCESSING;
  if (!m_Tester.IsAssigned() || packet.systemAddress != m_Tester || packet.length < 2)
    return RR_STOP_PROCESSING_AND_DEALLOCATE;
  return RR_CONTINUE_PROCESSING;
}

}  // namespace net
