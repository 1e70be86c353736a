/*
 * Encodes and decodes the peer's wire frames and its unconnected ping datagrams, and computes the
 * password proof used in the handshake. Each frame starts with its type byte, and multi-byte
 * numbers are big-endian. The handshake proves the password with an HMAC over the challenge's
 * random nonce, compared in constant time, so only the proof travels in a frame and never the
 * password.
 */
#include "Platform/Net/PeerFrames.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <cstring>
#include <random>

#include "Platform/Net/MessageIdentifiers.h"

namespace net {

namespace {

const uint8_t kPingMagic[4] = {'K', 'V', 'P', 'G'};

// Writes the most significant byte first: 0x0102030405060708 becomes 01 02 ... 08.
void PutUInt64(std::vector<uint8_t>& out, uint64_t value) {
  for (int shift = 56; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// Reads exactly eight bytes; the decoders check the length before calling.
uint64_t GetUInt64(const uint8_t* in) {
  uint64_t value = 0;
  for (int i = 0; i < 8; ++i) value = (value << 8) | in[i];
  return value;
}

}  // namespace

// A data frame is the type byte followed by the message unchanged.
std::vector<uint8_t> EncodeDataFrame(const uint8_t* message, size_t length) {
  std::vector<uint8_t> out;
  out.reserve(length + 1);
  out.push_back(kFrameData);
  out.insert(out.end(), message, message + length);
  return out;
}

std::vector<uint8_t> EncodeConnectFrame(const PeerGUID& guid) {
  std::vector<uint8_t> out = {kFrameConnect};
  PutUInt64(out, guid.g);
  return out;
}

std::vector<uint8_t> EncodeChallengeFrame(const PeerGUID& guid, const std::array<uint8_t, kNonceSize>& nonce) {
  std::vector<uint8_t> out = {kFrameChallenge};
  PutUInt64(out, guid.g);
  out.insert(out.end(), nonce.begin(), nonce.end());
  return out;
}

std::vector<uint8_t> EncodeResponseFrame(const std::array<uint8_t, kProofSize>& proof) {
  std::vector<uint8_t> out = {kFrameResponse};
  out.insert(out.end(), proof.begin(), proof.end());
  return out;
}

// Four address bytes, then two port bytes: seven bytes in all with the type byte, which is the
// length DecodeFrame demands.
std::vector<uint8_t> EncodeAcceptedFrame(const SystemAddress& seenAs) {
  std::vector<uint8_t> out = {kFrameAccepted};
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(seenAs.binaryAddress >> shift));
  out.push_back(static_cast<uint8_t>(seenAs.port >> 8));
  out.push_back(static_cast<uint8_t>(seenAs.port));
  return out;
}

std::vector<uint8_t> EncodeRefusedFrame(uint8_t reason) { return {kFrameRefused, reason}; }

std::vector<uint8_t> EncodeDisconnectFrame() { return {kFrameDisconnect}; }

bool DecodeFrame(const uint8_t* data, size_t length, Frame& frame) {
  if (length == 0) return false;
  // Reset first, so fields from an earlier decode do not carry over into this frame.
  frame = Frame();
  frame.type = static_cast<FrameType>(data[0]);
  switch (data[0]) {
    case kFrameData:
      // An empty data frame is refused: at least one message byte must follow the type.
      if (length < 2) return false;
      frame.payload = data + 1;
      frame.payloadLength = length - 1;
      return true;
    case kFrameConnect:
      if (length != 9) return false;
      frame.guid = PeerGUID(GetUInt64(data + 1));
      return true;
    case kFrameChallenge:
      if (length != 9 + kNonceSize) return false;
      frame.guid = PeerGUID(GetUInt64(data + 1));
      std::memcpy(frame.nonce.data(), data + 9, kNonceSize);
      return true;
    case kFrameResponse:
      if (length != 1 + kProofSize) return false;
      std::memcpy(frame.proof.data(), data + 1, kProofSize);
      return true;
    case kFrameAccepted:
      if (length != 7) return false;
      frame.address.binaryAddress = (static_cast<uint32_t>(data[1]) << 24) | (static_cast<uint32_t>(data[2]) << 16) |
                                    (static_cast<uint32_t>(data[3]) << 8) | data[4];
      frame.address.port = static_cast<uint16_t>((data[5] << 8) | data[6]);
      return true;
    case kFrameRefused:
      if (length != 2) return false;
      // Only refusals carrying 16, 18 or 23 decode; any other reason byte fails the frame.
      if (data[1] != ID_ALREADY_CONNECTED && data[1] != ID_NO_FREE_INCOMING_CONNECTIONS &&
          data[1] != ID_INVALID_PASSWORD)
        return false;
      frame.reason = data[1];
      return true;
    case kFrameDisconnect:
      return length == 1;
    default:
      return false;
  }
}

std::array<uint8_t, kProofSize> ComputePasswordProof(const std::string& password,
                                                     const std::array<uint8_t, kNonceSize>& nonce) {
  std::array<uint8_t, kProofSize> proof{};
  unsigned int size = 0;
  // Keys HMAC-SHA1 with the password and hashes the challenge nonce, so each new challenge needs a
  // fresh proof.
  HMAC(EVP_sha1(), password.data(), static_cast<int>(password.size()), nonce.data(), nonce.size(), proof.data(),
       &size);
  return proof;
}

bool ProofMatches(const std::array<uint8_t, kProofSize>& expected, const std::array<uint8_t, kProofSize>& received) {
  // CRYPTO_memcmp takes the same time wherever the bytes differ.
  return CRYPTO_memcmp(expected.data(), received.data(), kProofSize) == 0;
}

void RandomBytes(uint8_t* out, size_t count) {
  // When OpenSSL cannot supply bytes, falls back to std::random_device, using one byte per draw.
  if (RAND_bytes(out, static_cast<int>(count)) == 1) return;
  std::random_device device;
  for (size_t i = 0; i < count; ++i) out[i] = static_cast<uint8_t>(device());
}

std::vector<uint8_t> EncodePingDatagram(PingKind kind, uint64_t time) {
  // Layout: four magic bytes, the kind byte, then the 64-bit time.
  std::vector<uint8_t> out(kPingMagic, kPingMagic + 4);
  out.push_back(kind);
  PutUInt64(out, time);
  return out;
}

bool DecodePingDatagram(const uint8_t* data, size_t length, PingKind& kind, uint64_t& time) {
  if (length != kPingDatagramSize || std::memcmp(data, kPingMagic, 4) != 0) return false;
  // Any other kind byte is rejected, so `kind` only ever holds one of the three known values.
  if (data[4] != kPingRequest && data[4] != kPingRequestIfOpen && data[4] != kPingReply) return false;
  kind = static_cast<PingKind>(data[4]);
  time = GetUInt64(data + 5);
  return true;
}

std::vector<uint8_t> MakePongMessage(uint64_t time) {
  // Echoes the time the ping left, so the receiver can subtract it from its own clock to get the
  // round trip.
  std::vector<uint8_t> out = {ID_PONG};
  PutUInt64(out, time);
  return out;
}

}  // namespace net
