// The library pieces the outside services use, on the loopback twin: the
// table serializer, the database client's messages, the punch-through
// client's route handling and NAT-type detection.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/Net/BitStream.h"
#include "Platform/Net/DatabaseClient.h"
#include "Platform/Net/LoopbackNetwork.h"
#include "Platform/Net/NatPunchthroughClient.h"
#include "Platform/Net/NatTypeDetectionClient.h"
#include "Platform/Net/TableSerializer.h"

namespace {

using namespace net;

// The used bytes of a stream, including a partial last byte.
std::vector<uint8_t> Bytes(const BitStream& s) { return {s.GetData(), s.GetData() + s.GetNumberOfBytesUsed()}; }

// Row 7 fills all three columns, including a 16-byte blob with a zero tail. Row 9 sets only its
// text cell, to an empty text, so it mixes a present empty value with two absent cells.
DataTable SampleTable() {
  DataTable table;
  table.AddColumn("Port", ColumnType::Numeric);
  table.AddColumn("Game name", ColumnType::String);
  table.AddColumn("IP address", ColumnType::Binary);
  TableRow* a = table.AddRow(7);
  a->cells[0].SetNumber(25000);
  a->cells[1].SetText("Arena");
  const uint8_t ip[16] = {'1', '0', '.', '0', '.', '0', '.', '2'};
  a->cells[2].SetBytes(ip, sizeof ip);
  table.AddRow(9)->cells[1].SetText("");  // an empty text is present, the others absent
  return table;
}

TEST(TableSerializer, RoundTripsEveryCellKindAndAbsentCells) {
  const DataTable source = SampleTable();
  BitStream out;
  TableSerializer::SerializeTable(source, out);
  DataTable back;
  ASSERT_TRUE(TableSerializer::DeserializeTable(out.GetData(), out.GetNumberOfBytesUsed(), back));
  ASSERT_EQ(back.GetColumns().size(), 3u);
  EXPECT_EQ(back.GetColumns()[1].name, "Game name");
  EXPECT_EQ(back.GetColumns()[2].type, ColumnType::Binary);
  ASSERT_EQ(back.GetRows().size(), 2u);
  EXPECT_EQ(back.GetRows()[0].rowId, 7u);
  // Comparing whole rows covers the number, the text and the blob together.
  EXPECT_EQ(back.GetRows()[0].cells, source.GetRows()[0].cells);
  // The blob keeps its full 16 bytes, trailing zeros included.
  EXPECT_EQ(back.GetRows()[0].cells[2].bytes.size(), 16u);
  EXPECT_TRUE(back.GetRows()[1].cells[0].isEmpty);
  EXPECT_FALSE(back.GetRows()[1].cells[1].isEmpty);
  EXPECT_TRUE(back.GetRows()[1].cells[2].isEmpty);
}

TEST(TableSerializer, EveryTruncationFailsAndLeavesNoRows) {
  BitStream out;
  TableSerializer::SerializeTable(SampleTable(), out);
  const std::vector<uint8_t> whole = Bytes(out);
  for (size_t n = 0; n < whole.size(); ++n) {
    DataTable table = SampleTable();
    // Every prefix short of the whole message must fail.
    EXPECT_FALSE(TableSerializer::DeserializeTable(whole.data(), n, table)) << n;
    // The table starts filled from SampleTable, so finding no columns or rows shows that a failed
    // read leaves neither partial nor earlier content behind.
    EXPECT_TRUE(table.GetRows().empty() && table.GetColumns().empty()) << n;
  }
}

TEST(TableSerializer, CountsBeyondTheLimitsOrTheBytesPresentAreRefused) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"too many columns", {0x00, 0x41}},
      {"unknown column type", {0x00, 0x01, 0x07, 0x00, 0x01, 'x', 0, 0, 0, 0}},
      {"row count past the limit", {0x00, 0x00, 0x00, 0x01, 0x00, 0x01}},
      // 65536 rows claimed in ten bytes: refused before anything is reserved.
      {"rows the bytes cannot hold", {0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0, 0, 0, 0}},
      // One binary column, one row, a blob of 0x10000 + 1 bytes claimed.
      {"blob past the limit",
       {0x00, 0x01, 0x02, 0x00, 0x01, 'b', 0, 0, 0, 1, 0, 0, 0, 0, 1, 0x00, 0x01, 0x00, 0x01}},
      {"blob longer than the message",
       {0x00, 0x01, 0x02, 0x00, 0x01, 'b', 0, 0, 0, 1, 0, 0, 0, 0, 1, 0x00, 0x00, 0x00, 0x09, 1, 2}},
      {"presence byte not 0 or 1", {0x00, 0x01, 0x00, 0x00, 0x01, 'n', 0, 0, 0, 1, 0, 0, 0, 0, 2}},
  };
  for (const Case& c : cases) {
    DataTable table;
    // Each message built by hand must be refused, and its label names the case when a check fails.
    EXPECT_FALSE(TableSerializer::DeserializeTable(c.bytes.data(), c.bytes.size(), table)) << c.what;
  }
}

// Fixture whose peers all share one loopback network. Nothing moves until Advance is called, which
// Connect and Drain both do.
struct Twin : ::testing::Test {
  LoopbackNetwork network;
  std::unique_ptr<Peer> Started() {
    std::unique_ptr<Peer> peer = network.CreatePeer();
    // Eight connection slots, enough for every peer that a test connects.
    EXPECT_TRUE(peer->Startup(8, 0));
    return peer;
  }
  void Connect(Peer& from, Peer& to) {
    // Uses the default attempts. 50 ms of twin time completes the handshake, which is checked at
    // once.
    ASSERT_TRUE(from.Connect(to.GetInternalID().ToString(false), to.GetBoundPort(), ""));
    network.Advance(50);
    ASSERT_TRUE(from.IsConnected(to.GetInternalID()));
  }
  // Every message the peer returns now, handed back.
  std::vector<Packet> Drain(Peer& peer) {
    // Advances 10 ms first, so sends and injections made before the call are delivered.
    std::vector<Packet> out;
    network.Advance(10);
    while (Packet* p = peer.Receive()) {
      Packet copy;
      // Copied out because the peer's packet is freed below; the copy keeps the data, the length,
      // the sender and the GUID.
      copy.Assign(p->data, p->length);
      copy.systemAddress = p->systemAddress;
      copy.guid = p->guid;
      // Connection notices are dropped, so the tests count only service messages.
      if (p->data[0] != ID_CONNECTION_REQUEST_ACCEPTED && p->data[0] != ID_NEW_INCOMING_CONNECTION)
        out.push_back(std::move(copy));
      peer.DeallocatePacket(p);
    }
    return out;
  }
};

TEST_F(Twin, DatabaseClientMessagesReachTheStoreWhole) {
  auto client = Started(), store = Started();
  Connect(*client, *store);
  DatabaseClient database;
  DatabaseUpdate update;
  update.table = "korvo-arena";
  update.mode = 1;
  update.cells.push_back({"Game name", ColumnType::String, {}});
  update.cells.back().cell.SetText("Arena");
  update.cells.push_back({"Port", ColumnType::Numeric, {}});
  update.cells.back().cell.SetNumber(25000);
  // A client not yet attached to a peer cannot send, so UpdateRow fails.
  EXPECT_FALSE(database.UpdateRow(update, store->GetInternalID())) << "detached";
  client->AttachPlugin(&database);
  ASSERT_TRUE(database.UpdateRow(update, store->GetInternalID()));
  // Asks for row 41 of the same table to be removed.
  ASSERT_TRUE(database.RemoveRow({"korvo-arena", "", 41}, store->GetInternalID()));
  DatabaseQuery query;
  query.table = "korvo-arena";
  query.rowIds = {3, 4};
  ASSERT_TRUE(database.QueryTable(query, store->GetInternalID()));

  // The three messages arrive in the order they were sent: update, removal, query.
  const std::vector<Packet> got = Drain(*store);
  ASSERT_EQ(got.size(), 3u);
  DatabaseUpdate u;
  ASSERT_TRUE(ReadDatabaseUpdate(got[0].data, got[0].length, u));
  EXPECT_EQ(u.table, "korvo-arena");
  EXPECT_EQ(u.mode, 1);
  // No row id was set on the update, and the reader reports it as absent.
  EXPECT_FALSE(u.hasRowId);
  ASSERT_EQ(u.cells.size(), 2u);
  EXPECT_EQ(u.cells[0].columnName, "Game name");
  EXPECT_EQ(u.cells[0].cell.text, "Arena");
  EXPECT_EQ(u.cells[1].cell.number, 25000);
  DatabaseRemoval r;
  ASSERT_TRUE(ReadDatabaseRemoval(got[1].data, got[1].length, r));
  EXPECT_EQ(r.rowId, 41u);
  DatabaseQuery q;
  ASSERT_TRUE(ReadDatabaseQuery(got[2].data, got[2].length, q));
  // Only row ids were asked for, so the column list comes back empty.
  EXPECT_TRUE(q.columns.empty());
  EXPECT_EQ(q.rowIds, (std::vector<uint32_t>{3, 4}));

  // Every truncation of each message is refused by its reader.
  for (size_t n = 0; n < got[0].length; ++n) EXPECT_FALSE(ReadDatabaseUpdate(got[0].data, n, u)) << n;
  for (size_t n = 0; n < got[1].length; ++n) EXPECT_FALSE(ReadDatabaseRemoval(got[1].data, n, r)) << n;
  for (size_t n = 0; n < got[2].length; ++n) EXPECT_FALSE(ReadDatabaseQuery(got[2].data, n, q)) << n;
  // And a query claiming 4096 row ids in a few bytes.
  std::vector<uint8_t> claim = {ID_DATABASE_QUERY_REQUEST, 0, 0, 0, 0, 0, 0x10, 0x00, 0, 0, 0, 1};
  // Twelve bytes cannot hold that many ids, so the reader must refuse on the count alone.
  EXPECT_FALSE(ReadDatabaseQuery(claim.data(), claim.size(), q));
}

struct Punch : Twin {
  // Built in member initializers, which run after the Twin base has constructed `network`, so
  // Started can use it.
  std::unique_ptr<Peer> facilitator = Started(), client = Started(), server = Started();
  NatPunchthroughClient clientNat, serverNat;
  // Both peers connect to the facilitator. Only the server registers it; the client names it in
  // each OpenNAT call.
  void SetUp() override {
    Connect(*client, *facilitator);
    Connect(*server, *facilitator);
    client->AttachPlugin(&clientNat);
    server->AttachPlugin(&serverNat);
    serverNat.AddFacilitator(facilitator->GetInternalID());
  }
  // Builds a route that names `other` by GUID and address, and injects it into `to` as if the
  // facilitator sent it, or `from` when that is given.
  void Route(Peer& to, const Peer& other, bool opened, bool initiator, const Peer* from = nullptr) {
    BitStream out;
    WriteNatRoute(out, {opened, initiator, other.GetMyGUID(), other.GetInternalID()});
    network.Inject(to.GetInternalID(), (from ? *from : *facilitator).GetInternalID(), Bytes(out));
  }
};

TEST_F(Punch, RequestCarriesTheTargetGuidToTheFacilitator) {
  // The facilitator gets exactly one message, the request, which carries the target GUID.
  ASSERT_TRUE(clientNat.OpenNAT(server->GetMyGUID(), facilitator->GetInternalID()));
  const std::vector<Packet> got = Drain(*facilitator);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].data[0], ID_NAT_PUNCHTHROUGH_REQUEST);
  PeerGUID target;
  ASSERT_TRUE(ReadNatTargetGuid(got[0].data, got[0].length, target));
  EXPECT_EQ(target, server->GetMyGUID());
}

TEST_F(Punch, RoutesBecomeResultsWithTheOtherSideAsSender) {
  ASSERT_TRUE(clientNat.OpenNAT(server->GetMyGUID(), facilitator->GetInternalID()));
  // Clears the request from the facilitator's queue. From here on the client has asked, so it
  // hears routes.
  Drain(*facilitator);
  struct Case {
    bool opened, initiator;
    uint8_t id, byte1;
  } cases[] = {{true, true, ID_NAT_PUNCHTHROUGH_SUCCEEDED, 0x80},
               {true, false, ID_NAT_PUNCHTHROUGH_SUCCEEDED, 0x00},
               {false, true, ID_NAT_PUNCHTHROUGH_FAILED, 0x80},
               {false, false, ID_NAT_PUNCHTHROUGH_FAILED, 0x00}};
  for (const Case& c : cases) {
    Route(*client, *server, c.opened, c.initiator);
    const std::vector<Packet> got = Drain(*client);
    ASSERT_EQ(got.size(), 1u);
    // Each route becomes a two-byte result: the id, then a byte whose top bit is the initiator
    // flag, giving 0x80 or 0x00.
    ASSERT_EQ(got[0].length, 2u);
    EXPECT_EQ(got[0].data[0], c.id);
    EXPECT_EQ(got[0].data[1], c.byte1);
    // Sender and GUID are set to the other side, the server, rather than the facilitator that
    // delivered the route.
    EXPECT_EQ(got[0].systemAddress, server->GetInternalID());
    EXPECT_EQ(got[0].guid, server->GetMyGUID());
  }
  // The server side hears its registered facilitator without having asked.
  Route(*server, *client, true, false);
  // The server hears the route because SetUp registered the facilitator with AddFacilitator.
  const std::vector<Packet> got = Drain(*server);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].systemAddress, client->GetInternalID());
}

TEST_F(Punch, FailuresPassWithTheirGuidAndStrangersAreNotHeard) {
  ASSERT_TRUE(clientNat.OpenNAT(server->GetMyGUID(), facilitator->GetInternalID()));
  Drain(*facilitator);
  BitStream lost;
  lost.Write(static_cast<uint8_t>(ID_NAT_CONNECTION_TO_TARGET_LOST));
  // Only the 64-bit GUID value follows the id.
  lost.Write(server->GetMyGUID().g);
  network.Inject(client->GetInternalID(), facilitator->GetInternalID(), Bytes(lost));
  std::vector<Packet> got = Drain(*client);
  ASSERT_EQ(got.size(), 1u);
  PeerGUID target;
  // The loss notice reaches the application with the target GUID still readable.
  ASSERT_TRUE(ReadNatTargetGuid(got[0].data, got[0].length, target));
  EXPECT_EQ(target, server->GetMyGUID());

  // A route from a peer that is not the facilitator, a short failure and a
  // malformed route are all dropped.
  auto stranger = Started();
  // The stranger has no connection to the client, but Inject delivers the route anyway, and the
  // client drops it because the sender is not its facilitator.
  Route(*client, *stranger, true, true, stranger.get());
  network.Inject(client->GetInternalID(), facilitator->GetInternalID(), {ID_NAT_TARGET_NOT_CONNECTED, 1, 2});
  network.Inject(client->GetInternalID(), facilitator->GetInternalID(), {ID_NAT_ROUTE, 0, 1, 0, 0});
  network.Inject(client->GetInternalID(), facilitator->GetInternalID(), {ID_NAT_ROUTE, 5, 1, 0, 0, 0, 0, 0, 0, 0, 0,
                                                                          0, 0, 0, 0, 0, 0});
  // None of the four injections above produces a message.
  EXPECT_TRUE(Drain(*client).empty());
  // Detaching forgets the facilitators.
  client->DetachPlugin(&clientNat);
  // OpenNAT fails even though the facilitator's address is passed in the call.
  EXPECT_FALSE(clientNat.OpenNAT(server->GetMyGUID(), facilitator->GetInternalID()));
}

TEST_F(Twin, NatTypeDetectionHearsOnlyTheTesterAsked) {
  auto host = Started(), tester = Started(), stranger = Started();
  Connect(*host, *tester);
  NatTypeDetectionClient detection;
  host->AttachPlugin(&detection);
  // Before asking, even the tester is not heard.
  network.Inject(host->GetInternalID(), tester->GetInternalID(), {ID_NAT_TYPE_DETECTION_RESULT, 3});
  // Drain also advances the clock, so the injected result was delivered and dropped rather than
  // left waiting in the queue.
  EXPECT_TRUE(Drain(*host).empty());
  ASSERT_TRUE(detection.DetectNATType(tester->GetInternalID()));
  const std::vector<Packet> request = Drain(*tester);
  ASSERT_EQ(request.size(), 1u);
  // The request is the id byte alone.
  EXPECT_EQ(request[0].length, 1u);
  EXPECT_EQ(request[0].data[0], ID_NAT_TYPE_DETECTION_REQUEST);

  // Of these three, only the last is heard: the stranger is not the tester that was asked, and the
  // tester's first result lacks its value byte.
  network.Inject(host->GetInternalID(), stranger->GetInternalID(), {ID_NAT_TYPE_DETECTION_RESULT, 1});
  network.Inject(host->GetInternalID(), tester->GetInternalID(), {ID_NAT_TYPE_DETECTION_RESULT});
  network.Inject(host->GetInternalID(), tester->GetInternalID(), {ID_NAT_TYPE_DETECTION_RESULT, 3});
  const std::vector<Packet> got = Drain(*host);
  ASSERT_EQ(got.size(), 1u);
  // The result reaches the application unchanged, with its value byte and the tester as sender.
  EXPECT_EQ(got[0].data[1], 3);
  EXPECT_EQ(got[0].systemAddress, tester->GetInternalID());
}

}  // namespace
