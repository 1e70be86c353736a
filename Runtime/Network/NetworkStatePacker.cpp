/*
 * Writes typed values to a bit stream or reads them back, in one of two modes picked at
 * construction by whether a new-state vector is given. Plain mode moves each value in full. Delta
 * mode walks the previous state record with a cursor as values are serialized, and appends each
 * value's resulting bytes to the new state. Reader and writer must call the Serialize overloads in
 * the same order with the same lengths, because neither the wire nor the state record carries any
 * type or position marks. Failed reads clear the ok flag and keep going, so the new state still
 * stays aligned with the sequence of calls.
 */
#include "Runtime/Network/NetworkStatePacker.h"

#include <cmath>
#include <cstring>

#include "Platform/Net/BitStream.h"

namespace {

// The state buffer's form of a view id.
void PackViewID(const NetworkViewID& id, uint8_t out[12]) {
  // The three 4-byte fields go in a fixed order, and UnpackViewID reads them back in that same
  // order.
  std::memcpy(out, &id.m_LevelPrefix, 4);
  std::memcpy(out + 4, &id.m_ID, 4);
  std::memcpy(out + 8, &id.m_Type, 4);
}

NetworkViewID UnpackViewID(const uint8_t in[12]) {
  NetworkViewID id;
  std::memcpy(&id.m_LevelPrefix, in, 4);
  std::memcpy(&id.m_ID, in + 4, 4);
  std::memcpy(&id.m_Type, in + 8, 4);
  return id;
}

}  // namespace

// m_NewState stays null, so DeltaMode() is false and the previous state is never touched.
NetworkStatePacker::NetworkStatePacker(net::BitStream& stream, bool reading) : m_Stream(&stream), m_Reading(reading) {}

// A null previous state or a size of zero or less becomes size 0, so every ReadPrevious call then
// yields zeros.
NetworkStatePacker::NetworkStatePacker(net::BitStream& stream, std::vector<uint8_t>* newState,
                                       const uint8_t* previousState, int previousSize, bool reading)
    : m_Stream(&stream),
      m_PreviousState(previousState),
      m_PreviousSize(previousState && previousSize > 0 ? previousSize : 0),
      m_NewState(newState),
      m_Reading(reading) {
  // The vector is emptied so that its contents and m_NewLength, which starts at 0, both describe
  // only this packer's output.
  if (m_NewState) m_NewState->clear();
}

void NetworkStatePacker::ReadPrevious(void* out, int size) {
  // Out-of-range reads give zeros. For example, with size 10, cursor 8 and a 4-byte read, 8 <= 6
  // fails, so the value is 0. The cursor moves on anyway, so later values keep their record
  // offsets.
  if (m_PreviousCursor <= m_PreviousSize - size)
    std::memcpy(out, m_PreviousState + m_PreviousCursor, size);
  else
    std::memset(out, 0, size);
  m_PreviousCursor += size;
}

void NetworkStatePacker::Append(const void* bytes, int size) {
  const uint8_t* b = static_cast<const uint8_t*>(bytes);
  // Only delta-mode paths call this, since m_NewState is null in plain mode.
  m_NewState->insert(m_NewState->end(), b, b + size);
  m_NewLength += size;
}

template <class T, class Same>
void NetworkStatePacker::SerializeValue(T& value, Same same) {
  if (!DeltaMode()) {
    if (m_Reading) {
      T read;
      // Reading into a temporary leaves `value` untouched when the stream runs short.
      if (m_Stream->Read(read))
        value = read;
      else
        m_Ok = false;
    } else {
      m_Stream->Write(value);
      // In plain mode, every write counts as a change.
      m_Changed = true;
    }
    return;
  }
  T previous;
  // The previous value is read before the change bit on both sides, so the cursor advances whether
  // or not the value is sent.
  ReadPrevious(&previous, sizeof previous);
  if (m_Reading) {
    bool changed = false;
    T result = previous;
    // A failed change bit or a failed value read falls back to the previous value, which is still
    // appended so the state record keeps its layout.
    if (!m_Stream->ReadBit(changed)) {
      m_Ok = false;
    } else if (changed && !m_Stream->Read(result)) {
      result = previous;
      m_Ok = false;
    }
    value = result;
    Append(&result, sizeof result);
  } else {
    // With tolerance 0.05, previous 1.00 and new 1.03, the values count as the same: a 0 bit is
    // sent and 1.00 is kept. A later 1.06 differs by 0.06 and is sent.
    const bool unchanged = same(value, previous);
    m_Stream->WriteBit(!unchanged);
    if (!unchanged) {
      m_Stream->Write(value);
      Append(&value, sizeof value);
      m_Changed = true;
    } else {
      // The previous value stays, so small drifts add up against what was sent.
      Append(&previous, sizeof previous);
    }
  }
}

template <class T>
void NetworkStatePacker::SerializeScalar(T& value) {
  // Integers and bytes are compared byte for byte, with no tolerance.
  SerializeValue(value, [](const T& a, const T& b) { return std::memcmp(&a, &b, sizeof a) == 0; });
}

void NetworkStatePacker::Serialize(bool& value) {
  if (!DeltaMode()) {
    if (m_Reading) {
      bool read;
      if (m_Stream->ReadBit(read))
        value = read;
      else
        m_Ok = false;
    } else {
      m_Stream->WriteBit(value);
      m_Changed = true;
    }
    return;
  }
  uint8_t previous;
  ReadPrevious(&previous, 1);
  if (m_Reading) {
    bool read = previous != 0;
    // Delta mode has no change bit here: the value bit itself is always sent. The previous byte is
    // used only when that bit cannot be read.
    if (!m_Stream->ReadBit(read)) {
      read = previous != 0;
      m_Ok = false;
    }
    value = read;
    const uint8_t stored = read ? 1 : 0;
    Append(&stored, 1);
  } else {
    m_Stream->WriteBit(value);
    const uint8_t stored = value ? 1 : 0;
    // The bit is always written, but m_Changed is set only when the value differs from the stored
    // previous byte.
    if (stored != (previous != 0 ? 1 : 0)) m_Changed = true;
    Append(&stored, 1);
  }
}

void NetworkStatePacker::Serialize(uint8_t& value) { SerializeScalar(value); }
void NetworkStatePacker::Serialize(int32_t& value) { SerializeScalar(value); }
void NetworkStatePacker::Serialize(uint32_t& value) { SerializeScalar(value); }

void NetworkStatePacker::Serialize(float& value, float tolerance) {
  // NaN compares false, so it always counts as a change.
  SerializeValue(value, [tolerance](float a, float b) { return std::fabs(a - b) < tolerance; });
}

// Each component carries its own change bit, so moving only y sends three bits plus y's value.
void NetworkStatePacker::Serialize(Vector3f& value, float tolerance) {
  Serialize(value.x, tolerance);
  Serialize(value.y, tolerance);
  Serialize(value.z, tolerance);
}

void NetworkStatePacker::Serialize(Quaternionf& value, float tolerance) {
  Serialize(value.x, tolerance);
  Serialize(value.y, tolerance);
  Serialize(value.z, tolerance);
  Serialize(value.w, tolerance);
}

void NetworkStatePacker::Serialize(NetworkViewID& value) {
  if (!DeltaMode()) {
    if (m_Reading) {
      NetworkViewID read;
      if (NetworkViewID::Read(read, *m_Stream))
        value = read;
      else
        m_Ok = false;
    } else {
      NetworkViewID::Write(value, *m_Stream);
      m_Changed = true;
    }
    return;
  }
  uint8_t packed[12];
  ReadPrevious(packed, sizeof packed);
  const NetworkViewID previous = UnpackViewID(packed);
  if (m_Reading) {
    bool changed = false;
    NetworkViewID result = previous;
    if (!m_Stream->ReadBit(changed)) {
      m_Ok = false;
    } else if (changed && !NetworkViewID::Read(result, *m_Stream)) {
      result = previous;
      m_Ok = false;
    }
    value = result;
    PackViewID(result, packed);
    Append(packed, sizeof packed);
  } else {
    // View ids are compared exactly, with no tolerance.
    const bool differs = value != previous;
    m_Stream->WriteBit(differs);
    if (differs) {
      NetworkViewID::Write(value, *m_Stream);
      // `packed` is rewritten only on a change; otherwise it still holds the previous bytes, which
      // the append below then keeps.
      PackViewID(value, packed);
      m_Changed = true;
    }
    Append(packed, sizeof packed);
  }
}

void NetworkStatePacker::Serialize(uint8_t* buffer, int length) {
  // A negative length is treated as an empty string.
  if (length < 0) length = 0;
  if (!DeltaMode()) {
    if (m_Reading) {
      // The 64-bit product keeps length*8 from overflowing int for large lengths.
      if (static_cast<uint64_t>(length) * 8 > m_Stream->GetNumberOfUnreadBits())
        m_Ok = false;
      else
        m_Stream->ReadBytes(buffer, length);
    } else {
      m_Stream->WriteBytes(buffer, length);
      m_Changed = true;
    }
    return;
  }
  // The previous string: its 4-byte length, then its bytes (empty when they
  // are not all there).
  int32_t previousLength = 0;
  ReadPrevious(&previousLength, 4);
  const uint8_t* previousBytes = nullptr;
  // A stored length that runs past the record counts as empty. For example, with record size 20,
  // cursor 4 and length 30, the string is treated as empty and the cursor does not skip any bytes.
  if (previousLength > 0 && m_PreviousCursor <= m_PreviousSize - previousLength) {
    previousBytes = m_PreviousState + m_PreviousCursor;
    m_PreviousCursor += previousLength;
  } else {
    previousLength = 0;
  }
  // This writes the string in its record form: a 4-byte count, then the bytes.
  auto appendString = [this](const uint8_t* bytes, int32_t count) {
    Append(&count, 4);
    if (count > 0) Append(bytes, count);
  };
  if (m_Reading) {
    bool changed = false;
    if (!m_Stream->ReadBit(changed)) {
      m_Ok = false;
      changed = false;
    } else if (changed && static_cast<uint64_t>(length) * 8 > m_Stream->GetNumberOfUnreadBits()) {
      m_Ok = false;
      changed = false;
    }
    if (changed) {
      m_Stream->ReadBytes(buffer, length);
      appendString(buffer, length);
    } else {
      // Previous "abc" with length 5 copies 3 bytes and leaves buffer[3..4] as they were.
      const int32_t kept = previousLength < length ? previousLength : length;
      if (kept > 0) std::memcpy(buffer, previousBytes, kept);
      // The record keeps the previous string with its own length, not `length`.
      appendString(previousBytes, previousLength);
    }
  } else {
    // Every byte counts, zeros included: a change after a zero byte is a change.
    const bool same = previousLength == length && (length == 0 || std::memcmp(previousBytes, buffer, length) == 0);
    m_Stream->WriteBit(!same);
    if (!same) {
      m_Stream->WriteBytes(buffer, length);
      appendString(buffer, length);
      m_Changed = true;
    } else {
      appendString(previousBytes, previousLength);
    }
  }
}
