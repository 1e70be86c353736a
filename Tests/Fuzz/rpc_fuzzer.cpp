// libFuzzer target over script calls and the engine's own instantiate and
// destroy calls, as a server on the loopback twin with one player and a
// listed prefab of two views. The first byte chooses what the rest is: the
// arguments of a method whose parameter types the next bytes name, or the
// parameter bits of a script call (view id, mode, relay header of mode 3,
// arguments), of "__RPCNetworkInstantiate" or of "__RPCNetworkDestroy",
// arriving from the player. Any crash, hang, sanitizer report or leak fails.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Platform/Net/LoopbackNetwork.h"
#include "Platform/Net/Net.h"
#include "Platform/Net/RPCMessage.h"
#include "Runtime/BaseClasses/BaseClassesRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/InputClassRegistration.h"
#include "Runtime/Input/TimeManagerClock.h"
#include "Runtime/Network/NetworkClassRegistration.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkRPC.h"
#include "Runtime/Network/NetworkRPCArguments.h"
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

struct Rig {
  net::LoopbackNetwork network;
  net::LoopbackNetFactory factory{network};
  FixedClock clock;
  NetworkManager* manager = nullptr;
  std::unique_ptr<net::Peer> player;
  net::SystemAddress playerAddress;
  int cubeID = 0;
  int prefabID = 0;

  void Settle() {
    for (int i = 0; i < 4; ++i) {
      network.Advance(10);
      manager->NetworkUpdate();
    }
  }
  void Drain() {
    while (net::Packet* p = player->ReceiveIgnoreRPC()) player->DeallocatePacket(p);
  }

  Rig() {
    RunTestStartUp(&RegisterClasses);
    InstallNet(&factory);
    SetTimeManagerClock(&clock);
    RegisterScriptRPCName("Hit");
    manager = static_cast<NetworkManager*>(Object::CreateInstance(ClassID(NetworkManager)));
    SetManagerPtrInContext(ManagerContext::kNetworkManager, manager);
    manager->StartServer(0, 8, "");
    manager->SetMaxBufferedRPCsPerPlayer(64);
    player = network.CreatePeer();
    player->Startup(1, 0);
    player->Connect(manager->GetPeer().GetInternalID().ToString(false), manager->GetBoundPort(), "", 12, 500);
    network.Advance(50);
    Drain();
    playerAddress = player->GetInternalID();
    const uint8_t hello[] = {131, 0, 0, 0, 1};
    player->Send(hello, sizeof hello, net::HIGH_PRIORITY, net::RELIABLE_ORDERED, 0, player->GetConnectionList().at(0),
                 false);
    Settle();
    Korvo::GameObject* cube = CreateGameObjectWithComponents("Cube", "Transform", "NetworkView", nullptr);
    cube->QueryComponent<NetworkView>()->SetViewID(NetworkViewID::SceneID(1));
    cubeID = cube->GetInstanceID();
    Korvo::GameObject* prefab = CreateGameObjectWithComponents("Ship", "Transform", "NetworkView", nullptr);
    Korvo::GameObject* turret = CreateGameObjectWithComponents("Turret", "Transform", "NetworkView", nullptr);
    turret->QueryComponent<Transform>()->SetParent(prefab->QueryComponent<Transform>());
    prefabID = prefab->GetInstanceID();
    NetworkManager::AssetToPrefab prefabs;
    prefabs[PrefabGUID(GUID(1, 2, 3, 4))] = PPtr<Korvo::GameObject>(prefab);
    manager->SetAssetToPrefab(prefabs);
  }

  // Every object made by an input goes again, so that memory stays flat.
  void Sweep() {
    std::vector<Korvo::GameObject*> made;
    for (NetworkView* view : manager->GetAllViews()) {
      Korvo::GameObject* object = view->GetGameObjectPtr();
      if (!object) continue;
      Transform* transform = object->QueryComponent<Transform>();
      while (transform && transform->GetParent()) transform = transform->GetParent();
      Korvo::GameObject* root = transform ? transform->GetGameObjectPtr() : object;
      if (root && root->GetInstanceID() != cubeID && root->GetInstanceID() != prefabID) made.push_back(root);
    }
    for (Korvo::GameObject* object : made)
      if (IDToPointer(object->GetInstanceID()) == object) DestroyGameObjectHierarchy(*object);
    manager->RemoveRPCs(-1, NetworkViewID::GetUnassigned(), 0xFFFFFFFFu);
  }
};

const char* const kCalls[] = {"Hit", "__RPCNetworkInstantiate", "__RPCNetworkDestroy"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (SetConsoleSink(&DiscardConsole), true);
  (void)quiet;
  static Rig rig;
  if (size < 1) return 0;
  const uint8_t choice = data[0] % 4;
  if (choice == 0) {
    // Arguments by parameter types: a count, the types, then the bits.
    if (size < 2) return 0;
    const size_t count = data[1] % 16;
    if (size < 2 + count) return 0;
    net::BitStream bits(data + 2 + count, size - 2 - count);
    RPCCallInfo info;
    for (size_t i = 0; i < count; ++i) {
      RPCArgument argument;
      if (!ReadRPCArgument(RPCArgumentType(data[2 + i] % 10), bits, info, argument)) break;
    }
    return 0;
  }
  net::BitStream parameters(data + 1, size - 1);
  net::BitStream message;
  const uint64_t time = 5000;
  if (!net::WriteRPCMessage(message, kCalls[choice - 1], &parameters, &time)) return 0;
  rig.network.Inject(rig.manager->GetPeer().GetInternalID(), rig.playerAddress,
                     std::vector<uint8_t>(message.GetData(), message.GetData() + message.GetNumberOfBytesUsed()));
  rig.clock.now += 0.05;
  rig.manager->NetworkUpdate();
  rig.network.Advance(10);
  rig.Drain();
  rig.Sweep();
  return 0;
}
