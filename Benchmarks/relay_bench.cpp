// What the relay proxy adds to a client's state updates, measured in the
// same run: 10 000 state updates of one client-owned view (a Transform
// moving along x) that a wire-level client sends to the network manager's
// server through the relay proxy double (133 to the proxy, 135 with the
// client's address on to the server), against the same updates sent
// directly by the same client to the same server. Both paths send in frames
// of 100 messages, deliver them on the loopback twin and let the server's
// frame receive and apply them to the view; both figures are the thread's
// CPU time of that work. After each frame the view's position is checked
// against the frame's last update, so that neither path can skip its work.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

#include "Benchmarks/NetworkBenchSession.h"
#include "Benchmarks/SameRunRatio.h"
#include "Platform/Net/BitStream.h"
#include "Platform/Net/LoopbackNetwork.h"
#include "Platform/Net/Net.h"
#include "Runtime/BaseClasses/BaseClassesRegistration.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/InputClassRegistration.h"
#include "Runtime/Input/TimeManagerClock.h"
#include "Runtime/Network/NetworkClassRegistration.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkStatePacker.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Threads/Thread.h"
#include "Tests/Support/NetServiceDoubles.h"

namespace {

constexpr int kUpdates = 10000;
constexpr int kPerFrame = 100;
constexpr uint8_t kProxyStateID = 133;
constexpr uint8_t kProxyClientInitID = 132;
constexpr float kPositionTolerance = 0.00001f;
constexpr float kRotationTolerance = 0.0001f;

std::vector<uint8_t> Bytes(const net::BitStream& stream) {
  return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
}

struct Session {
  net::LoopbackNetwork twin;
  net::LoopbackNetFactory factory{twin};
  ManualClock clock;
  NetworkManager* manager = nullptr;
  std::unique_ptr<korvo_test::RelayProxyDouble> proxy;
  std::unique_ptr<net::Peer> client;
  net::SystemAddress server;
  Transform* transform = nullptr;
  NetworkViewID viewID;
  // The same state messages, as the client sends them directly and through the proxy.
  std::vector<std::vector<uint8_t>> direct, relayed;
  bool ready = false;
  bool arrived = true;  // every frame's last update reached the view

  Session() {
    manager = StartBenchNetworkManager(&factory, &clock);

    auto proxyPeer = twin.CreatePeer();
    proxyPeer->Startup(8, 0);
    proxy = std::make_unique<korvo_test::RelayProxyDouble>(std::move(proxyPeer));
    manager->SetProxyAddress(proxy->GetAddress());
    manager->SetUseProxy(true);
    if (!manager->StartServer(0, 4, "")) return;
    server = manager->GetPeer().GetInternalID();
    Settle();
    if (proxy->GetServerCount() != 1) return;

    // The client reaches the server through the proxy (132, on as 135 with
    // 131) and is also connected to it directly.
    client = twin.CreatePeer();
    client->Startup(2, 0);
    client->Connect(proxy->GetAddress().ToString(false), proxy->GetAddress().port, "", 12, 500);
    Settle();
    net::BitStream hello;
    hello.Write(kProxyClientInitID);
    hello.Write(int32_t(1));
    hello.Write(server);
    hello.Write0();  // no password
    hello.Write0();  // no NAT
    hello.Write(int32_t(1));
    client->Send(hello, net::HIGH_PRIORITY, net::RELIABLE_ORDERED, 0, proxy->GetAddress(), false);
    Settle();
    if (manager->GetPlayers().size() != 1 || !manager->GetPlayers()[0].relayed) return;
    client->Connect(server.ToString(false), manager->GetBoundPort(), "", 12, 500);
    Settle();

    // A view the client owns: an id of a batch the server handed to it.
    const int player = manager->GetPlayers()[0].playerID;
    for (uint32_t id = 1; id < 100000 && viewID == NetworkViewID(); ++id)
      if (manager->GetViewIDAllocator().FindOwner(id, NetworkViewID::kAllocatedID) == player)
        viewID = NetworkViewID::AllocatedID(id);
    if (viewID == NetworkViewID()) return;
    Korvo::GameObject* object = CreateGameObjectWithComponents("View", "Transform", "NetworkView", nullptr);
    object->QueryComponent<NetworkView>()->SetViewID(viewID);
    if (object->QueryComponent<NetworkView>()->GetOwnerAddress() != client->GetInternalID()) return;
    transform = object->QueryComponent<Transform>();

    // The initial state, then the updates, each moving x by one (delta
    // packed against the one before, as the client's view would send them).
    std::vector<uint8_t> previous;
    auto message = [&](uint8_t id, float x) {
      net::BitStream stream;
      stream.Write(uint8_t(net::ID_TIMESTAMP));
      stream.Write(uint64_t(5000));
      stream.Write(id);
      NetworkViewID::Write(viewID, stream);
      std::vector<uint8_t> next;
      NetworkStatePacker packer(stream, &next, previous.empty() ? nullptr : previous.data(),
                                static_cast<int>(previous.size()), false);
      Vector3f position(x, 2.0f, 3.0f);
      Quaternionf rotation(0.0f, 0.0f, 0.0f, 1.0f);
      Vector3f scale(1.0f, 1.0f, 1.0f);
      packer.Serialize(position, kPositionTolerance);
      packer.Serialize(rotation, kRotationTolerance);
      packer.Serialize(scale, kPositionTolerance);
      previous.swap(next);
      return Bytes(stream);
    };
    const std::vector<uint8_t> initial = message(NetworkView::kInitialStateID, 0.0f);
    for (int i = 1; i <= kUpdates; ++i) {
      direct.push_back(message(NetworkView::kStateUpdateID, float(i)));
      std::vector<uint8_t> through{kProxyStateID};
      through.insert(through.end(), direct.back().begin(), direct.back().end());
      relayed.push_back(std::move(through));
    }
    client->Send(initial.data(), initial.size(), net::HIGH_PRIORITY, net::RELIABLE_ORDERED, 0, server, false);
    Settle();
    ready = transform->GetLocalPosition().x == 0.0f && transform->GetLocalPosition().y == 2.0f;
  }
  // Lets the connections and the proxy settle, in simulated time.
  void Settle() {
    for (int i = 0; i < 8; ++i) {
      twin.Advance(10);
      proxy->Pump();
      twin.Advance(10);
      manager->NetworkUpdate();
    }
    Drain();
  }
  // What the client got back (the server's init, acknowledgements) and the
  // twin's record of datagrams: not part of either path's cost.
  void Drain() {
    while (net::Packet* packet = client ? client->ReceiveIgnoreRPC() : nullptr) client->DeallocatePacket(packet);
    twin.ClearCaptured();
  }
  // Resets the view between runs, so that each run's checks see its own updates.
  void Reset() { transform->SetLocalPosition(Vector3f(-1.0f, 2.0f, 3.0f)); }

  // One run of all the updates; the thread's CPU time of the sending,
  // delivery, relaying and receiving.
  double Run(bool throughProxy) {
    const std::vector<std::vector<uint8_t>>& messages = throughProxy ? relayed : direct;
    const net::SystemAddress to = throughProxy ? proxy->GetAddress() : server;
    double seconds = 0.0;
    for (int first = 0; first < kUpdates; first += kPerFrame) {
      const double start = ThreadSeconds();
      for (int i = first; i < first + kPerFrame; ++i)
        client->Send(messages[i].data(), messages[i].size(), net::HIGH_PRIORITY, net::RELIABLE_ORDERED, 0, to, false);
      twin.Pump();
      if (throughProxy) {
        proxy->Pump();
        twin.Pump();
      }
      manager->NetworkUpdate();
      seconds += ThreadSeconds() - start;
      // Update i moves x to i + 1.
      arrived &= transform->GetLocalPosition().x == float(first + kPerFrame);
      Drain();
    }
    return seconds;
  }
};

Session& GetSession() {
  static Session session;
  return session;
}

void RunPath(benchmark::State& state, bool throughProxy) {
  Session& session = GetSession();
  if (!session.ready) {
    state.SkipWithError("the server, proxy and client did not come up");
    return;
  }
  const int statesBefore = session.proxy->GetStateCount();
  int64_t runs = 0;
  for (auto _ : state) {
    session.Reset();
    state.SetIterationTime(session.Run(throughProxy));
    ++runs;
    if (!session.arrived) {
      state.SkipWithError("a frame's updates did not reach the view");
      return;
    }
  }
  const int relayedStates = session.proxy->GetStateCount() - statesBefore;
  if (relayedStates != (throughProxy ? runs * kUpdates : 0)) state.SkipWithError("the proxy relayed the wrong count");
  state.SetItemsProcessed(state.iterations() * kUpdates);
}

void BM_RelayedStateUpdates(benchmark::State& state) { RunPath(state, true); }
BENCHMARK(BM_RelayedStateUpdates)->UseManualTime()->Unit(benchmark::kMillisecond);

// The reference: the same updates from the same client, sent straight to the server.
void BM_DirectStateUpdates(benchmark::State& state) { RunPath(state, false); }
BENCHMARK(BM_DirectStateUpdates)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarksWithRatio(argc, argv, [](const TimeKeepingReporter& reporter) {
    double relayed, direct;
    if (reporter.Time("BM_RelayedStateUpdates/manual_time", relayed) &&
        reporter.Time("BM_DirectStateUpdates/manual_time", direct) && relayed > 0 && direct > 0)
      std::printf("%d state updates: through the relay proxy %.2f ms, sent directly %.2f ms: ratio %.2f; "
                  "the relay adds %.0f ns per message\n",
                  kUpdates, relayed, direct, relayed / direct, (relayed - direct) * 1e6 / kUpdates);
  });
}
