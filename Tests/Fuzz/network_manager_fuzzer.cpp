// libFuzzer target over the network manager's packet loop: each input is
// one message injected into the manager's peer on the loopback twin, with
// the manager as server (a player and a view registered) or as client
// (connected to a wire-level server), from the other side's address or a
// stranger's (one of them the master server, whose messages go to the
// master server interface). The server uses the relay proxy, whose
// address is the second stranger's (the first is the master server), so
// relayed messages reach their inner dispatch; the client has NAT on. With bit 3 of the first byte the message goes to
// the server's connection tester peer instead (a test is started whenever
// none runs), from the tester's address or a stranger's. Any crash, hang,
// sanitizer report or leak fails.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Platform/Net/LoopbackNetwork.h"
#include "Platform/Net/Net.h"
#include "Runtime/BaseClasses/BaseClassesRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputClassRegistration.h"
#include "Runtime/Input/TimeManagerClock.h"
#include "Runtime/Network/ConnectionTester.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkClassRegistration.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Support/TestStartUp.h"

namespace {

void DiscardConsole(const char*) {}

void RegisterClasses() {
  RegisterBaseClasses();
  RegisterInputClasses();
  RegisterNetworkClasses();
}

struct FixedClock : TimeManagerClock {
  double now = 10.0;
  double GetTimeSinceStartup() const override { return now; }
  void Sleep(double) const override {}
};

// One side of the run: a manager with its opposite peer.
struct Side {
  NetworkManager* manager = nullptr;
  std::unique_ptr<net::Peer> other;
  net::SystemAddress otherAddress;
};

const net::SystemAddress kTesterAddress(0x7F000064u, 4000);

struct Rig {
  net::LoopbackNetwork network;
  net::LoopbackNetFactory factory{network};
  FixedClock clock;
  Side server, client;
  MasterServerInterface* master = nullptr;

  void Settle(NetworkManager& manager) {
    for (int i = 0; i < 4; ++i) {
      network.Advance(10);
      SetManagerPtrInContext(ManagerContext::kNetworkManager, &manager);
      manager.NetworkUpdate();
    }
  }
  void Drain(net::Peer& peer) {
    while (net::Packet* p = peer.ReceiveIgnoreRPC()) peer.DeallocatePacket(p);
  }

  Rig() {
    RunTestStartUp(&RegisterClasses);
    InstallNet(&factory);
    SetTimeManagerClock(&clock);

    master = static_cast<MasterServerInterface*>(Object::CreateInstance(ClassID(MasterServerInterface)));
    SetManagerPtrInContext(ManagerContext::kMasterServerInterface, master);
    master->SetMasterServerAddress(net::SystemAddress(0x7F000061u, 4000));
    server.manager = static_cast<NetworkManager*>(Object::CreateInstance(ClassID(NetworkManager)));
    SetManagerPtrInContext(ManagerContext::kNetworkManager, server.manager);
    server.manager->StartServer(0, 8, "");
    server.other = network.CreatePeer();
    server.other->Startup(1, 0);
    server.other->Connect(server.manager->GetPeer().GetInternalID().ToString(false), server.manager->GetBoundPort(), "",
                          12, 500);
    network.Advance(50);
    Drain(*server.other);
    server.otherAddress = server.other->GetInternalID();
    const uint8_t hello[] = {131, 0, 0, 0, 1};
    server.other->Send(hello, sizeof hello, net::HIGH_PRIORITY, net::RELIABLE_ORDERED, 0,
                       server.other->GetConnectionList().at(0), false);
    Settle(*server.manager);
    server.manager->SetProxyAddress(net::SystemAddress(0x7F000062u, 4000));
    server.manager->SetUseProxy(true);
    server.manager->SetConnectionTesterAddress(kTesterAddress);
    Korvo::GameObject* cube = CreateGameObjectWithComponents("Cube", "Transform", "NetworkView", nullptr);
    cube->QueryComponent<NetworkView>()->SetViewID(NetworkViewID::SceneID(1));

    client.manager = static_cast<NetworkManager*>(Object::CreateInstance(ClassID(NetworkManager)));
    client.other = network.CreatePeer();
    client.other->Startup(4, 0);
    client.otherAddress = client.other->GetInternalID();
    SetManagerPtrInContext(ManagerContext::kNetworkManager, client.manager);
    client.manager->Connect(client.otherAddress.ToString(false), client.otherAddress.port, "");
    client.manager->SetUseNat(true);
    Settle(*client.manager);
    Drain(*client.other);
    const uint8_t init[] = {129, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 50, 0, 0, 0, 1, 0, 0, 0, 2};
    client.other->Send(init, sizeof init, net::HIGH_PRIORITY, net::RELIABLE_ORDERED, 0,
                       client.other->GetConnectionList().at(0), false);
    Settle(*client.manager);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (SetConsoleSink(&DiscardConsole), true);
  (void)quiet;
  static Rig rig;
  if (size < 1) return 0;
  if (data[0] & 8) {
    NetworkManager& manager = *rig.server.manager;
    SetManagerPtrInContext(ManagerContext::kNetworkManager, &manager);
    ConnectionTester* tester = manager.GetConnectionTester();
    if (!tester || tester->GetTestKind() == ConnectionTester::kNoTest) {
      manager.TestConnection((data[0] & 16) ? ConnectionTester::kNATTypeTest : ConnectionTester::kPublicAddressTest);
      tester = manager.GetConnectionTester();
    }
    if (tester && tester->GetPeer() && tester->GetPeer()->IsActive()) {
      const net::SystemAddress from =
          (data[0] & 6) == 0 ? kTesterAddress : net::SystemAddress(0x7F000060u + ((data[0] >> 1) & 3), 4000);
      rig.network.Inject(tester->GetPeer()->GetInternalID(), from, std::vector<uint8_t>(data + 1, data + size));
    }
    rig.clock.now += 0.05;
    manager.NetworkUpdate();
    rig.network.Advance(10);
    return 0;
  }
  Side& side = (data[0] & 1) ? rig.client : rig.server;
  // From the opposite peer, or one of three strangers.
  const net::SystemAddress from =
      (data[0] & 6) == 0 ? side.otherAddress : net::SystemAddress(0x7F000060u + ((data[0] >> 1) & 3), 4000);
  std::vector<uint8_t> message(data + 1, data + size);
  SetManagerPtrInContext(ManagerContext::kNetworkManager, side.manager);
  rig.network.Inject(side.manager->GetPeer().GetInternalID(), from, message);
  rig.clock.now += 0.05;
  side.manager->NetworkUpdate();
  rig.master->NetworkUpdate();
  rig.network.Advance(10);
  rig.Drain(*side.other);
  return 0;
}
