#pragma once
// NAT-type detection: asks a tester (107, the id alone) which kind of
// address translation this host sits behind; the answer is 108 with the
// type in byte 1 (1 full cone, 2 address restricted, 3 port restricted,
// 4 symmetric, as the tester reports it). Only the tester asked is heard:
// a 108 from anyone else, or one without its type byte, is dropped.
#include "Platform/Net/Peer.h"

namespace net {

class NatTypeDetectionClient : public PeerPlugin {
 public:
  void OnAttach(Peer& peer) override { m_Peer = &peer; }
  void OnDetach(Peer& peer) override {
    if (m_Peer == &peer) m_Peer = nullptr;
  }

  // False when detached or the send fails.
  bool DetectNATType(const SystemAddress& tester);
  PluginReceiveResult OnReceive(Packet& packet) override;

 private:
  Peer* m_Peer = nullptr;
  SystemAddress m_Tester;
};

}  // namespace net
