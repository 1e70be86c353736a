#pragma once
// The arguments of a script call as they travel: each parameter type of the
// called method has one wire form (plain mode of the state packer, strings
// with the string coder), read here by the type the scripting host names.
// Every length from the wire is checked against the bits left before
// anything is reserved.
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Net/BitStream.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Network/NetworkRPC.h"
#include "Runtime/Network/NetworkViewID.h"

enum RPCArgumentType {
  kRPCArgumentBool,         // 1 bit
  kRPCArgumentInt,          // int32, big-endian
  kRPCArgumentFloat,        // 32 bits, big-endian IEEE
  kRPCArgumentString,       // the string coder, at most 4096 characters kept
  kRPCArgumentViewID,       // compact view id
  kRPCArgumentVector3,      // three floats
  kRPCArgumentQuaternion,   // four floats
  kRPCArgumentPlayer,       // int32 player id
  kRPCArgumentBytes,        // int32 length, then the bytes
  kRPCArgumentMessageInfo,  // nothing: the call's time, sender and view
};

struct RPCArgument {
  bool flag = false;
  int32_t integer = 0;  // int and player
  float number = 0;
  Vector3f vector = Vector3f(0, 0, 0);
  Quaternionf rotation = Quaternionf(0, 0, 0, 1);
  NetworkViewID viewID;
  std::string text;
  bool textDecoded = false;  // false: the text's bits did not decode (null)
  std::vector<uint8_t> bytes;
  RPCCallInfo info;
};

// Reads one argument of `type`; false when the bits do not hold it (the
// call is then refused as not matching its method).
bool ReadRPCArgument(RPCArgumentType type, net::BitStream& bits, const RPCCallInfo& info, RPCArgument& argument);
