/*
 * Exercises the view ID batch allocator on its own, the request and receive batch calls between
 * two loopback peers, and the repair of scene view IDs. A server allocator (player -1 in
 * Initialize) gives out batch indices to players and maps any allocated ID back to its owner
 * through the batch it falls in. A client allocator (its own player number) turns received batch
 * indices into ranges of free IDs. The fixture gives each peer a FakeManager host, and the
 * registered calls read the player lookup, server address, allocator, debug level and sending from
 * that host.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Net/BitStream.h"
#include "Platform/Net/LoopbackNetwork.h"
#include "Runtime/Network/NetworkSceneViewIDs.h"
#include "Runtime/Network/NetworkViewIDAllocator.h"
#include "Runtime/Network/NetworkViewIDBatchCalls.h"
#include "Tests/Support/ConsoleCapture.h"

namespace {

// With batch size 50, indices go out in order 0, 1, 2 whoever asks. An allocated ID belongs to
// batch id / 50, so 149 falls in batch 2 and 49 in batch 0, while a scene ID reports owner 0.
TEST(NetworkViewIDBatchAllocator, BatchesOwnersAndRanges) {
  NetworkViewIDBatchAllocator server;
  server.Initialize(50, 100, 0, -1);
  EXPECT_EQ(server.AllocateBatch(7), 0);
  EXPECT_EQ(server.AllocateBatch(8), 1);
  EXPECT_EQ(server.FindOwner(149, NetworkViewID::kAllocatedID), -1);  // batch 2 not handed out
  EXPECT_EQ(server.AllocateBatch(9), 2);
  EXPECT_EQ(server.FindOwner(149, NetworkViewID::kAllocatedID), 9);
  EXPECT_EQ(server.FindOwner(49, NetworkViewID::kAllocatedID), 7);
  EXPECT_EQ(server.FindOwner(3, NetworkViewID::kSceneID), 0);

  NetworkViewIDBatchAllocator client;
  // Initializing the client again drops the request counted on the line after this one, so the
  // outstanding count is back to 0.
  client.Initialize(50, 100, 0, 4);
  client.AddOutstandingBatchRequest();
  client.Initialize(50, 100, 0, 4);
  EXPECT_EQ(client.GetOutstandingBatchRequests(), 0);
  // Batch 3 of size 50 becomes the single range starting at 3 * 50 = 150 with 50 IDs. IDs inside
  // it report the client's own player 4, and IDs outside its batches report 0.
  ASSERT_TRUE(client.AddBatch(3));
  ASSERT_EQ(client.GetAvailableRanges().size(), 1u);
  EXPECT_EQ(client.GetAvailableRanges()[0].first, 150u);
  EXPECT_EQ(client.GetAvailableRanges()[0].count, 50u);
  EXPECT_EQ(client.FindOwner(170, NetworkViewID::kAllocatedID), 4);
  EXPECT_EQ(client.FindOwner(10, NetworkViewID::kAllocatedID), 0);
  EXPECT_EQ(client.FindOwner(170, NetworkViewID::kSceneID), 0);
  // IDs come off the front of the range, leaving 49.
  EXPECT_EQ(client.AllocateViewID(), NetworkViewID::AllocatedID(150));
  EXPECT_EQ(client.GetAvailableCount(), 49u);
}

// Allocated id 0 is the unassigned id, so the first batch hands out 1 onward,
// and a first batch of one id hands out none.
TEST(NetworkViewIDBatchAllocator, TheFirstBatchNeverHandsOutTheUnassignedId) {
  NetworkViewIDBatchAllocator client;
  // With batch size 3, batch 0 covers 0..2 but yields only 1 and 2; once both are taken,
  // allocation returns the unassigned ID.
  client.Initialize(3, 100, 0, 4);
  ASSERT_TRUE(client.AddBatch(0));
  EXPECT_EQ(client.GetAvailableCount(), 2u);
  EXPECT_EQ(client.AllocateViewID(), NetworkViewID::AllocatedID(1));
  EXPECT_EQ(client.AllocateViewID(), NetworkViewID::AllocatedID(2));
  EXPECT_EQ(client.AllocateViewID(), NetworkViewID::GetUnassigned());  // spent

  NetworkViewIDBatchAllocator server;
  // With batch size 1, batch 0 adds no ID, yet AddServerBatch still succeeds; batch 1 then yields
  // the single ID 1.
  server.Initialize(1, 100, 0, -1);
  ASSERT_EQ(server.AllocateBatch(0), 0);
  ASSERT_TRUE(server.AddServerBatch(0));
  ASSERT_EQ(server.AllocateBatch(0), 1);
  ASSERT_TRUE(server.AddServerBatch(1));
  EXPECT_EQ(server.AllocateViewID(), NetworkViewID::AllocatedID(1));
  EXPECT_EQ(server.GetAvailableCount(), 0u);
}

TEST(NetworkViewIDBatchAllocator, RefusesBatchesPastTheLargestIdAndBeyondThePlayersShare) {
  ConsoleCapture log;
  NetworkViewIDBatchAllocator server;
  server.Initialize(100000000, 100, 0, -1);  // ids 0..536,870,911 hold five such batches
  for (int b = 0; b < 5; ++b) EXPECT_EQ(server.AllocateBatch(1 + b), b);
  // A sixth batch would run to 599,999,999, past the largest allocated ID, so AllocateBatch
  // returns -1 and logs the refusal.
  EXPECT_EQ(server.AllocateBatch(9), -1);
  EXPECT_NE(log.Text().find("largest allocated view ID"), std::string::npos);

  NetworkViewIDBatchAllocator limited;
  limited.Initialize(50, 100, 0, -1);
  // Once player 5 holds three batches, its fourth request returns -1 without using up index 3,
  // which player 6 then receives.
  limited.SetMaxBatchesPerPlayer(3);
  for (int b = 0; b < 3; ++b) EXPECT_EQ(limited.AllocateBatch(5), b);
  EXPECT_EQ(limited.AllocateBatch(5), -1);
  EXPECT_EQ(limited.AllocateBatch(6), 3);  // others are still served
  EXPECT_NE(log.Text().find("already holds 3 batches"), std::string::npos);

  NetworkViewIDBatchAllocator client;
  client.Initialize(50, 100, 0, 2);
  EXPECT_FALSE(client.AddBatch(10737419));  // its ids would pass 2^29 - 1
  EXPECT_TRUE(client.GetAvailableRanges().empty());
  client.Initialize(0, 100, 0, 2);  // a zero batch size from the wire divides nothing
  EXPECT_EQ(client.GetBatchSize(), 1);
}

// The manager's side of the batch calls, over a loopback peer.
struct FakeManager : NetworkViewIDBatchHost {
  // The loopback peer that SendRPC goes through.
  net::Peer* peer = nullptr;
  NetworkViewIDBatchAllocator allocator;
  // The address the client accepts batches from; batches from any other sender are refused.
  net::SystemAddress server;
  // GetPlayerIDFromAddress returns knownPlayer only for a sender equal to knownAddress, so with
  // the defaults every sender is unknown (-1).
  int knownPlayer = -1;
  net::SystemAddress knownAddress;
  // At 2 the server logs the full "Sent batch" line; below 2 it does not.
  int debugLevel = 2;
  // Makes SendRPC report failure without sending anything.
  bool failSend = false;
  int GetPlayerIDFromAddress(const net::SystemAddress& a) const override { return a == knownAddress ? knownPlayer : -1; }
  net::SystemAddress GetServerAddress() const override { return server; }
  NetworkViewIDBatchAllocator& GetViewIDAllocator() override { return allocator; }
  int GetDebugLevel() const override { return debugLevel; }
  bool SendRPC(const std::string& name, const net::BitStream& parameters, const net::SystemAddress& to) override {
    if (failSend) return false;
    return peer->RPC(name, &parameters, net::HIGH_PRIORITY, net::RELIABLE_ORDERED, 0, to, false, nullptr);
  }
};

class BatchCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    // The client connects to the server, and an Advance plus a Drain settle the connection before
    // the calls are registered.
    serverPeer = network.CreatePeer();
    clientPeer = network.CreatePeer();
    ASSERT_TRUE(serverPeer->Startup(4, 0));
    ASSERT_TRUE(clientPeer->Startup(1, 0));
    ASSERT_TRUE(clientPeer->Connect(serverPeer->GetInternalID().ToString(false), serverPeer->GetBoundPort(), "", 1, 10));
    network.Advance(10);
    Drain();
    serverSide.peer = serverPeer.get();
    // The server's allocator is for player -1 and the client's for player 3. The client takes
    // batches only from the server peer's address.
    serverSide.allocator.Initialize(50, 100, 0, -1);
    clientSide.peer = clientPeer.get();
    clientSide.allocator.Initialize(50, 100, 0, 3);
    clientSide.server = serverPeer->GetInternalID();
    RegisterViewIDBatchCalls(*serverPeer, serverSide);
    RegisterViewIDBatchCalls(*clientPeer, clientSide);
  }
  // Moves loopback time on by 10 and empties both peers' packet queues, discarding each packet.
  void Drain() {
    network.Advance(10);
    while (net::Packet* p = serverPeer->Receive()) serverPeer->DeallocatePacket(p);
    while (net::Packet* p = clientPeer->Receive()) clientPeer->DeallocatePacket(p);
  }
  // Sends the request call with no parameters. The first Drain carries it to the server and the
  // second carries the server's reply back to the client.
  void Request() {
    ASSERT_TRUE(clientPeer->RPC(kRequestViewIDBatchRPC, nullptr, net::HIGH_PRIORITY, net::RELIABLE_ORDERED, 0,
                                serverPeer->GetInternalID(), false, nullptr));
    Drain();
    Drain();
  }
  net::LoopbackNetwork network;
  std::unique_ptr<net::Peer> serverPeer, clientPeer;
  FakeManager serverSide, clientSide;
};

// knownPlayer is still -1, so the server cannot name the sender; it logs the refusal and records
// no batch owner.
TEST_F(BatchCalls, AnUnknownSenderIsRefused) {
  ConsoleCapture log;
  Request();
  EXPECT_NE(log.Text().find("Failed to send RPC batch to because he is not in the player list!"), std::string::npos);
  EXPECT_TRUE(serverSide.allocator.GetBatchOwners().empty());
}

TEST_F(BatchCalls, AKnownSenderGetsTheNextBatch) {
  ConsoleCapture log;
  serverSide.knownPlayer = 3;
  serverSide.knownAddress = clientPeer->GetInternalID();
  // With batch 0 taken, the request is answered with batch 1. The client records it as its own and
  // clears its one outstanding request; ID 60 lies in batch 1, so it belongs to player 3.
  serverSide.allocator.AllocateBatch(1);  // batch 0 went to somebody else
  clientSide.allocator.AddOutstandingBatchRequest();
  Request();
  EXPECT_NE(log.Text().find("Sent batch 1 of size 50 to 3\n"), std::string::npos);
  ASSERT_EQ(clientSide.allocator.GetOwnBatches().size(), 1u);
  EXPECT_EQ(clientSide.allocator.GetOwnBatches()[0], 1u);
  EXPECT_EQ(clientSide.allocator.GetOutstandingBatchRequests(), 0);
  EXPECT_EQ(clientSide.allocator.FindOwner(60, NetworkViewID::kAllocatedID), 3);

  serverSide.debugLevel = 1;  // the full-detail line is not logged below level 2
  Request();
  EXPECT_EQ(log.Count("Sent batch"), 1);
  EXPECT_EQ(clientSide.allocator.GetOwnBatches().size(), 2u);
  // With sending failing, the server logs the send failure instead of the batch line.
  serverSide.failSend = true;
  Request();
  EXPECT_NE(log.Text().find("Failed to send RPC batch to client!"), std::string::npos);
}

TEST_F(BatchCalls, TheClientTakesBatchesOnlyFromTheServer) {
  ConsoleCapture log;
  clientSide.server = net::SystemAddress(0x7F000063, 1);  // somebody else is the server
  // Batch index 4 as a 32-bit integer, sent by the real server peer, whose address is not the one
  // the client expects.
  net::BitStream batch;
  batch.Write(static_cast<int32_t>(4));
  ASSERT_TRUE(serverPeer->RPC(kReceiveViewIDBatchRPC, &batch, net::HIGH_PRIORITY, net::RELIABLE_ORDERED, 0,
                              clientPeer->GetInternalID(), false, nullptr));
  Drain();
  EXPECT_NE(log.Text().find("Failed receiving RPC batch index"), std::string::npos);
  EXPECT_TRUE(clientSide.allocator.GetOwnBatches().empty());

  clientSide.server = serverPeer->GetInternalID();
  // Only 20 bits, too few for the 32-bit batch index, so reading fails and a second failure is
  // logged.
  net::BitStream shortMessage;
  shortMessage.WriteUnsigned(4, 20);
  ASSERT_TRUE(serverPeer->RPC(kReceiveViewIDBatchRPC, &shortMessage, net::HIGH_PRIORITY, net::RELIABLE_ORDERED, 0,
                              clientPeer->GetInternalID(), false, nullptr));
  Drain();
  EXPECT_EQ(log.Count("Failed receiving RPC batch index"), 2);
  EXPECT_TRUE(clientSide.allocator.GetOwnBatches().empty());
}

// The highest scene ID in the list is 9, so every repair yields scene ID 10. An unassigned ID is
// replaced silently, while a scene ID used by another view or an allocated ID is replaced with a
// "Fixing" log line. A view that matches its own entry is left as it is and returns false.
TEST(SceneViewIDs, RepairTakesTheHighestSceneIdPlusOne) {
  ConsoleCapture log;
  int a, b, c;
  NetworkViewID scene5 = NetworkViewID::SceneID(5);
  scene5.SetLevelPrefix(2);
  std::vector<RegisteredViewID> views = {{&a, NetworkViewID::SceneID(9)},
                                         {&b, scene5},
                                         {&c, NetworkViewID::AllocatedID(40)}};
  NetworkViewID unassigned = NetworkViewID::GetUnassigned();
  EXPECT_TRUE(RepairSceneViewID(&c, unassigned, views));
  EXPECT_EQ(unassigned, NetworkViewID::SceneID(10));
  EXPECT_EQ(log.Text().find("Fixing"), std::string::npos);

  NetworkViewID duplicate = NetworkViewID::SceneID(9);
  EXPECT_TRUE(RepairSceneViewID(&c, duplicate, views));
  EXPECT_EQ(duplicate, NetworkViewID::SceneID(10));
  EXPECT_NE(log.Text().find("Fixing invalid scene view ID SceneID: 9 Level Prefix: 0"), std::string::npos);

  NetworkViewID allocated = NetworkViewID::AllocatedID(40);
  EXPECT_TRUE(RepairSceneViewID(&c, allocated, views));
  EXPECT_EQ(allocated, NetworkViewID::SceneID(10));
  EXPECT_NE(log.Text().find("Fixing invalid scene view ID AllocatedID: 40"), std::string::npos);

  NetworkViewID own = NetworkViewID::SceneID(9);
  EXPECT_FALSE(RepairSceneViewID(&a, own, views));  // its own entry is no duplicate
  EXPECT_EQ(own, NetworkViewID::SceneID(9));
}

}  // namespace
