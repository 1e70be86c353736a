#pragma once
// The remote-procedure-call message: optionally the timestamp id 27 with the
// 64-bit time, then id 11, the method name (string coder), the parameter bit
// count (32 bits) and the parameter bits. The relay form puts id 134 and the
// destination address in front.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Platform/Net/BitStream.h"
#include "Platform/Net/SystemAddress.h"

namespace net {

// Method names longer than this are refused by the writer and the reader.
constexpr size_t kMaxRPCNameLength = 255;

bool WriteRPCMessage(BitStream& output, const std::string& name, const BitStream* parameters,
                     const uint64_t* timestamp);

struct RPCMessage {
  std::string name;
  bool hasTimestamp = false;
  uint64_t timestamp = 0;
  BitStream parameters;  // the parameter bits, from bit 0
};

// Reads a call message (with or without its timestamp); false when it is
// not one or is malformed (every count checked against the bits present).
bool ReadRPCMessage(const uint8_t* data, size_t length, RPCMessage& message);

}  // namespace net
