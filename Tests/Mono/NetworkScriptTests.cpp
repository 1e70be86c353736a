// Script behaviours on the network under the managed runtime: a view that
// observes a script serializes it through "OnSerializeNetworkView" and a
// BitStream bound for the length of the call, the message info reaches the
// script, and the network messages reach their typed parameters. The
// process's network manager runs on the loopback twin; a wire-level peer of
// the twin plays the server.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/Net/BitStream.h"
#include "Platform/Net/LoopbackNetwork.h"
#include "Platform/Net/Net.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Input/TimeManagerClock.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkStatePacker.h"
#include "Runtime/Network/NetworkView.h"
#include "Tests/Mono/MonoTestEnvironment.h"
#include "Tests/Network/LoopbackMessages.h"
#include "Tests/Support/ConsoleCapture.h"
#include "Tests/Support/SceneDescriptionJSON.h"

namespace {

std::string Text(MonoObject* result) {
  if (!result) return "(null)";
  char* utf8 = mono_string_to_utf8(reinterpret_cast<MonoString*>(result));
  std::string text(utf8);
  mono_free(utf8);
  return text;
}

// A view of the game object observing its script behaviour.
std::string ViewJSON(int pathID, int gameObject, int observed, int viewID, int synchronization) {
  return "{\"class\": \"NetworkView\", \"pathID\": " + std::to_string(pathID) +
         ", \"fields\": {\"m_GameObject\": {\"m_FileID\": 0, \"m_PathID\": " + std::to_string(gameObject) +
         "}, \"m_Enabled\": 1, \"m_StateSynchronization\": " + std::to_string(synchronization) +
         ", \"m_Observed\": {\"m_FileID\": 0, \"m_PathID\": " + std::to_string(observed) +
         "}, \"m_ViewID\": {\"m_ID\": " + std::to_string(viewID) + ", \"m_Type\": 0}}}";
}

constexpr int kTransform = 4, kView = 148, kBehaviour = 114;

class NetworkScriptTest : public ScriptBundleTest {
 protected:
  void SetUp() override {
    ScriptBundleTest::SetUp();
    std::string objects = ScriptJSON(91, "NetworkStateTwo") + ", " + ScriptJSON(92, "NetworkStateOne") + ", " +
                          ScriptJSON(93, "NetworkEvents") + ", " + ScriptJSON(94, "NetworkDoomed");
    // Writer and reader of each form: game object g, transform g+1, view g+2, script g+3.
    const struct {
      int gameObject;
      const char* name;
      int script;
      int viewID;
      int synchronization;
    } rows[] = {{150, "doomed", 94, 9, 2}, {110, "two", 91, 5, 2}, {120, "one", 92, 6, 2}, {130, "delta", 91, 7, 1}};
    for (const auto& row : rows) {
      const int g = row.gameObject;
      objects += ", " + GameObjectJSON(g, row.name, {{kTransform, g + 1}, {kView, g + 2}, {kBehaviour, g + 3}}) +
                 ", " + TransformJSON(g + 1, g) + ", " + ViewJSON(g + 2, g, g + 3, row.viewID, row.synchronization) +
                 ", " + BehaviourJSON(g + 3, g, row.script);
    }
    objects += ", " + GameObjectJSON(140, "events", {{kTransform, 141}, {kView, 142}, {kBehaviour, 143}}) + ", " +
               TransformJSON(141, 140) + ", " + ViewJSON(142, 140, 141, 8, 0) + ", " + BehaviourJSON(143, 140, 93);
    // The network manager's stored form, with a prefab in its map.
    objects += ", " + GameObjectJSON(160, "prefab", {{kTransform, 161}}) + ", " + TransformJSON(161, 160) +
               R"(, {"class": "NetworkManager", "pathID": 170, "fields": {"m_DebugLevel": 1, "m_Sendrate": 12,
               "m_AssetToPrefab": [{"first": {"data[0]": 1, "data[1]": 2, "data[2]": 3, "data[3]": 4},
               "second": {"m_FileID": 0, "m_PathID": 160}}]}})";
    ASSERT_EQ(LoadManagers(Build("network-scripts", objects, {91, 92, 93, 94})), "");
    InstallNet(&m_Factory);
    m_Network = dynamic_korvo_cast<NetworkManager>(Find(170));
    ASSERT_NE(m_Network, nullptr);
    SetManagerPtrInContext(ManagerContext::kNetworkManager, m_Network);
    m_Network->SetDebugLevel(0);
    LoadObjects({150, 110, 120, 130, 140});
    for (int gameObject : {150, 110, 120, 130, 140}) m_GameObjects.push_back(Find(gameObject)->GetInstanceID());
    m_PrefabID = m_Manager->GetInstanceIDFromPathAndPathID(m_Data + "/mainData", 160);
    CallTestScriptStatic("NetworkState", "SetThrow", Args(false));
    TakeRecord();
  }
  void TearDown() override {
    // The views leave the manager before it goes.
    for (int id : m_GameObjects)
      if (auto* object = dynamic_korvo_cast<Korvo::GameObject>(IDToPointer(id))) DestroyGameObjectHierarchy(*object);
    if (Object* prefab = IDToPointer(m_PrefabID)) DestroyGameObjectHierarchy(*dynamic_korvo_cast<Korvo::GameObject>(prefab));
    SetTimeManagerClock(nullptr);
    SetManagerPtrInContext(ManagerContext::kNetworkManager, nullptr);
    DestroySingleObject(m_Network);
    InstallNet(nullptr);
    ScriptBundleTest::TearDown();
  }
  void** Args(bool value) {
    m_Bool = value;
    m_Arguments[0] = &m_Bool;
    return m_Arguments;
  }
  NetworkView& View(int pathID) { return *dynamic_korvo_cast<NetworkView>(Find(pathID)); }
  void Frame() { StepNetworkFrame(m_Twin, *m_Network); }
  std::vector<uint8_t> Expect(net::Peer& peer, uint8_t id) { return ExpectMessage(m_Twin, peer, id); }
  // The state after a view's header (27, time, id, view id) in `stream`.
  static void SkipHeader(net::BitStream& stream, uint8_t messageID, const NetworkViewID& viewID) {
    uint8_t byte = 0;
    uint64_t time = 0;
    NetworkViewID id;
    ASSERT_TRUE(stream.Read(byte) && byte == 27 && stream.Read(time) && stream.Read(byte));
    EXPECT_EQ(byte, messageID);
    ASSERT_TRUE(NetworkViewID::Read(id, stream));
    EXPECT_EQ(id, viewID);
  }
  struct State {
    int32_t count = 0;
    float angle = 0;
    Vector3f place;
    Quaternionf turn;
    NetworkViewID id;
    void Visit(NetworkStatePacker& packer) {
      packer.Serialize(count);
      packer.Serialize(angle, 0.01f);
      packer.Serialize(place, 0.00001f);
      packer.Serialize(turn, 0.0001f);
      packer.Serialize(id);
    }
  };

  net::LoopbackNetwork m_Twin;
  net::LoopbackNetFactory m_Factory{m_Twin};
  NetworkManager* m_Network = nullptr;
  bool m_Bool = false;
  void* m_Arguments[1] = {nullptr};
  std::vector<int> m_GameObjects;  // instance ids, in load order
  int m_PrefabID = 0;
};

struct TestClock : TimeManagerClock {
  double now = 100.0;
  double GetTimeSinceStartup() const override { return now; }
  void Sleep(double) const override {}
};


// What korvo-bundle wrote comes back: the manager's settings and prefab
// map, each view's mode, observed component and view id.
TEST_F(NetworkScriptTest, TheBundlesManagerAndViewsComeBackAsStored) {
  EXPECT_EQ(m_Network->GetSendRate(), 12.0f);
  ASSERT_EQ(m_Network->GetAssetToPrefab().size(), 1u);
  EXPECT_EQ(m_Network->GetPrefabToAsset().at(Find(160)->GetInstanceID()), GUID(1, 2, 3, 4));
  const struct {
    int view, observed, synchronization;
    NetworkViewID id;
  } rows[] = {{112, 113, 2, NetworkViewID::AllocatedID(5)},
              {132, 133, 1, NetworkViewID::AllocatedID(7)},
              {142, 141, 0, NetworkViewID::AllocatedID(8)}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.view);
    EXPECT_EQ(View(row.view).GetStateSynchronization(), row.synchronization);
    EXPECT_EQ(View(row.view).GetObserved(), Find(row.observed));
    EXPECT_EQ(View(row.view).GetViewID(), row.id);
  }
  EXPECT_EQ(m_Network->GetSynchronisedViews().size(), 4u);
}

TEST_F(NetworkScriptTest, BothFormsWriteTheirValuesAndTheSenderSeesNoTimeOrPlayer) {
  const struct {
    int view;
    const char* record;
    NetworkViewID expectedID;  // the two-parameter form writes its own view's id
  } cases[] = {{112, "two writing -1 -1", NetworkViewID::AllocatedID(5)},
               {122, "one writing False", NetworkViewID::GetUnassigned()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.view);
    net::BitStream stream;
    EXPECT_TRUE(View(c.view).PackState(stream, nullptr, nullptr, NetworkView::kStateUpdateID));
    EXPECT_EQ(TakeRecord(), c.record);
    stream.ResetReadPointer();
    SkipHeader(stream, NetworkView::kStateUpdateID, View(c.view).GetViewID());
    State state;
    NetworkStatePacker packer(stream, true);
    state.Visit(packer);
    EXPECT_TRUE(packer.IsOk());
    EXPECT_EQ(stream.GetNumberOfUnreadBits(), 0u);
    EXPECT_EQ(state.count, 7);
    EXPECT_EQ(state.angle, 1.5f);
    EXPECT_EQ(state.place, Vector3f(1, 2, 3));
    EXPECT_EQ(state.turn.y, 0.6f);
    EXPECT_EQ(state.turn.w, 0.8f);
    EXPECT_EQ(state.id, c.expectedID);
  }
}

TEST_F(NetworkScriptTest, ADeltaViewSendsOnlyWhatMovedBeyondTheScriptsTolerances) {
  NetworkView& view = View(132);
  std::vector<uint8_t> first, second;
  net::BitStream stream;
  const std::vector<uint8_t> empty;
  EXPECT_TRUE(view.PackState(stream, &first, &empty, NetworkView::kInitialStateID));
  // Nothing moved: no change, and every value costs its change bit only
  // (int 1, float 1, vector 3, rotation 4, view id 1).
  const size_t header = 8 + 64 + 8 + 16;
  EXPECT_FALSE(view.PackState(stream, &second, &first, NetworkView::kStateUpdateID));
  EXPECT_EQ(stream.GetNumberOfBitsUsed(), header + 10u);
  EXPECT_EQ(second, first);
  TakeRecord();
}

TEST_F(NetworkScriptTest, TheReceiverReadsTheStateWithTheMessagesTimeAndSender) {
  // The manager joins a wire-level server of the twin as a client.
  auto server = m_Twin.CreatePeer();
  ASSERT_TRUE(server->Startup(4, 0));
  ASSERT_TRUE(m_Network->Connect(server->GetInternalID().ToString(false), server->GetBoundPort(), ""));
  Frame();
  Frame();
  Expect(*server, 131);
  const net::SystemAddress client = server->GetConnectionList().at(0);
  net::BitStream init;
  init.Write(uint8_t(129));
  for (int32_t v : {1, 0, 1, 100, 0}) init.Write(v);  // version, server id, own id, batch size, no batches
  ASSERT_TRUE(server->Send(init, net::HIGH_PRIORITY, net::RELIABLE_ORDERED, 0, client, false));
  Frame();
  ASSERT_EQ(m_Network->GetPeerType(), kNetworkClient);
  TakeRecord();

  net::BitStream state;
  state.Write(uint8_t(27));
  state.Write(uint64_t(1234));
  state.Write(NetworkView::kInitialStateID);
  NetworkViewID::Write(View(112).GetViewID(), state);
  State sent;
  sent.count = -3;
  sent.angle = 0.25f;
  sent.place = Vector3f(4, 5, 6);
  sent.turn = Quaternionf(0, 0.8f, 0, 0.6f);
  sent.id = NetworkViewID::AllocatedID(99);
  NetworkStatePacker writer(state, false);
  sent.Visit(writer);
  ASSERT_TRUE(server->Send(state, net::HIGH_PRIORITY, net::RELIABLE_ORDERED, 0, client, false));
  Frame();
  EXPECT_EQ(TakeRecord(), "two reading 1.234 0 -3 0.25 4,5,6 0.8,0.6 AllocatedID: 99");
}

TEST_F(NetworkScriptTest, AThrowingSerializerIsLoggedAndItsKeptStreamRaises) {
  CallTestScriptStatic("NetworkState", "SetThrow", Args(true));
  {
    ConsoleCapture console;
    net::BitStream stream;
    View(112).PackState(stream, nullptr, nullptr, NetworkView::kStateUpdateID);
    EXPECT_EQ(console.Count("serializer failed"), 1) << console.Text();
  }
  TakeRecord();
  // The stream the script kept is unbound: using it raises, it never
  // reaches the packer that is gone.
  EXPECT_EQ(Text(CallTestScriptStatic("NetworkState", "UseKeptStream", nullptr)), "InvalidOperationException");
}

TEST_F(NetworkScriptTest, NetworkMessagesReachTheirTypedParameters) {
  Korvo::GameObject& events = *dynamic_korvo_cast<Korvo::GameObject>(Find(140));
  const struct {
    const MessageIdentifier* message;
    int value;
    const char* record;
  } cases[] = {
      {&kPlayerConnected, 1, "connected 1"},
      {&kServerInitialized, 0, "server 0"},
      {&kDisconnectedFromServer, 19, "disconnected Disconnected 19"},
      {&kDisconnectedFromServer, 20, "disconnected LostConnection 20"},
      {&kFailedToConnect, 23, "failed InvalidPassword 23"},
      {&kFailedToConnect, -5, "failed InternalDirectConnectFailed -5"},
      {&kMasterServerEvent, 4, "master HostListReceived"},
  };
  for (const auto& c : cases) {
    MessageData data;
    data.SetData(c.value);
    events.SendMessageAny(*c.message, data);
    EXPECT_EQ(TakeRecord(), c.record);
  }
  // And from the manager itself: a server announces itself.
  ASSERT_TRUE(m_Network->StartServer(0, 4, ""));
  EXPECT_EQ(TakeRecord(), "server 0");
}

TEST_F(NetworkScriptTest, AGameObjectAnswersItsNetworkView) {
  MonoBehaviour& events = *Behaviour(143);
  MonoMethod* method = mono_class_get_method_from_name(mono_object_get_class(events.GetInstance()), "ViewName", 0);
  ASSERT_NE(method, nullptr);
  EXPECT_EQ(Text(mono_runtime_invoke(method, events.GetInstance(), nullptr, nullptr)), "NetworkView on events");
}

TEST_F(NetworkScriptTest, AScriptThatDestroysItsViewWhileItIsSentLeavesThePassToTheOthers) {
  TestClock clock;
  SetTimeManagerClock(&clock);
  ASSERT_TRUE(m_Network->StartServer(0, 4, ""));
  auto client = m_Twin.CreatePeer();
  ASSERT_TRUE(client->Startup(1, 0));
  const net::SystemAddress own = m_Network->GetPeer().GetInternalID();
  ASSERT_TRUE(client->Connect(own.ToString(false), m_Network->GetBoundPort(), "", 12, 500));
  Expect(*client, net::ID_CONNECTION_REQUEST_ACCEPTED);
  net::BitStream hello;
  hello.Write(uint8_t(131));
  hello.Write(int32_t(1));
  ASSERT_TRUE(client->Send(hello, net::HIGH_PRIORITY, net::RELIABLE_ORDERED, 0, client->GetConnectionList().at(0), false));
  TakeRecord();
  // The player joins, and the first pass sends it every view's initial state.
  Frame();
  Expect(*client, 129);
  const std::string record = TakeRecord();
  // The doomed view comes first and takes the next one ("two") with it;
  // the pass goes on with the one after.
  EXPECT_EQ(record, "connected 1 destroying one writing False two writing -1 -1");
  EXPECT_EQ(IDToPointer(m_GameObjects[0]), nullptr);
  EXPECT_EQ(IDToPointer(m_GameObjects[1]), nullptr);
  EXPECT_EQ(m_Network->GetSynchronisedViews().size(), 2u);
}

}  // namespace
