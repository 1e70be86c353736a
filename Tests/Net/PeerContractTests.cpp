// One table of behaviours run over both peers: the loopback twin on its own
// clock and the real UDP peer on 127.0.0.1 with ports the system chooses.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Net/BitStream.h"
#include "Platform/Net/EnetPeer.h"
#include "Platform/Net/LoopbackNetwork.h"
#include "Platform/Net/MessageIdentifiers.h"
#include "Platform/Net/Net.h"

namespace {

using namespace net;

// Hides the difference between the two kinds of network: Make builds a peer, Step lets time pass,
// and Host gives the text address that Connect needs to reach a peer.
struct Rig {
  virtual ~Rig() = default;
  virtual std::unique_ptr<Peer> Make() = 0;
  // Lets time pass: the twin's clock by 10 ms, or a little real time.
  virtual void Step() = 0;
  virtual std::string Host(const Peer& peer) const = 0;
};

struct LoopbackRig : Rig {
  LoopbackNetwork network;
  std::unique_ptr<Peer> Make() override { return network.CreatePeer(); }
  void Step() override { network.Advance(10); }
  // On the twin, a peer's own internal address is where others reach it, given here without the
  // port.
  std::string Host(const Peer& peer) const override { return peer.GetInternalID().ToString(false); }
};

struct EnetRig : Rig {
  std::unique_ptr<Peer> Make() override { return std::make_unique<EnetPeer>(); }
  void Step() override { std::this_thread::sleep_for(std::chrono::milliseconds(2)); }
  std::string Host(const Peer&) const override { return "127.0.0.1"; }
};

// Receives until a message with `id` arrives (others are kept in `seen`).
struct Inbox {
  // Parallel to `from`: entry i of both vectors describes the same packet, the matching one
  // included.
  std::vector<std::vector<uint8_t>> seen;
  std::vector<SystemAddress> from;
};

// Drains every queued packet before each Step, for up to `steps` steps: 3000 steps is 30 s of twin
// time, or 6 s of sleeping on the real rig. It returns at the first packet whose first byte is
// `id`, leaving later packets queued for the next call. It writes the sender only on a match.
bool WaitFor(Rig& rig, Peer& peer, uint8_t id, Inbox* inbox = nullptr, int steps = 3000,
             SystemAddress* sender = nullptr) {
  for (int i = 0; i < steps; ++i) {
    while (Packet* p = peer.Receive()) {
      // Zero-length packets never match, which keeps the first-byte read inside the data.
      const bool match = p->length > 0 && p->data[0] == id;
      if (inbox) {
        inbox->seen.emplace_back(p->data, p->data + p->length);
        inbox->from.push_back(p->systemAddress);
      }
      if (match && sender) *sender = p->systemAddress;
      peer.DeallocatePacket(p);
      if (match) return true;
    }
    rig.Step();
  }
  return false;
}

class PeerContract : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    // Only the exact text "loopback" selects the twin; any other parameter gets the real UDP peer.
    if (GetParam() == "loopback")
      rig = std::make_unique<LoopbackRig>();
    else
      rig = std::make_unique<EnetRig>();
  }
  // A server that accepts `limit` connections and a client connected to it.
  void Connect(Peer& server, Peer& client, const std::string& password = "") {
    // Uses 12 attempts of 500 ms, then waits on both ends, client first, so both sides have
    // finished the handshake before the test goes on.
    ASSERT_TRUE(client.Connect(rig->Host(server), server.GetBoundPort(), password, 12, 500));
    ASSERT_TRUE(WaitFor(*rig, client, ID_CONNECTION_REQUEST_ACCEPTED));
    ASSERT_TRUE(WaitFor(*rig, server, ID_NEW_INCOMING_CONNECTION));
  }
  // Valid only once the client has a connection; `at` throws on an empty list.
  SystemAddress ServerAddress(Peer& client) { return client.GetConnectionList().at(0); }
  std::unique_ptr<Rig> rig;
};

TEST_P(PeerContract, ConnectingGivesAcceptedAndNewIncoming) {
  auto server = rig->Make();
  auto client = rig->Make();
  ASSERT_TRUE(server->Startup(4, 0));
  ASSERT_TRUE(client->Startup(1, 0));
  EXPECT_NE(server->GetBoundPort(), 0);
  Connect(*server, *client);
  ASSERT_EQ(client->GetConnectionList().size(), 1u);
  EXPECT_EQ(client->GetConnectionList()[0].port, server->GetBoundPort());
  EXPECT_EQ(server->GetConnectionList().size(), 1u);
  // GUIDs are learned in the handshake: each side maps the other's address to that peer's own
  // GUID.
  EXPECT_EQ(client->GetGuidFromSystemAddress(ServerAddress(*client)), server->GetMyGUID());
  EXPECT_EQ(server->GetGuidFromSystemAddress(server->GetConnectionList()[0]), client->GetMyGUID());
  // Connecting again to a peer already connected.
  ASSERT_TRUE(client->Connect(rig->Host(*server), server->GetBoundPort(), "", 12, 500));
  // The repeat Connect above still returned true; the refusal arrives as a message instead.
  EXPECT_TRUE(WaitFor(*rig, *client, ID_ALREADY_CONNECTED));
}

TEST_P(PeerContract, TheConnectionLimitRefusesTheSecondClient) {
  auto server = rig->Make();
  auto first = rig->Make();
  auto second = rig->Make();
  // With 1 as the first Startup argument the server takes a single connection, so the second
  // client is turned away.
  ASSERT_TRUE(server->Startup(1, 0));
  ASSERT_TRUE(first->Startup(1, 0));
  ASSERT_TRUE(second->Startup(1, 0));
  Connect(*server, *first);
  ASSERT_TRUE(second->Connect(rig->Host(*server), server->GetBoundPort(), "", 12, 500));
  EXPECT_TRUE(WaitFor(*rig, *second, ID_NO_FREE_INCOMING_CONNECTIONS));
  // A refused client keeps no entry for the server.
  EXPECT_TRUE(second->GetConnectionList().empty());
}

TEST_P(PeerContract, ClosingWithANoticeGives19AndSilenceGives20) {
  auto server = rig->Make();
  auto a = rig->Make();
  auto b = rig->Make();
  ASSERT_TRUE(server->Startup(4, 0));
  // A peer that goes silent is noticed only by timeout, and this short setting keeps that within
  // WaitFor's steps.
  server->SetTimeoutTime(600);
  ASSERT_TRUE(a->Startup(1, 0));
  ASSERT_TRUE(b->Startup(1, 0));
  Connect(*server, *a);
  Connect(*server, *b);
  // Passing true sends a notice, which the server reports as a disconnection rather than a loss.
  a->CloseConnection(ServerAddress(*a), true);
  EXPECT_TRUE(WaitFor(*rig, *server, ID_DISCONNECTION_NOTIFICATION));
  b->Shutdown(0);  // gone without a word
  EXPECT_TRUE(WaitFor(*rig, *server, ID_CONNECTION_LOST));
  EXPECT_TRUE(server->GetConnectionList().empty());
}

TEST_P(PeerContract, PasswordsAreProvedNeverSent) {
  auto server = rig->Make();
  auto wrong = rig->Make();
  auto right = rig->Make();
  ASSERT_TRUE(server->Startup(4, 0));
  server->SetIncomingPassword("open sesame 91");
  ASSERT_TRUE(wrong->Startup(1, 0));
  ASSERT_TRUE(right->Startup(1, 0));
  // The wrong password is a prefix of the right one, so the capture search below for that prefix
  // covers both texts.
  ASSERT_TRUE(wrong->Connect(rig->Host(*server), server->GetBoundPort(), "open sesame", 12, 500));
  EXPECT_TRUE(WaitFor(*rig, *wrong, ID_INVALID_PASSWORD));
  EXPECT_TRUE(wrong->GetConnectionList().empty());
  Connect(*server, *right, "open sesame 91");
  EXPECT_EQ(server->GetConnectionList().size(), 1u);
  // Only the twin records the datagrams it carries, so the check on the wire runs on that rig
  // alone.
  if (auto* loopback = dynamic_cast<LoopbackRig*>(rig.get())) {
    const std::string secret = "open sesame";
    for (const LoopbackNetwork::Datagram& d : loopback->network.Captured())
      EXPECT_EQ(std::string(d.bytes.begin(), d.bytes.end()).find(secret), std::string::npos);
  }
}

TEST_P(PeerContract, UnconnectedPingIsAnsweredWithPong) {
  auto server = rig->Make();
  auto pinger = rig->Make();
  ASSERT_TRUE(server->Startup(4, 0));
  ASSERT_TRUE(pinger->Startup(1, 0));
  // Sent without a connection. The pong's sender port must be the server's bound port.
  pinger->Ping(rig->Host(*server), server->GetBoundPort(), false);
  SystemAddress from;
  EXPECT_TRUE(WaitFor(*rig, *pinger, ID_PONG, nullptr, 3000, &from));
  EXPECT_EQ(from.port, server->GetBoundPort());
}

TEST_P(PeerContract, ReliableOrderedKeepsOrderAndSequencedNeverGoesBack) {
  auto server = rig->Make();
  auto client = rig->Make();
  ASSERT_TRUE(server->Startup(4, 0));
  ASSERT_TRUE(client->Startup(1, 0));
  Connect(*server, *client);
  if (auto* loopback = dynamic_cast<LoopbackRig*>(rig.get())) loopback->network.SetUnreliableReorder(40, 7);
  const SystemAddress to = ServerAddress(*client);
  for (uint32_t i = 0; i < 200; ++i) {
    BitStream m;
    // Even values go reliable ordered with ID_USER_PACKET_ENUM, and odd values go unreliable
    // sequenced with the next id, all on channel 3, so both kinds share one channel.
    m.Write(static_cast<uint8_t>(ID_USER_PACKET_ENUM + (i % 2)));
    m.Write(i);
    ASSERT_TRUE(client->Send(m, HIGH_PRIORITY, i % 2 ? UNRELIABLE_SEQUENCED : RELIABLE_ORDERED, 3, to, false));
  }
  uint32_t nextReliable = 0;
  int64_t lastSequenced = -1;
  // Stops once all 100 reliable messages have arrived; sequenced ones still in flight are not
  // waited for.
  for (int step = 0; step < 3000 && nextReliable < 100; ++step) {
    while (Packet* p = server->Receive()) {
      BitStream s(p->data, p->length);
      uint8_t id;
      uint32_t value;
      ASSERT_TRUE(s.Read(id) && s.Read(value));
      if (id == ID_USER_PACKET_ENUM) {
        // Reliable values are the even numbers in order, so the kth one received must be 2k.
        EXPECT_EQ(value, 2 * nextReliable);
        ++nextReliable;
      } else {
        // Sequenced values may be dropped but must rise strictly. Starting at -1 lets the first
        // one, which is at least 1, pass.
        EXPECT_GT(static_cast<int64_t>(value), lastSequenced);
        lastSequenced = value;
      }
      server->DeallocatePacket(p);
    }
    rig->Step();
  }
  EXPECT_EQ(nextReliable, 100u);
}

struct CallLog {
  int calls = 0;
  std::vector<uint8_t> bits;
  uint32_t bitCount = 0;
  uint64_t timestamp = 0;
  SystemAddress sender;
};

void RecordCall(RPCParameters* p) {
  // userData is the pointer given when the function was registered, here the test's CallLog.
  CallLog& log = *static_cast<CallLog*>(p->userData);
  ++log.calls;
  log.bitCount = p->numberOfBitsOfData;
  // Copies the whole bytes that cover the bits: 13 bits round up to 2 bytes.
  log.bits.assign(p->input, p->input + (p->numberOfBitsOfData + 7) / 8);
  log.timestamp = p->remoteTimestamp;
  log.sender = p->sender;
}

TEST_P(PeerContract, CallsByNameArriveBitExactWithSenderAndTimestamp) {
  auto server = rig->Make();
  auto client = rig->Make();
  ASSERT_TRUE(server->Startup(4, 0));
  ASSERT_TRUE(client->Startup(1, 0));
  Connect(*server, *client);
  CallLog log;
  server->RegisterAsRemoteProcedureCall("Fire", &RecordCall, &log);
  BitStream parameters;
  parameters.WriteUnsigned(0x1ABC, 13);
  const uint64_t stamp = 0x0123456789ull;
  ASSERT_TRUE(client->RPC("Fire", &parameters, HIGH_PRIORITY, RELIABLE_ORDERED, 0, ServerAddress(*client), false,
                          &stamp));
  // Receive runs the registered function when the call arrives, so any other packet is simply
  // freed.
  for (int i = 0; i < 3000 && log.calls == 0; ++i) {
    while (Packet* p = server->Receive()) server->DeallocatePacket(p);
    rig->Step();
  }
  ASSERT_EQ(log.calls, 1);
  EXPECT_EQ(log.bitCount, 13u);
  // FromBits rebuilds a stream holding exactly 13 bits, so the three unused bits of the second
  // byte are never read.
  BitStream back = BitStream::FromBits(log.bits.data(), log.bitCount);
  uint32_t value = 0;
  ASSERT_TRUE(back.ReadUnsigned(value, 13));
  EXPECT_EQ(value, 0x1ABCu);
  EXPECT_EQ(log.timestamp, stamp);
  // The sender is the client as the server sees it, which is the server's one connection entry.
  EXPECT_EQ(log.sender, server->GetConnectionList().at(0));

  // Unknown names reach the caller of the dispatcher as an error text.
  ASSERT_TRUE(client->RPC("Missing", nullptr, HIGH_PRIORITY, RELIABLE_ORDERED, 0, ServerAddress(*client), false,
                          nullptr));
  std::string error;
  for (int i = 0; i < 3000 && error.empty(); ++i) {
    // ReceiveIgnoreRPC hands the ID_RPC packet back without running it, so the test calls
    // HandleRPCPacket itself to get the error text. A null result becomes "(none)", which ends the
    // loop and makes the find fail with that text shown.
    while (Packet* p = server->ReceiveIgnoreRPC()) {
      if (p->data[0] == ID_RPC) {
        const char* text = server->HandleRPCPacket(p->data, p->length, p->systemAddress);
        error = text ? text : "(none)";
      }
      server->DeallocatePacket(p);
    }
    rig->Step();
  }
  EXPECT_NE(error.find("Missing"), std::string::npos) << error;
}

// Suffixes each test name with its parameter, loopback or enet.
INSTANTIATE_TEST_SUITE_P(BothPeers, PeerContract, ::testing::Values("loopback", "enet"),
                         [](const auto& info) { return info.param; });

TEST(LoopbackNetwork, AttemptsAreUsedUpOnTheTwinsClock) {
  LoopbackNetwork network;
  auto client = network.CreatePeer();
  ASSERT_TRUE(client->Startup(1, 0));
  ASSERT_TRUE(client->Connect("127.0.0.9", 4000, "", 12, 500));
  // 12 attempts of 500 ms use up 6000 ms of twin time. At 5990 ms nothing has been reported, and
  // the failure appears only with the last 10 ms.
  network.Advance(5990);
  Packet* p = client->Receive();
  EXPECT_EQ(p, nullptr);
  network.Advance(10);
  p = client->Receive();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->data[0], ID_CONNECTION_ATTEMPT_FAILED);
  // The failure names the address that was dialled, even though nothing listens there.
  EXPECT_EQ(p->systemAddress.ToString(), "127.0.0.9:4000");
  client->DeallocatePacket(p);
  size_t connects = 0;
  // Exactly twelve captured datagrams have this size and first byte, one for each attempt.
  for (const auto& d : network.Captured()) connects += d.bytes.size() == 9 && d.bytes[0] == 1;
  EXPECT_EQ(connects, 12u);
}

TEST(LoopbackNetwork, InjectionFailedSendsAndLoss) {
  LoopbackNetwork network;
  auto server = network.CreatePeer();
  auto client = network.CreatePeer();
  ASSERT_TRUE(server->Startup(2, 0));
  ASSERT_TRUE(client->Startup(1, 0));
  ASSERT_TRUE(client->Connect(server->GetInternalID().ToString(false), server->GetBoundPort(), "", 3, 100));
  network.Advance(10);
  const SystemAddress to = server->GetInternalID();
  ASSERT_TRUE(client->IsConnected(to));
  while (Packet* p = client->Receive()) client->DeallocatePacket(p);
  // Only the client's next send fails: Send returns false and nothing leaves, while the send after
  // it goes through.
  network.FailNextSend(client->GetInternalID());
  const uint8_t message[2] = {ID_USER_PACKET_ENUM, 1};
  EXPECT_FALSE(client->Send(message, 2, HIGH_PRIORITY, RELIABLE_ORDERED, 0, to, false));
  EXPECT_TRUE(client->Send(message, 2, HIGH_PRIORITY, RELIABLE_ORDERED, 0, to, false));
  // Puts raw bytes in the client's queue as if the server had sent them, without any send by the
  // server.
  network.Inject(client->GetInternalID(), to, {ID_CONNECTION_BANNED});
  // Every unreliable datagram is now lost, so this Send still returns true but the message never
  // arrives.
  network.SetUnreliableLoss(1.0);
  EXPECT_TRUE(client->Send(message, 2, HIGH_PRIORITY, UNRELIABLE, 0, to, false));
  network.Advance(10);
  int userMessages = 0;
  while (Packet* p = server->Receive()) {
    userMessages += p->data[0] == ID_USER_PACKET_ENUM;
    server->DeallocatePacket(p);
  }
  EXPECT_EQ(userMessages, 1);  // the failed send and the lost one never arrive
  Packet* banned = client->Receive();
  ASSERT_NE(banned, nullptr);
  EXPECT_EQ(banned->data[0], ID_CONNECTION_BANNED);
  client->DeallocatePacket(banned);
  // Cuts the link between the two peers. With nothing arriving, 10000 ms of twin time lets the
  // client report the connection lost.
  network.Sever(to, client->GetInternalID());
  network.Advance(10000);
  Packet* lost = client->Receive();
  ASSERT_NE(lost, nullptr);
  EXPECT_EQ(lost->data[0], ID_CONNECTION_LOST);
  client->DeallocatePacket(lost);
}

TEST(EnetPeer, AFailedAttemptReportsAfterItsWindow) {
  EnetPeer client;
  ASSERT_TRUE(client.Startup(1, 0));
  // Started and shut down only to obtain a port number with no peer behind it.
  EnetPeer idle;  // a port that answers nothing
  ASSERT_TRUE(idle.Startup(1, 0));
  const uint16_t port = idle.GetBoundPort();
  idle.Shutdown(0);
  ASSERT_TRUE(client.Connect("127.0.0.1", port, "", 2, 100));
  EnetRig rig;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(WaitFor(rig, client, ID_CONNECTION_ATTEMPT_FAILED));
  // Two attempts of 100 ms are set, and the failure must not be reported before 150 ms have
  // passed.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
}

TEST(NetFactory, TheDefaultIsTheRealPeerAndTestsInstallTheTwin) {
  // With no factory installed, GetNet builds the real UDP peer. The temporary peer is destroyed at
  // the end of this statement.
  EXPECT_NE(dynamic_cast<EnetPeer*>(GetNet().CreatePeer().get()), nullptr);
  LoopbackNetwork network;
  LoopbackNetFactory factory(network);
  // From here on, GetNet builds twin peers on `network`. Both the factory and the network are
  // locals, so InstallNet(nullptr) runs at the end while they still exist.
  InstallNet(&factory);
  auto peer = GetNet().CreatePeer();
  ASSERT_TRUE(peer->Startup(1, 0));
  EXPECT_EQ(peer->GetInternalID().ToString(false), "127.0.0.1");
  InstallNet(nullptr);
}

}  // namespace
