#pragma once
// The first byte of every message the networking library delivers or sends.
// The library's own messages sit below 127; the engine's start at 127.
#include <cstdint>

namespace net {

enum MessageID : uint8_t {
  ID_RPC = 11,
  ID_CONNECTION_REQUEST_ACCEPTED = 14,
  ID_CONNECTION_ATTEMPT_FAILED = 15,
  ID_ALREADY_CONNECTED = 16,
  ID_NEW_INCOMING_CONNECTION = 17,
  ID_NO_FREE_INCOMING_CONNECTIONS = 18,
  ID_DISCONNECTION_NOTIFICATION = 19,
  ID_CONNECTION_LOST = 20,
  ID_RSA_PUBLIC_KEY_MISMATCH = 21,
  ID_CONNECTION_BANNED = 22,
  ID_INVALID_PASSWORD = 23,
  ID_MODIFIED_PACKET = 26,
  ID_TIMESTAMP = 27,
  ID_PONG = 28,
  // The NAT punch-through client and its facilitator (our own layouts, see
  // NatPunchthroughClient.h).
  ID_NAT_PUNCHTHROUGH_REQUEST = 67,
  ID_NAT_ROUTE = 68,
  ID_NAT_TARGET_NOT_CONNECTED = 69,
  ID_NAT_CONNECTION_TO_TARGET_LOST = 71,
  ID_NAT_PUNCHTHROUGH_FAILED = 73,
  ID_NAT_PUNCHTHROUGH_SUCCEEDED = 74,
  // The database client and its table store (DatabaseClient.h).
  ID_DATABASE_QUERY_REQUEST = 75,
  ID_DATABASE_UPDATE_ROW = 76,
  ID_DATABASE_REMOVE_ROW = 77,
  ID_DATABASE_QUERY_REPLY = 78,
  ID_DATABASE_UNKNOWN_TABLE = 79,
  ID_DATABASE_INCORRECT_PASSWORD = 80,
  // NAT-type detection (NatTypeDetectionClient.h): the result carries the
  // type in byte 1.
  ID_NAT_TYPE_DETECTION_REQUEST = 107,
  ID_NAT_TYPE_DETECTION_RESULT = 108,
  // The first id free for the engine's messages.
  ID_USER_PACKET_ENUM = 127,
  // A call wrapped for the relay proxy: this id, the destination address,
  // then the call message.
  ID_PROXY_RELAY_RPC = 134,
};

enum PacketPriority : int { SYSTEM_PRIORITY, HIGH_PRIORITY, MEDIUM_PRIORITY, LOW_PRIORITY, NUMBER_OF_PRIORITIES };

enum PacketReliability : int {
  UNRELIABLE,
  UNRELIABLE_SEQUENCED,
  RELIABLE,
  RELIABLE_ORDERED,
  RELIABLE_SEQUENCED,
};

// Ordering channels per reliability kind.
constexpr int kNumberOfOrderedStreams = 32;

}  // namespace net
