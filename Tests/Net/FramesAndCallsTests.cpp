/*
 * Tests the frame codecs and the RPC message format at the byte level: decoding refuses malformed
 * input, the password proof changes when either input changes, and an RPC written with a timestamp
 * reads back bit-exact. It then checks the relay form end to end on the loopback network, which
 * delivers nothing until its clock is advanced, so each send is followed by Advance before
 * receiving.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Platform/Net/BitStream.h"
#include "Platform/Net/LoopbackNetwork.h"
#include "Platform/Net/MessageIdentifiers.h"
#include "Platform/Net/PeerFrames.h"
#include "Platform/Net/RPCMessage.h"

namespace {

using namespace net;

TEST(PeerFrames, ReadersRefuseWrongLengthsAndTypes) {
  Frame frame;
  const std::vector<std::vector<uint8_t>> bad = {
      {},          {kFrameData},   {kFrameConnect, 1, 2},    {kFrameResponse, 0},
      {kFrameRefused, 99},         {kFrameDisconnect, 0},    {77, 1, 2, 3}, {kFrameAccepted, 1, 2, 3, 4, 5}};
  // Each malformed buffer, an unknown type byte included, must be refused before the valid
  // accepted frame is decoded into the same Frame.
  for (const auto& bytes : bad) EXPECT_FALSE(DecodeFrame(bytes.data(), bytes.size(), frame));
  const std::vector<uint8_t> accepted = EncodeAcceptedFrame(SystemAddress(0x7F000001, 4242));
  ASSERT_TRUE(DecodeFrame(accepted.data(), accepted.size(), frame));
  EXPECT_EQ(frame.address, SystemAddress(0x7F000001, 4242));
  PingKind kind;
  uint64_t time = 0;
  const std::vector<uint8_t> ping = EncodePingDatagram(kPingRequest, 123456789);
  ASSERT_TRUE(DecodePingDatagram(ping.data(), ping.size(), kind, time));
  EXPECT_EQ(time, 123456789u);
  // Dropping only the last byte of a valid ping already fails, so the decoder checks the full
  // length.
  EXPECT_FALSE(DecodePingDatagram(ping.data(), ping.size() - 1, kind, time));
}

TEST(PeerFrames, TheProofDependsOnPasswordAndNonce) {
  // Zero-filled apart from the first byte, so the only differences between the proofs below are
  // that byte or the letter case of the password.
  std::array<uint8_t, kNonceSize> nonce{};
  nonce[0] = 1;
  const auto a = ComputePasswordProof("pw", nonce);
  EXPECT_TRUE(ProofMatches(a, ComputePasswordProof("pw", nonce)));
  EXPECT_FALSE(ProofMatches(a, ComputePasswordProof("pW", nonce)));
  nonce[0] = 2;
  EXPECT_FALSE(ProofMatches(a, ComputePasswordProof("pw", nonce)));
}

TEST(RPCMessage, TimestampNameBitsAndTheRelayHeader) {
  BitStream parameters;
  parameters.WriteUnsigned(0x155, 9);
  const uint64_t stamp = 0xAABBCCDDEEull;
  BitStream out;
  ASSERT_TRUE(WriteRPCMessage(out, "Jump", &parameters, &stamp));
  EXPECT_EQ(out.GetData()[0], ID_TIMESTAMP);
  // ID_TIMESTAMP takes byte 0 and the timestamp takes the eight bytes after it, which puts the RPC
  // id at index 9.
  EXPECT_EQ(out.GetData()[9], ID_RPC);
  RPCMessage message;
  ASSERT_TRUE(ReadRPCMessage(out.GetData(), out.GetNumberOfBytesUsed(), message));
  EXPECT_EQ(message.name, "Jump");
  EXPECT_TRUE(message.hasTimestamp);
  EXPECT_EQ(message.timestamp, stamp);
  // The parameter bit count survives exactly: 9 bits, not the 16 of two whole bytes.
  EXPECT_EQ(message.parameters.GetNumberOfBitsUsed(), 9u);
  uint32_t value = 0;
  ASSERT_TRUE(message.parameters.ReadUnsigned(value, 9));
  EXPECT_EQ(value, 0x155u);
  // Every cut of the message is refused.
  for (uint32_t n = 0; n + 1 < out.GetNumberOfBytesUsed(); ++n)
    EXPECT_FALSE(ReadRPCMessage(out.GetData(), n, message)) << n;

  // The relay form: 134, the destination, then the call as it would go alone.
  LoopbackNetwork network;
  auto a = network.CreatePeer();
  auto proxy = network.CreatePeer();
  ASSERT_TRUE(a->Startup(1, 0));
  ASSERT_TRUE(proxy->Startup(1, 0));
  ASSERT_TRUE(a->Connect(proxy->GetInternalID().ToString(false), proxy->GetBoundPort(), "", 1, 10));
  // One 10 ms advance carries the handshake before the relayed call is made.
  network.Advance(10);
  const SystemAddress destination(0x0A000002, 25000);
  ASSERT_TRUE(a->RPCWithRelayHeader("Jump", &parameters, HIGH_PRIORITY, RELIABLE_ORDERED, 0, proxy->GetInternalID(),
                                    destination, nullptr));
  network.Advance(10);
  // The loop below skips the connection notices that come before the relayed call, freeing each
  // one. It stops on the relay packet, or leaves p null once the queue runs dry.
  Packet* p = nullptr;
  while ((p = proxy->ReceiveIgnoreRPC()) && p->data[0] != ID_PROXY_RELAY_RPC) proxy->DeallocatePacket(p);
  ASSERT_NE(p, nullptr);
  BitStream expected;
  expected.Write(static_cast<uint8_t>(ID_PROXY_RELAY_RPC));
  expected.Write(destination);
  ASSERT_TRUE(WriteRPCMessage(expected, "Jump", &parameters, nullptr));
  // A byte-for-byte match with a stream built by hand confirms the relay layout, and shows that no
  // timestamp was added when nullptr was passed.
  EXPECT_EQ(std::vector<uint8_t>(p->data, p->data + p->length),
            std::vector<uint8_t>(expected.GetData(), expected.GetData() + expected.GetNumberOfBytesUsed()));
  proxy->DeallocatePacket(p);
}

}  // namespace
