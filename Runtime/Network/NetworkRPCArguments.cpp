/*
 * Reads one script call argument from the call's bits, by the type the scripting host asks for,
 * and leaves the read offset after it so the next argument follows. Fixed-size values go through
 * the state packer and return its state. Strings, byte arrays and the message info each need their
 * own handling.
 */
#include "Runtime/Network/NetworkRPCArguments.h"

#include "Platform/Net/StringCompressor.h"
#include "Runtime/Network/NetworkStatePacker.h"

bool ReadRPCArgument(RPCArgumentType type, net::BitStream& bits, const RPCCallInfo& info, RPCArgument& argument) {
  NetworkStatePacker packer(bits, true);
  switch (type) {
    case kRPCArgumentBool:
      packer.Serialize(argument.flag);
      return packer.IsOk();
    case kRPCArgumentInt:
    case kRPCArgumentPlayer:
      packer.Serialize(argument.integer);
      return packer.IsOk();
    case kRPCArgumentFloat:
      packer.Serialize(argument.number, 0.0f);
      return packer.IsOk();
    case kRPCArgumentVector3:
      packer.Serialize(argument.vector, 0.0f);
      return packer.IsOk();
    case kRPCArgumentQuaternion:
      packer.Serialize(argument.rotation, 0.0f);
      return packer.IsOk();
    case kRPCArgumentViewID:
      packer.Serialize(argument.viewID);
      return packer.IsOk();
    case kRPCArgumentString: {
      const uint32_t start = bits.GetReadOffset();
      argument.textDecoded = net::StringCompressor::DecodeString(argument.text, kMaxRPCStringLength, bits);
      if (argument.textDecoded) return true;
      // Bits that do not decode give a null text; they are skipped so that
      // the arguments after them stay in place.
      argument.text.clear();
      bits.SetReadOffset(start);
      uint32_t count = 0;
      // The fallback reads a uint32 bit count and skips that many bits, but only when that many
      // bits are left: a count of 40 with 30 bits left fails.
      return bits.Read(count) && count <= bits.GetNumberOfUnreadBits() && bits.IgnoreBits(count);
    }
    case kRPCArgumentBytes: {
      int32_t length = 0;
      packer.Serialize(length);
      // With 80 unread bits, at most 10 bytes are accepted, so a length from the wire can never
      // size the vector beyond what the message holds.
      if (!packer.IsOk() || length < 0 || uint32_t(length) > bits.GetNumberOfUnreadBits() / 8) return false;
      argument.bytes.resize(size_t(length));
      if (length > 0) packer.Serialize(argument.bytes.data(), length);
      return packer.IsOk();
    }
    case kRPCArgumentMessageInfo:
      argument.info = info;
      return true;
  }
  return false;
}
