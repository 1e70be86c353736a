// Script calls through the network manager of slot 15, as server or client
// on the loopback twin, against wire-level peers the tests drive. A stand-in
// script component and a recording scripting host answer for the scripts.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Platform/Net/BitStream.h"
#include "Platform/Net/LoopbackNetwork.h"
#include "Platform/Net/Net.h"
#include "Platform/Net/RPCMessage.h"
#include "Runtime/BaseClasses/BaseClassesRegistration.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Network/NetworkStatePacker.h"
#include "Runtime/Input/InputClassRegistration.h"
#include "Runtime/Input/TimeManagerClock.h"
#include "Runtime/Network/NetworkClassRegistration.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkRPC.h"
#include "Runtime/Network/NetworkScript.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Serialize/ObjectSerialize.h"
#include "Tests/Network/LoopbackMessages.h"
#include "Tests/Support/ConsoleCapture.h"
#include "Tests/Support/TestStartUp.h"

enum RPCTestClassID : int { CLASS_RPCScriptStandIn = 192 };

// Stands in for a script component: the methods its script has, and how
// each call goes.
class RPCScriptStandIn : public Korvo::Component {
  // The macros give the class the Super alias used in Transfer and the
  // RegisterClass_RPCScriptStandIn function called by the registration hook further down.
  REGISTER_DERIVED_CLASS(RPCScriptStandIn, Korvo::Component)
  DECLARE_OBJECT_SERIALIZE(RPCScriptStandIn)
 public:
  RPCScriptStandIn(BaseAllocator* allocator, ObjectCreationMode mode) : Component(allocator, mode) {}
  // Names the host treats as methods of the script. CheckRPCAttribute answers 0 for any name not
  // in this set, whatever the flags say.
  std::set<std::string> methods;
  bool refuse = false;       // the method lacks the call attribute
  bool fail = false;         // the invocation fails
  bool destroyObject = false;  // the method destroys its game object
};

template <class TransferFunction>
void RPCScriptStandIn::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
}

IMPLEMENT_CLASS(RPCScriptStandIn)
IMPLEMENT_OBJECT_SERIALIZE(RPCScriptStandIn)

namespace {

// Engine classes that must be registered before a manager, views and game objects can be created;
// SetUp passes this function to RunTestStartUp.
void RegisterRPCTestEngineClasses() {
  RegisterBaseClasses();
  RegisterInputClasses();
  RegisterNetworkClasses();
}
void RegisterRPCTestClasses() { RegisterClass_RPCScriptStandIn(); }
KORVO_TEST_CLASS_REGISTRATION(RegisterRPCTestClasses);

// One call the recording host saw. InvokeRPC records script calls into `calls`, and
// CallNetworkInstantiate records instantiate notices into `told`.
struct Invocation {
  int component;  // instance id
  std::string name;
  // -999 lets a test tell a stream with no readable int apart from a real argument.
  int32_t argument;  // the first int argument, or -999
  RPCCallInfo info;
};

class RecordingHost : public NetworkRPCHost {
 public:
  int GetScriptClassID() const override { return ClassID(RPCScriptStandIn); }
  // Three-way answer: 0 when the script lacks the method, -1 when it has the method but `refuse`
  // is set, and 1 when the method may be called. The tests below show that the manager stops
  // trying further scripts on -1.
  int CheckRPCAttribute(Korvo::Component& component, const std::string& name) override {
    RPCScriptStandIn& script = static_cast<RPCScriptStandIn&>(component);
    if (!script.methods.count(name)) return 0;
    return script.refuse ? -1 : 1;
  }
  // Reads the first int32 of the arguments, so the manager must hand over a stream that starts at
  // the call's own arguments, past the header. The call is recorded before `fail` is acted on, so
  // failing calls still appear in `calls`. Returning false makes the manager try the next script.
  bool InvokeRPC(Korvo::Component& component, const std::string& name, net::BitStream& arguments,
                 const RPCCallInfo& info) override {
    RPCScriptStandIn& script = static_cast<RPCScriptStandIn&>(component);
    int32_t value = -999;
    if (!arguments.Read(value)) value = -999;
    calls.push_back({component.GetInstanceID(), name, value, info});
    // The result is taken before any destroy, because `script` refers to a component that
    // DestroyGameObjectHierarchy removes along with its object.
    const bool succeeded = !script.fail;
    if (script.destroyObject) DestroyGameObjectHierarchy(component.GetGameObject());
    return succeeded;
  }
  // Returns -1 when `missing` is set, and the manager then logs the missing-script message.
  // Otherwise it records an entry named OnNetworkInstantiate with no argument and returns 1.
  int CallNetworkInstantiate(Korvo::Component& component, const RPCCallInfo& info) override {
    if (missing) return -1;
    told.push_back({component.GetInstanceID(), "OnNetworkInstantiate", -999, info});
    return 1;
  }
  std::vector<Invocation> calls;
  std::vector<Invocation> told;
  bool missing = false;  // every script counts as one that could not be loaded
};

// Fixed clock: time since startup stays at 100 unless a test changes `now`, and Sleep returns at
// once, so no manager wait costs real time.
struct TestClock : TimeManagerClock {
  double now = 100.0;
  double GetTimeSinceStartup() const override { return now; }
  void Sleep(double) const override {}
};

// Argument block for PerformRPC: one int32 and no header, because the manager writes the header
// itself.
net::BitStream IntArgument(int32_t value) {
  net::BitStream s;
  s.Write(value);
  return s;
}

// A parameter block as a wire peer sends it: the header from WriteRPCHeader, then one int32
// argument. Tests compare relayed parameters against this bit by bit.
net::BitStream Call(const NetworkViewID& id, int mode, int32_t argument, bool relay = false, int32_t target = -1) {
  net::BitStream s;
  WriteRPCHeader(s, id, mode, relay, target);
  s.Write(argument);
  return s;
}

// The const stream is copied into a fresh one, and only the copy is read to its end. This keeps
// trailing bits that do not fill a byte, so two streams compare equal only if every bit matches.
std::vector<bool> Bits(const net::BitStream& s) {
  std::vector<bool> bits;
  net::BitStream copy;
  copy.WriteStream(s);
  bool bit;
  while (copy.ReadBit(bit)) bits.push_back(bit);
  return bits;
}

// Fixture: one loopback network carrying the manager's peer and any wire peers a test creates. The
// global hooks installed in SetUp are cleared again in TearDown.
class NetworkRPCTest : public ::testing::Test {
 protected:
  // Start-up registers the classes first, because CreateInstance of the manager needs them. The
  // net factory, clock and host are installed and "Hit" is registered as a call name before the
  // manager is created and placed in the manager context.
  void SetUp() override {
    RunTestStartUp(&RegisterRPCTestEngineClasses);
    InstallNet(&factory);
    SetTimeManagerClock(&clock);
    SetNetworkRPCHost(&host);
    RegisterScriptRPCName("Hit");
    manager = static_cast<NetworkManager*>(Object::CreateInstance(ClassID(NetworkManager)));
    SetManagerPtrInContext(ManagerContext::kNetworkManager, manager);
  }
  // Test objects go first, looked up by instance id so that ones a test already destroyed are
  // skipped. Only then is the manager taken out of the context and destroyed, and the global hooks
  // reset.
  void TearDown() override {
    for (int id : objects)
      if (Korvo::GameObject* object = dynamic_cast<Korvo::GameObject*>(IDToPointer(id))) DestroyGameObjectHierarchy(*object);
    SetManagerPtrInContext(ManagerContext::kNetworkManager, nullptr);
    DestroySingleObject(manager);
    SetNetworkRPCHost(nullptr);
    InstallNet(nullptr);
    SetTimeManagerClock(nullptr);
  }
  // A wire peer the test drives by hand. A failed Startup fails the test, but the peer is still
  // returned.
  std::unique_ptr<net::Peer> Remote(uint16_t connections = 4) {
    auto peer = network.CreatePeer();
    EXPECT_TRUE(peer->Startup(connections, 0));
    return peer;
  }
  // Runs one manager frame over the loopback network. Every send a test makes is followed by one,
  // so the manager has processed it before the test checks.
  void Frame() { StepNetworkFrame(network, *manager); }
  // The address of the manager's own peer: wire peers connect to it, and injected packets are
  // addressed to it.
  net::SystemAddress Own() const { return manager->GetPeer().GetInternalID(); }
  // A client peer connected to the manager's server that has told it its
  // level is loaded (131); what the server sent it is still waiting.
  std::unique_ptr<net::Peer> ConnectLoaded() {
    auto client = Remote(1);
    // Connects to the port the manager's server is bound to; the frame after it lets the manager
    // take the connection before the hello is sent.
    EXPECT_TRUE(client->Connect(Own().ToString(false), manager->GetBoundPort(), "", 12, 500));
    Frame();
    net::BitStream hello;
    hello.Write(uint8_t(131));
    hello.Write(int32_t(1));
    // Sent on the first connection. at(0) throws if the connection never came up, instead of
    // sending nowhere.
    client->Send(hello, net::HIGH_PRIORITY, net::RELIABLE_ORDERED, 0, client->GetConnectionList().at(0), false);
    Frame();
    return client;
  }
  // A client peer joined to the manager's server (its 129 consumed).
  std::unique_ptr<net::Peer> JoinServer() {
    // The extra frame and the drain drop whatever the server sent on joining, so later Calls
    // return only messages caused by the test's own actions.
    auto client = ConnectLoaded();
    Frame();
    Drain(*client);
    return client;
  }
  // Every call message waiting at the peer; other messages are dropped.
  std::vector<net::RPCMessage> Calls(net::Peer& peer) {
    // Advancing loopback time by 10 delivers queued packets before reading. Only packets that
    // parse as call messages are kept, but every packet is freed.
    network.Advance(10);
    std::vector<net::RPCMessage> all;
    while (net::Packet* p = peer.ReceiveIgnoreRPC()) {
      net::RPCMessage message;
      if (net::ReadRPCMessage(p->data, p->length, message)) all.push_back(std::move(message));
      peer.DeallocatePacket(p);
    }
    return all;
  }
  void Drain(net::Peer& peer) { (void)Calls(peer); }
  // A wire peer's call to the manager.
  void Send(net::Peer& from, const net::BitStream& parameters, uint64_t time = 7000, const char* name = "Hit") {
    from.RPC(name, &parameters, net::HIGH_PRIORITY, net::RELIABLE_ORDERED, 0, from.GetConnectionList().at(0), false,
             &time);
    Frame();
  }
  // A game object with a view of `id` and `scripts` stand-ins that have "Hit".
  NetworkView& MakeView(const NetworkViewID& id, int scripts = 1, int group = 0) {
    Korvo::GameObject* object = CreateGameObjectWithComponents("Cube", "Transform", "NetworkView", nullptr);
    objects.push_back(object->GetInstanceID());
    for (int i = 0; i < scripts; ++i) {
      // `stands` keeps the scripts in the order they were added; the tests show stands[0] is the
      // first one the manager tries.
      RPCScriptStandIn* script = static_cast<RPCScriptStandIn*>(CreateAndAddComponent(*object, ClassID(RPCScriptStandIn)));
      script->methods.insert("Hit");
      stands.push_back(script);
    }
    NetworkView& view = *object->QueryComponent<NetworkView>();
    view.SetStateSynchronization(kNetworkStateSyncOff);
    view.SetGroup(group);
    view.SetViewID(id);
    return view;
  }

  // `network` is declared before `factory`, so it is built first and the factory is handed a
  // constructed network.
  net::LoopbackNetwork network;
  net::LoopbackNetFactory factory{network};
  TestClock clock;
  RecordingHost host;
  NetworkManager* manager = nullptr;
  // Instance ids rather than pointers, so TearDown can tell whether an object is already gone.
  std::vector<int> objects;
  std::vector<RPCScriptStandIn*> stands;
};

// Scene view id shared by the call tests; the log text shows it as "SceneID: 5 Level Prefix: 0".
const NetworkViewID kView = NetworkViewID::SceneID(5);

TEST_F(NetworkRPCTest, ModesOnAServerWithTwoClients) {
  struct Case {
    int mode;
    bool runsOnServer;
    bool reachesOther;
    size_t buffered;
  };
  // Player a sends each mode to the server. Every row runs on the server; modes 1, 2 and 5 also
  // reach player b. Only modes 4 and 5 leave a buffered call, which is why buffered is 1 for those
  // rows and 0 for the rest.
  const Case cases[] = {
      {0, true, false, 0}, {1, true, true, 0}, {2, true, true, 0}, {4, true, false, 1}, {5, true, true, 1},
  };
  ASSERT_TRUE(manager->StartServer(0, 8, ""));
  auto a = JoinServer();  // player 1
  auto b = JoinServer();  // player 2
  MakeView(kView);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    host.calls.clear();
    // Player -1, an unassigned view and an all-ones mask remove every buffered call, so the
    // buffered count checked below covers only this row's call.
    manager->RemoveRPCs(-1, NetworkViewID::GetUnassigned(), 0xFFFFFFFFu);
    // The argument 40 + mode identifies the row. For example, mode 5 sends 45, and both the host
    // and player b must see 45.
    Send(*a, Call(kView, c.mode, 40 + c.mode));
    ASSERT_EQ(host.calls.size(), c.runsOnServer ? 1u : 0u);
    EXPECT_EQ(host.calls[0].argument, 40 + c.mode);
    // Sender 1 is player a, the first client to join.
    EXPECT_EQ(host.calls[0].info.sender, 1);
    EXPECT_DOUBLE_EQ(host.calls[0].info.timestamp, 7.0);
    EXPECT_EQ(host.calls[0].info.viewID, kView);
    const std::vector<net::RPCMessage> atB = Calls(*b);
    ASSERT_EQ(atB.size(), c.reachesOther ? 1u : 0u);
    if (c.reachesOther) {
      EXPECT_EQ(atB[0].name, "Hit");
      EXPECT_EQ(atB[0].timestamp, 7000u);  // passed on with the time it arrived with
      // The relayed parameters must equal what a sent, header included, bit for bit.
      EXPECT_EQ(Bits(atB[0].parameters), Bits(Call(kView, c.mode, 40 + c.mode)));
    }
    EXPECT_TRUE(Calls(*a).empty()) << "not back to the sender";
    EXPECT_EQ(manager->GetBufferedRPCs().size(), c.buffered);
  }
}

TEST_F(NetworkRPCTest, ATargetedCallIsRelayedWithItsFlagClearedAndRunWhereItArrivesWithout) {
  ASSERT_TRUE(manager->StartServer(0, 8, ""));
  auto a = JoinServer();
  auto b = JoinServer();
  MakeView(kView);
  // An odd header length: the arguments are copied from an odd bit offset.
  net::BitStream relayed;
  // Target mode with the relay flag set and target 2, which is player b. The server must not run
  // the call; it passes it to b with the flag cleared.
  WriteRPCHeader(relayed, kView, kRPCTarget, true, 2);
  relayed.Write(int32_t(0x5A5A1234));
  // The trailing single bit ends the argument block off a byte boundary, so the relayed copy must
  // carry partial bytes as well.
  relayed.Write1();
  Send(*a, relayed);
  EXPECT_TRUE(host.calls.empty());
  const std::vector<net::RPCMessage> atB = Calls(*b);
  ASSERT_EQ(atB.size(), 1u);
  net::BitStream expected;
  NetworkViewID::Write(kView, expected);
  for (bool bit : {false, true, true, false}) expected.WriteBit(bit);  // mode 3, flag 0
  expected.Write(int32_t(0x5A5A1234));
  expected.Write1();
  EXPECT_EQ(Bits(atB[0].parameters), Bits(expected));
  EXPECT_TRUE(Calls(*a).empty());

  // Target mode without the relay flag: the server runs the call itself and sends nothing on to b.
  Send(*a, Call(kView, kRPCTarget, 9));  // no relay flag: run on arrival
  ASSERT_EQ(host.calls.size(), 1u);
  EXPECT_EQ(host.calls[0].argument, 9);
  EXPECT_TRUE(Calls(*b).empty());
}

TEST_F(NetworkRPCTest, RefusedCallsAreLogged) {
  ConsoleCapture log;
  manager->SetDebugLevel(1);
  ASSERT_TRUE(manager->StartServer(0, 8, ""));
  auto a = JoinServer();
  // The view is placed in group 3 so that the receive mask set below can switch that group off for
  // the sender.
  NetworkView& view = MakeView(kView, 1, 3);
  // View 77 does not exist: the call is dropped and logged with the view's printed id.
  Send(*a, Call(NetworkViewID::SceneID(77), 0, 1));
  EXPECT_EQ(log.Count("Could't invoke RPC function 'Hit' because the networkView 'SceneID: 77 Level Prefix: 0' "
                      "doesn't exist"),
            1)
      << log.Text();
  // The sender's receive mask without the view's group.
  ASSERT_EQ(manager->GetPlayers().size(), 1u);
  // GetPlayers gives only const access, so const_cast is used to edit the server's record of
  // player 1. Bit 3 cleared means calls from a to views in group 3 are ignored; the mask is
  // restored before the next case so that case reaches the length check.
  const_cast<NetworkPlayerEntry&>(manager->GetPlayers()[0]).receiveGroupMask = ~(1u << 3);
  Send(*a, Call(kView, 0, 1));
  EXPECT_EQ(log.Count("RPC Hit is ignored since the group of the network view is disabled."), 1) << log.Text();
  const_cast<NetworkPlayerEntry&>(manager->GetPlayers()[0]).receiveGroupMask = ~0u;
  // A call too short to name its mode.
  net::BitStream stub;
  // Only the view id is written, with no mode bits after it.
  NetworkViewID::Write(kView, stub);
  Send(*a, stub);
  EXPECT_EQ(log.Count("RPC 'Hit' from " + manager->GetPlayers()[0].address.ToString() +
                      " is too short to name its view"),
            1)
      << log.Text();
  // None of the three refused calls reached a script.
  EXPECT_TRUE(host.calls.empty());
  (void)view;
}

TEST_F(NetworkRPCTest, TheFirstScriptWithTheMethodRunsTheNextOnlyWhenItFails) {
  ConsoleCapture log;
  ASSERT_TRUE(manager->StartServer(0, 8, ""));
  auto a = JoinServer();
  MakeView(kView, 2);
  // With both scripts healthy, only the first one runs.
  Send(*a, Call(kView, 0, 1));
  ASSERT_EQ(host.calls.size(), 1u);
  EXPECT_EQ(host.calls[0].component, stands[0]->GetInstanceID());
  // With stands[0] failing, the host records its call first and then stands[1]'s, so the second
  // send adds two entries: index 1 from stands[0] and index 2 from stands[1].
  stands[0]->fail = true;
  Send(*a, Call(kView, 0, 2));
  ASSERT_EQ(host.calls.size(), 3u);
  EXPECT_EQ(host.calls[2].component, stands[1]->GetInstanceID());
  EXPECT_EQ(host.calls[2].argument, 2) << "each script reads the arguments from their start";
  // A method without the attribute stops the call: no later script is tried.
  stands[0]->refuse = true;
  // stands[0] now answers -1, so the walk stops before stands[1] even though stands[1] has "Hit";
  // the count stays at 3.
  Send(*a, Call(kView, 0, 3));
  EXPECT_EQ(host.calls.size(), 3u);
  // No script has it.
  stands[0]->methods.clear();
  stands[1]->methods.clear();
  // Every script answers 0, which is the only case that logs the "does not exist" message.
  Send(*a, Call(kView, 0, 4));
  EXPECT_EQ(log.Count("RPC call failed because the function 'Hit' does not exist in any script attached to'Cube'"), 1)
      << log.Text();
  // Not logged when a script had it but failed.
  stands[1]->methods.insert("Hit");
  stands[1]->fail = true;
  // stands[0] still has no methods and stands[1] has the method but fails. The message count stays
  // at 1.
  Send(*a, Call(kView, 0, 5));
  EXPECT_EQ(log.Count("does not exist in any script"), 1);
}

TEST_F(NetworkRPCTest, AScriptThatDestroysItsObjectEndsTheWalk) {
  ASSERT_TRUE(manager->StartServer(0, 8, ""));
  auto a = JoinServer();
  MakeView(kView, 2);
  // stands[0] fails, which would normally pass the call on to stands[1], but it also destroys the
  // object first.
  stands[0]->fail = true;
  stands[0]->destroyObject = true;
  Send(*a, Call(kView, 0, 1));
  EXPECT_EQ(host.calls.size(), 1u);
  // The view went with its object, so the manager no longer finds it.
  EXPECT_EQ(manager->FindView(kView), nullptr);
}

TEST_F(NetworkRPCTest, BufferedCallsAreRemovedByPlayerViewAndGroupAndReplayedToJoinersInOrder) {
  ConsoleCapture log;
  manager->SetDebugLevel(1);
  ASSERT_TRUE(manager->StartServer(0, 8, ""));
  auto a = JoinServer();  // player 1
  // Two views in different groups, 0 and 4, so removal by group mask can pick one of them.
  MakeView(NetworkViewID::SceneID(1), 1, 0);
  MakeView(NetworkViewID::SceneID(2), 1, 4);
  // Rebuilds the same buffer before each row: calls from player 1 with arguments 1 (view 1) and 2
  // (view 2, group 4), then a call with argument 3 added directly on the server for view 1, in
  // that order.
  auto fill = [&] {
    manager->RemoveRPCs(-1, NetworkViewID::GetUnassigned(), 0xFFFFFFFFu);
    Send(*a, Call(NetworkViewID::SceneID(1), kRPCBuffered, 1));
    Send(*a, Call(NetworkViewID::SceneID(2), kRPCBuffered, 2));
    manager->AddBufferedRPC("Hit", 0, NetworkViewID::SceneID(1), 0, Call(NetworkViewID::SceneID(1), 4, 3));
    ASSERT_EQ(manager->GetBufferedRPCs().size(), 3u);
  };
  struct Case {
    int player;
    NetworkViewID view;
    uint32_t mask;
    std::vector<int> left;  // arguments of the remaining calls
  };
  // Rows give player, view and group mask, where -1 and the unassigned view match any. A mask of 0
  // removes nothing. For example, 1 << 4 selects only group 4, so call 2 goes and 1 and 3 are
  // left. Player 1 removes both of a's calls, leaving 3.
  const Case cases[] = {
      {-1, NetworkViewID::GetUnassigned(), 0xFFFFFFFFu, {}},
      {-1, NetworkViewID::GetUnassigned(), 0, {1, 2, 3}},
      {-1, NetworkViewID::SceneID(1), 0xFFFFFFFFu, {2}},
      {-1, NetworkViewID::GetUnassigned(), 1u << 4, {1, 3}},
      {1, NetworkViewID::GetUnassigned(), 0xFFFFFFFFu, {3}},
  };
  for (const Case& c : cases) {
    fill();
    // The counts below are read from this capture, started just before the removal.
    ConsoleCapture log;
    manager->RemoveRPCs(c.player, c.view, c.mask);
    std::vector<int> left;
    for (const BufferedRPC& call : manager->GetBufferedRPCs()) {
      net::BitStream p;
      p.WriteStream(call.parameters);
      NetworkViewID id;
      NetworkViewID::Read(id, p);
      // The three mode bits are skipped to reach the argument; these buffered calls carry no relay
      // flag after them.
      p.IgnoreBits(3);
      int32_t v = 0;
      p.Read(v);
      left.push_back(v);
    }
    EXPECT_EQ(left, c.left) << c.player << " " << c.mask;
    // The logged count is 3 minus what is left; for example, the view-1 row removes 2.
    EXPECT_EQ(log.Count(std::to_string(3 - c.left.size()) + " RPC function were removed with RemoveRPC"), 1)
        << log.Text();
    // The per-call removal message is logged only when call 2, the group-4 call from player 1, was
    // among those removed.
    const bool secondGone = std::find(c.left.begin(), c.left.end(), 2) == c.left.end();
    EXPECT_EQ(log.Count("RPC Hit with SceneID: 2 Level Prefix: 0, player ID 1 and group 4, removed from RPC buffer."),
              secondGone ? 1 : 0);
  }

  // A joiner gets every kept call in arrival order, with one fresh time.
  fill();
  // Moving loopback time on by 5000 puts the join after the calls were buffered, so the check that
  // replays are not earlier than `joined` shows that they were given a fresh time.
  network.Advance(5000);
  const uint64_t joined = network.Now();
  auto b = ConnectLoaded();
  const std::vector<net::RPCMessage> replay = Calls(*b);
  ASSERT_EQ(replay.size(), 3u);
  std::vector<int> order;
  for (const net::RPCMessage& m : replay) {
    EXPECT_TRUE(m.hasTimestamp);
    // Every replayed call carries the same time as the first one.
    EXPECT_EQ(m.timestamp, replay[0].timestamp);
    EXPECT_GE(m.timestamp, joined);
    net::BitStream p;
    p.WriteStream(m.parameters);
    NetworkViewID id;
    NetworkViewID::Read(id, p);
    p.IgnoreBits(3);
    int32_t v = 0;
    p.Read(v);
    order.push_back(v);
  }
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));

  // Disconnecting the server empties the buffer.
  manager->Disconnect(0, false);
  EXPECT_TRUE(manager->GetBufferedRPCs().empty());
}

TEST_F(NetworkRPCTest, AClientsRemoveCommandTakesOnlyItsOwnCallsAndEachPlayersBufferIsCapped) {
  ASSERT_TRUE(manager->StartServer(0, 8, ""));
  auto a = JoinServer();  // player 1
  auto b = JoinServer();  // player 2
  MakeView(kView);
  Send(*a, Call(kView, kRPCBuffered, 1));
  // Each player buffers one call, with arguments 1 and 2.
  Send(*b, Call(kView, kRPCBuffered, 2));
  net::BitStream remove;
  // A remove command as b would send it: the id byte, player -1, an unassigned view and all
  // groups. Although -1 matches any player, the server applies it only to b's own calls, so a's
  // call stays.
  remove.Write(kRemoveRPCsID);
  remove.Write(int32_t(-1));
  NetworkViewID::Write(NetworkViewID::GetUnassigned(), remove);
  remove.Write(uint32_t(0xFFFFFFFFu));
  b->Send(remove, net::HIGH_PRIORITY, net::RELIABLE_ORDERED, 0, b->GetConnectionList().at(0), false);
  Frame();
  ASSERT_EQ(manager->GetBufferedRPCs().size(), 1u);
  EXPECT_EQ(manager->GetBufferedRPCs().front().sender, 1);
  // Naming another player changes nothing of that player's.
  net::BitStream other;
  other.Write(kRemoveRPCsID);
  // This one names player 1; sent by b, it removes nothing of a's.
  other.Write(int32_t(1));
  NetworkViewID::Write(NetworkViewID::GetUnassigned(), other);
  other.Write(uint32_t(0xFFFFFFFFu));
  b->Send(other, net::HIGH_PRIORITY, net::RELIABLE_ORDERED, 0, b->GetConnectionList().at(0), false);
  Frame();
  EXPECT_EQ(manager->GetBufferedRPCs().size(), 1u);

  ConsoleCapture log;
  // With a cap of 2 and one call already kept for a, the call with argument 3 is buffered and the
  // one with argument 4 is refused with a log.
  manager->SetMaxBufferedRPCsPerPlayer(2);
  Send(*a, Call(kView, kRPCOthers | kRPCBuffered, 3));
  // b's copy of call 3 is dropped here so the count checked below holds only call 4.
  Drain(*b);
  Send(*a, Call(kView, kRPCOthers | kRPCBuffered, 4));
  EXPECT_EQ(manager->GetBufferedRPCs().size(), 2u);
  EXPECT_EQ(log.Count("RPC 'Hit' of player 1 is not buffered: the player already has 2 buffered calls"), 1)
      << log.Text();
  EXPECT_EQ(Calls(*b).size(), 1u) << "still relayed";
  EXPECT_EQ(host.calls.back().argument, 4) << "still run";
}

TEST_F(NetworkRPCTest, AClientSendsItsCallsAndRemoveCommandToTheServerAndTakesCallsOnlyFromIt) {
  auto server = Remote();
  // The manager joins a wire peer as a client; two frames let the connection come up before the
  // server's 129 message.
  ASSERT_TRUE(manager->Connect(server->GetInternalID().ToString(false), server->GetBoundPort(), ""));
  Frame();
  Frame();
  net::BitStream init;
  init.Write(uint8_t(129));
  for (int32_t v : {1, 0, 3, 50, 1, 0}) init.Write(v);
  server->Send(init, net::HIGH_PRIORITY, net::RELIABLE_ORDERED, 0, server->GetConnectionList().at(0), false);
  Frame();
  ASSERT_EQ(manager->GetPeerType(), kNetworkClient);
  ASSERT_EQ(manager->GetPlayerID(), 3);
  // Drops whatever the client sent while joining, so each case below sees only its own call.
  Drain(*server);
  NetworkView& view = MakeView(kView);

  struct Case {
    int mode;
    int target;
    bool runsHere;
    std::vector<bool> header;  // the mode bits and any relay flag after the view id
  };
  // Header bits per mode as the client sends them; for example, Others sends 0, 0, 1 and does not
  // run locally. Target 0 is the server, which needs no relay. Target 3 is this client's own
  // player id, so the call runs here and nothing is sent.
  const Case cases[] = {
      {kRPCServer, -1, false, {false, false, false}},
      {kRPCOthers, -1, false, {false, false, true}},
      {kRPCAll | kRPCBuffered, -1, true, {true, true, false}},
      {kRPCTarget, 0, false, {false, true, true, false}},  // the server itself: no relay
      {kRPCTarget, 3, true, {}},                            // this client: nothing sent
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    host.calls.clear();
    // The argument block has no header; the manager writes the view id and mode bits in front of
    // it.
    ASSERT_TRUE(manager->PerformRPC("Hit", view, c.mode, IntArgument(11), c.target));
    EXPECT_EQ(host.calls.size(), c.runsHere ? 1u : 0u);
    const std::vector<net::RPCMessage> sent = Calls(*server);
    ASSERT_EQ(sent.size(), c.header.empty() ? 0u : 1u);
    if (sent.empty()) continue;
    net::BitStream expected;
    NetworkViewID::Write(kView, expected);
    for (bool bit : c.header) expected.WriteBit(bit);
    expected.Write(int32_t(11));
    EXPECT_EQ(Bits(sent[0].parameters), Bits(expected));
  }
  // Another client: relayed by the server.
  ASSERT_TRUE(manager->PerformRPC("Hit", view, kRPCTarget, IntArgument(11), 7));
  const std::vector<net::RPCMessage> relayed = Calls(*server);
  ASSERT_EQ(relayed.size(), 1u);
  EXPECT_EQ(Bits(relayed[0].parameters), Bits(Call(kView, kRPCTarget, 11, true, 7)));

  // The remove command carries the three values.
  manager->RemoveRPCs(5, kView, 0x0Fu);
  network.Advance(10);
  bool seen = false;
  while (net::Packet* p = server->ReceiveIgnoreRPC()) {
    if (p->length > 0 && p->data[0] == kRemoveRPCsID) {
      net::BitStream m(p->data, p->length);
      uint8_t id;
      int32_t player;
      NetworkViewID viewID;
      uint32_t mask;
      ASSERT_TRUE(m.Read(id) && m.Read(player) && NetworkViewID::Read(viewID, m) && m.Read(mask));
      EXPECT_EQ(player, 5);
      EXPECT_EQ(viewID, kView);
      EXPECT_EQ(mask, 0x0Fu);
      seen = true;
    }
    server->DeallocatePacket(p);
  }
  EXPECT_TRUE(seen);

  // A call from a peer that is not the server is not taken.
  ConsoleCapture log;
  host.calls.clear();
  net::BitStream message;
  const net::BitStream parameters = Call(kView, 0, 1);
  ASSERT_TRUE(net::WriteRPCMessage(message, "Hit", &parameters, nullptr));
  // An address with no connection: Inject delivers the raw message bytes to the manager's peer as
  // if they came from there.
  const net::SystemAddress stranger(0x7F0000FEu, 4000);
  network.Inject(Own(), stranger, std::vector<uint8_t>(message.GetData(), message.GetData() + message.GetNumberOfBytesUsed()));
  Frame();
  EXPECT_TRUE(host.calls.empty());
  EXPECT_EQ(log.Count("RPC 'Hit' from " + stranger.ToString() + " ignored: a client takes calls only from its server"), 1)
      << log.Text();
  // The server's own call is.
  host.calls.clear();
  // The same kind of call from the server runs, reported with sender 0.
  Send(*server, Call(kView, kRPCAll, 12));
  ASSERT_EQ(host.calls.size(), 1u);
  EXPECT_EQ(host.calls[0].info.sender, 0);
}

// ---- Network instantiate and destroy ----

const GUID kShipGUID(1, 2, 3, 4);

class NetworkInstantiateTest : public NetworkRPCTest {
 protected:
  void SetUp() override {
    NetworkRPCTest::SetUp();
    // The prefab: "Ship" (Transform, NetworkView, script) with a child
    // "Turret" (Transform, NetworkView).
    prefab = CreateGameObjectWithComponents("Ship", "Transform", "NetworkView", nullptr);
    // The ship's view is given no id here, while the turret below gets scene id 700.
    objects.push_back(prefab->GetInstanceID());
    static_cast<RPCScriptStandIn*>(CreateAndAddComponent(*prefab, ClassID(RPCScriptStandIn)))->methods.insert("Hit");
    Korvo::GameObject* turret = CreateGameObjectWithComponents("Turret", "Transform", "NetworkView", nullptr);
    turret->QueryComponent<Transform>()->SetParent(prefab->QueryComponent<Transform>());
    for (Korvo::GameObject* object : {prefab, turret}) {
      NetworkView& view = *object->QueryComponent<NetworkView>();
      view.SetStateSynchronization(kNetworkStateSyncOff);
    }
    turret->QueryComponent<NetworkView>()->SetViewID(NetworkViewID::SceneID(700));
    NetworkManager::AssetToPrefab prefabs;
    // NetworkInstantiate looks up the GUID read from the stream in this map to find what to copy.
    prefabs[PrefabGUID(kShipGUID)] = PPtr<Korvo::GameObject>(prefab);
    manager->SetAssetToPrefab(prefabs);
  }
  net::BitStream InstantiateBits(std::vector<NetworkViewID> ids, uint8_t index = kInstantiateWholeObject,
                                 GUID guid = kShipGUID, int32_t group = 0) {
    // Field order as written: group, the four GUID words, component index, position (1, 2, 3),
    // identity rotation, id count, then the ids.
    net::BitStream s;
    NetworkStatePacker packer(s, false);
    packer.Serialize(group);
    for (uint32_t& word : guid.data) packer.Serialize(word);
    packer.Serialize(index);
    Vector3f position(1, 2, 3);
    Quaternionf rotation(0, 0, 0, 1);
    packer.Serialize(position, 0.0f);
    packer.Serialize(rotation, 0.0f);
    // The count always matches the ids given, so a mismatched count has to be made by editing the
    // finished stream, as the hostile case does.
    int32_t count = int32_t(ids.size());
    packer.Serialize(count);
    for (NetworkViewID& id : ids) packer.Serialize(id);
    return s;
  }
  // The game object of the view of an id, or null.
  Korvo::GameObject* ObjectOf(const NetworkViewID& id) {
    NetworkView* view = manager->FindView(id);
    return view ? view->GetGameObjectPtr() : nullptr;
  }
  void Forget(Object* clone) {
    // A component clone is recorded through its game object, so TearDown destroys the whole copy
    // either way.
    if (Korvo::GameObject* object = dynamic_cast<Korvo::GameObject*>(clone)) objects.push_back(object->GetInstanceID());
    else if (Korvo::Component* component = dynamic_cast<Korvo::Component*>(clone))
      objects.push_back(component->GetGameObject().GetInstanceID());
  }
  Korvo::GameObject* prefab = nullptr;
};

NetworkViewID Allocated(uint32_t id) { return NetworkViewID::AllocatedID(id); }

TEST_F(NetworkInstantiateTest, ViewIDsGoDepthFirstAndMismatchesAreReported) {
  ConsoleCapture log;
  const std::string mismatch = "Network.Instantiate received non-matching number of view id's as contained in prefab";
  // Three ids for a prefab with two views: the ship takes 10 and the turret 11, depth first. The
  // third id is reported as a mismatch, but the clone is still made.
  net::BitStream three = InstantiateBits({Allocated(10), Allocated(11), Allocated(12)});
  Object* clone = manager->NetworkInstantiate(three, net::UNASSIGNED_SYSTEM_ADDRESS, nullptr);
  ASSERT_NE(clone, nullptr);
  Forget(clone);
  Korvo::GameObject* ship = ObjectOf(Allocated(10));
  ASSERT_NE(ship, nullptr);
  EXPECT_EQ(std::string(ship->GetName()), "Ship(Clone)");
  // The position comes from the stream, (1, 2, 3).
  EXPECT_EQ(ship->QueryComponent<Transform>()->GetPosition(), Vector3f(1, 2, 3));
  ASSERT_NE(ObjectOf(Allocated(11)), nullptr);
  EXPECT_EQ(std::string(ObjectOf(Allocated(11))->GetName()), "Turret");
  EXPECT_EQ(log.Count(mismatch), 1);

  // One id for two views: the ship gets 20, the turret keeps its prefab id 700, and the mismatch
  // is logged a second time.
  net::BitStream one = InstantiateBits({Allocated(20)});
  Forget(manager->NetworkInstantiate(one, net::UNASSIGNED_SYSTEM_ADDRESS, nullptr));
  Korvo::GameObject* second = ObjectOf(Allocated(20));
  ASSERT_NE(second, nullptr);
  Transform* child = second->QueryComponent<Transform>()->GetChild(0);
  EXPECT_EQ(child->GetGameObject().QueryComponent<NetworkView>()->GetViewID(), NetworkViewID::SceneID(700))
      << "the child keeps its id";
  EXPECT_EQ(log.Count(mismatch), 2);

  // Two ids for two views match, so no new mismatch is logged.
  net::BitStream two = InstantiateBits({Allocated(30), Allocated(31)});
  Forget(manager->NetworkInstantiate(two, net::UNASSIGNED_SYSTEM_ADDRESS, nullptr));
  EXPECT_EQ(log.Count(mismatch), 2);
}

TEST_F(NetworkInstantiateTest, RefusedInstantiationsAndTheScriptsMessage) {
  ConsoleCapture log;
  struct Case {
    net::BitStream bits;
    std::string error;
  };
  net::BitStream outOfBounds = InstantiateBits({Allocated(1)}, 3);
  // A GUID that has no entry in the prefab map.
  net::BitStream unknown = InstantiateBits({Allocated(1)}, kInstantiateWholeObject, GUID(9, 9, 9, 9));
  net::BitStream hostile = InstantiateBits({});
  // A count of 2^31 - 1 ids with none behind it.
  {
    // With no ids, the stream ends with the 32-bit count. Copying all but its last 32 bits and
    // writing 2147483647 gives a count with nothing behind it.
    net::BitStream head;
    head.WriteFrom(hostile, hostile.GetNumberOfBitsUsed() - 32);
    head.Write(int32_t(2147483647));
    hostile = head;
  }
  Case cases[] = {
      {outOfBounds, "Network.Instantiate component index is out of bounds."},
      {unknown, "Network.Instantiate on the receiving client failed because the asset couldn't be found in the project"},
      {hostile, "Network.Instantiate received malformed parameters"},
  };
  for (Case& c : cases) {
    // Each malformed stream yields no clone and exactly one log of its own error.
    EXPECT_EQ(manager->NetworkInstantiate(c.bits, net::UNASSIGNED_SYSTEM_ADDRESS, nullptr), nullptr);
    EXPECT_EQ(log.Count(c.error), 1) << c.error << log.Text();
  }
  // Component index 1 (the view) copies the object it sits on.
  net::BitStream component = InstantiateBits({Allocated(40), Allocated(41)}, 1);
  Object* clone = manager->NetworkInstantiate(component, net::UNASSIGNED_SYSTEM_ADDRESS, nullptr);
  ASSERT_NE(dynamic_cast<NetworkView*>(clone), nullptr);
  Forget(clone);

  // A listed reference that yields nothing is no prefab.
  NetworkManager::AssetToPrefab gone;
  // The GUID is listed but its reference is empty.
  gone[PrefabGUID(kShipGUID)] = PPtr<Korvo::GameObject>();
  manager->SetAssetToPrefab(gone);
  net::BitStream any = InstantiateBits({Allocated(1)});
  EXPECT_EQ(manager->NetworkInstantiate(any, net::UNASSIGNED_SYSTEM_ADDRESS, nullptr), nullptr);
  EXPECT_EQ(log.Count("Network.Instantiate sent component but found asset is not a prefab."), 1);
}

TEST_F(NetworkInstantiateTest, TheServerRelaysAndKeepsAClientsInstantiationButOnlyWithItsOwnIDs) {
  ConsoleCapture log;
  manager->SetDebugLevel(1);
  ASSERT_TRUE(manager->StartServer(0, 8, ""));
  auto a = JoinServer();  // player 1: ids 0-99
  auto b = JoinServer();  // player 2: ids 100-199
  stands.push_back(static_cast<RPCScriptStandIn*>(prefab->QueryComponent<RPCScriptStandIn>()));
  // Sent under the instantiate name with time 9000, which reaches the script as 9.0 seconds. The
  // info carries an unassigned view id because no view is the target.
  Send(*a, InstantiateBits({Allocated(5), Allocated(6)}), 9000, kNetworkInstantiateRPC);
  Korvo::GameObject* ship = ObjectOf(Allocated(5));
  ASSERT_NE(ship, nullptr);
  objects.push_back(ship->GetInstanceID());
  ASSERT_EQ(host.told.size(), 1u);
  EXPECT_EQ(host.told[0].info.sender, 1);
  EXPECT_DOUBLE_EQ(host.told[0].info.timestamp, 9.0);
  EXPECT_EQ(host.told[0].info.viewID, NetworkViewID::GetUnassigned());
  const std::vector<net::RPCMessage> atB = Calls(*b);
  ASSERT_EQ(atB.size(), 1u);
  EXPECT_EQ(atB[0].name, kNetworkInstantiateRPC);
  EXPECT_TRUE(Calls(*a).empty());
  ASSERT_EQ(manager->GetBufferedRPCs().size(), 1u);
  EXPECT_EQ(manager->GetBufferedRPCs().front().sender, 1);

  // Ids of another player's batch: nothing made, relayed or kept.
  Send(*a, InstantiateBits({Allocated(7), Allocated(150)}), 9000, kNetworkInstantiateRPC);
  // Id 150 lies in player 2's range, so the whole message is refused: no object is made, nothing
  // is relayed and nothing is buffered.
  EXPECT_EQ(ObjectOf(Allocated(7)), nullptr);
  EXPECT_TRUE(Calls(*b).empty());
  EXPECT_EQ(manager->GetBufferedRPCs().size(), 1u);
  EXPECT_EQ(log.Count("Network.Instantiate from player 1 refused: view ID AllocatedID: 150 is not its own"), 1)
      << log.Text();

  // A missing script names its object.
  host.missing = true;
  // The object is still made when the host reports the script missing; only the log names the
  // clone.
  Send(*a, InstantiateBits({Allocated(8), Allocated(9)}), 9000, kNetworkInstantiateRPC);
  ASSERT_NE(ObjectOf(Allocated(8)), nullptr);
  objects.push_back(ObjectOf(Allocated(8))->GetInstanceID());
  EXPECT_EQ(log.Count("Network instantiated object, Ship(Clone), has a missing script component attached"), 1)
      << log.Text();
  Drain(*b);

  // A late joiner gets the objects with the same ids.
  auto c = ConnectLoaded();
  // The late joiner gets two instantiations, for ids 5/6 and 8/9, but not the refused one; the
  // first is bit-identical to what a sent.
  const std::vector<net::RPCMessage> replay = Calls(*c);
  ASSERT_EQ(replay.size(), 2u);
  for (const net::RPCMessage& m : replay) EXPECT_EQ(m.name, kNetworkInstantiateRPC);
  EXPECT_EQ(Bits(replay[0].parameters), Bits(InstantiateBits({Allocated(5), Allocated(6)})));
}

TEST_F(NetworkInstantiateTest, DestroysFromClientsAreOwnershipCheckedAppliedAndRelayed) {
  ConsoleCapture log;
  ASSERT_TRUE(manager->StartServer(0, 8, ""));
  auto a = JoinServer();
  auto b = JoinServer();
  Send(*a, InstantiateBits({Allocated(5), Allocated(6)}), 9000, kNetworkInstantiateRPC);
  ASSERT_NE(ObjectOf(Allocated(5)), nullptr);
  const int shipID = ObjectOf(Allocated(5))->GetInstanceID();
  Drain(*b);
  // A view owned by the server, which a must not be able to destroy.
  NetworkView& serverOwned = MakeView(NetworkViewID::SceneID(3));

  net::BitStream destroyServers;
  // A destroy message carries only the view id.
  NetworkViewID::Write(NetworkViewID::SceneID(3), destroyServers);
  Send(*a, destroyServers, 9000, kNetworkDestroyRPC);
  // The refused destroy leaves the view in place and is not relayed.
  EXPECT_EQ(manager->FindView(NetworkViewID::SceneID(3)), &serverOwned);
  EXPECT_TRUE(Calls(*b).empty());
  EXPECT_EQ(log.Count("Network.Destroy from player 1 refused: view ID SceneID: 3 Level Prefix: 0 is not its own"), 1)
      << log.Text();

  net::BitStream destroyOwn;
  NetworkViewID::Write(Allocated(5), destroyOwn);
  Send(*a, destroyOwn, 9000, kNetworkDestroyRPC);
  // Its own ship is destroyed, so the instance id no longer resolves.
  EXPECT_EQ(IDToPointer(shipID), nullptr);
  std::vector<net::RPCMessage> atB = Calls(*b);
  ASSERT_EQ(atB.size(), 1u);
  EXPECT_EQ(atB[0].name, kNetworkDestroyRPC);
  EXPECT_TRUE(Calls(*a).empty()) << "not back to the sender";

  // An unknown view of the sender's own ids is still relayed.
  net::BitStream destroyUnknown;
  // Id 50 lies in a's own range but has no view: the manager logs this and still relays the
  // destroy to b.
  NetworkViewID::Write(Allocated(50), destroyUnknown);
  Send(*a, destroyUnknown, 9000, kNetworkDestroyRPC);
  EXPECT_EQ(log.Count("Couldn't perform remote Network.Destroy because the network view 'AllocatedID: 50' could not "
                      "be located."),
            1)
      << log.Text();
  EXPECT_EQ(Calls(*b).size(), 1u);
}

TEST_F(NetworkInstantiateTest, TheSendingSideTakesIDsFromTheFirstRangeAndAsksForMore) {
  // As a client with batches 2 and 3 (ids 100-199) of size 50.
  auto server = Remote();
  ASSERT_TRUE(manager->Connect(server->GetInternalID().ToString(false), server->GetBoundPort(), ""));
  Frame();
  Frame();
  net::BitStream init;
  init.Write(uint8_t(129));
  // The values of the 129 message define this client's batches, as the comment above says.
  for (int32_t v : {1, 0, 1, 50, 2, 2, 3}) init.Write(v);
  server->Send(init, net::HIGH_PRIORITY, net::RELIABLE_ORDERED, 0, server->GetConnectionList().at(0), false);
  Frame();
  ASSERT_EQ(manager->GetPeerType(), kNetworkClient);
  Drain(*server);
  // The clone takes ids 100 and 101, the first two of the first range, for the ship and then the
  // turret.
  Object* clone = manager->Instantiate(*prefab, Vector3f(4, 5, 6), Quaternionf(0, 0, 0, 1), 0);
  ASSERT_NE(clone, nullptr);
  Forget(clone);
  ASSERT_NE(ObjectOf(Allocated(100)), nullptr);
  EXPECT_EQ(ObjectOf(Allocated(100))->GetInstanceID(), static_cast<Korvo::GameObject*>(clone)->GetInstanceID());
  EXPECT_NE(ObjectOf(Allocated(101)), nullptr);
  ASSERT_EQ(host.told.size(), 1u);
  EXPECT_EQ(host.told[0].info.sender, 1);
  std::vector<std::string> names;
  for (const net::RPCMessage& m : Calls(*server)) names.push_back(m.name);
  // 98 ids are left, fewer than the minimum of 100: a batch is asked for.
  EXPECT_EQ(names, (std::vector<std::string>{kNetworkInstantiateRPC, "__RPCRequestViewIDBatch"}));

  // Destroying it tells the server.
  manager->NetworkDestroy(Allocated(100));
  // NetworkDestroy removes the view locally and also sends a destroy to the server.
  EXPECT_EQ(ObjectOf(Allocated(100)), nullptr);
  names.clear();
  for (const net::RPCMessage& m : Calls(*server)) names.push_back(m.name);
  EXPECT_EQ(names, (std::vector<std::string>{kNetworkDestroyRPC}));
}

TEST_F(NetworkInstantiateTest, AServerInstantiatesWithABatchOfItsOwnForEveryPlayerAndLaterJoiners) {
  ASSERT_TRUE(manager->StartServer(0, 8, ""));
  auto a = JoinServer();  // batches 0 and 1
  Object* clone = manager->Instantiate(*prefab, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), 0);
  ASSERT_NE(clone, nullptr);
  Forget(clone);
  // Batch 2 went to the server itself: ids 100 and 101, owned by it.
  ASSERT_NE(ObjectOf(Allocated(100)), nullptr);
  // Id 100 belongs to the server (owner 0), while id 5 belongs to player 1.
  EXPECT_EQ(manager->GetViewIDAllocator().FindOwner(100, NetworkViewID::kAllocatedID), 0);
  EXPECT_EQ(manager->GetViewIDAllocator().FindOwner(5, NetworkViewID::kAllocatedID), 1);
  const std::vector<net::RPCMessage> atA = Calls(*a);
  ASSERT_EQ(atA.size(), 1u);
  EXPECT_EQ(atA[0].name, kNetworkInstantiateRPC);
  // The server's own instantiation is buffered with sender 0, so later joiners receive it too.
  ASSERT_EQ(manager->GetBufferedRPCs().size(), 1u);
  EXPECT_EQ(manager->GetBufferedRPCs().front().sender, 0);
}

TEST_F(NetworkInstantiateTest, TheTestDriversCommandsReachThePeers) {
  ConsoleCapture log;
  ASSERT_TRUE(manager->StartServer(0, 8, ""));
  auto a = JoinServer();
  MakeView(kView);
  NetworkScript script;
  std::string error;
  // Each line holds a frame number, a command and its operands, and PlayFrame plays one frame at a
  // time so each line's effect is checked on its own.
  ASSERT_TRUE(script.Parse("1 rpc s5 Hit 5 i:42\n"
                           "2 instantiate " + GUIDToString(kShipGUID) + " 1 2 3 0\n"
                           "3 removerpcs -1 a0 0xffffffff\n"
                           "4 destroy a100\n"
                           "5 rpc s77 Hit 0\n",
                           "net.txt", error))
      << error;
  NetworkScriptPlayer player(script);
  player.PlayFrame(1);
  // Mode 5 sent by the server is not run there; it reaches a and is buffered.
  ASSERT_EQ(host.calls.size(), 0u) << "mode 1 does not run on the sender";
  std::vector<net::RPCMessage> atA = Calls(*a);
  ASSERT_EQ(atA.size(), 1u);
  EXPECT_EQ(Bits(atA[0].parameters), Bits(Call(kView, 5, 42)));
  EXPECT_EQ(manager->GetBufferedRPCs().size(), 1u);
  player.PlayFrame(2);
  // The script's instantiation takes id 100, the first of the server's own batch.
  ASSERT_NE(ObjectOf(Allocated(100)), nullptr) << log.Text();
  EXPECT_EQ(manager->GetBufferedRPCs().size(), 2u);
  player.PlayFrame(3);
  // Removal with player -1, view a0 and an all-ones mask empties the buffer, including the
  // instantiation.
  EXPECT_TRUE(manager->GetBufferedRPCs().empty());
  player.PlayFrame(4);
  EXPECT_EQ(ObjectOf(Allocated(100)), nullptr);
  atA = Calls(*a);
  // a receives the instantiation and then the destroy, in that order.
  ASSERT_EQ(atA.size(), 2u);
  EXPECT_EQ(atA[0].name, kNetworkInstantiateRPC);
  EXPECT_EQ(atA[1].name, kNetworkDestroyRPC);
  player.PlayFrame(5);
  // A command naming a missing view is logged with the script line it came from.
  EXPECT_EQ(log.Count("Network script line 5: no network view SceneID: 77 Level Prefix: 0."), 1) << log.Text();
}

}  // namespace
