// libFuzzer target over everything the network layer reads from the wire:
// view ids, the state packer in both modes, coded strings, call messages and
// their dispatch, the peers' frames and handshake, raw ping datagrams, the
// table serializer, the database messages and the NAT clients' readers.
// Any crash, hang, sanitizer report or leak fails.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Net/BitStream.h"
#include "Platform/Net/DatabaseClient.h"
#include "Platform/Net/LoopbackNetwork.h"
#include "Platform/Net/NatPunchthroughClient.h"
#include "Platform/Net/NatTypeDetectionClient.h"
#include "Platform/Net/PeerFrames.h"
#include "Platform/Net/RPCMessage.h"
#include "Platform/Net/StringCompressor.h"
#include "Platform/Net/TableSerializer.h"
#include "Runtime/Network/NetworkStatePacker.h"
#include "Runtime/Network/NetworkViewID.h"
#include "Runtime/Utilities/LogAssert.h"

namespace {

// Console sink that drops every message; it is installed once, on the first input.
void DiscardConsole(const char*) {}

// Handler registered for "Fire": it builds a stream over the call's payload bits and decodes a
// view id and then a 32-bit value from it. The values are discarded; only the decoding runs.
void CountCall(net::RPCParameters* call) {
  net::BitStream parameters = net::BitStream::FromBits(call->input, call->numberOfBitsOfData);
  NetworkStatePacker packer(parameters, true);
  NetworkViewID id;
  int32_t value = 0;
  packer.Serialize(id);
  packer.Serialize(value);
}

// Runs the packer twice over the same input: first with no output vector, then with `next` for
// delta mode. The previous state is the first 64 bytes at most, so a 100-byte input gives 64 and a
// 10-byte input gives 10.
void ReadStates(const uint8_t* data, size_t size) {
  net::BitStream stream(data, size);
  std::vector<uint8_t> previous(data, data + (size < 64 ? size : 64));
  std::vector<uint8_t> next;
  for (bool delta : {false, true}) {
    // Rewinds so the delta pass starts again at the first bit rather than where the first pass
    // stopped.
    stream.ResetReadPointer();
    NetworkStatePacker packer(stream, delta ? &next : nullptr, previous.data(), static_cast<int>(previous.size()),
                              true);
    bool b;
    uint8_t byte;
    int32_t i;
    uint32_t u;
    float f;
    Vector3f v;
    Quaternionf q;
    NetworkViewID id;
    uint8_t text[24];
    // Reads at most three rounds of every field kind and stops as soon as IsOk reports false.
    for (int round = 0; round < 3 && packer.IsOk(); ++round) {
      packer.Serialize(b);
      packer.Serialize(byte);
      packer.Serialize(i);
      packer.Serialize(u);
      packer.Serialize(f, 0.01f);
      packer.Serialize(v, 0.00001f);
      packer.Serialize(q, 0.0001f);
      packer.Serialize(id);
      // Passes the buffer's own size, 24, so a string field is bounded by `text`.
      packer.Serialize(text, static_cast<int>(sizeof text));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The comma expression sets the sink inside a static initializer, so it runs only on the first
  // input.
  static const bool quiet = (SetConsoleSink(&DiscardConsole), true);
  (void)quiet;

  // Reads view ids until Read fails, so one input yields as many ids as its bits hold.
  net::BitStream ids(data, size);
  NetworkViewID id;
  while (NetworkViewID::Read(id, ids)) (void)NetworkViewID::ToString(id);

  ReadStates(data, size);

  net::BitStream strings(data, size);
  std::string text;
  // Each decoded string is capped at 4096; the loop ends on the first failed decode.
  while (net::StringCompressor::DecodeString(text, 4096, strings)) {}

  net::RPCMessage message;
  (void)net::ReadRPCMessage(data, size, message);

  net::Frame frame;
  (void)net::DecodeFrame(data, size, frame);
  net::PingKind kind;
  uint64_t time;
  (void)net::DecodePingDatagram(data, size, kind, time);

  net::DataTable table;
  (void)net::TableSerializer::DeserializeTable(data, size, table);
  net::DatabaseUpdate update;
  (void)net::ReadDatabaseUpdate(data, size, update);
  net::DatabaseRemoval removal;
  (void)net::ReadDatabaseRemoval(data, size, removal);
  net::DatabaseQuery query;
  (void)net::ReadDatabaseQuery(data, size, query);
  net::NatRoute route;
  (void)net::ReadNatRoute(data, size, route);
  net::PeerGUID guid;
  (void)net::ReadNatTargetGuid(data, size, guid);

  // A connected pair on the twin: the bytes as a raw frame to each side, and
  // as a call message through the dispatcher.
  static net::LoopbackNetwork network;
  // The network and both peers are static, so one connected pair persists across inputs; the
  // lambda below sets them up once.
  static std::unique_ptr<net::Peer> server = network.CreatePeer();
  static std::unique_ptr<net::Peer> client = network.CreatePeer();
  static const bool connected = [] {
    server->Startup(2, 0);
    client->Startup(1, 0);
    server->RegisterAsRemoteProcedureCall("Fire", &CountCall);
    // The client connects with "pw", and the Advance below lets the handshake run before the NAT
    // plugins are attached.
    client->Connect(server->GetInternalID().ToString(false), server->GetBoundPort(), "pw", 1, 10);
    server->SetIncomingPassword("pw");
    network.Advance(10);
    // The NAT clients on the client, hearing the server as facilitator and tester.
    static net::NatPunchthroughClient punch;
    static net::NatTypeDetectionClient detection;
    client->AttachPlugin(&punch);
    client->AttachPlugin(&detection);
    punch.AddFacilitator(server->GetInternalID());
    detection.DetectNATType(server->GetInternalID());
    return true;
  }();
  (void)connected;
  // Delivers the input as a frame from client to server, then raw in each direction, and once from
  // an address that belongs to neither peer.
  network.Inject(client->GetInternalID(), server->GetInternalID(), std::vector<uint8_t>(data, data + size));
  const std::vector<uint8_t> bytes(data, data + size);
  network.DeliverRaw(server->GetInternalID(), client->GetInternalID(), bytes);
  network.DeliverRaw(client->GetInternalID(), server->GetInternalID(), bytes);
  network.DeliverRaw(server->GetInternalID(), net::SystemAddress(0x7F000063, 9), bytes);
  (void)server->HandleRPCPacket(data, size, client->GetInternalID());
  // Lets queued traffic be processed. Both receive queues are then drained so packets do not pile
  // up over runs.
  network.Advance(20);
  while (net::Packet* p = server->Receive()) server->DeallocatePacket(p);
  while (net::Packet* p = client->Receive()) client->DeallocatePacket(p);
  // If the input dropped the connection, this reconnects so the next input again meets a connected
  // pair; the handshake continues during later Advance calls.
  if (!client->IsConnected(server->GetInternalID()))
    client->Connect(server->GetInternalID().ToString(false), server->GetBoundPort(), "pw", 1, 10);
  return 0;
}
