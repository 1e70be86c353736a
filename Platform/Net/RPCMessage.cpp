/*
 * Builds and parses the call message laid out in the header. The writer appends the optional
 * timestamp prefix, the call id, the coded name, a 32-bit parameter bit count and the parameter
 * bits. The reader walks the same order and refuses anything that does not match it.
 */
#include "Platform/Net/RPCMessage.h"

#include "Platform/Net/MessageIdentifiers.h"
#include "Platform/Net/StringCompressor.h"

namespace net {

bool WriteRPCMessage(BitStream& output, const std::string& name, const BitStream* parameters,
                     const uint64_t* timestamp) {
  // Empty and over-long names are refused before anything is written, so on this failure the
  // output stream is untouched.
  if (name.empty() || name.size() > kMaxRPCNameLength) return false;
  if (timestamp) {
    output.Write(static_cast<uint8_t>(ID_TIMESTAMP));
    output.Write(*timestamp);
  }
  output.Write(static_cast<uint8_t>(ID_RPC));
  StringCompressor::EncodeString(name, kMaxRPCNameLength, output);
  const uint32_t bits = parameters ? parameters->GetNumberOfBitsUsed() : 0;
  output.Write(bits);
  if (parameters) output.WriteStream(*parameters);
  return !output.Overflowed();
}

bool ReadRPCMessage(const uint8_t* data, size_t length, RPCMessage& message) {
  BitStream stream(data, length);
  uint8_t id = 0;
  if (!stream.Read(id)) return false;
  // The timestamp fields are reset on every read, so a message without a timestamp never keeps a
  // previous call's time.
  message.hasTimestamp = false;
  message.timestamp = 0;
  if (id == ID_TIMESTAMP) {
    if (!stream.Read(message.timestamp) || !stream.Read(id)) return false;
    message.hasTimestamp = true;
  }
  if (id != ID_RPC) return false;
  // Decoding keeps one byte more than the limit, so an over-long name is still read in full and is
  // then refused by the size check below.
  if (!StringCompressor::DecodeString(message.name, kMaxRPCNameLength + 1, stream)) return false;
  if (message.name.empty() || message.name.size() > kMaxRPCNameLength) return false;
  uint32_t bits = 0;
  // The bit count is checked against the bits left before copying, so a count larger than the
  // message fails instead of reading past its end.
  if (!stream.Read(bits) || bits > stream.GetNumberOfUnreadBits()) return false;
  message.parameters.Reset();
  return message.parameters.WriteFrom(stream, bits);
}

}  // namespace net
