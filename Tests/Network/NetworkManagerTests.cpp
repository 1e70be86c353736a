// The network manager in the process's slot 15, as server or as client on
// the loopback twin, against wire-level peers the tests drive message by
// message.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "Platform/Net/BitStream.h"
#include "Platform/Net/LoopbackNetwork.h"
#include "Platform/Net/Net.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClassRegistration.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/BaseClassesRegistration.h"
#include "Runtime/Dynamics/DynamicsClassRegistration.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Input/InputClassRegistration.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManagerClock.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkClassRegistration.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/NetworkScript.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Serialize/ObjectSerialize.h"
#include "Tests/Network/LoopbackMessages.h"
#include "Tests/Support/ConsoleCapture.h"
#include "Tests/Support/MasterServerDouble.h"
#include "Tests/Support/NetServiceDoubles.h"
#include "Platform/Net/RPCMessage.h"
#include "Runtime/Network/ConnectionTester.h"
#include "Tests/Support/TestStartUp.h"

enum NetworkTestClassID : int { CLASS_NetworkMessageRecorder = 191 };

// Records the network messages its game object receives.
class NetworkMessageRecorder : public Korvo::Component {
  REGISTER_DERIVED_CLASS(NetworkMessageRecorder, Korvo::Component)
  DECLARE_OBJECT_SERIALIZE(NetworkMessageRecorder)
 public:
  NetworkMessageRecorder(BaseAllocator* allocator, ObjectCreationMode mode) : Component(allocator, mode) {}
  static void InitializeClass();
  static void CleanupClass() {}
  // One process-wide log shared by every recorder and every test: Record appends to it, SetUp
  // clears it, and the fixture's events member and MasterServerTest::Count read it.
  static std::vector<std::pair<std::string, int>>& Log() {
    static std::vector<std::pair<std::string, int>> log;
    return log;
  }
};

template <class TransferFunction>
void NetworkMessageRecorder::Transfer(TransferFunction& transfer) {
  // The recorder has no fields of its own, so it transfers only what Component does.
  Super::Transfer(transfer);
}

IMPLEMENT_CLASS_HAS_INIT(NetworkMessageRecorder)
IMPLEMENT_OBJECT_SERIALIZE(NetworkMessageRecorder)

namespace {

// Handler for every message registered in InitializeClass. It logs the message's name with its int
// parameter, or with -999 when the message carries none. That is how OnConnectedToServer,
// registered with parameter type 0, appears in the expected events.
void Record(Object*, int messageID, MessageData& data) {
  const int value = data.type == kMessageParameterInt ? data.GetData<int>() : -999;
  NetworkMessageRecorder::Log().emplace_back(GetMessageHandler().MessageIDToName(messageID), value);
}

// The engine classes the network tests need; RunTestStartUp is given this in SetUp and in the two
// real-socket tests.
void RegisterNetworkTestEngineClasses() {
  RegisterBaseClasses();
  RegisterInputClasses();
  RegisterAnimationClasses();
  RegisterDynamicsClasses();
  RegisterNetworkClasses();
}
void RegisterNetworkTestClasses() { RegisterClass_NetworkMessageRecorder(); }
KORVO_TEST_CLASS_REGISTRATION(RegisterNetworkTestClasses);

}  // namespace

// Registers Record for the eight messages that carry an int, and for OnConnectedToServer, which
// does not. Any recorder component then logs these whenever its game object receives them.
void NetworkMessageRecorder::InitializeClass() {
  const int id = GetClassIDStatic();
  for (const MessageIdentifier* m : {&kServerInitialized, &kPlayerConnected, &kPlayerDisconnected,
                                     &kDisconnectedFromServer, &kFailedToConnect, &kMasterServerEvent,
                                     &kFailedToConnectToMasterServer, &kDisconnectedFromMasterServer})
    RegisterMessageHandler(id, *m, &Record, kMessageParameterInt);
  RegisterMessageHandler(id, kConnectedToServer, &Record, 0);
}

namespace {

using Events = std::vector<std::pair<std::string, int>>;

// Time under the tests' control. GetTimeSinceStartup returns now, which starts at 100 and moves
// only when a test adds to it, and Sleep returns at once. Send intervals and timeouts are
// therefore crossed by setting now, not by waiting.
struct TestClock : TimeManagerClock {
  double now = 100.0;
  double GetTimeSinceStartup() const override { return now; }
  void Sleep(double) const override {}
};

// Big-endian four bytes, most significant first: Int32(50) is {0, 0, 0, 50} and Int32(258) is {0,
// 0, 1, 2}. The expected wire messages below are built from these.
std::vector<uint8_t> Int32(int32_t v) {
  return {uint8_t(uint32_t(v) >> 24), uint8_t(uint32_t(v) >> 16), uint8_t(uint32_t(v) >> 8), uint8_t(v)};
}

// Joins the parts in order into one byte vector, e.g. Cat({{131}, Int32(1)}) gives the five bytes
// {131, 0, 0, 0, 1}.
std::vector<uint8_t> Cat(std::vector<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> all;
  for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

class NetworkManagerTest : public ::testing::Test {
 protected:
  // Classes are registered first, then the loopback twin's factory and the test clock are
  // installed. Only then is the manager created and placed in the context. The recorder comes
  // next, and the log is cleared last so events from earlier tests are gone.
  void SetUp() override {
    RunTestStartUp(&RegisterNetworkTestEngineClasses);
    InstallNet(&factory);
    SetTimeManagerClock(&clock);
    manager = static_cast<NetworkManager*>(Object::CreateInstance(ClassID(NetworkManager)));
    SetManagerPtrInContext(ManagerContext::kNetworkManager, manager);
    recorder = CreateGameObjectWithComponents("Recorder", "Transform", "NetworkMessageRecorder", nullptr);
    NetworkMessageRecorder::Log().clear();
  }
  // Undoes SetUp in reverse. The recorder, the manager and any objects a test handed to extras are
  // destroyed before the net factory and the clock are uninstalled.
  void TearDown() override {
    DestroyGameObjectHierarchy(*recorder);
    DestroySingleObject(manager);
    for (Object* extra : extras) DestroySingleObject(extra);
    InstallNet(nullptr);
    SetTimeManagerClock(nullptr);
  }

  // A wire-level peer, started.
  std::unique_ptr<net::Peer> Remote(uint16_t connections = 4) {
    auto peer = network.CreatePeer();
    // A failed start-up is only reported; the peer is returned anyway and the test fails later on
    // its own expectations.
    EXPECT_TRUE(peer->Startup(connections, 0));
    return peer;
  }
  // Lets the twin deliver, then runs the manager's frame.
  void Frame() { StepNetworkFrame(network, *manager); }
  // The next message at the peer whose first byte is id (others skipped).
  std::vector<uint8_t> Expect(net::Peer& peer, uint8_t id) { return ExpectMessage(network, peer, id); }
  // The manager's own address on the twin; Inject sends to it and the wire peers connect to it.
  net::SystemAddress Own() const { return manager->GetPeer().GetInternalID(); }
  void Inject(const std::vector<uint8_t>& message, const net::SystemAddress& from) {
    // Delivers the bytes to the manager as if sent by `from`, with no connection needed. This is
    // how tests forge library notices and messages from strangers or services.
    network.Inject(Own(), from, message);
  }
  // A client peer connected to the manager's server, introduced with 131.
  std::unique_ptr<net::Peer> JoinServer(std::vector<uint8_t>* init = nullptr, const std::string& password = "") {
    // One connection slot is enough: this client only ever connects to the manager.
    auto client = Remote(1);
    EXPECT_TRUE(client->Connect(Own().ToString(false), manager->GetBoundPort(), password, 12, 500));
    // Waiting for acceptance first gives Send below a connection to use; GetConnectionList().at(0)
    // is then the manager.
    Expect(*client, net::ID_CONNECTION_REQUEST_ACCEPTED);
    net::BitStream hello;
    // 131 followed by the version Int32(1): the same five bytes ConnectToRemote expects the
    // manager to send when it is the client.
    hello.Write(uint8_t(131));
    hello.Write(int32_t(1));
    client->Send(hello, net::HIGH_PRIORITY, net::RELIABLE_ORDERED, 0, client->GetConnectionList().at(0), false);
    // Two frames let the manager read the 131 and send its 129. Expect then advances the twin
    // until the reply arrives, giving up after 50 rounds.
    Frame();
    Frame();
    std::vector<uint8_t> reply = Expect(*client, 129);
    // The 129 is copied out only when the caller asks for it, as the batch tests do.
    if (init) *init = reply;
    return client;
  }
  // The manager connected as a client to a wire-level server; returns the
  // server after its 131 arrived.
  std::unique_ptr<net::Peer> ConnectToRemote(ConsoleCapture* log = nullptr) {
    auto server = Remote();
    // Connects to the wire peer's address and bound port with no password. The manager stays
    // kNetworkNotConnected until a 129 comes back, as ClientHandshakeAndItsRefusals checks.
    EXPECT_TRUE(manager->Connect(server->GetInternalID().ToString(false), server->GetBoundPort(), ""));
    Frame();
    Frame();
    // Two frames are enough for the manager's 131 to go out; its bytes are checked here so every
    // client test starts from the same handshake.
    std::vector<uint8_t> hello = Expect(*server, 131);
    EXPECT_EQ(hello, Cat({{131}, Int32(1)}));
    (void)log;
    return server;
  }
  // Builds a 129 as a server sends it. Byte 0 is 129, bytes 1-4 the version 1, 5-8 the server's
  // player ID, 9-12 the receiver's ID, 13-16 the batch size and 17-20 the batch count, then four
  // bytes per batch. With batches {0, 1} that is 21 + 8 = 29 bytes, and with {2} it is 25: the
  // lengths the tests pass to Send.
  std::vector<uint8_t> ServerInit(int server, int own, int batchSize, std::vector<int> batches) {
    std::vector<uint8_t> m = Cat({{129}, Int32(1), Int32(server), Int32(own), Int32(batchSize),
                                  Int32(int32_t(batches.size()))});
    for (int b : batches) m = Cat({m, Int32(b)});
    return m;
  }
  // The address under which a wire-level server sees the manager; these servers have only the
  // manager connected, so it is the first entry.
  net::SystemAddress ServerSeenBy(net::Peer& server) { return server.GetConnectionList().at(0); }

  net::LoopbackNetwork network;
  // Peers made through this factory live on `network`, so the twin carries every message between
  // the manager and the wire peers.
  net::LoopbackNetFactory factory{network};
  TestClock clock;
  NetworkManager* manager = nullptr;
  Korvo::GameObject* recorder = nullptr;
  std::vector<Object*> extras;
  // A reference to the recorder's shared log, so events.clear() empties what Record appends to.
  Events& events = NetworkMessageRecorder::Log();
};

TEST_F(NetworkManagerTest, ServerInitialisationSpellsOutIdsAndBatches) {
  // As server the manager is player 0, with all 32 send-group bits set. Each joiner gets the next
  // player ID and two consecutive batches, so the second client's 129 names ID 2 and batches 2 and
  // 3.
  ASSERT_TRUE(manager->StartServer(0, 8, ""));
  EXPECT_EQ(manager->GetPeerType(), kNetworkServer);
  EXPECT_EQ(manager->GetPlayerID(), 0);
  EXPECT_EQ(manager->GetSendGroupMask(), 0xFFFFFFFFu);
  EXPECT_EQ(events, (Events{{"OnServerInitialized", 0}}));
  std::vector<uint8_t> first, second;
  auto a = JoinServer(&first);
  auto b = JoinServer(&second);
  EXPECT_EQ(first, ServerInit(0, 1, 50, {0, 1}));
  EXPECT_EQ(second, ServerInit(0, 2, 50, {2, 3}));
  ASSERT_EQ(manager->GetPlayers().size(), 2u);
  // Scope indices follow join order, 0 then 1.
  EXPECT_EQ(manager->GetPlayers()[0].scopeIndex, 0);
  EXPECT_EQ(manager->GetPlayers()[1].scopeIndex, 1);
  EXPECT_EQ(manager->GetPlayers()[1].guid, b->GetMyGUID().ToString());
  EXPECT_EQ(manager->GetPlayerIDFromAddress(manager->GetPlayers()[1].address), 2);
  // An unknown player ID maps to the unassigned address.
  EXPECT_EQ(manager->GetAddressFromPlayerID(7), net::UNASSIGNED_SYSTEM_ADDRESS);
  EXPECT_EQ(events, (Events{{"OnServerInitialized", 0}, {"OnPlayerConnected", 1}, {"OnPlayerConnected", 2}}));
}

TEST_F(NetworkManagerTest, BatchCountFollowsTheMinimumViewIds) {
  struct Case {
    int batchSize, minimum;
    size_t batches;
  };
  for (const Case c : {Case{40, 100, 3}, Case{40, 1, 1}, Case{50, 100, 2}}) {
    // Each case starts from an unconnected manager, so the allocator settings below apply to a
    // fresh server.
    manager->Disconnect(0, true);
    manager->GetViewIDAllocator().Initialize(c.batchSize, c.minimum, 0, -1);
    manager->SetMinimumViewIDs(c.minimum);
    ASSERT_TRUE(manager->StartServer(0, 4, ""));
    std::vector<uint8_t> init;
    auto client = JoinServer(&init);
    ASSERT_GE(init.size(), 21u);
    // The expected count is the minimum rounded up to whole batches. 100 with size 40 needs 3
    // batches, so the 129 is 21 + 12 = 33 bytes; 1 with size 40 needs 1; 100 with size 50 needs
    // exactly 2.
    EXPECT_EQ(init.size(), 21u + 4 * c.batches) << c.batchSize << "/" << c.minimum;
    // Bytes 13-16 of the 129 hold the batch size.
    EXPECT_EQ(std::vector<uint8_t>(init.begin() + 13, init.begin() + 17), Int32(c.batchSize));
  }
}

TEST_F(NetworkManagerTest, RepeatedClientInitAndClientInitToAClientAreRefused) {
  ConsoleCapture log;
  ASSERT_TRUE(manager->StartServer(0, 4, ""));
  auto client = JoinServer();
  events.clear();
  const net::SystemAddress from = manager->GetPlayers().at(0).address;
  // Three 131s arrive from a player already in the table. Each is refused and logged, no player is
  // added, the last player ID stays 1 and no script event is sent.
  for (int i = 0; i < 3; ++i) Inject(Cat({{131}, Int32(1)}), from);
  Frame();
  EXPECT_EQ(manager->GetPlayers().size(), 1u);
  EXPECT_EQ(manager->GetLastPlayerID(), 1);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(log.Count("that player is already connected"), 3);

  // After reconnecting as a client, a 131 even from its own server's address is refused without
  // creating a player.
  manager->Disconnect(0, true);
  auto server = ConnectToRemote();
  Inject(Cat({{131}, Int32(1)}), server->GetInternalID());
  Frame();
  EXPECT_TRUE(manager->GetPlayers().empty());
  EXPECT_EQ(log.Count("this peer is not a server"), 1);
}

TEST_F(NetworkManagerTest, ClientHandshakeAndItsRefusals) {
  ConsoleCapture log;
  manager->SetDebugLevel(1);
  auto server = ConnectToRemote();
  // Debug level 1 makes the connect line appear, and the count shows it is written once.
  EXPECT_EQ(log.Count("Connected to " + server->GetInternalID().ToString() + "\n"), 1);
  EXPECT_EQ(manager->GetServerAddress(), server->GetInternalID());
  // Connected at the wire level but not yet a client: only the 129 changes the peer type.
  EXPECT_EQ(manager->GetPeerType(), kNetworkNotConnected);

  // From an address other than the server's, and with more batches than
  // the message holds: neither changes anything.
  Inject(ServerInit(0, 5, 50, {0, 1}), net::SystemAddress(0x7F000063, 4000));
  // flood[20] is the low byte of the big-endian batch count at bytes 17-20, so the count becomes
  // 127 while only one four-byte batch follows. The manager logs it as malformed and stays
  // unconfigured.
  std::vector<uint8_t> flood = ServerInit(0, 5, 50, {0});
  flood[20] = 0x7F;  // batch count 0x7F.. with one batch present
  Inject(flood, server->GetInternalID());
  Frame();
  // Neither message changed the state: still not connected and no player ID.
  EXPECT_EQ(manager->GetPeerType(), kNetworkNotConnected);
  EXPECT_EQ(manager->GetPlayerID(), -1);
  EXPECT_EQ(log.Count("refused: not the server this peer connects to"), 1);
  EXPECT_EQ(log.Count("Malformed server initialization"), 1);

  // The 29 bytes are a whole 129 with two batches, sent over the real connection so it arrives
  // from the server's address.
  server->Send(ServerInit(0, 3, 50, {6, 7}).data(), 29, net::HIGH_PRIORITY, net::RELIABLE_ORDERED, 0,
               ServerSeenBy(*server), false);
  Frame();
  EXPECT_EQ(manager->GetPeerType(), kNetworkClient);
  EXPECT_EQ(manager->GetPlayerID(), 3);
  EXPECT_EQ(manager->GetSendGroupMask(), 0xFFFFFFFFu);
  // The client's own batches are taken straight from the message.
  EXPECT_EQ(manager->GetViewIDAllocator().GetOwnBatches(), (std::vector<uint32_t>{6, 7}));
  ASSERT_EQ(manager->GetPlayers().size(), 1u);
  // On a client the player table holds only the server, as player 0.
  EXPECT_EQ(manager->GetPlayers()[0].playerID, 0);
  // -999 because OnConnectedToServer carries no int.
  EXPECT_EQ(events, (Events{{"OnConnectedToServer", -999}}));
  EXPECT_EQ(log.Count("Set player ID to 3\n"), 1);

  // A second 129, even from the server, no longer re-initialises a client.
  Inject(ServerInit(0, 9, 50, {0}), server->GetInternalID());
  // The second 129 comes from the right address and is well formed, yet the player ID stays 3.
  Frame();
  EXPECT_EQ(manager->GetPlayerID(), 3);
}

TEST_F(NetworkManagerTest, DispatchOfFailuresAndLibraryMessages) {
  ASSERT_TRUE(manager->StartServer(0, 4, ""));
  // An address with no connection; its text form is part of several expected lines.
  const net::SystemAddress other(0x7F000042, 1234);
  const std::string who = other.ToString();
  struct Case {
    uint8_t id;
    std::string text;
    int code;  // 0: no event
  };
  // For the failure ids the expected event carries the id itself as its code; 26 and the unknown
  // 200 only log.
  const std::vector<Case> cases = {
      {15, "The connection request to " + who + " failed. Are you sure the server can be connected to?", 15},
      {16, "Failed to connect to " + who + " because this system is already connected.", 16},
      {18, "The system we attempted to connect to is not accepting new connections.", 18},
      {21, "We preset an RSA public key which does not match what the system we connected to is using.", 21},
      {22, "We are banned from the system we attempted to connect to.", 22},
      {23, "The remote system is using a password and has refused our connection because we did not set the "
           "correct password.",
       23},
      {26, "A packet has been tampered with in transit.", 0},
      {200, "Unhandled message 200 from " + who, 0},
  };
  for (const Case& c : cases) {
    ConsoleCapture log;
    events.clear();
    // Each message is the id byte alone.
    Inject({c.id}, other);
    Frame();
    EXPECT_EQ(log.Count(c.text), 1) << int(c.id);
    // A zero code stands for no event at all.
    const Events expected = c.code ? Events{{"OnFailedToConnect", c.code}} : Events{};
    EXPECT_EQ(events, expected) << int(c.id);
  }
  ConsoleCapture log;
  events.clear();
  // With the proxy address set to the sender, the same 23 is reported as the proxy refusing the
  // password, with the same event code.
  manager->SetProxyAddress(other);
  Inject({23}, other);
  Frame();
  EXPECT_EQ(log.Count("The proxy server is using a password and has refused our connection because we did not set "
                      "it correctly."),
            1);
  EXPECT_EQ(events, (Events{{"OnFailedToConnect", 23}}));
}

TEST_F(NetworkManagerTest, TimestampedMessagesAreDispatchedOnTheirTenthByte) {
  ASSERT_TRUE(manager->StartServer(0, 4, ""));
  ConsoleCapture log;
  const net::SystemAddress other(0x7F000042, 1234);
  // 27 and eight timestamp bytes come first, so the id that decides the dispatch is at index 9;
  // here it is 26 and the tampering line is logged.
  std::vector<uint8_t> stamped = {27, 0, 0, 0, 0, 0, 0, 0, 5, 26};
  Inject(stamped, other);
  // Without its tenth byte the message has no inner id and is reported as an unhandled 27.
  stamped.pop_back();
  Inject(stamped, other);
  Frame();
  EXPECT_EQ(log.Count("A packet has been tampered with in transit."), 1);
  EXPECT_EQ(log.Count("Unhandled message 27 from " + other.ToString()), 1);
}

TEST_F(NetworkManagerTest, DebugLevelsGateInfoAndFullButNotErrorsOrPlainLogs) {
  const net::SystemAddress other(0x7F000042, 1234);
  for (int level : {0, 1, 2}) {
    // Each level starts from an unconnected manager with the proxy address set, so the 20 below
    // comes from the proxy.
    manager->Disconnect(0, true);
    manager->SetDebugLevel(level);
    manager->SetProxyAddress(net::SystemAddress(0x7F000043, 1));
    ASSERT_TRUE(manager->StartServer(0, 4, ""));
    ConsoleCapture log;
    Inject({17}, other);                                     // info
    Inject({200}, other);                                    // error
    Inject({20}, manager->GetProxyAddress());                // full
    Frame();
    // Info lines need level 1 or more and full ones level 2; the error line appears at every
    // level.
    EXPECT_EQ(log.Count("New connection established (" + other.ToString() + ")"), level >= 1 ? 1 : 0);
    EXPECT_EQ(log.Count("Unhandled message 200"), 1);
    EXPECT_EQ(log.Count("Lost connection to proxy server at"), level >= 2 ? 1 : 0);
    // A plain log, on a client that loses its server.
    manager->Disconnect(0, true);
    auto server = ConnectToRemote();
    // 25 bytes are the 21-byte header and one batch, which makes the manager a client whose server
    // can then go away.
    server->Send(ServerInit(0, 1, 50, {2}).data(), 25, net::HIGH_PRIORITY, net::RELIABLE_ORDERED, 0,
                 ServerSeenBy(*server), false);
    Frame();
    // The server shutting down is reported with the plain line at every debug level, level 0
    // included.
    server->Shutdown(100);
    Frame();
    EXPECT_EQ(log.Count("The server has disconnected from the client. Most likely the server has shut down."), 1);
  }
}

TEST_F(NetworkManagerTest, NewIncomingConnectionOnAClientIsClosed) {
  ConsoleCapture log;
  // Starting the manager's peer with four slots before connecting leaves room for a second wire
  // connection to reach it.
  ASSERT_TRUE(manager->GetPeer().Startup(4, 0));  // room for a second connection
  auto server = ConnectToRemote();
  server->Send(ServerInit(0, 1, 50, {2}).data(), 25, net::HIGH_PRIORITY, net::RELIABLE_ORDERED, 0,
               ServerSeenBy(*server), false);
  Frame();
  auto intruder = Remote(1);
  ASSERT_TRUE(intruder->Connect(Own().ToString(false), manager->GetBoundPort(), "", 12, 500));
  Frame();
  Frame();
  // Being a client, the manager logs the unexpected connection and closes it, and the intruder
  // receives the disconnection notification.
  EXPECT_EQ(log.Count("New incoming connection but not a server."), 1);
  Expect(*intruder, net::ID_DISCONNECTION_NOTIFICATION);
}

TEST_F(NetworkManagerTest, DisconnectionsBySender) {
  ConsoleCapture log;
  manager->SetDebugLevel(1);
  ASSERT_TRUE(manager->StartServer(0, 4, ""));
  const net::SystemAddress oldMaster(0x7F000050, 23466), oldFacilitator(0x7F000051, 50005);
  // Marks the previous master server and facilitator addresses, which are not players.
  manager->SetPreviousServiceAddresses(oldMaster, oldFacilitator);
  auto client = JoinServer();
  const net::SystemAddress clientAddress = manager->GetPlayers().at(0).address;
  events.clear();
  Inject({19}, oldMaster);
  Inject({20}, oldFacilitator);
  Frame();
  // The server ignores the 19 and 20 from those addresses: the player stays and nothing is logged
  // about an unknown client.
  EXPECT_EQ(manager->GetPlayers().size(), 1u);
  EXPECT_EQ(log.Count("A client which was not in the connected player list"), 0);

  // The real disconnection removes player 1, logs it, tells the scripts and frees scope index 0,
  // leaving one false entry.
  client->Shutdown(100);
  Frame();
  EXPECT_TRUE(manager->GetPlayers().empty());
  EXPECT_EQ(log.Count("A client has disconnected from this server. Player ID 1, IP " + clientAddress.ToString()), 1);
  EXPECT_EQ(events, (Events{{"OnPlayerDisconnected", 1}}));
  EXPECT_EQ(manager->GetUsedScopeIndices(), std::vector<bool>{false});

  // The same notices on a client are the server's loss.
  Inject({19}, net::SystemAddress(0x7F000077, 5));
  // On a server a 19 from an address not in the player table is only logged.
  Frame();
  EXPECT_EQ(log.Count("A client which was not in the connected player list disconnected. ???"), 1);
  manager->Disconnect(0, true);
  // Set again after Disconnect, so the client case does not depend on whether Disconnect keeps
  // them.
  manager->SetPreviousServiceAddresses(oldMaster, oldFacilitator);
  auto server = ConnectToRemote();
  server->Send(ServerInit(0, 1, 50, {2}).data(), 25, net::HIGH_PRIORITY, net::RELIABLE_ORDERED, 0,
               ServerSeenBy(*server), false);
  Frame();
  events.clear();
  // On a client the same 20 from the old facilitator counts as losing the server. The event
  // carries 20, and the manager drops back to not connected with an empty table.
  Inject({20}, oldFacilitator);
  Frame();
  EXPECT_EQ(events, (Events{{"OnDisconnectedFromServer", 20}}));
  EXPECT_EQ(manager->GetPeerType(), kNetworkNotConnected);
  EXPECT_TRUE(manager->GetPlayers().empty());
}

TEST_F(NetworkManagerTest, TheFacilitatorIsReconnectedWhileAServer) {
  ConsoleCapture log;
  auto facilitator = Remote();
  // The facilitator's address is set before the server starts.
  manager->SetFacilitatorAddress(facilitator->GetInternalID());
  ASSERT_TRUE(manager->StartServer(0, 4, ""));
  // A 20 from the facilitator while serving logs the reconnect and opens a new connection, which
  // the facilitator peer sees as a new incoming connection.
  Inject({20}, facilitator->GetInternalID());
  Frame();
  EXPECT_EQ(log.Count("Connection lost to NAT facilitator, reconnecting.\n"), 1);
  Expect(*facilitator, net::ID_NEW_INCOMING_CONNECTION);
}

TEST_F(NetworkManagerTest, ProxyLossReachesTheClient) {
  ConsoleCapture log;
  // Level 2 is needed for the lost-proxy line, as
  // DebugLevelsGateInfoAndFullButNotErrorsOrPlainLogs shows.
  manager->SetDebugLevel(2);
  auto server = ConnectToRemote();
  server->Send(ServerInit(0, 1, 50, {2}).data(), 25, net::HIGH_PRIORITY, net::RELIABLE_ORDERED, 0,
               ServerSeenBy(*server), false);
  Frame();
  const net::SystemAddress proxy(0x7F000060, 10746);
  manager->SetProxyAddress(proxy);
  events.clear();
  // On a client a 19 from the proxy address is the server's loss, with 19 as the event code.
  Inject({19}, proxy);
  Frame();
  EXPECT_EQ(log.Count("Lost connection to proxy server at " + proxy.ToString()), 1);
  EXPECT_EQ(events, (Events{{"OnDisconnectedFromServer", 19}}));
}

TEST_F(NetworkManagerTest, MasterServerMessagesReachTheInterface) {
  MasterServerInterface* master =
      static_cast<MasterServerInterface*>(Object::CreateInstance(ClassID(MasterServerInterface)));
  // Handed to extras so TearDown destroys it.
  extras.push_back(master);
  SetManagerPtrInContext(ManagerContext::kMasterServerInterface, master);
  const net::SystemAddress address(0x7F000070, 23466);
  master->SetMasterServerAddress(address);
  ASSERT_TRUE(manager->StartServer(0, 4, ""));
  ConsoleCapture log;
  // A 200 with four bytes sets the interface's identifier from the big-endian value: {0, 0, 1, 2}
  // is 258. A bare 201 is a redirection with no addresses and is logged as malformed. Neither is
  // reported as unhandled, because both come from the master server address the interface holds.
  Inject({200, 0, 0, 1, 2}, address);
  Inject({201}, address);
  Frame();
  EXPECT_EQ(master->GetIdentifier(), 258);
  EXPECT_EQ(log.Count("Malformed redirection from master server"), 1);
  EXPECT_EQ(log.Count("Unhandled message"), 0);
}

TEST_F(NetworkManagerTest, SendPassesFollowTheRealTimeAndTheSendRate) {
  ASSERT_TRUE(manager->StartServer(0, 4, ""));
  auto client = JoinServer();
  Frame();
  // The first pass after joining sends and stamps the current clock time, 100.
  const double first = manager->GetLastSendTime();
  EXPECT_EQ(first, clock.now);
  // Just under 1/15 s later nothing is sent. 0.002 s more puts the clock 0.001 s past 1/15 s, and
  // a pass runs, stamped with the new time.
  clock.now += 1.0 / 15 - 0.001;
  Frame();
  EXPECT_EQ(manager->GetLastSendTime(), first);
  clock.now += 0.002;
  Frame();
  EXPECT_EQ(manager->GetLastSendTime(), clock.now);
  // A send rate of 0 stops send passes: ten seconds later the stamp is still the old one.
  manager->SetSendRate(0);
  clock.now += 10;
  Frame();
  EXPECT_LT(manager->GetLastSendTime(), clock.now);
}

TEST_F(NetworkManagerTest, PendingNatConnectTimesOut) {
  ConsoleCapture log;
  // 5.0 s after the NAT connect begins it is still pending. 0.01 s more ends it with the
  // no-response line and OnFailedToConnect -5.
  manager->BeginNATConnect();
  clock.now += 5.0;
  Frame();
  EXPECT_TRUE(manager->IsNATConnectPending());
  clock.now += 0.01;
  Frame();
  EXPECT_FALSE(manager->IsNATConnectPending());
  EXPECT_EQ(log.Count("Unable to connect internally to NAT target(s), no response."), 1);
  EXPECT_EQ(events, (Events{{"OnFailedToConnect", -5}}));
}

TEST_F(NetworkManagerTest, DisconnectResetsTheConnectionState) {
  // A password on both sides lets the reset of the peer's incoming password be checked; level
  // prefix 4 is set for the same reason.
  ASSERT_TRUE(manager->StartServer(0, 4, "secret"));
  auto client = JoinServer(nullptr, "secret");
  ASSERT_EQ(manager->GetPlayers().size(), 1u);
  manager->SetLevelPrefix(4);
  Frame();
  events.clear();
  manager->Disconnect(0, true);
  // A connected server tells the scripts, with event 19.
  EXPECT_EQ(events, (Events{{"OnDisconnectedFromServer", 19}}));
  EXPECT_EQ(manager->GetPeerType(), kNetworkNotConnected);
  EXPECT_TRUE(manager->GetPlayers().empty());
  EXPECT_TRUE(manager->IsReceivingEnabled());
  // Unlike after StartServer, the send group mask is 0 here, and the player ID counters go back to
  // -1 and 0.
  EXPECT_EQ(manager->GetSendGroupMask(), 0u);
  EXPECT_EQ(manager->GetLevelPrefix(), 0);
  EXPECT_FALSE(manager->GetServerAddress().IsAssigned());
  EXPECT_TRUE(manager->GetConnectPassword().empty());
  EXPECT_EQ(manager->GetPlayerID(), -1);
  EXPECT_EQ(manager->GetLastPlayerID(), 0);
  // -1.0 means no send pass has happened.
  EXPECT_EQ(manager->GetLastSendTime(), -1.0);
  EXPECT_TRUE(manager->GetUsedScopeIndices().empty());
  EXPECT_TRUE(manager->GetPeer().GetIncomingPassword().empty());
  EXPECT_FALSE(manager->GetPeer().IsActive());
  // Only a connected peer tells the scripts.
  events.clear();
  // A second Disconnect, with nothing connected, sends no event.
  manager->Disconnect(0, true);
  EXPECT_TRUE(events.empty());
}

TEST_F(NetworkManagerTest, QuitHookResetsUnlessTheQuitWasCancelled) {
  // The input manager holds the quit flag that Shutdown reads; it goes to extras for TearDown.
  InputManager* input = static_cast<InputManager*>(Object::CreateInstance(ClassID(InputManager)));
  extras.push_back(input);
  SetManagerPtrInContext(ManagerContext::kInputManager, input);
  ASSERT_TRUE(manager->StartServer(0, 4, ""));
  // Proxy use and a connection tester are set up so their reset can be seen.
  manager->SetUseProxy(true);
  auto tester = Remote();
  manager->SetConnectionTesterAddress(tester->GetInternalID());
  manager->TestConnection(2);
  ASSERT_NE(manager->GetConnectionTester(), nullptr);
  input->SetShouldQuit(false);  // a script cancelled the quit
  // With the quit cancelled, Shutdown leaves the server running and every setting as it was.
  manager->Shutdown();
  EXPECT_EQ(manager->GetPeerType(), kNetworkServer);
  EXPECT_TRUE(manager->GetUseProxy());
  EXPECT_EQ(manager->GetMaxConnections(), 4);
  input->SetShouldQuit(true);
  // With the quit going ahead, everything is reset. The input manager leaves the context at once
  // because TearDown destroys it through extras.
  manager->Shutdown();
  SetManagerPtrInContext(ManagerContext::kInputManager, nullptr);
  EXPECT_EQ(manager->GetPeerType(), kNetworkNotConnected);
  EXPECT_FALSE(manager->GetUseProxy());
  EXPECT_EQ(manager->GetMaxConnections(), 0);
  // The defaults are the all-ones address with fixed ports: 10746 for the proxy, 50005 for the
  // facilitator and 10737 for the tester. AnUnsetHostNameIsNeverLookedUp uses the same all-ones
  // address as an unset master server.
  EXPECT_EQ(manager->GetProxyAddress(), net::SystemAddress(0xFFFFFFFFu, 10746));
  EXPECT_EQ(manager->GetFacilitatorAddress(), net::SystemAddress(0xFFFFFFFFu, 50005));
  EXPECT_EQ(manager->GetConnectionTesterAddress(), net::SystemAddress(0xFFFFFFFFu, 10737));
  EXPECT_EQ(manager->GetConnectionTester(), nullptr);
  // -1 is the status with no test run.
  EXPECT_EQ(manager->GetConnectionTesterStatus(), -1);
}

TEST_F(NetworkManagerTest, ScopeIndicesAreReusedLowestFirst) {
  ASSERT_TRUE(manager->StartServer(0, 4, ""));
  auto a = JoinServer();
  auto b = JoinServer();
  // a leaves, freeing its scope index 0; b keeps index 1.
  a->Shutdown(100);
  Frame();
  // Player IDs are not reused, so c is player 3, but it takes the lowest free scope index, 0; the
  // table lists b then c.
  auto c = JoinServer();
  ASSERT_EQ(manager->GetPlayers().size(), 2u);
  EXPECT_EQ(manager->GetPlayers()[1].playerID, 3);
  EXPECT_EQ(manager->GetPlayers()[1].scopeIndex, 0);
  EXPECT_EQ(manager->GetUsedScopeIndices(), (std::vector<bool>{true, true}));
}

TEST_F(NetworkManagerTest, GroupTestsOfThePlayerTable) {
  ConsoleCapture log;
  manager->SetDebugLevel(1);
  ASSERT_TRUE(manager->StartServer(0, 4, ""));
  auto a = JoinServer();
  const net::SystemAddress address = manager->GetPlayers().at(0).address;
  // Group 31 is accepted and 32 refused.
  EXPECT_TRUE(manager->MayReceiveGroupFrom(address, 31));
  EXPECT_FALSE(manager->MayReceiveGroupFrom(address, 32));
  EXPECT_TRUE(manager->MaySendGroupTo(address, 0));
  // An address not in the player table is refused both ways; the two calls together write the
  // not-found line once at debug level 1.
  EXPECT_FALSE(manager->MayReceiveGroupFrom(net::SystemAddress(1, 2), 0));
  EXPECT_FALSE(manager->MaySendGroupTo(net::SystemAddress(1, 2), 0));
  EXPECT_EQ(log.Count("NetworkPlayer instance not found for address 0.0.0.1:2, probably not connected"), 1);
}

// The same handshake over real sockets on 127.0.0.1.
TEST(NetworkManagerRealSockets, ClientGetsItsIdFromTheServer) {
  // No fixture here: the classes, clock and manager are set up by hand, and InstallNet(nullptr)
  // leaves the twin out.
  RunTestStartUp(&RegisterNetworkTestEngineClasses);
  TestClock clock;
  SetTimeManagerClock(&clock);
  InstallNet(nullptr);
  NetworkManager* manager = static_cast<NetworkManager*>(Object::CreateInstance(ClassID(NetworkManager)));
  ASSERT_TRUE(manager->StartServer(0, 4, ""));
  NetworkManager* client = static_cast<NetworkManager*>(Object::CreateInstance(ClassID(NetworkManager)));
  ASSERT_TRUE(client->Connect("127.0.0.1", manager->GetBoundPort(), ""));
  // Both managers are pumped until the client becomes a client, for up to 2000 rounds with a 2 ms
  // sleep each, about 4 s of sleeping.
  for (int i = 0; i < 2000 && client->GetPeerType() != kNetworkClient; ++i) {
    manager->NetworkUpdate();
    client->NetworkUpdate();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(client->GetPeerType(), kNetworkClient);
  EXPECT_EQ(client->GetPlayerID(), 1);
  EXPECT_EQ(manager->GetPlayers().size(), 1u);
  // The client goes first and the clock is uninstalled last, as in the fixture's TearDown.
  DestroySingleObject(client);
  DestroySingleObject(manager);
  SetTimeManagerClock(nullptr);
}


// ---- Network views and state ----

class NetworkViewTest : public NetworkManagerTest {
 protected:
  // An active game object with a Transform observed by a view of `id`.
  NetworkView& MakeView(const NetworkViewID& id, int sync = kNetworkStateSyncReliableDelta) {
    Korvo::GameObject* object = CreateGameObjectWithComponents("Cube", "Transform", "NetworkView", nullptr);
    // Every object made here is recorded so TearDown destroys it; a test that destroys one itself
    // must pop it.
    objects.push_back(object);
    NetworkView& view = *object->QueryComponent<NetworkView>();
    // The sync mode is set before the view ID.
    view.SetStateSynchronization(sync);
    view.SetViewID(id);
    return view;
  }
  Transform& TransformOf(NetworkView& view) { return *view.GetGameObject().QueryComponent<Transform>(); }
  void TearDown() override {
    // The views' objects go before the base TearDown destroys the manager.
    for (Korvo::GameObject* object : objects) DestroyGameObjectHierarchy(*object);
    NetworkManagerTest::TearDown();
  }
  // Runs a send pass (the clock moves past the send interval).
  void Pass() {
    // 0.1 s is past the 1/15 s send interval that SendPassesFollowTheRealTimeAndTheSendRate
    // measures, so each Pass runs one send pass.
    clock.now += 0.1;
    Frame();
  }
  // Every state message (127/128) waiting at the peer, the timestamp kept.
  std::vector<std::vector<uint8_t>> States(net::Peer& peer) {
    // One advance delivers what the last pass sent. Only timestamped 127s and 128s are kept: byte
    // 0 is the 27, bytes 1-8 the timestamp and byte 9 the state id. Everything else is dropped,
    // and length > 9 makes index 9 readable.
    network.Advance(10);
    std::vector<std::vector<uint8_t>> all;
    while (net::Packet* p = peer.ReceiveIgnoreRPC()) {
      if (p->length > 9 && p->data[0] == 27 && (p->data[9] == 127 || p->data[9] == 128))
        all.emplace_back(p->data, p->data + p->length);
      peer.DeallocatePacket(p);
    }
    return all;
  }
  // A state message as a server would send it for the Transform.
  std::vector<uint8_t> TransformState(uint8_t id, const NetworkViewID& view, Vector3f position, Quaternionf rotation,
                                      Vector3f scale) {
    // Laid out as a sender writes it: 27, a 64-bit timestamp, the state id and the view ID.
    // Position, rotation and scale follow, each value behind a 1 bit so it reads as changed: 33
    // bits a value.
    net::BitStream stream;
    stream.Write(uint8_t(27));
    stream.Write(uint64_t(5000));
    stream.Write(id);
    NetworkViewID::Write(view, stream);
    for (float f : {position.x, position.y, position.z, rotation.x, rotation.y, rotation.z, rotation.w, scale.x,
                    scale.y, scale.z}) {
      stream.Write1();
      stream.Write(f);
    }
    // Only whole bytes are kept; the last byte is padded.
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
  }
  std::vector<Korvo::GameObject*> objects;
};

// The bits in front of the state: 8 for the 27, 64 for the timestamp and 8 for the state id, plus
// what the view ID takes when written, which depends on the ID.
uint32_t HeaderBits(const NetworkViewID& id) {
  net::BitStream s;
  NetworkViewID::Write(id, s);
  return 8 + 64 + 8 + s.GetNumberOfBitsUsed();
}

TEST_F(NetworkViewTest, SetViewIDSetsTheOwnerAddress) {
  ASSERT_TRUE(manager->StartServer(0, 4, ""));
  auto client = JoinServer();  // player 1, batches 0 and 1
  // A scene ID belongs to the manager itself.
  NetworkView& own = MakeView(NetworkViewID::SceneID(1));
  EXPECT_EQ(own.GetOwnerAddress(), Own());
  // With batch size 50, ID 60 is in batch 60 / 50 = 1, which is player 1's. ID 400 is in batch 8,
  // given to no one, and gets the all-ones address.
  NetworkView& theirs = MakeView(NetworkViewID::AllocatedID(60));
  EXPECT_EQ(theirs.GetOwnerAddress(), manager->GetPlayers().at(0).address);
  NetworkView& nobody = MakeView(NetworkViewID::AllocatedID(400));
  EXPECT_EQ(nobody.GetOwnerAddress(), net::SystemAddress(0xFFFFFFFFu, 0xFFFF));  // no such player
  // With one player connected the scope has one entry, in scope.
  EXPECT_EQ(own.GetScope(), std::vector<bool>{true});
}

TEST_F(NetworkViewTest, ViewsAreFoundUnderTheirCurrentIdSynchronisedFirst) {
  ConsoleCapture log;
  NetworkView& view = MakeView(NetworkViewID::SceneID(1));
  // Renaming moves the view: the new ID finds it and the old one finds nothing.
  view.SetViewID(NetworkViewID::SceneID(2));
  EXPECT_EQ(manager->ViewIDToNetworkView(NetworkViewID::SceneID(2)), &view);
  EXPECT_EQ(manager->ViewIDToNetworkView(NetworkViewID::SceneID(1)), nullptr);
  // Two views share SceneID(3). The one with synchronisation on is returned ahead of the one with
  // it off, and once it is gone the other is found.
  NetworkView& quiet = MakeView(NetworkViewID::SceneID(3), kNetworkStateSyncOff);
  NetworkView& loud = MakeView(NetworkViewID::SceneID(3));
  EXPECT_EQ(manager->ViewIDToNetworkView(NetworkViewID::SceneID(3)), &loud);
  DestroyGameObjectHierarchy(loud.GetGameObject());
  // Already destroyed, so it leaves objects before TearDown.
  objects.pop_back();
  EXPECT_EQ(manager->ViewIDToNetworkView(NetworkViewID::SceneID(3)), &quiet);
  // The renamed view and the quiet one remain.
  EXPECT_EQ(manager->GetAllViews().size(), 2u);
}

TEST_F(NetworkViewTest, ScopeAndInitialStateBits) {
  ConsoleCapture log;
  manager->SetDebugLevel(1);
  NetworkView& view = MakeView(NetworkViewID::SceneID(3));
  // An index never touched has no initial state sent.
  EXPECT_FALSE(view.HasInitialState(7));
  // Asking about index 2 grows the scope to three entries, with the new index in scope and logged
  // at debug level 1; indices 0 and 1 come in out of scope.
  EXPECT_TRUE(view.IsInScope(2));
  EXPECT_EQ(log.Count("New scope index 2 is now in scope for SceneID: 3 Level Prefix: 0"), 1);
  EXPECT_EQ(view.GetScope(), (std::vector<bool>{false, false, true}));
  view.SetScope(0, false);
  EXPECT_EQ(log.Count("Scope index 0 is now out of scope for SceneID: 3 Level Prefix: 0"), 1);
  EXPECT_FALSE(view.IsInScope(0));
  view.SetInitialStateSent(4, false);
  EXPECT_FALSE(view.HasInitialState(4));
  view.SetInitialStateSent(4, true);
  EXPECT_TRUE(view.HasInitialState(4));
}

TEST_F(NetworkViewTest, InitialStateThenDeltasOnlyWhenMoved) {
  ASSERT_TRUE(manager->StartServer(0, 4, ""));
  auto a = JoinServer();
  const NetworkViewID id = NetworkViewID::SceneID(1);
  NetworkView& view = MakeView(id);
  // The first pass sends the joined client a full 128.
  Pass();
  auto states = States(*a);
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0][9], 128);
  // Identity transform against an empty state: zeros cost a bit, w and the
  // three scales 33 each.
  EXPECT_EQ(states[0].size(), (HeaderBits(id) + 6 + 4 * 33 + 7) / 8);
  Pass();
  EXPECT_TRUE(States(*a).empty());  // nothing moved
  // Moving y alone gives a 127 in which only y costs 33 bits and each unchanged value one bit.
  TransformOf(view).SetLocalPosition(Vector3f(0, 2, 0));
  Pass();
  states = States(*a);
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0][9], 127);
  EXPECT_EQ(states[0].size(), (HeaderBits(id) + 1 + 33 + 1 + 7 + 3 + 7) / 8);

  // A late joiner gets a full 128.
  auto b = JoinServer();
  // The new player gets a 128, while the old one gets nothing because the view has not moved.
  Pass();
  EXPECT_TRUE(States(*a).empty());
  states = States(*b);
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0][9], 128);
}

TEST_F(NetworkViewTest, UnreliableViewsSendEveryPass) {
  ASSERT_TRUE(manager->StartServer(0, 4, ""));
  auto a = JoinServer();
  // Unreliable sync sends a state on every pass, moved or not.
  MakeView(NetworkViewID::SceneID(1), kNetworkStateSyncUnreliable);
  for (int i = 0; i < 3; ++i) {
    Pass();
    EXPECT_EQ(States(*a).size(), 1u);
  }
}

TEST_F(NetworkViewTest, AFailedDeltaSendIsFollowedByAFullState) {
  ConsoleCapture log;
  ASSERT_TRUE(manager->StartServer(0, 4, ""));
  auto a = JoinServer();
  NetworkView& view = MakeView(NetworkViewID::SceneID(1));
  Pass();
  ASSERT_EQ(States(*a).size(), 1u);
  TransformOf(view).SetLocalPosition(Vector3f(1, 0, 0));
  // The manager's next send fails, so the delta carrying x = 1 never arrives and the failure is
  // logged.
  network.FailNextSend(Own());
  Pass();
  EXPECT_TRUE(States(*a).empty());
  EXPECT_EQ(log.Count("Failed to send state update"), 1);
  // The following pass sends a full 128 rather than a delta against a state the client never got.
  Pass();
  auto states = States(*a);
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0][9], 128);
}

TEST_F(NetworkViewTest, AReusedScopeIndexGetsTheInitialStateAgain) {
  ASSERT_TRUE(manager->StartServer(0, 4, ""));
  auto a = JoinServer();
  NetworkView& view = MakeView(NetworkViewID::SceneID(1));
  Pass();
  // The first pass marks index 0 as having its initial state.
  EXPECT_TRUE(view.HasInitialState(0));
  a->Shutdown(100);
  Frame();
  // b takes a's freed scope index 0, and the flag for that index is already cleared on joining, so
  // b's first state is a full 128.
  auto b = JoinServer();
  EXPECT_FALSE(view.HasInitialState(0));
  Pass();
  auto states = States(*b);
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0][9], 128);
}

TEST_F(NetworkViewTest, AClientAppliesTheServersStateAndRefusesTheRest) {
  ConsoleCapture log;
  auto server = ConnectToRemote();
  server->Send(ServerInit(0, 1, 50, {2}).data(), 25, net::HIGH_PRIORITY, net::RELIABLE_ORDERED, 0,
               ServerSeenBy(*server), false);
  Frame();
  // Batch size 50 and batch 2 for this client.
  ASSERT_EQ(manager->GetPeerType(), kNetworkClient);
  // A scene ID, so owned by the server.
  const NetworkViewID id = NetworkViewID::SceneID(1);
  NetworkView& view = MakeView(id);
  const net::SystemAddress from = server->GetInternalID();
  // An update before any initial state.
  Inject(TransformState(127, id, Vector3f(1, 2, 3), Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1)), from);
  Frame();
  // A 127 before any 128 is ignored and the position stays at zero.
  EXPECT_EQ(log.Count("Received state update for view ID SceneID: 1 Level Prefix: 0 but no initial state has ever been "
                      "sent. Ignoring message.\n"),
            1);
  EXPECT_EQ(TransformOf(view).GetLocalPosition(), Vector3f(0, 0, 0));
  // From a stranger: not in the player table, so its groups are all closed.
  manager->SetDebugLevel(1);
  // From an address outside the player table: the channel is disabled and no initial state is
  // recorded.
  Inject(TransformState(128, id, Vector3f(1, 2, 3), Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1)),
         net::SystemAddress(0x7F000055, 9));
  Frame();
  EXPECT_EQ(log.Count("Received state update for view 'SceneID: 1 Level Prefix: 0' and ignored it because the channel "
                      "0 is disabled.\n"),
            1);
  EXPECT_FALSE(view.HasReceivedInitialState());
  // The server's, with a zero-length rotation.
  Inject(TransformState(128, id, Vector3f(1, 2, 3), Quaternionf(0, 0, 0, 0), Vector3f(2, 2, 2)), from);
  Frame();
  // A zero-length rotation is applied as the identity, x 0 and w 1.
  EXPECT_EQ(TransformOf(view).GetLocalPosition(), Vector3f(1, 2, 3));
  EXPECT_EQ(TransformOf(view).GetLocalScale(), Vector3f(2, 2, 2));
  const Quaternionf q = TransformOf(view).GetLocalRotation();
  EXPECT_EQ(q.x, 0);
  EXPECT_EQ(q.w, 1);
  // A view this client owns.
  NetworkView& mine = MakeView(NetworkViewID::AllocatedID(110));  // batch 2 is ours
  EXPECT_EQ(mine.GetOwnerAddress(), Own());
  // A state from the server for the client's own view is refused and logged.
  Inject(TransformState(128, mine.GetViewID(), Vector3f(5, 5, 5), Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1)), from);
  Frame();
  EXPECT_EQ(log.Count("State update for an object this players owns has been received. Packet was ignored."), 1);
  // An unknown view logs both lines.
  Inject(TransformState(128, NetworkViewID::SceneID(77), Vector3f(), Quaternionf(0, 0, 0, 1), Vector3f()), from);
  Frame();
  EXPECT_EQ(log.Count("View ID SceneID: 77 Level Prefix: 0 not found during lookup. Strange behaviour may occur"), 1);
  EXPECT_EQ(log.Count("Received state update for view id' SceneID: 77 Level Prefix: 0' but the NetworkView doesn't "
                      "exist"),
            1);
}

TEST_F(NetworkViewTest, AClientSendsOnlyItsOwnViewsToTheServer) {
  auto server = ConnectToRemote();
  server->Send(ServerInit(0, 1, 50, {2}).data(), 25, net::HIGH_PRIORITY, net::RELIABLE_ORDERED, 0,
               ServerSeenBy(*server), false);
  Frame();
  MakeView(NetworkViewID::SceneID(1));                 // the server's
  // ID 100 is in batch 100 / 50 = 2, this client's batch.
  NetworkView& mine = MakeView(NetworkViewID::AllocatedID(100));
  Pass();
  auto states = States(*server);
  // Only the client's own view goes to the server.
  ASSERT_EQ(states.size(), 1u);
  net::BitStream stream(states[0].data(), states[0].size());
  // 80 bits: the 27, the 64-bit timestamp and the state id.
  stream.IgnoreBits(80);
  NetworkViewID sent;
  ASSERT_TRUE(NetworkViewID::Read(sent, stream));
  EXPECT_EQ(sent, mine.GetViewID());
}

TEST_F(NetworkViewTest, TheServerAppliesAClientsStateOnlyForItsViews) {
  ConsoleCapture log;
  ASSERT_TRUE(manager->StartServer(0, 4, ""));
  auto a = JoinServer();  // batches 0 and 1
  const net::SystemAddress from = manager->GetPlayers().at(0).address;
  // ID 10 is in batch 0, player 1's.
  NetworkView& theirs = MakeView(NetworkViewID::AllocatedID(10));
  NetworkView& ours = MakeView(NetworkViewID::SceneID(1));
  // The client's state for the server's own view is refused; the one for its own view is applied.
  Inject(TransformState(128, ours.GetViewID(), Vector3f(9, 9, 9), Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1)), from);
  Inject(TransformState(128, theirs.GetViewID(), Vector3f(4, 4, 4), Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1)), from);
  Frame();
  EXPECT_EQ(TransformOf(ours).GetLocalPosition(), Vector3f(0, 0, 0));
  EXPECT_EQ(log.Count("which does not own it. Packet was ignored."), 1);
  EXPECT_EQ(TransformOf(theirs).GetLocalPosition(), Vector3f(4, 4, 4));
}

TEST_F(NetworkViewTest, UnsupportedAndMissingObservedObjects) {
  ConsoleCapture log;
  ASSERT_TRUE(manager->StartServer(0, 4, ""));
  auto a = JoinServer();
  NetworkView& view = MakeView(NetworkViewID::SceneID(1));
  // A view observing itself cannot be packed, and the pass logs that.
  view.SetObserved(&view);
  Pass();
  EXPECT_EQ(log.Count("Network View synchronization of  NetworkView is not supported. Pack the state manually from a "
                      "script."),
            1);
  view.SetObserved(nullptr);
  Inject(TransformState(128, view.GetViewID(), Vector3f(), Quaternionf(0, 0, 0, 1), Vector3f()), Own());
  net::BitStream state;
  std::vector<uint8_t> bytes = TransformState(128, view.GetViewID(), Vector3f(), Quaternionf(0, 0, 0, 1), Vector3f());
  net::BitStream stream(bytes.data(), bytes.size());
  // Skips the 80-bit header and the 16 bits this code counts for the view ID, leaving the reader
  // at the first value.
  stream.IgnoreBits(80 + 16);
  // UnpackState is called directly with nothing observed, so it logs that the observed object is
  // gone.
  view.UnpackState(stream, NetworkMessageInfoData(), 128);
  EXPECT_EQ(log.Count("Receiving state for an object whose network view exists but the observed object no longer "
                      "exists"),
            1);
}

TEST_F(NetworkViewTest, APlainMessageThatEndsEarlyKeepsTheRest) {
  ConsoleCapture log;
  // Unreliable states are plain floats, with no change bits.
  NetworkView& view = MakeView(NetworkViewID::SceneID(1), kNetworkStateSyncUnreliable);
  TransformOf(view).SetLocalScale(Vector3f(3, 3, 3));
  net::BitStream stream;
  for (float f : {1.0f, 2.0f, 3.0f, 0.0f, 0.0f, 0.0f, 1.0f}) stream.Write(f);  // no scale
  // The stream ends after position and rotation: the position is applied, the scale keeps its 3s
  // and one line reports the early end.
  view.UnpackState(stream, NetworkMessageInfoData(), 127);
  EXPECT_EQ(TransformOf(view).GetLocalPosition(), Vector3f(1, 2, 3));
  EXPECT_EQ(TransformOf(view).GetLocalScale(), Vector3f(3, 3, 3));
  EXPECT_EQ(log.Count("ended early"), 1);
}

TEST_F(NetworkViewTest, OnePassOverTenViewsAndThreePlayersCostsTheCountedBits) {
  // Eight slots for the three joiners.
  ASSERT_TRUE(manager->StartServer(0, 8, ""));
  std::vector<std::unique_ptr<net::Peer>> clients;
  for (int i = 0; i < 3; ++i) clients.push_back(JoinServer());
  std::vector<NetworkView*> views;
  for (uint32_t i = 1; i <= 10; ++i) views.push_back(&MakeView(NetworkViewID::SceneID(i)));
  Pass();
  // The first pass sends each client one 128 per view.
  for (auto& c : clients) EXPECT_EQ(States(*c).size(), 10u);
  // Views 0, 3, 6 and 9 move: view 0 only in z, the others in x and z.
  for (int i = 0; i < 10; i += 3) TransformOf(*views[i]).SetLocalPosition(Vector3f(float(i), 0, 0.5f));
  Pass();
  uint32_t expected = 0;
  // Per moved view: the header, then 33 bits per changed position value and 1 per unchanged one
  // (view 0: 33 + 2, the others 66 + 1). Then 7 bits for the unchanged rotation and scale, and +7
  // with /8*8 to round up to whole bytes.
  for (int i = 0; i < 10; i += 3) expected += (HeaderBits(views[i]->GetViewID()) + (i ? 2 * 33 : 33) + (i ? 1 : 2) + 7 + 7) / 8 * 8;
  for (auto& c : clients) {
    uint32_t bits = 0;
    // The bits received add up to exactly those four messages.
    for (auto& m : States(*c)) bits += uint32_t(m.size()) * 8;
    EXPECT_EQ(bits, expected);
  }
}

// Three states, each with enabled, weight and time.
TEST_F(NetworkViewTest, AnAnimationSendsItsStatesAndCostsABitAValueUnchanged) {
  std::vector<AnimationClip*> clips;
  for (const char* name : {"walk", "run", "jump"}) {
    clips.push_back(static_cast<AnimationClip*>(Object::CreateInstance(ClassID(AnimationClip))));
    // Reset before naming each clip.
    clips.back()->Reset();
    clips.back()->SetName(name);
    extras.push_back(clips.back());
  }
  // Adds an Animation with the three clips to the view's object and makes it the observed object.
  auto animated = [&](NetworkView& view) -> Animation& {
    Animation& animation = *static_cast<Animation*>(AddComponent(view.GetGameObject(), ClassID(Animation)));
    Animation::Clips references;
    for (AnimationClip* clip : clips) references.push_back(PPtr<AnimationClip>(clip));
    animation.SetClips(references);
    view.SetObserved(&animation);
    return animation;
  };
  NetworkView& sender = MakeView(NetworkViewID::SceneID(1));
  Animation& source = animated(sender);
  source.GetState("run")->SetEnabled(true);
  source.GetState("run")->SetWeight(0.75f);
  source.GetState("run")->SetTime(1.5);
  source.GetState("jump")->SetTime(0.004);  // within the tolerance of 0: a 0 bit

  net::BitStream initial;
  std::vector<uint8_t> first;
  const std::vector<uint8_t> empty;
  // Packs the initial state against an empty previous state; `first` receives the values sent, to
  // be compared with next time.
  EXPECT_TRUE(sender.PackState(initial, &first, &empty, NetworkView::kInitialStateID));
  const uint32_t header = HeaderBits(sender.GetViewID());
  // walk: 1 + 1 + 1; run: 1 + 33 + 33; jump: 1 + 1 + 1.
  EXPECT_EQ(initial.GetNumberOfBitsUsed(), header + 3 + 67 + 3);
  net::BitStream unchanged;
  std::vector<uint8_t> second;
  // Against `first`, nothing changed: PackState returns false and writes one bit for each of the
  // three values of the three states, 9 bits.
  EXPECT_FALSE(sender.PackState(unchanged, &second, &first, NetworkView::kStateUpdateID));
  EXPECT_EQ(unchanged.GetNumberOfBitsUsed(), header + 9);

  // A receiver's states take the values, through the states' own setters.
  NetworkView& receiver = MakeView(NetworkViewID::SceneID(2));
  Animation& copy = animated(receiver);
  // walk is enabled on the receiver so the initial state can be seen turning it off.
  copy.GetState("walk")->SetEnabled(true);
  // The initial stream is read again from its start, past the header.
  initial.ResetReadPointer();
  initial.IgnoreBits(header);
  receiver.UnpackState(initial, NetworkMessageInfoData(), NetworkView::kInitialStateID);
  EXPECT_FALSE(copy.GetState("walk")->GetEnabled());
  EXPECT_TRUE(copy.GetState("run")->GetEnabled());
  EXPECT_EQ(copy.GetState("run")->GetWeight(), 0.75f);
  EXPECT_EQ(copy.GetState("run")->GetTime(), 1.5);
  // jump's 0.004 was sent as an unchanged 0, so the copy reads 0.
  EXPECT_EQ(copy.GetState("jump")->GetTime(), 0.0);
}

TEST_F(NetworkViewTest, ARigidbodysStateGoesThroughItsAccessors) {
  auto* physics = static_cast<PhysicsManager*>(Object::CreateInstance(ClassID(PhysicsManager)));
  // The physics manager is reset, put in the context and post-loaded before any Rigidbody is
  // added.
  physics->Reset();
  SetManagerPtrInContext(ManagerContext::kPhysicsManager, physics);
  physics->PostLoad(0);
  auto body = [&](NetworkView& view) -> Rigidbody& {
    Rigidbody& rigidbody = *static_cast<Rigidbody*>(AddComponent(view.GetGameObject(), ClassID(Rigidbody)));
    view.SetObserved(&rigidbody);
    return rigidbody;
  };
  NetworkView& sender = MakeView(NetworkViewID::SceneID(1), kNetworkStateSyncUnreliable);
  Rigidbody& source = body(sender);
  source.SetPosition(Vector3f(1, 2, 3));
  source.SetVelocity(Vector3f(0, -4, 0));
  source.SetAngularVelocity(Vector3f(0.5f, 0, 0));
  net::BitStream stream;
  // Unreliable sync with no previous state: PackState writes plain values.
  EXPECT_TRUE(sender.PackState(stream, nullptr, nullptr, NetworkView::kStateUpdateID));
  stream.IgnoreBits(HeaderBits(sender.GetViewID()));
  // Plain mode: position, rotation, velocity, angular velocity as 13 floats.
  std::vector<float> values(13);
  for (float& v : values) ASSERT_TRUE(stream.Read(v));
  // Position, identity rotation, velocity and angular velocity, in that order.
  EXPECT_EQ(values, (std::vector<float>{1, 2, 3, 0, 0, 0, 1, 0, -4, 0, 0.5f, 0, 0}));

  NetworkView& receiver = MakeView(NetworkViewID::SceneID(2), kNetworkStateSyncUnreliable);
  Rigidbody& copy = body(receiver);
  // The same stream, read again past the header, is unpacked into a second body.
  stream.ResetReadPointer();
  stream.IgnoreBits(HeaderBits(sender.GetViewID()));
  receiver.UnpackState(stream, NetworkMessageInfoData(), NetworkView::kStateUpdateID);
  EXPECT_EQ(copy.GetPosition(), Vector3f(1, 2, 3));
  EXPECT_EQ(copy.GetVelocity(), Vector3f(0, -4, 0));
  EXPECT_EQ(copy.GetAngularVelocity(), Vector3f(0.5f, 0, 0));
  // The bodies' objects are destroyed while the physics manager is still in the context, and
  // objects is emptied so TearDown does not destroy them again.
  for (Korvo::GameObject* object : objects) DestroyGameObjectHierarchy(*object);
  objects.clear();
  SetManagerPtrInContext(ManagerContext::kPhysicsManager, nullptr);
  DestroySingleObject(physics);
}

// A client that reaches the server through the relay proxy puts 133 in
// front of its state messages.
TEST_F(NetworkViewTest, AProxiedClientsStateBeginsWith133) {
  auto server = ConnectToRemote();
  // Batch size 100 with batch 0 for this client, so AllocatedID(1) below is the client's own view.
  server->Send(ServerInit(0, 1, 100, {0}).data(), 25, net::HIGH_PRIORITY, net::RELIABLE_ORDERED, 0,
               ServerSeenBy(*server), false);
  Frame();
  ASSERT_EQ(manager->GetPeerType(), kNetworkClient);
  NetworkView& view = MakeView(NetworkViewID::AllocatedID(1));
  for (const bool proxy : {false, true}) {
    manager->SetUseProxy(proxy);
    net::BitStream stream;
    // Packed directly, with proxy off and then on; only the leading bytes are checked.
    view.PackState(stream, nullptr, nullptr, NetworkView::kStateUpdateID);
    uint8_t first = 0, second = 0;
    ASSERT_TRUE(stream.Read(first) && stream.Read(second));
    EXPECT_EQ(first, proxy ? 133 : 27);
    if (proxy) {
      EXPECT_EQ(second, 27);
    }
  }
  // Proxy use is turned off again before TearDown.
  manager->SetUseProxy(false);
}

// With use proxy set, the client introduces itself to the proxy with 132
// (the server's address, no password, no NAT) and takes its 129 from it.
TEST_F(NetworkManagerTest, AProxiedClientIntroducesItselfToTheProxy) {
  auto proxy = Remote();
  // Proxy use is on, and the proxy is both the proxy address and the address connected to.
  manager->SetUseProxy(true);
  manager->SetProxyAddress(proxy->GetInternalID());
  ASSERT_TRUE(manager->Connect(proxy->GetInternalID().ToString(false), proxy->GetBoundPort(), ""));
  Frame();
  Frame();
  // The expected 132 is built field by field and compared as whole bytes.
  net::BitStream expected;
  expected.Write(uint8_t(132));
  expected.Write(int32_t(1));
  expected.Write(manager->GetServerAddress());
  expected.Write0();  // no password follows
  expected.Write0();  // no NAT
  expected.Write(int32_t(1));
  EXPECT_EQ(Expect(*proxy, 132),
            std::vector<uint8_t>(expected.GetData(), expected.GetData() + expected.GetNumberOfBytesUsed()));
  // 25 bytes: a 129 with one batch. It makes the manager a client with player ID 4, although it
  // came from the proxy.
  proxy->Send(ServerInit(0, 4, 50, {2}).data(), 25, net::HIGH_PRIORITY, net::RELIABLE_ORDERED, 0, ServerSeenBy(*proxy),
              false);
  Frame();
  EXPECT_EQ(manager->GetPeerType(), kNetworkClient);
  EXPECT_EQ(manager->GetPlayerID(), 4);
  manager->SetUseProxy(false);
}

}  // namespace

namespace {

// The host's own addresses, fixed: 10.0.0.2 and 192.168.1.9.
class TwoInterfaces : public NetworkInterfaceSource {
 public:
  // Fills two entries, up and IPv4, with the addresses in network byte order through htonl, and
  // always succeeds; the error argument is left alone.
  bool List(std::vector<NetworkInterfaceEntry>& out, int&) override {
    out.clear();
    for (uint32_t a : {0x0A000002u, 0xC0A80109u}) {
      NetworkInterfaceEntry e;
      e.name = "eth";
      e.hasAddress = e.up = e.ipv4 = true;
      e.address = htonl(a);
      out.push_back(e);
    }
    return true;
  }
};

class MasterServerTest : public NetworkManagerTest {
 protected:
  void SetUp() override {
    // The interface source is set before the master server interface is created.
    NetworkManagerTest::SetUp();
    SetNetworkInterfaceSource(&interfaces);
    master = static_cast<MasterServerInterface*>(Object::CreateInstance(ClassID(MasterServerInterface)));
    extras.push_back(master);
    SetManagerPtrInContext(ManagerContext::kMasterServerInterface, master);
    // The master server double runs on a wire peer with eight slots, and its address becomes the
    // master server address.
    double_ = std::make_unique<korvo_test::MasterServerDouble>(Remote(8));
    master->SetMasterServerAddress(double_->GetAddress());
    // Level 2 so every line the tests count is written.
    manager->SetDebugLevel(2);
  }
  void TearDown() override {
    // The interface source goes first; the base TearDown destroys the interface through extras
    // before the double is released.
    SetNetworkInterfaceSource(nullptr);
    NetworkManagerTest::TearDown();
    double_.reset();
  }
  // One frame of the manager, the interface and the double.
  void Step() {
    // The double is pumped between two advances, so its replies reach the manager and the
    // interface in the same step.
    network.Advance(10);
    double_->Pump();
    network.Advance(10);
    manager->NetworkUpdate();
    master->NetworkUpdate();
  }
  void Steps(int n = 8) {
    for (int i = 0; i < n; ++i) Step();
  }
  // Counts log entries with this name and value, for tests where other events may also arrive.
  int Count(const std::string& name, int value) const {
    int n = 0;
    for (const auto& e : NetworkMessageRecorder::Log()) n += e.first == name && e.second == value;
    return n;
  }
  // A registered server.
  void Register(ConsoleCapture* log = nullptr) {
    ASSERT_TRUE(manager->StartServer(0, 4, ""));
    // Eight steps carry the connection and the registration to the double.
    master->RegisterHost("korvo-arena", "Arena", "bring snacks");
    Steps();
    (void)log;
  }
  TwoInterfaces interfaces;
  MasterServerInterface* master = nullptr;
  std::unique_ptr<korvo_test::MasterServerDouble> double_;
};

TEST_F(MasterServerTest, RegistrationRefusals) {
  struct Case {
    const char *type, *name;
    bool server;
    const char* error;
    int event;
  } cases[] = {{"", "Arena", true, "Empty game type given during host registration, aborting", 0},
               {"t", "", true, "Empty game name given during host registration, aborting", 1},
               {"t", "Arena", false, "It's not possible to register a host until it is running.", 2}};
  // Each case starts unconnected and only the first two start a server. Each error gives
  // OnMasterServerEvent with its own code: 0, 1 or 2.
  for (const Case& c : cases) {
    manager->Disconnect(0, true);
    if (c.server) {
      ASSERT_TRUE(manager->StartServer(0, 4, ""));
    }
    events.clear();
    ConsoleCapture log;
    master->RegisterHost(c.type, c.name, "");
    EXPECT_EQ(log.Count(c.error), 1) << c.error;
    EXPECT_EQ(events, (Events{{"OnMasterServerEvent", c.event}})) << c.error;
  }
  // No refused registration reached the double.
  EXPECT_EQ(double_->GetUpdateCount(), 0);
}

TEST_F(MasterServerTest, RegistrationConnectsFirstThenSendsTheEightCells) {
  ConsoleCapture log;
  ASSERT_TRUE(manager->StartServer(0, 4, "secret"));
  master->RegisterHost("korvo-arena", "Arena", "bring snacks");
  // Registration first connects, logging the address and then the port.
  EXPECT_EQ(log.Count("Attempting to connect to master server at " + double_->GetAddress().ToString(false) + ":" +
                      std::to_string(double_->GetAddress().port)),
            1);
  Steps();
  EXPECT_EQ(log.Count("Connected to master server at " + double_->GetAddress().ToString()), 1);
  EXPECT_EQ(log.Count("Sent host registration to master server, registering a non-NAT assisted game as\n \"Arena\", "
                      "1, 5, password protected, \"bring snacks\""),
            1);
  EXPECT_EQ(log.Text().find("secret"), std::string::npos) << "the password is never logged";
  const net::DataTable* table = double_->FindTable("korvo-arena");
  ASSERT_TRUE(table);
  ASSERT_EQ(table->GetRows().size(), 1u);
  // Cell 4 is use NAT, 5 the name, 6 the player count (2 once a client joins in the update test)
  // and 7 what the host list reads as playerLimit. Cell 10 is the bound port and 11 the comment;
  // cell 8 is 1 for this password-protected server.
  const auto& cells = table->GetRows()[0].cells;
  EXPECT_EQ(cells[4].number, 0);
  EXPECT_EQ(cells[5].text, "Arena");
  EXPECT_EQ(cells[6].number, 1);
  EXPECT_EQ(cells[7].number, 5);
  EXPECT_EQ(cells[8].number, 1);
  // Cell 9 holds 32 bytes of addresses; the first slot is the first interface, zero-terminated.
  ASSERT_EQ(cells[9].bytes.size(), 32u);
  EXPECT_STREQ(reinterpret_cast<const char*>(cells[9].bytes.data()), "10.0.0.2");
  EXPECT_EQ(cells[10].number, manager->GetBoundPort());
  EXPECT_EQ(cells[11].text, "bring snacks");
  EXPECT_EQ(Count("OnMasterServerEvent", 3), 1);
  // The row ID the double assigned becomes the interface's identifier.
  EXPECT_EQ(master->GetIdentifier(), static_cast<int>(table->GetRows()[0].rowId));
  EXPECT_TRUE(master->IsRegistered());

  // A second registration within 2 s is dropped without a word.
  ConsoleCapture quiet;
  master->RegisterHost("korvo-arena", "Arena", "again");
  Steps(2);
  // Still only the first registration's update.
  EXPECT_EQ(double_->GetUpdateCount(), 1);
  EXPECT_EQ(quiet.Count("registration"), 0);
}

TEST_F(MasterServerTest, UpdatesGoOnlyWhenACellChanged) {
  Register();
  ASSERT_EQ(double_->GetUpdateCount(), 1);
  // Periodic updates with nothing changed send nothing.
  clock.now += 11;
  // 11 s pass with no cell changed, and no update is sent.
  Steps(2);
  EXPECT_EQ(double_->GetUpdateCount(), 1);
  // A joining player changes the player count: the row is updated in place.
  auto client = JoinServer();
  ConsoleCapture log;
  clock.now += 11;
  // The join raised the player count in cell 6 from 1 to 2, so the next periodic update is sent,
  // to the same row.
  Steps(2);
  EXPECT_EQ(double_->GetUpdateCount(), 2);
  EXPECT_EQ(log.Count("Sent host update to master server with identifier " + std::to_string(master->GetIdentifier())),
            1);
  EXPECT_EQ(double_->FindTable("korvo-arena")->GetRows().size(), 1u);
  EXPECT_EQ(double_->FindTable("korvo-arena")->GetRows()[0].cells[6].number, 2);
}

TEST_F(MasterServerTest, NoPeriodicUpdatesWithIntervalZeroOrAOneCharacterName) {
  for (const auto& [interval, name] : {std::pair<int, const char*>{0, "Arena"}, {10, "A"}}) {
    manager->Disconnect(0, true);
    // Update interval 0 in one case and a one-character name in the other both stop periodic
    // updates.
    master->SetUpdateInterval(interval);
    // 5 s between cases puts the second registration outside the 2 s in which
    // RegistrationConnectsFirstThenSendsTheEightCells sees a repeat dropped.
    clock.now += 5;
    ASSERT_TRUE(manager->StartServer(0, 4, ""));
    master->RegisterHost("korvo-arena", name, "");
    Steps();
    const int sent = double_->GetUpdateCount();
    auto client = JoinServer();
    clock.now += 30;
    Steps(2);
    // After a join and 30 more seconds, no further update has reached the double.
    EXPECT_EQ(double_->GetUpdateCount(), sent) << name;
  }
}

TEST_F(MasterServerTest, DisconnectRemovesTheRow) {
  Register();
  ASSERT_EQ(double_->FindTable("korvo-arena")->GetRows().size(), 1u);
  // Disconnecting removes the row at the double and sets the identifier back to -1.
  manager->Disconnect(100, true);
  Steps(2);
  EXPECT_EQ(double_->GetRemovalCount(), 1);
  EXPECT_TRUE(double_->FindTable("korvo-arena")->GetRows().empty());
  EXPECT_EQ(master->GetIdentifier(), -1);
  EXPECT_FALSE(master->IsRegistered());
}

TEST_F(MasterServerTest, HostListReadsValidRowsAndBoundsEverySlot) {
  // Adds a row with the cells the host list reads: use NAT 1, the name, 2 players, limit 8, cell 8
  // at 0, the IP slots, the port and a GUID text.
  auto row = [&](const char* name, std::vector<uint8_t> ip, double port) {
    net::TableRow& r = double_->AddRow("korvo-arena");
    r.cells[4].SetNumber(1);
    r.cells[5].SetText(name);
    r.cells[6].SetNumber(2);
    r.cells[7].SetNumber(8);
    r.cells[8].SetNumber(0);
    r.cells[9].SetBytes(ip.data(), ip.size());
    r.cells[10].SetNumber(port);
    r.cells[12].SetText("1234");
  };
  // Two 16-byte slots, each a zero-terminated address.
  std::vector<uint8_t> two(32, 0);
  std::copy_n("10.0.0.2", 8, two.begin());
  std::copy_n("10.0.0.3", 8, two.begin() + 16);
  std::vector<uint8_t> full(16, '1');  // no zero byte in the slot
  // A and B are well formed, C fills its one slot, D has 20 bytes of IP data and E has port 0.
  row("A", two, 25000);
  row("B", two, 25001);
  row("C", full, 25002);
  row("D", std::vector<uint8_t>(20, '1'), 25003);
  row("E", two, 0);
  ConsoleCapture log;
  master->QueryHostList("korvo-arena");
  Steps();
  EXPECT_EQ(double_->GetQueryCount(), 1);
  const auto& hosts = master->GetHostList();
  // Four hosts come from five rows. hosts[2] is C, and hosts[3] is D with no addresses after the
  // size-20 line, so the row left out is E with port 0, which accounts for the one malformed-data
  // line.
  ASSERT_EQ(hosts.size(), 4u);
  // One OnMasterServerEvent 4 per host listed.
  EXPECT_EQ(Count("OnMasterServerEvent", 4), 4);
  EXPECT_EQ(hosts[0].IP, (std::vector<std::string>{"10.0.0.2", "10.0.0.3"}));
  EXPECT_EQ(hosts[0].port, 25000);
  EXPECT_EQ(hosts[0].useNat, 1);
  EXPECT_EQ(hosts[0].playerLimit, 8);
  EXPECT_EQ(hosts[0].guid, "1234");
  EXPECT_EQ(hosts[0].gameType, "korvo-arena");
  // A slot with no zero byte is read as all 16 characters.
  EXPECT_EQ(hosts[2].IP, (std::vector<std::string>{std::string(16, '1')}));
  EXPECT_TRUE(hosts[3].IP.empty());
  EXPECT_EQ(log.Count("Malformed data inside IP information packet. Size was 20"), 1);
  EXPECT_EQ(log.Count("Received malformed data in the host list from the master server\n"), 1);

  // An unknown type and a malformed table give their errors and no hosts.
  master->QueryHostList("nothing");
  Steps(2);
  EXPECT_EQ(log.Count("Unkown game type"), 1);
  // A short table message handed straight to ProcessPacket from the master server's address clears
  // the list and logs the malformed line a second time.
  net::Packet bad;
  bad.systemAddress = double_->GetAddress();
  bad.Assign(std::vector<uint8_t>{78, 0, 13, 0}.data(), 4);
  master->ProcessPacket(bad);
  EXPECT_TRUE(master->GetHostList().empty());
  EXPECT_EQ(log.Count("Received malformed data in the host list from the master server\n"), 2);
}

TEST_F(MasterServerTest, MessagesAndRedirectionOnTheQueryPeer) {
  master->QueryHostList("korvo-arena");
  Steps();
  const net::SystemAddress client = master->GetQueryPeer().GetInternalID();
  ConsoleCapture log;
  // An empty text and a real one; the two counts show only the non-empty one is logged.
  double_->SendText(client, "");
  double_->SendText(client, "maintenance at noon");
  Steps(2);
  EXPECT_EQ(log.Count("Message from master server:"), 1);
  EXPECT_EQ(log.Count("Message from master server: maintenance at noon"), 1);

  // Someone else speaking on the query peer is not heard.
  auto stranger = Remote();
  net::BitStream redirect;
  redirect.Write(uint8_t(201));
  redirect.Write(stranger->GetInternalID());
  redirect.Write(stranger->GetInternalID());
  // Injected on the query peer from a wire peer that is not the master server: the master server
  // address does not change.
  network.Inject(client, stranger->GetInternalID(),
                 std::vector<uint8_t>(redirect.GetData(), redirect.GetData() + redirect.GetNumberOfBytesUsed()));
  Steps(2);
  EXPECT_EQ(master->GetMasterServerAddress(), double_->GetAddress());

  // The master server's own redirection moves queries to the new one.
  korvo_test::MasterServerDouble second(Remote(8));
  const net::SystemAddress facilitator(0x7F000099, 50005);
  // The double's redirection names the second double and a facilitator address; the loop pumps
  // both doubles.
  double_->SendRedirect(client, second.GetAddress(), facilitator);
  for (int i = 0; i < 8; ++i) {
    Step();
    second.Pump();
  }
  EXPECT_EQ(master->GetMasterServerAddress(), second.GetAddress());
  EXPECT_EQ(manager->GetFacilitatorAddress(), facilitator);
  // The query is repeated at the new master server.
  EXPECT_EQ(second.GetQueryCount(), 1);
  EXPECT_EQ(log.Count("Redirecting master server host list queries to " + second.GetAddress().ToString()), 1);
  // Closed here so no query connection is left for TearDown.
  master->CloseQueryConnection();
}

TEST_F(MasterServerTest, TheQueryPeerClosesWhenIdle) {
  master->QueryHostList("korvo-arena");
  Steps();
  ASSERT_TRUE(master->GetQueryPeer().IsActive());
  // 19 s after the query the peer is still open; 21 s after, it has closed for being idle.
  clock.now += 19;
  Steps(1);
  EXPECT_TRUE(master->GetQueryPeer().IsActive());
  clock.now += 2;
  Steps(1);
  EXPECT_FALSE(master->GetQueryPeer().IsActive());
}

TEST_F(MasterServerTest, AnUnsetHostNameIsNeverLookedUp) {
  // The all-ones address stands for an unset host name.
  master->SetMasterServerAddress(net::SystemAddress(0xFFFFFFFFu, 23466));
  ASSERT_TRUE(manager->StartServer(0, 4, ""));
  ConsoleCapture log;
  master->RegisterHost("korvo-arena", "Arena", "");
  master->QueryHostList("korvo-arena");
  // Register and query each log the resolve error and start nothing: no query peer and no
  // connection from the manager.
  EXPECT_EQ(log.Count("Cannot resolve master server address"), 2);
  EXPECT_FALSE(master->GetQueryPeer().IsActive());
  EXPECT_TRUE(manager->GetPeer().GetConnectionList().empty());
}

TEST_F(MasterServerTest, ConnectionMessagesGiveTheirEvents) {
  struct Case {
    uint8_t id;
    const char* text;
    const char* event;
  } cases[] = {
      {15, "Failed to connect to master server at ", "OnFailedToConnectToMasterServer"},
      {16, "Already connected to the master server", "OnFailedToConnectToMasterServer"},
      {19, "Disconnected from master server", "OnDisconnectedFromMasterServer"},
      {20, "Connection with master server lost", "OnDisconnectedFromMasterServer"},
      {22, "Temporarily banned from the master server", "OnFailedToConnectToMasterServer"},
  };
  for (const Case& c : cases) {
    events.clear();
    ConsoleCapture log;
    net::Packet packet;
    packet.systemAddress = double_->GetAddress();
    // Each id arrives alone from the master server's address through ProcessPacket, and the event
    // carries the id as its value.
    packet.Assign(&c.id, 1);
    master->ProcessPacket(packet);
    EXPECT_EQ(log.Count(c.text), 1) << int(c.id);
    EXPECT_EQ(events, (Events{{c.event, c.id}})) << int(c.id);
  }
}

TEST_F(MasterServerTest, AServerReRegistersOnLossAndFollowsARedirection) {
  Register();
  ASSERT_EQ(double_->GetUpdateCount(), 1);
  // A lost master server connection sends the host info again at once.
  ConsoleCapture log;
  net::Packet lost;
  lost.systemAddress = double_->GetAddress();
  const uint8_t twenty = 20;
  lost.Assign(&twenty, 1);
  // A 20 from the master server reconnects and resends the host info, giving a second update at
  // the double.
  master->ProcessPacket(lost);
  Steps(2);
  EXPECT_EQ(log.Count("Lost connection to master server, reconnecting and resending host info"), 1);
  EXPECT_EQ(double_->GetUpdateCount(), 2);

  // A redirection closes the old connection, moves the facilitator and
  // registers with the new master server; the old one's 19 is ignored.
  korvo_test::MasterServerDouble second(Remote(8));
  const net::SystemAddress facilitator(0x7F000099, 50005);
  // The redirection is addressed to the manager's peer.
  double_->SendRedirect(Own(), second.GetAddress(), facilitator);
  for (int i = 0; i < 8; ++i) {
    Step();
    second.Pump();
  }
  EXPECT_EQ(log.Count("Redirecting master server host updates to " + second.GetAddress().ToString()), 1);
  EXPECT_EQ(log.Count("Changing facilitator location to " + facilitator.ToString()), 1);
  EXPECT_EQ(manager->GetFacilitatorAddress(), facilitator);
  // The old master server is disconnected, and the second holds the one row, whose ID is the new
  // identifier.
  EXPECT_FALSE(manager->GetPeer().IsConnected(double_->GetAddress()));
  EXPECT_EQ(second.GetUpdateCount(), 1);
  ASSERT_TRUE(second.FindTable("korvo-arena"));
  EXPECT_EQ(second.FindTable("korvo-arena")->GetRows().size(), 1u);
  EXPECT_EQ(master->GetIdentifier(), static_cast<int>(second.FindTable("korvo-arena")->GetRows()[0].rowId));
  events.clear();
  // A late 19 from the old master server's address is ignored: no event, and the manager still
  // serves.
  Inject({19}, double_->GetAddress());
  Frame();
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(manager->GetPeerType(), kNetworkServer);
}

}  // namespace

namespace {

// All the whole bytes written to the stream.
std::vector<uint8_t> Bytes(const net::BitStream& stream) {
  return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
}
// An address as BitStream::Write puts it; RelayOutBytesOfAStateMessageAndACall relies on it taking
// six bytes.
std::vector<uint8_t> Addr(const net::SystemAddress& address) {
  net::BitStream s;
  s.Write(address);
  return Bytes(s);
}

// The manager with the facilitator, relay proxy and connection tester
// doubles on their own loopback addresses.
class ServicesTest : public NetworkViewTest {
 protected:
  void SetUp() override {
    NetworkViewTest::SetUp();
    // Level 2 so all service lines are written.
    manager->SetDebugLevel(2);
  }
  void TearDown() override {
    // The doubles go before the views and the manager.
    facilitator.reset();
    proxy.reset();
    tester.reset();
    NetworkViewTest::TearDown();
  }
  // Each double is made on first use, on its own eight-slot wire peer, and the manager is pointed
  // at its address at that moment.
  korvo_test::FacilitatorDouble& Facilitator() {
    if (!facilitator) {
      facilitator = std::make_unique<korvo_test::FacilitatorDouble>(Remote(8));
      manager->SetFacilitatorAddress(facilitator->GetAddress());
    }
    return *facilitator;
  }
  korvo_test::RelayProxyDouble& Proxy() {
    if (!proxy) {
      proxy = std::make_unique<korvo_test::RelayProxyDouble>(Remote(8));
      manager->SetProxyAddress(proxy->GetAddress());
    }
    return *proxy;
  }
  korvo_test::ConnectionTesterDouble& Tester() {
    if (!tester) {
      tester = std::make_unique<korvo_test::ConnectionTesterDouble>(Remote(8));
      manager->SetConnectionTesterAddress(tester->GetAddress());
    }
    return *tester;
  }
  // Only the doubles made so far are pumped.
  void PumpDoubles() {
    if (facilitator) facilitator->Pump();
    if (proxy) proxy->Pump();
    if (tester) tester->Pump();
  }
  // The doubles are pumped before and after the manager's frame, so a request and its reply can
  // both happen within one step.
  void Step() {
    network.Advance(10);
    PumpDoubles();
    network.Advance(10);
    manager->NetworkUpdate();
    network.Advance(10);
    PumpDoubles();
  }
  void Steps(int n = 8) {
    for (int i = 0; i < n; ++i) Step();
  }
  // A wire-level peer that stands in for the proxy: the manager's server
  // connects to it and it has read the registration request.
  std::unique_ptr<net::Peer> WireProxyServer() {
    // Proxy address and proxy use are set before StartServer, so the starting server sends the
    // wire peer 136 with Int32(1), checked below.
    auto wire = Remote(8);
    manager->SetProxyAddress(wire->GetInternalID());
    manager->SetUseProxy(true);
    EXPECT_TRUE(manager->StartServer(0, 8, ""));
    Frame();
    Frame();
    EXPECT_EQ(Expect(*wire, 136), Cat({{136}, Int32(1)}));
    return wire;
  }
  // 135, the origin's address, then the inner message: how the proxy forwards a player's message.
  std::vector<uint8_t> Relayed(const net::SystemAddress& origin, const std::vector<uint8_t>& inner) {
    return Cat({{135}, Addr(origin), inner});
  }
  std::unique_ptr<korvo_test::FacilitatorDouble> facilitator;
  std::unique_ptr<korvo_test::RelayProxyDouble> proxy;
  std::unique_ptr<korvo_test::ConnectionTesterDouble> tester;
};

TEST_F(ServicesTest, FacilitatorAcceptanceBySideAndUseNat) {
  // Calling Facilitator() creates the double and sets the manager's facilitator address.
  const net::SystemAddress at = Facilitator().GetAddress();
  const std::string connected = "Connected to facilitator at " + at.ToString() + "\n";
  // A wire-level server whose GUID is the punch-through target.
  auto target = Remote();
  struct Case {
    bool server, nat;
  };
  for (const Case c : {Case{true, false}, Case{true, true}, Case{false, false}, Case{false, true}}) {
    SCOPED_TRACE(std::to_string(c.server) + "/" + std::to_string(c.nat));
    // Each case starts unconnected with NAT off; only the NAT cases turn it on.
    manager->Disconnect(100, true);
    manager->SetUseNat(false);
    ConsoleCapture log;
    const int requests = Facilitator().GetRequestCount();
    if (c.server) {
      manager->SetUseNat(c.nat);
      ASSERT_TRUE(manager->StartServer(0, 4, ""));
      if (!c.nat) Inject({14}, at);  // with NAT off a server does not connect itself
    } else if (c.nat) {
      // A NAT client asks the facilitator for a route to target's GUID: one request.
      ASSERT_TRUE(manager->ConnectThroughFacilitator(target->GetMyGUID(), ""));
    } else {
      // A plain client: the peer is started, and an injected 14 from the facilitator's address
      // stands in for an accepted connection.
      ASSERT_TRUE(manager->GetPeer().Startup(2, 0));
      Inject({14}, at);
    }
    Steps();
    // A client with NAT off takes the facilitator for a server.
    EXPECT_EQ(log.Count(connected), c.server || c.nat ? 1 : 0);
    EXPECT_EQ(log.Count("Connected to " + at.ToString() + "\n"), !c.server && !c.nat ? 1 : 0);
    const std::string punch =
        "Doing NAT punch through to " + target->GetMyGUID().ToString() + " using " + at.ToString() + "\n";
    // Only the NAT client logs the punch through and sends a request, naming target's GUID.
    EXPECT_EQ(log.Count(punch), !c.server && c.nat ? 1 : 0);
    EXPECT_EQ(Facilitator().GetRequestCount() - requests, !c.server && c.nat ? 1 : 0);
    if (!c.server && c.nat) {
      EXPECT_EQ(Facilitator().GetLastTarget(), target->GetMyGUID());
    }
  }
}

// A wire-level server behind the facilitator, and the manager as the
// client that asks for a route to it.
TEST_F(ServicesTest, PunchThroughResultsAsInitiator) {
  auto server = Remote();
  server->SetIncomingPassword("door");
  // The server connects to the facilitator so it is a known target; its incoming password is door.
  ASSERT_TRUE(server->Connect(Facilitator().GetAddress().ToString(false), Facilitator().GetAddress().port, ""));
  Steps(2);
  const std::string guid = server->GetMyGUID().ToString();
  const std::string at = Facilitator().GetAddress().ToString();
  struct Case {
    korvo_test::FacilitatorDouble::Outcome outcome;
    bool knownTarget;
    std::string text;
    Events events;
  };
  // An unknown GUID gives 69, a lost target 71 and a failed attempt 73; a successful route gives
  // no event.
  const Case cases[] = {
      {korvo_test::FacilitatorDouble::kOpen, false, "NAT target 77 not connected to NAT facilitator " + at + "\n",
       {{"OnFailedToConnect", 69}}},
      {korvo_test::FacilitatorDouble::kLose, true, "Connection to target " + guid + " lost\n",
       {{"OnFailedToConnect", 71}}},
      {korvo_test::FacilitatorDouble::kFail, true, "Initiating NAT punchthrough attempt to target " + guid + " failed\n",
       {{"OnFailedToConnect", 73}}},
      {korvo_test::FacilitatorDouble::kOpen, true, "Successfully performed NAT punchthrough to " + guid + "\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    manager->Disconnect(100, true);
    manager->SetUseNat(false);
    events.clear();
    ConsoleCapture log;
    Facilitator().SetOutcome(c.outcome);
    // Connects with the password door, which the last, successful case must pass on to the server.
    ASSERT_TRUE(manager->ConnectThroughFacilitator(c.knownTarget ? server->GetMyGUID() : net::PeerGUID(77), "door"));
    Steps();
    EXPECT_EQ(log.Count(c.text), 1);
    EXPECT_EQ(events, c.events);
  }
  // The successful route was connected with the connect password: the
  // server got the client's introduction.
  EXPECT_EQ(Expect(*server, 131), Cat({{131}, Int32(1)}));
  // The route made by the last case is the manager's server address.
  EXPECT_EQ(manager->GetServerAddress(), server->GetInternalID());
}

TEST_F(ServicesTest, PunchThroughResultsAsTargetOnlyLog) {
  Facilitator();
  // NAT on, so the server connects to the facilitator itself.
  manager->SetUseNat(true);
  ASSERT_TRUE(manager->StartServer(0, 4, ""));
  Steps(2);
  auto client = Remote();
  ASSERT_TRUE(client->Connect(Facilitator().GetAddress().ToString(false), Facilitator().GetAddress().port, ""));
  Steps(2);
  net::NatPunchthroughClient punch;
  // The wire client does the punch through itself with a plugin, aimed at the manager's GUID.
  client->AttachPlugin(&punch);
  for (const auto outcome : {korvo_test::FacilitatorDouble::kFail, korvo_test::FacilitatorDouble::kOpen}) {
    ConsoleCapture log;
    events.clear();
    Facilitator().SetOutcome(outcome);
    ASSERT_TRUE(punch.OpenNAT(manager->GetPeer().GetMyGUID(), Facilitator().GetAddress()));
    Steps();
    const std::string who = client->GetMyGUID().ToString();
    EXPECT_EQ(log.Count(outcome == korvo_test::FacilitatorDouble::kFail
                            ? "Receiving NAT punchthrough attempt from target " + who + " failed\n"
                            : "Successfully accepted NAT punchthrough connection from " + who + "\n"),
              1);
    // As the target the manager only logs, in both outcomes, and sends no event.
    EXPECT_TRUE(events.empty());
  }
  client->DetachPlugin(&punch);
}

// A 74 straight from the wire is nobody's route: with NAT on the
// punch-through client drops it, with NAT off the manager refuses it.
TEST_F(ServicesTest, ARawPunchThroughSuccessConnectsNowhere) {
  auto stranger = Remote();
  for (const bool nat : {true, false}) {
    ConsoleCapture log;
    manager->SetUseNat(nat);
    // The manager's peer is started on the first round only.
    ASSERT_TRUE(manager->GetPeer().IsActive() || manager->GetPeer().Startup(2, 0));
    // A 74 from a peer that no punch through was aimed at.
    Inject({74, 0x80}, stranger->GetInternalID());
    Steps(4);
    EXPECT_EQ(log.Count("Successfully performed NAT punchthrough"), 0);
    EXPECT_EQ(log.Count("while NAT is off"), nat ? 0 : 1);
    // No connection to the stranger is made in either case.
    EXPECT_FALSE(manager->GetPeer().IsConnected(stranger->GetInternalID()));
  }
}

TEST_F(ServicesTest, TheInternalPingConnectsToWhoeverWasPingedOnly) {
  ConsoleCapture log;
  auto server = Remote();
  auto stranger = Remote();
  // Connecting internally pings the listed address and stays pending until a pong arrives.
  ASSERT_TRUE(manager->ConnectInternally({server->GetInternalID()}, ""));
  EXPECT_TRUE(manager->IsNATConnectPending());
  // A stray pong first: logged, and the connect stays pending.
  network.Inject(Own(), stranger->GetInternalID(), Cat({{28}, Int32(0), Int32(1)}));
  // Only the manager runs here, without advancing the twin, so the stray pong is handled on its
  // own.
  manager->NetworkUpdate();
  EXPECT_EQ(log.Count("Received pong from " + stranger->GetInternalID().ToString()), 1);
  EXPECT_TRUE(manager->IsNATConnectPending());
  // The steps let the server's pong arrive: the pending connect ends, and the manager connects and
  // sends its 131.
  Steps();
  EXPECT_FALSE(manager->IsNATConnectPending());
  EXPECT_EQ(log.Count("Received pong from " + server->GetInternalID().ToString()), 1);
  EXPECT_EQ(log.Count("Running as client. No player ID set yet."), 1);
  EXPECT_EQ(Expect(*server, 131), Cat({{131}, Int32(1)}));
  EXPECT_FALSE(manager->GetPeer().IsConnected(stranger->GetInternalID()));

  // Nobody answers: -5 after 5 s.
  manager->Disconnect(100, true);
  events.clear();
  // An address nobody answers on; 5.01 s later the connect fails with -5.
  ASSERT_TRUE(manager->ConnectInternally({net::SystemAddress(0x7F0000F0, 4000)}, ""));
  clock.now += 5.01;
  Steps(1);
  EXPECT_EQ(events, (Events{{"OnFailedToConnect", -5}}));
}

TEST_F(ServicesTest, ConnectToAddressResults) {
  auto server = Remote();
  ConsoleCapture log;
  // Text that is not an address gives -3 and the failure line.
  EXPECT_EQ(manager->ConnectToAddress("not an address", 4000, ""), -3);
  EXPECT_EQ(log.Count("Failed to connect. This is caused by an incorrect parameters, internal error or too many "
                      "existing connections."),
            1);
  // Use proxy with no proxy host name: nothing is looked up.
  manager->SetUseProxy(true);
  // With proxy use on and no proxy name set, nothing is looked up: -2 and both lines.
  EXPECT_EQ(manager->ConnectToAddress(server->GetInternalID().ToString(false), server->GetBoundPort(), ""), -2);
  EXPECT_EQ(log.Count("Cannot resolve proxy address, make sure you are connected to the internet before connecting "
                      "to a server."),
            1);
  EXPECT_EQ(log.Count("Failed to connect to proxy server at "), 1);
  manager->SetUseProxy(false);
  manager->SetUseNat(true);
  // A direct connect succeeds with 0 and clears use NAT.
  EXPECT_EQ(manager->ConnectToAddress(server->GetInternalID().ToString(false), server->GetBoundPort(), ""), 0);
  EXPECT_FALSE(manager->GetUseNat());
  Steps(2);
  EXPECT_EQ(Expect(*server, 131), Cat({{131}, Int32(1)}));
}

TEST_F(ServicesTest, ChangeFacilitatorReconnectsOnlyWhenTheOldConnectionExisted) {
  auto next = Remote();
  const net::SystemAddress first = Facilitator().GetAddress();
  // Not connected to the first: the address moves, nothing is connected.
  manager->ChangeFacilitator(next->GetInternalID());
  // With no connection to the first facilitator, only the address moves.
  Steps(2);
  EXPECT_EQ(manager->GetFacilitatorAddress(), next->GetInternalID());
  EXPECT_TRUE(next->GetConnectionList().empty());

  manager->SetFacilitatorAddress(first);
  manager->SetUseNat(true);
  // With NAT on, the server connects to the first facilitator; changing now closes that connection
  // and connects to next.
  ASSERT_TRUE(manager->StartServer(0, 4, ""));
  Steps(2);
  ASSERT_TRUE(manager->GetPeer().IsConnected(first));
  manager->ChangeFacilitator(next->GetInternalID());
  Steps(2);
  EXPECT_FALSE(manager->GetPeer().IsConnected(first));
  EXPECT_TRUE(manager->GetPeer().IsConnected(next->GetInternalID()));
}

TEST_F(ServicesTest, UnsetServiceNamesAreErrorsAndNeverLookups) {
  ConsoleCapture log;
  auto target = Remote();
  // No facilitator name is set, so the call fails with the resolve error.
  EXPECT_FALSE(manager->ConnectThroughFacilitator(target->GetMyGUID(), ""));
  EXPECT_EQ(log.Count("Cannot resolve facilitator address, make sure you are connected to the internet before "
                      "attempting operations which require access to the facilitator (like connection testing) or "
                      "set the address to something accessible to you."),
            1);
  // Likewise for the tester: -2, the error line, and no tester made.
  EXPECT_EQ(manager->TestConnection(ConnectionTester::kPublicAddressTest), -2);
  EXPECT_EQ(log.Count("Cannot resolve connection tester address"), 1);
  EXPECT_EQ(manager->GetConnectionTester(), nullptr);
  // A name that is an address is read, not looked up.
  manager->SetFacilitatorHostName(target->GetInternalID().ToString(false));
  // With only the address text given, the port is the default 50005.
  EXPECT_TRUE(manager->ResolveFacilitator());
  EXPECT_EQ(manager->GetFacilitatorAddress(), net::SystemAddress(target->GetInternalID().binaryAddress, 50005));
}

TEST_F(ServicesTest, ProxyAcceptanceAndRegistrationReply) {
  // Use proxy off: the proxy's acceptance is an error.
  {
    ConsoleCapture log;
    ASSERT_TRUE(manager->StartServer(0, 4, ""));
    manager->SetProxyAddress(net::SystemAddress(0x7F000099, 10746));
    // A forged 14 from the proxy address, with proxy use off.
    Inject({14}, manager->GetProxyAddress());
    Frame();
    EXPECT_EQ(log.Count("Connected to proxy server but proxy support not enabled."), 1);
    manager->Disconnect(100, true);
  }
  struct Case {
    uint16_t relayPort, expectedPort;
    int event;
    const char* text;
  };
  // The second case expects the 10800 the first case set, so the order of the cases matters.
  for (const Case c : {Case{10800, 10800, -2, "Successfully initialized relay service from proxy server. Using port 10800."},
                       Case{0, 10800, -1, "Failed to initialize relay service from proxy server. No available ports reported."}}) {
    ConsoleCapture log;
    manager->Disconnect(100, true);
    Proxy().SetRelayPort(c.relayPort);
    Proxy().SetPassword("relay");
    manager->SetProxyPassword("relay");
    manager->SetUseProxy(true);
    events.clear();
    ASSERT_TRUE(manager->StartServer(0, 4, ""));
    Steps();
    // Each start sends an init request to the proxy and logs its version.
    EXPECT_EQ(log.Count("Sending init req. to proxy server at " + Proxy().GetAddress().ToString()), 1);
    EXPECT_EQ(log.Count("Proxy version 2"), 1);
    EXPECT_EQ(log.Count(c.text), 1);
    EXPECT_EQ(manager->GetRelayPort(), c.expectedPort);
    // OnServerInitialized comes twice: 0 for the start, then -2 for a reported relay port or -1
    // for none.
    EXPECT_EQ(events, (Events{{"OnServerInitialized", 0}, {"OnServerInitialized", c.event}}));
  }
  // The proxy double counts one server after both cases.
  EXPECT_EQ(Proxy().GetServerCount(), 1);
}

TEST_F(ServicesTest, RelayMessagesFromAnyoneButTheProxyAreRefused) {
  auto wire = WireProxyServer();
  auto stranger = Remote();
  ConsoleCapture log;
  const net::SystemAddress origin(0x0A000005, 7000);
  // Relayed and registration messages from a wire peer that is not the proxy change nothing: no
  // player, the relay port still 0, and one line each.
  Inject(Relayed(origin, Cat({{131}, Int32(2), Int32(1)})), stranger->GetInternalID());
  Inject(Cat({{136}, Int32(2), {0x2A, 0x30}}), stranger->GetInternalID());
  Frame();
  EXPECT_TRUE(manager->GetPlayers().empty());
  EXPECT_EQ(manager->GetRelayPort(), 0);
  EXPECT_EQ(log.Count("Relayed message from " + stranger->GetInternalID().ToString() + ", which is not the proxy"), 1);
  EXPECT_EQ(log.Count("Proxy registration reply from " + stranger->GetInternalID().ToString()), 1);
  // From the proxy, but with use proxy cleared.
  manager->SetUseProxy(false);
  // From the proxy, but with proxy use off, a relayed 131 is not acted on either.
  Inject(Relayed(origin, Cat({{131}, Int32(2), Int32(1)})), wire->GetInternalID());
  Frame();
  EXPECT_TRUE(manager->GetPlayers().empty());
  manager->SetUseProxy(true);
}

// Text of the sender of the last RelayedCall, set by the handler below.
std::string gLastCallSender;
void RecordCallSender(net::RPCParameters* parameters) { gLastCallSender = parameters->sender.ToString(); }

TEST_F(ServicesTest, RelayedInnerMessagesAreDispatchedWithTheOrigin) {
  auto wire = WireProxyServer();
  const net::SystemAddress proxyAt = wire->GetInternalID();
  const net::SystemAddress origin(0x0A000005, 7000);
  ConsoleCapture log;
  // 131 with the proxy version makes a relayed player; its initialisation
  // goes back to the proxy behind 134.
  Inject(Relayed(origin, Cat({{131}, Int32(2), Int32(1)})), proxyAt);
  Frame();
  EXPECT_EQ(log.Count("Proxy version 2"), 1);
  ASSERT_EQ(manager->GetPlayers().size(), 1u);
  EXPECT_TRUE(manager->GetPlayers()[0].relayed);
  EXPECT_EQ(manager->GetPlayers()[0].address, origin);
  // The reply goes to the proxy: 134, the origin's address, and the same 129 a direct first player
  // would get.
  EXPECT_EQ(Expect(*wire, 134), Cat({{134}, Addr(origin), ServerInit(0, 1, 50, {0, 1})}));

  // 11 runs the call with the origin as sender.
  manager->GetPeer().RegisterAsRemoteProcedureCall("RelayedCall", &RecordCallSender);
  net::BitStream call;
  ASSERT_TRUE(net::WriteRPCMessage(call, "RelayedCall", nullptr, nullptr));
  gLastCallSender.clear();
  Inject(Relayed(origin, Bytes(call)), proxyAt);
  // A call body that cannot be read gives the proxy RPC error line.
  Inject(Relayed(origin, {11, 0xFF}), proxyAt);
  Frame();
  // The handler saw the origin, not the proxy, as the sender.
  EXPECT_EQ(gLastCallSender, origin.ToString());
  EXPECT_EQ(log.Count("Error receiving proxy RPC: "), 1);

  // 127 and 128, plain and behind a timestamp (dispatched on byte 16),
  // reach the state handling with the inner bytes.
  const NetworkViewID id = NetworkViewID::AllocatedID(12345);
  // Four messages: 127 and 128, each plain and behind a timestamp. With the timestamp, the state
  // id sits at byte 1 + 6 + 9 = 16 of the relayed message.
  for (const bool stamped : {false, true}) {
    for (const uint8_t state : {uint8_t(127), uint8_t(128)}) {
      net::BitStream inner;
      if (stamped) {
        inner.Write(uint8_t(27));
        inner.Write(uint64_t(5000));
      }
      inner.Write(state);
      NetworkViewID::Write(id, inner);
      Inject(Relayed(origin, Bytes(inner)), proxyAt);
    }
  }
  Frame();
  // ID 12345 names no view, so each message reaches the state handling and is logged as a missing
  // view.
  EXPECT_EQ(log.Count("State update from client " + origin.ToString() + ", through proxy"), 4);
  EXPECT_EQ(log.Count("Received state update for view id' " + NetworkViewID::ToString(id) + "'"), 4);
  // Other ids, and a message too short for its header.
  Inject(Relayed(origin, {50}), proxyAt);
  // Three bytes after 135 cannot hold the six-byte origin address.
  Inject({135, 1, 2, 3}, proxyAt);
  Frame();
  EXPECT_EQ(log.Count("Unhandled relayed message 50 from " + proxyAt.ToString()), 1);
  EXPECT_EQ(log.Count("Malformed relayed message from " + proxyAt.ToString()), 1);

  // 19 removes the origin's player.
  events.clear();
  // A relayed 19 removes the origin's player, as a direct disconnection would.
  Inject(Relayed(origin, {19}), proxyAt);
  Frame();
  EXPECT_EQ(log.Count("A proxied client has disconnected from this server. Player ID 1, IP " + origin.ToString()), 1);
  EXPECT_TRUE(manager->GetPlayers().empty());
  EXPECT_EQ(events, (Events{{"OnPlayerDisconnected", 1}}));
}

TEST_F(ServicesTest, RelayOutBytesOfAStateMessageAndACall) {
  auto wire = WireProxyServer();
  const net::SystemAddress origin(0x0A000005, 7000);
  // A relayed player first; its 129 is consumed.
  Inject(Relayed(origin, Cat({{131}, Int32(2), Int32(1)})), wire->GetInternalID());
  Frame();
  Expect(*wire, 134);
  // And a direct one, so the two copies of the state can be compared.
  auto direct = JoinServer();
  MakeView(NetworkViewID::SceneID(1));
  Pass();
  const std::vector<uint8_t> relayed = Expect(*wire, 134);
  const auto states = States(*direct);
  ASSERT_EQ(states.size(), 1u);
  // 134, the player's address, then the very message a direct player gets.
  EXPECT_EQ(relayed, Cat({{134}, Addr(origin), states[0]}));
  // The relayed copy puts the 27 at index 1 + 6 = 7 and the state id at 7 + 9 = 16.
  ASSERT_GT(relayed.size(), 16u);
  EXPECT_EQ(relayed[7], 27);
  EXPECT_EQ(relayed[16], 128);

  net::BitStream parameters;
  parameters.Write(int32_t(42));
  // The call made by SendRPC reaches the proxy as 134, the origin, and the same bytes
  // WriteRPCMessage produces.
  manager->SendRPC("Hello", parameters, net::HIGH_PRIORITY, direct->GetConnectionList().at(0), nullptr, 0);
  net::BitStream call;
  ASSERT_TRUE(net::WriteRPCMessage(call, "Hello", &parameters, nullptr));
  EXPECT_EQ(Expect(*wire, 134), Cat({{134}, Addr(origin), Bytes(call)}));
}

// A wire client through the proxy double: the proxy password, 132 on to the
// server as 135 with 131, the state messages with 133, and the reply path.
TEST_F(ServicesTest, AClientThroughTheProxyDoubleIsARelayedPlayer) {
  // The proxy double requires the password relay, and the manager registers with it using the
  // same.
  Proxy().SetPassword("relay");
  manager->SetProxyPassword("relay");
  manager->SetUseProxy(true);
  ASSERT_TRUE(manager->StartServer(0, 4, ""));
  Steps();
  // The steps register the server with the proxy double.
  ASSERT_EQ(Proxy().GetServerCount(), 1);

  auto wrong = Remote(1);
  ASSERT_TRUE(wrong->Connect(Proxy().GetAddress().ToString(false), Proxy().GetAddress().port, "nope"));
  // A client with the wrong proxy password is refused.
  Expect(*wrong, net::ID_INVALID_PASSWORD);

  auto client = Remote(1);
  ASSERT_TRUE(client->Connect(Proxy().GetAddress().ToString(false), Proxy().GetAddress().port, "relay"));
  Expect(*client, net::ID_CONNECTION_REQUEST_ACCEPTED);
  net::BitStream hello;
  // 132 asks the proxy for the server at the manager's address: version 1, the address, a 1 bit
  // with the length 4 and the password bytes, a 0 bit, then Int32(1).
  hello.Write(uint8_t(132));
  hello.Write(int32_t(1));
  hello.Write(Own());
  hello.Write1();
  hello.Write(int32_t(4));
  hello.WriteBytes("door", 4);
  hello.Write0();
  hello.Write(int32_t(1));
  client->Send(hello, net::HIGH_PRIORITY, net::RELIABLE_ORDERED, 0, Proxy().GetAddress(), false);
  Steps();
  ASSERT_EQ(manager->GetPlayers().size(), 1u);
  EXPECT_TRUE(manager->GetPlayers()[0].relayed);
  EXPECT_EQ(manager->GetPlayers()[0].address, client->GetInternalID());
  // The proxy passed the server's 129 back; the player is relayed under the client's own address.
  EXPECT_EQ(Expect(*client, 129), ServerInit(0, 1, 50, {0, 1}));

  ConsoleCapture log;
  net::BitStream state;
  // 133 in front of the timestamped 127, as a proxied client sends its state.
  state.Write(uint8_t(133));
  state.Write(uint8_t(27));
  state.Write(uint64_t(5000));
  state.Write(uint8_t(127));
  NetworkViewID::Write(NetworkViewID::AllocatedID(777), state);
  client->Send(state, net::HIGH_PRIORITY, net::RELIABLE_ORDERED, 0, Proxy().GetAddress(), false);
  Steps();
  EXPECT_EQ(Proxy().GetStateCount(), 1);
  EXPECT_EQ(log.Count("State update from client " + client->GetInternalID().ToString() + ", through proxy"), 1);

  // Closing the client's connection to the proxy removes the relayed player.
  client->CloseConnection(Proxy().GetAddress(), true);
  Steps();
  EXPECT_TRUE(manager->GetPlayers().empty());
}

// The --net driver's service commands set the manager's service settings
// and start a connection test, whose new status is logged.
TEST_F(ServicesTest, NetScriptServiceCommands) {
  auto& tester = Tester();
  // The tester double answers, which gives status 3.
  tester.SetReply(korvo_test::ConnectionTesterDouble::kAnswer);
  ASSERT_TRUE(manager->StartServer(0, 4, ""));
  // The tester's address and port as script text.
  const std::string testerAt = tester.GetAddress().ToString(false) + " " + std::to_string(tester.GetAddress().port);
  NetworkScript script;
  std::string error;
  ASSERT_TRUE(script.Parse("0 facilitator 127.0.0.9 50006\n"
                           "0 usenat on\n"
                           "0 proxy 127.0.0.10 10747 relaypw\n"
                           "0 useproxy on\n"
                           "1 useproxy off\n"
                           "1 tester " + testerAt + " public\n",
                           "net.txt", error))
      << error;
  ConsoleCapture log;
  NetworkScriptPlayer player(script);
  // Frame 0 sets the facilitator, NAT, the proxy with its password, and proxy use.
  player.PlayFrame(0);
  EXPECT_TRUE(manager->GetUseNat());
  EXPECT_TRUE(manager->GetUseProxy());
  // Resolving reads the addresses the script gave.
  EXPECT_TRUE(manager->ResolveFacilitator());
  EXPECT_EQ(manager->GetFacilitatorAddress(), net::SystemAddress(0x7F000009, 50006));
  EXPECT_TRUE(manager->ResolveProxy());
  EXPECT_EQ(manager->GetProxyAddress(), net::SystemAddress(0x7F00000A, 10747));
  // Frame 1 turns proxy use off and starts a public address test at the tester.
  player.PlayFrame(1);
  EXPECT_FALSE(manager->GetUseProxy());
  // The steps let the test finish; later frames have no commands.
  for (int frame = 2; frame < 10; ++frame) {
    Step();
    player.PlayFrame(frame);
  }
  EXPECT_EQ(log.Count("Connection test status 3"), 1);
  // The proxy password never reaches the log.
  EXPECT_EQ(log.Count("relaypw"), 0);
}

TEST_F(ServicesTest, ConnectionTesterPublicAddressOutcomes) {
  struct Case {
    korvo_test::ConnectionTesterDouble::Reply reply;
    int status;
  };
  for (const Case c : {Case{korvo_test::ConnectionTesterDouble::kAnswer, 3},
                       Case{korvo_test::ConnectionTesterDouble::kConnectBack, 2},
                       Case{korvo_test::ConnectionTesterDouble::kSilent, -2}}) {
    SCOPED_TRACE(c.status);
    ConsoleCapture log;
    manager->Disconnect(100, true);
    ASSERT_TRUE(manager->StartServer(0, 4, ""));
    // The double exists from the first case on; only its reply mode changes.
    Tester().SetReply(c.reply);
    // The tester peer shares the host's address, as on a real host.
    network.PlaceNextPeerOnHostOf(Own());
    // TestConnection returns -1 while the test runs.
    EXPECT_EQ(manager->TestConnection(ConnectionTester::kPublicAddressTest), -1);
    Steps();
    EXPECT_EQ(log.Count("Connection Tester requesting test on external IP and port " +
                        std::to_string(manager->GetBoundPort())),
              1);
    EXPECT_EQ(Tester().GetLastRequestedPort(), manager->GetBoundPort());
    // With no reply the status stays -1 until 10.01 s pass, then becomes -2 with a timeout line.
    if (c.status == -2) {
      EXPECT_EQ(manager->GetConnectionTesterStatus(), -1);
      clock.now += 10.01;
      Steps(1);
      EXPECT_EQ(log.Count("Timeout during connection test"), 1);
    }
    EXPECT_EQ(manager->GetConnectionTesterStatus(), c.status);
    EXPECT_EQ(manager->GetConnectionTester()->GetStatus(), c.status);
    EXPECT_EQ(manager->GetConnectionTester()->GetTestKind(), 0);
    // 30 more steps shut the tester's peer down, and the status stays.
    Steps(30);
    EXPECT_FALSE(manager->GetConnectionTester()->GetPeer()->IsActive());
    EXPECT_EQ(manager->GetConnectionTesterStatus(), c.status);
  }
}

TEST_F(ServicesTest, ConnectionTesterNatTypes) {
  struct Case {
    uint8_t type;
    int status;
  };
  // NAT types 1 to 4 map to statuses 7, 8, 5 and 6; 9 is invalid and gives -2.
  for (const Case c : {Case{1, 7}, Case{2, 8}, Case{3, 5}, Case{4, 6}, Case{9, -2}}) {
    SCOPED_TRACE(int(c.type));
    ConsoleCapture log;
    Tester().SetNATType(c.type);
    // Each run logs its start.
    manager->TestConnection(ConnectionTester::kNATTypeTest);
    Steps();
    EXPECT_EQ(log.Count("Starting NAT connection test\n"), 1);
    EXPECT_EQ(manager->GetConnectionTesterStatus(), c.status);
    EXPECT_EQ(log.Count("Connection Tester returned invalid NAT type."), c.status == -2 ? 1 : 0);
    EXPECT_EQ(manager->GetConnectionTester()->GetTestKind(), 0);
  }
}

TEST_F(ServicesTest, ConnectionTesterPeerMessages) {
  const net::SystemAddress facilitatorAt = Facilitator().GetAddress();
  struct Case {
    uint8_t id;
    bool fromFacilitator;
    std::string text;
  };
  const Case cases[] = {
      {15, true, "ConnectionTester is unable to connect to the facilitator, test finished."},
      {15, false, "Connection tester failed to connect to "},
      {18, false, "The facilitator is not accepting new connections, test finished."},
      {19, false, ""},
      {20, false, "Connection Tester lost connection with facilitator."},
      {22, false, ""},
  };
  // A silent tester keeps the status at -1 until a message ends the test.
  Tester().SetReply(korvo_test::ConnectionTesterDouble::kSilent);
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.id));
    ConsoleCapture log;
    manager->TestConnection(ConnectionTester::kPublicAddressTest);
    Steps(2);
    ASSERT_EQ(manager->GetConnectionTesterStatus(), -1);
    net::Peer& peer = *manager->GetConnectionTester()->GetPeer();
    // A 254 from anyone but the tester does not count.
    network.Inject(peer.GetInternalID(), facilitatorAt, {254});
    Step();
    EXPECT_EQ(manager->GetConnectionTesterStatus(), -1);
    EXPECT_EQ(log.Count("ConnectionTester received invalid message type 254 from " + facilitatorAt.ToString()), 1);
    // Each id, whether from the facilitator or the tester, ends the test with -2; only some of
    // them log a line.
    network.Inject(peer.GetInternalID(), c.fromFacilitator ? facilitatorAt : Tester().GetAddress(), {c.id});
    Step();
    EXPECT_EQ(manager->GetConnectionTesterStatus(), -2);
    EXPECT_EQ(manager->GetConnectionTester()->GetTestKind(), 0);
    if (!c.text.empty()) {
      EXPECT_EQ(log.Count(c.text), 1);
    }
  }
}

}  // namespace

namespace {

// The doubles on real sockets, as korvo-netservices runs them: a relay
// registration and both public-address answers of the tester.
TEST(NetworkServicesRealSockets, RelayRegistrationAndConnectionTests) {
  RunTestStartUp(&RegisterNetworkTestEngineClasses);
  TestClock clock;
  SetTimeManagerClock(&clock);
  InstallNet(nullptr);
  NetworkManager* manager = static_cast<NetworkManager*>(Object::CreateInstance(ClassID(NetworkManager)));
  // Placed in the context as the fixture does, and removed again before it is destroyed.
  SetManagerPtrInContext(ManagerContext::kNetworkManager, manager);
  // Each double listens on a real socket with eight slots.
  auto listen = [] {
    std::unique_ptr<net::Peer> peer = GetNet().CreatePeer();
    EXPECT_TRUE(peer->Startup(8, 0));
    return peer;
  };
  korvo_test::RelayProxyDouble proxy(listen());
  korvo_test::ConnectionTesterDouble tester(listen());
  // Pumps the doubles and the manager until done is true or 2500 rounds with 2 ms sleeps have
  // passed, about 5 s of sleeping.
  const auto run = [&](const std::function<bool()>& done) {
    for (int i = 0; i < 2500 && !done(); ++i) {
      proxy.Pump();
      tester.Pump();
      manager->NetworkUpdate();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  };
  manager->SetProxyHostName("127.0.0.1");
  manager->SetProxyAddress(net::SystemAddress(0xFFFFFFFFu, proxy.GetPeer().GetBoundPort()));
  manager->SetUseProxy(true);
  proxy.SetRelayPort(10900);
  ASSERT_TRUE(manager->StartServer(0, 4, ""));
  // Waits until the relay port is reported; the double offers 10900.
  run([&] { return manager->GetRelayPort() != 0; });
  EXPECT_EQ(manager->GetRelayPort(), 10900);

  manager->SetConnectionTesterHostName("127.0.0.1");
  for (const auto reply : {korvo_test::ConnectionTesterDouble::kAnswer, korvo_test::ConnectionTesterDouble::kConnectBack}) {
    tester.SetReply(reply);
    // Set for each round, like the proxy, by name and the double's port.
    manager->SetConnectionTesterAddress(net::SystemAddress(0xFFFFFFFFu, tester.GetPeer().GetBoundPort()));
    EXPECT_EQ(manager->TestConnection(ConnectionTester::kPublicAddressTest), -1);
    run([&] { return manager->GetConnectionTesterStatus() != -1; });
    // An answer gives 3 and a connect-back 2.
    EXPECT_EQ(manager->GetConnectionTesterStatus(), reply == korvo_test::ConnectionTesterDouble::kAnswer ? 3 : 2);
  }
  SetManagerPtrInContext(ManagerContext::kNetworkManager, nullptr);
  DestroySingleObject(manager);
  SetTimeManagerClock(nullptr);
}

}  // namespace
