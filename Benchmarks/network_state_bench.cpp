// One state send pass of the network manager as a server: 1000 views
// observing Transforms, 16 wire-level clients on the loopback twin, a tenth
// of the views moved along x before each pass (one changed float each).
// Beside it, in the same run, the same messages prebuilt as byte buffers
// and sent through the same peer to the same players. Both figures are the
// thread's CPU time. It also prints the bits that reached the clients
// beside the ideal count from the message layout (header, 33 bits for the
// changed float, 1 bit for each unchanged value, whole bytes a message).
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
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Threads/Thread.h"

namespace {

constexpr int kViews = 1000;
constexpr int kPeers = 16;
constexpr int kMovingEvery = 10;

struct Session {
  net::LoopbackNetwork twin;
  net::LoopbackNetFactory factory{twin};
  ManualClock clock;
  NetworkManager* manager = nullptr;
  std::vector<std::unique_ptr<net::Peer>> peers;
  std::vector<Transform*> moving;
  std::vector<std::vector<uint8_t>> lastMessages;  // one peer's state messages of the last pass
  uint64_t lastBits = 0;                           // what all peers received in the last pass
  uint64_t idealBits = 0;

  Session() {
    manager = StartBenchNetworkManager(&factory, &clock);
    manager->StartServer(0, kPeers, "");
    const net::SystemAddress server = manager->GetPeer().GetInternalID();
    for (int i = 0; i < kPeers; ++i) {
      peers.push_back(twin.CreatePeer());
      peers.back()->Startup(1, 0);
      peers.back()->Connect(server.ToString(false), manager->GetBoundPort(), "", 12, 500);
    }
    Deliver();
    for (auto& peer : peers) {
      net::BitStream hello;
      hello.Write(uint8_t(131));
      hello.Write(int32_t(1));
      peer->Send(hello, net::HIGH_PRIORITY, net::RELIABLE_ORDERED, 0, peer->GetConnectionList().at(0), false);
    }
    Deliver();
    for (int i = 0; i < kViews; ++i) {
      Korvo::GameObject* object = CreateGameObjectWithComponents("View", "Transform", "NetworkView", nullptr);
      object->QueryComponent<NetworkView>()->SetViewID(NetworkViewID::SceneID(uint32_t(i + 1)));
      if (i % kMovingEvery == 0) moving.push_back(object->QueryComponent<Transform>());
    }
    Pass();  // every player's initial states
    Drain();
    // The ideal count of one pass: each moving view's update to each player.
    for (int i = 0; i < kViews; i += kMovingEvery) {
      net::BitStream id;
      NetworkViewID::Write(NetworkViewID::SceneID(uint32_t(i + 1)), id);
      const uint64_t bits = 8 + 64 + 8 + id.GetNumberOfBitsUsed() + 33 + 9;
      idealBits += (bits + 7) / 8 * 8 * kPeers;
    }
  }
  void Deliver() {
    for (int i = 0; i < 5; ++i) {
      twin.Advance(10);
      manager->NetworkUpdate();
    }
    Drain();
  }
  void Move() {
    for (Transform* transform : moving) {
      Vector3f position = transform->GetLocalPosition();
      position.x += 1.0f;
      transform->SetLocalPosition(position);
    }
  }
  void Pass() {
    clock.now += 1.0;
    manager->NetworkUpdate();
  }
  // Takes every message the peers got, keeping one peer's state messages.
  void Drain() {
    twin.Advance(10);
    lastBits = 0;
    lastMessages.clear();
    for (size_t p = 0; p < peers.size(); ++p)
      while (net::Packet* packet = peers[p]->ReceiveIgnoreRPC()) {
        const bool state = packet->length > 9 && packet->data[0] == 27 && packet->data[9] == 127;
        if (state) lastBits += packet->bitSize;
        if (state && p == 0) lastMessages.emplace_back(packet->data, packet->data + packet->length);
        peers[p]->DeallocatePacket(packet);
      }
  }
};

Session& GetSession() {
  static Session session;
  return session;
}

void BM_SendPass(benchmark::State& state) {
  Session& session = GetSession();
  for (auto _ : state) {
    session.Move();
    const double start = ThreadSeconds();
    session.Pass();
    state.SetIterationTime(ThreadSeconds() - start);
    session.Drain();
  }
}
BENCHMARK(BM_SendPass)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The same messages, prebuilt, through the same peer to the same players.
void BM_PrebuiltSends(benchmark::State& state) {
  Session& session = GetSession();
  session.Move();
  session.Pass();
  session.Drain();
  const std::vector<std::vector<uint8_t>> messages = session.lastMessages;
  std::vector<net::SystemAddress> players;
  for (const NetworkPlayerEntry& player : session.manager->GetPlayers()) players.push_back(player.address);
  net::Peer& peer = session.manager->GetPeer();
  for (auto _ : state) {
    const double start = ThreadSeconds();
    for (const std::vector<uint8_t>& message : messages)
      for (const net::SystemAddress& player : players)
        peer.Send(message.data(), message.size(), net::HIGH_PRIORITY, net::RELIABLE_ORDERED, 0, player, false);
    state.SetIterationTime(ThreadSeconds() - start);
    session.Drain();
  }
  state.counters["messages"] = double(messages.size() * players.size());
}
BENCHMARK(BM_PrebuiltSends)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarksWithRatio(argc, argv, [](const TimeKeepingReporter& reporter) {
    Session& session = GetSession();
    session.Move();
    session.Pass();
    session.Drain();
    std::printf("one pass, %d views (%d moving) x %d players: %llu bits sent, ideal %llu: %s\n", kViews,
                kViews / kMovingEvery, kPeers, static_cast<unsigned long long>(session.lastBits),
                static_cast<unsigned long long>(session.idealBits),
                session.lastBits == session.idealBits ? "equal" : "DIFFERENT");
    double pass, prebuilt;
    if (reporter.Time("BM_SendPass/manual_time", pass) && reporter.Time("BM_PrebuiltSends/manual_time", prebuilt))
      std::printf("CPU time per pass %.1f us, the same messages prebuilt %.1f us: ratio %.2f\n", pass, prebuilt,
                  pass / prebuilt);
  });
}
