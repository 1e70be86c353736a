#pragma once
// The frames two peers exchange beneath the library's messages: the first
// byte says what a frame is. Data frames carry one message; the others make
// up the connection handshake, in which the accepting side sends a fresh
// nonce and the connecting side answers with HMAC-SHA1(password, nonce), so
// the password itself never crosses the wire. Unconnected pings travel as
// raw datagrams with a magic prefix. Every reader checks lengths first.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Net/SystemAddress.h"

namespace net {

enum FrameType : uint8_t {
  kFrameData = 0,
  kFrameConnect = 1,    // connecting side: its GUID
  kFrameChallenge = 2,  // accepting side: its GUID and a nonce
  kFrameResponse = 3,   // connecting side: the proof
  kFrameAccepted = 4,   // accepting side: the address it sees the connecting side at
  kFrameRefused = 5,    // accepting side: the message id to report (16, 18, 23)
  kFrameDisconnect = 6,
};

constexpr size_t kNonceSize = 20;
constexpr size_t kProofSize = 20;

struct Frame {
  FrameType type = kFrameData;
  PeerGUID guid;
  std::array<uint8_t, kNonceSize> nonce{};
  std::array<uint8_t, kProofSize> proof{};
  SystemAddress address;
  uint8_t reason = 0;
  const uint8_t* payload = nullptr;  // data frames: the message, inside the read buffer
  size_t payloadLength = 0;
};

std::vector<uint8_t> EncodeDataFrame(const uint8_t* message, size_t length);
std::vector<uint8_t> EncodeConnectFrame(const PeerGUID& guid);
std::vector<uint8_t> EncodeChallengeFrame(const PeerGUID& guid, const std::array<uint8_t, kNonceSize>& nonce);
std::vector<uint8_t> EncodeResponseFrame(const std::array<uint8_t, kProofSize>& proof);
std::vector<uint8_t> EncodeAcceptedFrame(const SystemAddress& seenAs);
std::vector<uint8_t> EncodeRefusedFrame(uint8_t reason);
std::vector<uint8_t> EncodeDisconnectFrame();
// False for an unknown type, a wrong length or an empty data frame.
bool DecodeFrame(const uint8_t* data, size_t length, Frame& frame);

// HMAC-SHA1 of the nonce under the password.
std::array<uint8_t, kProofSize> ComputePasswordProof(const std::string& password,
                                                     const std::array<uint8_t, kNonceSize>& nonce);
// Constant-time comparison of a received proof with the expected one.
bool ProofMatches(const std::array<uint8_t, kProofSize>& expected, const std::array<uint8_t, kProofSize>& received);
// Unpredictable bytes for nonces and GUIDs.
void RandomBytes(uint8_t* out, size_t count);

// Unconnected ping datagrams: the magic, a kind byte, the sender's time.
enum PingKind : uint8_t { kPingRequest = 1, kPingRequestIfOpen = 2, kPingReply = 3 };
constexpr size_t kPingDatagramSize = 4 + 1 + 8;
std::vector<uint8_t> EncodePingDatagram(PingKind kind, uint64_t time);
// False when the bytes are not a ping datagram (ENet traffic, noise).
bool DecodePingDatagram(const uint8_t* data, size_t length, PingKind& kind, uint64_t& time);
// The message a pinger receives: 28 and the time its ping left, big-endian.
std::vector<uint8_t> MakePongMessage(uint64_t time);

}  // namespace net
