#pragma once
// The one serializer through which the network layer writes and reads typed
// values on a bit stream. Plain mode puts every value on the wire in full.
// Delta mode also holds the previous state (the bytes of the values last
// sent or received) and builds the new one as it goes: an unchanged value
// costs a single 0 bit and the receiver takes it from its own previous
// state. The same serializer code runs both ways; `IsReading` tells which.
//
// The state buffer is a plain byte record, each value in its in-memory
// (little-endian) bytes: bool and byte 1, int32 and float 4, a view id 12
// (prefix, id, type), a byte string a 4-byte length and the bytes. A
// previous value read past the previous size is 0.
#include <cstdint>
#include <vector>

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Network/NetworkViewID.h"

namespace net {
class BitStream;
}

class NetworkStatePacker {
 public:
  // Plain mode, no previous state.
  NetworkStatePacker(net::BitStream& stream, bool reading);
  // Delta mode when `newState` is given (it is emptied and receives the new
  // state), plain mode when it is null.
  NetworkStatePacker(net::BitStream& stream, std::vector<uint8_t>* newState, const uint8_t* previousState,
                     int previousSize, bool reading);

  void Serialize(bool& value);
  void Serialize(uint8_t& value);
  void Serialize(int32_t& value);
  void Serialize(uint32_t& value);
  void Serialize(float& value, float tolerance);
  void Serialize(Vector3f& value, float tolerance);
  void Serialize(Quaternionf& value, float tolerance);
  void Serialize(NetworkViewID& value);
  // A byte string of `length` bytes.
  void Serialize(uint8_t* buffer, int length);

  bool HasChanged() const { return m_Changed; }
  bool IsOk() const { return m_Ok; }
  bool IsReading() const { return m_Reading; }
  int GetNewLength() const { return m_NewLength; }

 private:
  bool DeltaMode() const { return m_NewState != nullptr; }
  void ReadPrevious(void* out, int size);
  void Append(const void* bytes, int size);
  // Full value in plain mode; change bit and value in delta mode, where
  // `same` (new, previous) decides whether it changed.
  template <class T, class Same>
  void SerializeValue(T& value, Same same);
  template <class T>
  void SerializeScalar(T& value);

  net::BitStream* m_Stream;
  int m_PreviousCursor = 0;
  const uint8_t* m_PreviousState = nullptr;
  int m_PreviousSize = 0;
  std::vector<uint8_t>* m_NewState = nullptr;
  int m_NewLength = 0;
  bool m_Changed = false;
  bool m_Reading;
  bool m_Ok = true;
};
