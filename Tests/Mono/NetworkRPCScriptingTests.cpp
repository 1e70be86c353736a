// Script methods called over the network: the call attribute, the arguments
// read from the call's bits by the method's parameters, failures and
// coroutines, and a call that arrives from a client through the manager.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Net/BitStream.h"
#include "Platform/Net/LoopbackNetwork.h"
#include "Platform/Net/Net.h"
#include "Platform/Net/StringCompressor.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkRPC.h"
#include "Runtime/Network/NetworkStatePacker.h"
#include "Runtime/Network/NetworkView.h"
#include "Tests/Mono/MonoTestEnvironment.h"
#include "Tests/Support/ConsoleCapture.h"

namespace {

// Every Call passes this id as the call's view, and SetUp gives the view this id; a record shows
// it as "SceneID: 9 Level Prefix: 0".
const NetworkViewID kView = NetworkViewID::SceneID(9);

// Object Net carries RPCReceiver (1002) and RPCSecond (1003); SetUp swaps a fresh NetworkManager
// into the manager context and adds a NetworkView at run time.
class NetworkRPCScriptingTest : public ScriptBundleTest {
 protected:
  void SetUp() override {
    ScriptBundleTest::SetUp();
    // The loopback factory is installed before any peer is created and removed again in TearDown.
    InstallNet(&factory);
    const std::string objects = ScriptJSON(200, "RPCReceiver") + ", " + ScriptJSON(201, "RPCSecond") + ", " +
                                GameObjectJSON(1000, "Net", {{4, 1001}, {114, 1002}, {114, 1003}}) + ", " +
                                TransformJSON(1001, 1000) + ", " + BehaviourJSON(1002, 1000, 200) + ", " +
                                BehaviourJSON(1003, 1000, 201);
    ASSERT_EQ(LoadManagers(Build("rpc", objects, {200, 201})), "");
    LoadObjects({200, 201, 1000, 1001, 1002, 1003});
    // Kept so TearDown can put the earlier manager back before destroying this one.
    previous = GetNetworkManager();
    manager = static_cast<NetworkManager*>(Object::CreateInstance(ClassID(NetworkManager)));
    SetManagerPtrInContext(ManagerContext::kNetworkManager, manager);
    object = static_cast<Korvo::GameObject*>(Find(1000));
    view = static_cast<NetworkView*>(AddComponent(*object, ClassID(NetworkView)));
    ASSERT_NE(view, nullptr);
    view->SetStateSynchronization(kNetworkStateSyncOff);
    view->SetViewID(kView);
    // Clears whatever the scripts recorded while loading, so each test's records start empty.
    TakeRecord();
  }
  void TearDown() override {
    // A test may have destroyed Net; looking it up by instance id gives null then, and the view is
    // destroyed only when the object still exists.
    if (Korvo::GameObject* alive = dynamic_cast<Korvo::GameObject*>(IDToPointer(objectID())))
      if (NetworkView* own = alive->QueryComponent<NetworkView>()) DestroySingleObject(own);
    SetManagerPtrInContext(ManagerContext::kNetworkManager, previous);
    DestroySingleObject(manager);
    InstallNet(nullptr);
    ScriptBundleTest::TearDown();
  }
  // Stays 0 when SetUp stopped before the object was found.
  int objectID() const { return object ? object->GetInstanceID() : 0; }
  // Offers a call to the object's scripts, as an arriving call would.
  bool Call(const std::string& name, const net::BitStream& arguments) {
    net::BitStream bits;
    // A fresh stream holding a copy of the arguments, so InvokeScriptRPC reads them from the
    // start.
    bits.WriteStream(arguments);
    RPCCallInfo info;
    // The timestamp and sender show up in the TakeNetwork record as "2.5,4".
    info.timestamp = 2.5;
    info.sender = 4;
    info.viewID = kView;
    return InvokeScriptRPC(*object, name, bits, 0, info);
  }

  // Declared before factory, which binds to it, because members are initialised in declaration
  // order.
  net::LoopbackNetwork network;
  net::LoopbackNetFactory factory{network};
  NetworkManager* previous = nullptr;
  NetworkManager* manager = nullptr;
  Korvo::GameObject* object = nullptr;
  NetworkView* view = nullptr;
};

// The trailing integer lets a script log "after=N" and so show that reading the string used
// exactly its own bits.
net::BitStream Text(const std::string& text, int32_t after) {
  net::BitStream s;
  net::StringCompressor::EncodeString(text, text.size(), s);
  s.Write(after);
  return s;
}

// The order written here (bool, int, float, vector, quaternion, byte count, bytes) is the order
// TakeAll's parameters read; the vector is recorded as "1/-2/3.5" and the quaternion as
// "0/0.5/0/1".
net::BitStream Everything(bool b, int32_t i, float f, const std::vector<uint8_t>& bytes) {
  net::BitStream s;
  NetworkStatePacker packer(s, false);
  Vector3f v(1, -2, 3.5f);
  Quaternionf q(0, 0.5f, 0, 1);
  packer.Serialize(b);
  packer.Serialize(i);
  packer.Serialize(f, 0.0f);
  packer.Serialize(v, 0.0f);
  packer.Serialize(q, 0.0f);
  int32_t length = int32_t(bytes.size());
  packer.Serialize(length);
  std::vector<uint8_t> copy = bytes;
  // With no bytes the stream ends at the count, and the hostile cases below rely on that.
  if (!copy.empty()) packer.Serialize(copy.data(), int(copy.size()));
  return s;
}

TEST_F(NetworkRPCScriptingTest, ArgumentsAreReadByTheDeclaredParameterTypes) {
  EXPECT_TRUE(Call("TakeAll", Everything(true, -7, 1.25f, {})));
  EXPECT_TRUE(Call("TakeAll", Everything(false, 2147483647, -0.5f, {1, 2, 255})));
  EXPECT_EQ(TakeRecord(), "all:True,-7,1.25,1/-2/3.5,0/0.5/0/1,0 all:False,2147483647,-0.5,1/-2/3.5,0/0.5/0/1,3.1.2.255");

  struct Case {
    std::string text;
    std::string logged;
  };
  // The empty text records length 0; the 5000-character text is cut to 4096 and "after=5" is still
  // read.
  const Case cases[] = {
      {"", "text:0:,after=5"},
      {"gr\xC3\xBC\xC3\x9F", "text:4:gr\xC3\xBC\xC3\x9F,after=5"},
      {std::string(5000, 'a'), "text:4096:aaaaaa,after=5"},  // cut, the next argument intact
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Call("TakeText", Text(c.text, 5)));
    EXPECT_EQ(TakeRecord(), c.logged);
  }
  // The network types: the view id and player from the bits, the message
  // information from the call.
  net::BitStream network;
  NetworkViewID::Write(NetworkViewID::SceneID(12), network);
  // Player 3 and the trailing 77 come from the bits; the timestamp, sender and view come from
  // Call's info.
  network.Write(int32_t(3));
  network.Write(int32_t(77));
  EXPECT_TRUE(Call("TakeNetwork", network));
  EXPECT_EQ(TakeRecord(), "net:SceneID: 12 Level Prefix: 0,3,2.5,4,SceneID: 9 Level Prefix: 0,after=77");

  // Bits that end inside a code: null, and the next argument still in place.
  uint8_t value = 0;
  while (net::StringCompressor::CodeLength(value) < 2) ++value;
  // The loop above finds the first byte value whose code is at least two bits long, so one bit
  // fewer leaves the code unfinished.
  const uint32_t length = net::StringCompressor::CodeLength(value);
  net::BitStream broken;
  // The stated length is one bit short of a whole code.
  broken.Write(uint32_t(length - 1));
  broken.WriteUnsigned(net::StringCompressor::CodeBits(value) >> 1, length - 1);
  // Read after the broken text: "after=6" shows that the reader still stays in step.
  broken.Write(int32_t(6));
  EXPECT_TRUE(Call("TakeText", broken));
  EXPECT_EQ(TakeRecord(), "text:null,after=6");
}

TEST_F(NetworkRPCScriptingTest, MismatchedAndHostileArgumentsAreRefused) {
  ConsoleCapture log;
  net::BitStream number;
  number.Write(1.0);
  // The bits of a double do not fit TakeDouble's declared parameters, so the call is refused and
  // logged.
  EXPECT_FALSE(Call("TakeDouble", number));
  EXPECT_EQ(log.Count("Failed to invoke arriving RPC method because the parameters didn't match the function "
                      "declaration. 'TakeDouble' of 'RPCReceiver'."),
            1)
      << log.Text();
  net::BitStream few;
  few.Write1();
  EXPECT_FALSE(Call("TakeAll", few));
  for (int32_t hostile : {-1, 2147483647}) {
    net::BitStream s = Everything(true, 1, 1.0f, {});
    // The length is the last 32 bits written: replace it.
    net::BitStream head;
    // Copies everything except the final 32 bits, which hold the byte count.
    head.WriteFrom(s, s.GetNumberOfBitsUsed() - 32);
    head.Write(hostile);
    // There are bits after the hostile count, but far fewer than it claims.
    head.Write(uint32_t(0xABCDEF01u));
    EXPECT_FALSE(Call("TakeAll", head)) << hostile;
  }
  // Three refusals: the single-bit stream and the two hostile counts.
  EXPECT_EQ(log.Count("declaration. 'TakeAll' of 'RPCReceiver'."), 3) << log.Text();
  EXPECT_EQ(TakeRecord(), "");
}

TEST_F(NetworkRPCScriptingTest, AttributeMissingMethodsThrowingScriptsAndCoroutines) {
  ConsoleCapture log;
  net::BitStream one;
  one.Write(int32_t(3));
  // The first script throws: its exception is logged and the second runs.
  EXPECT_TRUE(Call("Fails", one));
  EXPECT_EQ(log.Count("call failed 3"), 1) << log.Text();
  EXPECT_EQ(TakeRecord(), "second:3");
  // Without the attribute the call stops there.
  EXPECT_FALSE(Call("NoAttribute", one));
  EXPECT_EQ(log.Count("RPC call failed because the function 'NoAttribute' in 'RPCReceiver' does not have the RPC "
                      "attribute. You need to add the RPC attribute in front of the function declaration"),
            1)
      << log.Text();
  EXPECT_FALSE(Call("Nowhere", one));
  EXPECT_EQ(log.Count("RPC call failed because the function 'Nowhere' does not exist in any script attached to'Net'"),
            1)
      << log.Text();
  EXPECT_EQ(TakeRecord(), "");
  // A method that returns an enumerator goes on as a coroutine.
  EXPECT_TRUE(Call("Later", one));
  EXPECT_EQ(TakeRecord(), "later0:3");
  Frame();
  EXPECT_EQ(TakeRecord(), "later1:3");
}

TEST_F(NetworkRPCScriptingTest, AScriptIsToldOfItsNetworkInstantiation) {
  RPCCallInfo info;
  info.timestamp = 1.5;
  info.sender = 2;
  // 1 because RPCReceiver has the method; RPCSecond lacks it and yields 0.
  EXPECT_EQ(GetNetworkRPCHost().CallNetworkInstantiate(*Behaviour(1002), info), 1);
  EXPECT_EQ(TakeRecord(), "instantiated:Net,1.5,2,AllocatedID: 0");
  EXPECT_EQ(GetNetworkRPCHost().CallNetworkInstantiate(*Behaviour(1003), info), 0) << "no such method";
  EXPECT_EQ(TakeRecord(), "");
}

TEST_F(NetworkRPCScriptingTest, ACallFromAClientRunsTheMarkedMethodOnTheServer) {
  ASSERT_TRUE(manager->StartServer(0, 4, ""));
  auto client = network.CreatePeer();
  ASSERT_TRUE(client->Startup(1, 0));
  // The server's bound port is read back instead of a fixed one being assumed.
  ASSERT_TRUE(client->Connect(manager->GetPeer().GetInternalID().ToString(false), manager->GetBoundPort(), "", 12, 500));
  // Loopback time moves forward on both sides of NetworkUpdate, so packets sent before and during
  // the update are delivered.
  auto frame = [&] {
    network.Advance(10);
    manager->NetworkUpdate();
    network.Advance(10);
  };
  frame();
  net::BitStream hello;
  hello.Write(uint8_t(131));
  hello.Write(int32_t(1));
  client->Send(hello, net::HIGH_PRIORITY, net::RELIABLE_ORDERED, 0, client->GetConnectionList().at(0), false);
  frame();
  // The client's message has to register it as a player before its RPC is accepted.
  ASSERT_EQ(manager->GetPlayers().size(), 1u);
  net::BitStream parameters;
  // The header names kView and server mode; Text("hi", 8) records "text:2:hi,after=8".
  WriteRPCHeader(parameters, kView, kRPCServer);
  parameters.WriteStream(Text("hi", 8));
  const uint64_t time = 4000;
  ASSERT_TRUE(client->RPC("TakeText", &parameters, net::HIGH_PRIORITY, net::RELIABLE_ORDERED, 0,
                          client->GetConnectionList().at(0), false, &time));
  frame();
  EXPECT_EQ(TakeRecord(), "text:2:hi,after=8");
  // The server's own call of mode 0 runs here.
  ASSERT_TRUE(manager->PerformRPC("TakeText", *view, kRPCServer, Text("own", 1)));
  EXPECT_EQ(TakeRecord(), "text:3:own,after=1");
}

}  // namespace
