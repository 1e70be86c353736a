// Script calls against the work they build on, in the same run:
// - a joiner's replay of 10,000 buffered calls against sending the same
//   10,000 prebuilt call messages through the same peer to the same player;
// - 100,000 arriving calls with one int argument (the call message handled
//   by the peer, the view found, the server's relay test, the script found
//   and its argument read) against mono_runtime_invoke of the same method
//   with the same argument.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "Benchmarks/SameRunRatio.h"
#include "Benchmarks/TestScriptsRuntime.h"
#include "Platform/Net/LoopbackNetwork.h"
#include "Platform/Net/Net.h"
#include "Platform/Net/RPCMessage.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkRPC.h"
#include "Runtime/Network/NetworkView.h"

namespace {

// Both the replay side and the prebuilt side move this many calls, so their times compare the same
// amount of work.
constexpr int kBuffered = 10000;
constexpr int kCalls = 100000;
// Given to the target's NetworkView and written into every call header, so arriving calls find
// that view.
const NetworkViewID kView = NetworkViewID::SceneID(4);

// A single Rig is built on first use in GetRig. ready becomes true only after every setup step has
// passed.
struct Rig {
  net::LoopbackNetwork network;
  // Passed to InstallNet in the constructor, so the peers the manager makes run over this loopback
  // network.
  net::LoopbackNetFactory factory{network};
  NetworkManager* manager = nullptr;
  std::unique_ptr<net::Peer> player;
  MonoMethod* method = nullptr;
  MonoObject* instance = nullptr;
  // Holds kBuffered byte copies of the same message, built with the same parameters and time as
  // the buffered calls.
  std::vector<std::vector<uint8_t>> prebuilt;
  // One message whose bytes are handled again on every call in BM_ReceiveAndInvokeCalls100k.
  std::vector<uint8_t> call;
  bool ready = false;

  // Advances the loopback clock by 10, then runs the manager's network update. Setup calls this
  // between the connection steps.
  void Frame() {
    network.Advance(10);
    manager->NetworkUpdate();
  }
  // Delivers pending traffic, then frees every packet the player received, so packets do not pile
  // up across iterations.
  void DrainPlayer() {
    network.Pump();
    while (net::Packet* p = player->ReceiveIgnoreRPC()) player->DeallocatePacket(p);
  }

  Rig() {
    // Each failed step below returns early and leaves ready false.
    MonoManager* mono = StartTestScriptsRuntime("/tmp/rpc_bench");
    MonoClass* receiver = mono ? mono->FindClassInImages("KorvoTests", "RPCReceiver") : nullptr;
    if (!receiver) return;
    InstallNet(&factory);
    manager = static_cast<NetworkManager*>(Object::CreateInstance(ClassID(NetworkManager)));
    SetManagerPtrInContext(ManagerContext::kNetworkManager, manager);
    MonoScript* script = MakeScriptAssetForClass(receiver);
    Korvo::GameObject* object = CreateGameObjectWithComponents("Target", "Transform", "NetworkView", nullptr);
    MonoBehaviour* behaviour =
        static_cast<MonoBehaviour*>(AddComponent(*object, ClassID(MonoBehaviour), script));
    NetworkView* view = object->QueryComponent<NetworkView>();
    view->SetStateSynchronization(kNetworkStateSyncOff);
    view->SetViewID(kView);
    if (!behaviour || !behaviour->GetInstance()) return;
    instance = behaviour->GetInstance();
    method = behaviour->FindMethod("TakeInt");

    manager->StartServer(0, 4, "");
    player = network.CreatePeer();
    player->Startup(1, 0);
    // Connects the player to the server peer's own address at the port it bound.
    player->Connect(manager->GetPeer().GetInternalID().ToString(false), manager->GetBoundPort(), "", 12, 500);
    Frame();
    // Sent reliably once the connect has had a frame. The next two frames let the server handle
    // it, and setup goes on only if the server then lists exactly one player.
    const uint8_t hello[] = {131, 0, 0, 0, 1};
    player->Send(hello, sizeof hello, net::HIGH_PRIORITY, net::RELIABLE_ORDERED, 0, player->GetConnectionList().at(0),
                 false);
    Frame();
    Frame();
    DrainPlayer();
    if (manager->GetPlayers().size() != 1) return;

    net::BitStream parameters;
    // The header names kView and kRPCServer. The single int32 argument, 1, is the one every call
    // carries.
    WriteRPCHeader(parameters, kView, kRPCServer);
    parameters.Write(int32_t(1));
    const uint64_t time = 1000;
    for (int i = 0; i < kBuffered; ++i) {
      // The same parameters are buffered kBuffered times, each with a message built alongside it
      // at time 1000, so the replay and the prebuilt sends carry the same payload.
      manager->AddBufferedRPC("TakeInt", 1, kView, 0, parameters);
      net::BitStream message;
      net::WriteRPCMessage(message, "TakeInt", &parameters, &time);
      prebuilt.emplace_back(message.GetData(), message.GetData() + message.GetNumberOfBytesUsed());
    }
    net::BitStream message;
    net::WriteRPCMessage(message, "TakeInt", &parameters, &time);
    call.assign(message.GetData(), message.GetData() + message.GetNumberOfBytesUsed());
    // Set last, so ready is true only when every earlier step passed and the method was found.
    ready = method != nullptr;
  }
};

Rig& GetRig() {
  static Rig rig;
  return rig;
}

void BM_ReplayBufferedCalls10k(benchmark::State& state) {
  Rig& rig = GetRig();
  if (!rig.ready) return state.SkipWithError("the rig could not start");
  // The player entry is copied once, outside the timed loop.
  const NetworkPlayerEntry player = rig.manager->GetPlayers().at(0);
  for (auto _ : state) {
    rig.manager->SendBufferedRPCs(player);
    // Timing is paused around the drain, so only the server's send work is measured and the
    // player's receive work is not.
    state.PauseTiming();
    rig.DrainPlayer();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ReplayBufferedCalls10k)->Unit(benchmark::kMillisecond);

void BM_SendPrebuiltCalls10k(benchmark::State& state) {
  Rig& rig = GetRig();
  if (!rig.ready) return state.SkipWithError("the rig could not start");
  const net::SystemAddress address = rig.manager->GetPlayers().at(0).address;
  net::Peer& peer = rig.manager->GetPeer();
  for (auto _ : state) {
    for (const std::vector<uint8_t>& message : rig.prebuilt)
      peer.Send(message.data(), message.size(), net::HIGH_PRIORITY, net::RELIABLE_ORDERED, 0, address, false);
    state.PauseTiming();
    rig.DrainPlayer();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SendPrebuiltCalls10k)->Unit(benchmark::kMillisecond);

void BM_ReceiveAndInvokeCalls100k(benchmark::State& state) {
  Rig& rig = GetRig();
  if (!rig.ready) return state.SkipWithError("the rig could not start");
  const net::SystemAddress sender = rig.manager->GetPlayers().at(0).address;
  net::Peer& peer = rig.manager->GetPeer();
  for (auto _ : state)
    for (int i = 0; i < kCalls; ++i) benchmark::DoNotOptimize(peer.HandleRPCPacket(rig.call.data(), rig.call.size(), sender));
}
BENCHMARK(BM_ReceiveAndInvokeCalls100k)->Unit(benchmark::kMillisecond);

void BM_RuntimeInvoke100k(benchmark::State& state) {
  Rig& rig = GetRig();
  if (!rig.ready) return state.SkipWithError("the rig could not start");
  int32_t argument = 1;
  // mono_runtime_invoke takes an array of pointers to the arguments. The value 1 matches the
  // argument in the call messages.
  void* arguments[1] = {&argument};
  for (auto _ : state) {
    for (int i = 0; i < kCalls; ++i) {
      // Reset before each call, since the invoke can store a raised exception through this
      // pointer.
      MonoObject* exception = nullptr;
      benchmark::DoNotOptimize(mono_runtime_invoke(rig.method, rig.instance, arguments, &exception));
    }
  }
}
BENCHMARK(BM_RuntimeInvoke100k)->Unit(benchmark::kMillisecond);

void PrintRatios(const TimeKeepingReporter& reporter) {
  double replay = 0, prebuilt = 0, receive = 0, invoke = 0;
  // Each ratio is printed only when both of its times were reported and its denominator is
  // positive.
  if (reporter.Time("BM_ReplayBufferedCalls10k", replay) && reporter.Time("BM_SendPrebuiltCalls10k", prebuilt) &&
      prebuilt > 0)
    std::printf("Buffered replay: %.3f ms against %.3f ms of prebuilt sends, ratio %.2f\n", replay, prebuilt,
                replay / prebuilt);
  if (reporter.Time("BM_ReceiveAndInvokeCalls100k", receive) && reporter.Time("BM_RuntimeInvoke100k", invoke) &&
      invoke > 0)
    std::printf("Arriving calls: %.3f ms against %.3f ms of runtime invokes, ratio %.2f\n", receive, invoke,
                receive / invoke);
}

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksWithRatio(argc, argv, &PrintRatios); }
