#pragma once
// The networking library's bit stream: bits are appended to a byte buffer
// from the most significant bit of each byte and read back in the same
// order. Raw bit writes take an integer's in-memory bytes (little-endian)
// from the least significant upwards, each full byte most significant bit
// first, and a last partial byte contributes only its low bits ("right
// aligned"); typed 16-, 32- and 64-bit values go out big-endian. A read that
// asks for more bits than remain fails, returns false and leaves its output
// alone.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace net {

struct SystemAddress;

class BitStream {
 public:
  // The most bits one stream holds; writes beyond it are dropped (and
  // counted as an overflow), so a runaway writer cannot take all memory.
  static constexpr uint32_t kMaxBits = 0x7FFFFFF8u;

  BitStream() = default;
  // A stream holding a copy of `bytes` bytes, ready to be read from bit 0.
  BitStream(const uint8_t* data, size_t bytes);
  // The same with an exact bit count (bits <= 8 * bytes available).
  static BitStream FromBits(const uint8_t* data, uint32_t bits);

  void Reset();

  // Writing.
  void Write0() { WriteBit(false); }
  void Write1() { WriteBit(true); }
  void WriteBit(bool bit);
  void Write(bool value) { WriteBit(value); }
  // The raw write described above: `bits` bits from `input`.
  void WriteBits(const uint8_t* input, uint32_t bits, bool rightAligned = true);
  void WriteBytes(const void* input, size_t bytes);
  void Write(uint8_t value);
  void Write(int8_t value) { Write(static_cast<uint8_t>(value)); }
  void Write(uint16_t value);
  void Write(int16_t value) { Write(static_cast<uint16_t>(value)); }
  void Write(uint32_t value);
  void Write(int32_t value) { Write(static_cast<uint32_t>(value)); }
  void Write(uint64_t value);
  void Write(int64_t value) { Write(static_cast<uint64_t>(value)); }
  void Write(float value);
  void Write(double value);
  // The complemented IPv4 address, then the 16-bit port.
  void Write(const SystemAddress& address);
  // The unsigned integer's low `bits` bits as a raw write (bits <= 32).
  void WriteUnsigned(uint32_t value, uint32_t bits);
  // Appends the unread bits [read offset, read offset + bits) of `source`
  // without moving its read offset; false when it holds fewer.
  bool WriteFrom(const BitStream& source, uint32_t bits);
  // Appends every bit written to `source`.
  void WriteStream(const BitStream& source);
  void AlignWriteToByteBoundary();

  // Reading.
  bool ReadBit(bool& bit);
  bool Read(bool& value) { return ReadBit(value); }
  bool ReadBits(uint8_t* output, uint32_t bits, bool rightAligned = true);
  bool ReadBytes(void* output, size_t bytes);
  bool Read(uint8_t& value);
  bool Read(int8_t& value);
  bool Read(uint16_t& value);
  bool Read(int16_t& value);
  bool Read(uint32_t& value);
  bool Read(int32_t& value);
  bool Read(uint64_t& value);
  bool Read(int64_t& value);
  bool Read(float& value);
  bool Read(double& value);
  bool Read(SystemAddress& address);
  // The inverse of WriteUnsigned: `bits` (<= 32) bits into the low bits.
  bool ReadUnsigned(uint32_t& value, uint32_t bits);
  bool IgnoreBits(uint32_t bits);
  void AlignReadToByteBoundary();

  uint32_t GetNumberOfBitsUsed() const { return m_BitsUsed; }
  uint32_t GetNumberOfBytesUsed() const { return (m_BitsUsed + 7) / 8; }
  uint32_t GetNumberOfUnreadBits() const { return m_BitsUsed - m_ReadOffset; }
  uint32_t GetReadOffset() const { return m_ReadOffset; }
  // Clamped to the bits written.
  void SetReadOffset(uint32_t offset) { m_ReadOffset = offset < m_BitsUsed ? offset : m_BitsUsed; }
  void ResetReadPointer() { m_ReadOffset = 0; }
  const uint8_t* GetData() const { return m_Data.data(); }
  bool Overflowed() const { return m_Overflowed; }

 private:
  bool Reserve(uint32_t bits);
  // Reads the unsigned form and converts it.
  template <class Unsigned, class Signed>
  bool ReadAs(Signed& value);
  bool ReadBitAt(uint32_t offset) const { return (m_Data[offset >> 3] >> (7 - (offset & 7))) & 1; }

  std::vector<uint8_t> m_Data;
  uint32_t m_BitsUsed = 0;
  uint32_t m_ReadOffset = 0;
  bool m_Overflowed = false;
};

}  // namespace net
