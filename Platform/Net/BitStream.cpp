/*
 * Implements the bit stream over a growable byte vector. Each write first calls Reserve, which
 * caps the total at kMaxBits and zero-fills new bytes so writes can OR bits in; WriteBits then
 * packs up to 8 bits at a time through a 16-bit window. Reads pull bits from the read offset
 * through ExtractBits, and each read checks the remaining bit count before moving the offset, so a
 * failed read consumes nothing. Typed values are built on the raw routines: integers as big-endian
 * bytes, floats by their bit patterns, signed values through their unsigned forms.
 */
#include "Platform/Net/BitStream.h"

#include <cstring>

#include "Platform/Net/SystemAddress.h"

namespace net {

namespace {

// The n (1..8) bits of `data` that start at bit `offset`, most significant
// first, as the low n bits of the result.
inline uint8_t ExtractBits(const std::vector<uint8_t>& data, uint32_t offset, uint32_t n) {
  // Takes a 16-bit window of this byte and the next (zero past the end), shifts the wanted bits to
  // the top and keeps the top n. Example: bytes 0xB6, 0xC0 at offset 5 with n 4 give window
  // 0xB6C0; shifted left 5 and masked it is 0xD800, and 0xD800 >> 12 is 0xD (bits 1101).
  const uint32_t byte = offset >> 3;
  uint32_t window = static_cast<uint32_t>(data[byte]) << 8;
  if (byte + 1 < data.size()) window |= data[byte + 1];
  window = (window << (offset & 7)) & 0xFFFFu;
  return static_cast<uint8_t>(window >> (16 - n));
}

}  // namespace

template <class Unsigned, class Signed>
bool BitStream::ReadAs(Signed& value) {
  Unsigned v;
  if (!Read(v)) return false;
  value = static_cast<Signed>(v);
  return true;
}

// Input longer than kMaxBits / 8 bytes is cut off and flagged as an overflow rather than refused.
BitStream::BitStream(const uint8_t* data, size_t bytes) {
  if (bytes > kMaxBits / 8) {
    m_Overflowed = true;
    bytes = kMaxBits / 8;
  }
  m_Data.assign(data, data + bytes);
  m_BitsUsed = static_cast<uint32_t>(bytes * 8);
}

// With rightAligned false, a trailing partial byte contributes its high bits, so `bits` counts
// from the top of the first byte.
BitStream BitStream::FromBits(const uint8_t* data, uint32_t bits) {
  BitStream stream;
  stream.WriteBits(data, bits, false);
  return stream;
}

void BitStream::Reset() {
  m_Data.clear();
  m_BitsUsed = 0;
  m_ReadOffset = 0;
  m_Overflowed = false;
}

// Checks room by subtraction so m_BitsUsed + bits cannot wrap. On success the buffer reaches the
// new end rounded up to a whole byte, and the added bytes are zero, which the OR-based writes rely
// on.
bool BitStream::Reserve(uint32_t bits) {
  if (bits > kMaxBits - m_BitsUsed) {
    m_Overflowed = true;
    return false;
  }
  const size_t bytes = (static_cast<size_t>(m_BitsUsed) + bits + 7) / 8;
  if (bytes > m_Data.size()) m_Data.resize(bytes, 0);
  return true;
}

void BitStream::WriteBit(bool bit) {
  if (!Reserve(1)) return;
  if (bit) m_Data[m_BitsUsed >> 3] |= static_cast<uint8_t>(0x80u >> (m_BitsUsed & 7));
  ++m_BitsUsed;
}

void BitStream::WriteBits(const uint8_t* input, uint32_t bits, bool rightAligned) {
  if (bits == 0 || !Reserve(bits)) return;
  for (uint32_t k = 0; bits > 0; ++k) {
    const uint32_t n = bits < 8 ? bits : 8;
    uint32_t value = input[k];
    // A partial last byte gives its low n bits when right aligned, else its high n bits, as an
    // n-bit value.
    if (n < 8) value = rightAligned ? (value & ((1u << n) - 1)) : (value >> (8 - n));
    // Left-align the n bits in a 16-bit window, then shift to the write position.
    const uint32_t offset = m_BitsUsed & 7;
    // Example: value 101 (n 3) at offset 6: 0xA000 >> 6 is 0x0280, so this byte gains 0x02 and the
    // next gains 0x80.
    const uint32_t window = (value << (16 - n)) >> offset;
    const uint32_t byte = m_BitsUsed >> 3;
    m_Data[byte] |= static_cast<uint8_t>(window >> 8);
    // Only when the bits straddle a byte; Reserve has already grown the buffer to include that
    // next byte.
    if (offset + n > 8) m_Data[byte + 1] |= static_cast<uint8_t>(window & 0xFF);
    m_BitsUsed += n;
    bits -= n;
  }
}

void BitStream::WriteBytes(const void* input, size_t bytes) {
  // Checked before multiplying so bytes * 8 cannot overflow the 32-bit count.
  if (bytes > kMaxBits / 8) {
    m_Overflowed = true;
    return;
  }
  WriteBits(static_cast<const uint8_t*>(input), static_cast<uint32_t>(bytes * 8));
}

void BitStream::Write(uint8_t value) { WriteBits(&value, 8); }

void BitStream::Write(uint16_t value) {
  const uint8_t b[2] = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
  WriteBits(b, 16);
}

void BitStream::Write(uint32_t value) {
  const uint8_t b[4] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                        static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
  WriteBits(b, 32);
}

void BitStream::Write(uint64_t value) {
  Write(static_cast<uint32_t>(value >> 32));
  Write(static_cast<uint32_t>(value));
}

void BitStream::Write(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  Write(bits);
}

void BitStream::Write(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  Write(bits);
}

void BitStream::Write(const SystemAddress& address) {
  Write(static_cast<uint32_t>(~address.binaryAddress));
  Write(address.port);
}

void BitStream::WriteUnsigned(uint32_t value, uint32_t bits) {
  if (bits > 32) bits = 32;
  // Little-endian byte order puts the low byte first, and a partial top byte contributes its low
  // bits. Example: 0x123 with 12 bits writes 0x23, then the four bits 0001; ReadUnsigned rebuilds
  // 0x123.
  const uint8_t b[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                        static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  WriteBits(b, bits);
}

bool BitStream::WriteFrom(const BitStream& source, uint32_t bits) {
  // Reserving the whole length first means the copy lands completely or not at all; `from` is a
  // local cursor, so the source's read offset does not move.
  if (bits > source.GetNumberOfUnreadBits()) return false;
  if (bits == 0) return true;
  if (!Reserve(bits)) return false;
  uint32_t from = source.m_ReadOffset;
  while (bits > 0) {
    const uint32_t n = bits < 8 ? bits : 8;
    const uint8_t value = ExtractBits(source.m_Data, from, n);
    WriteBits(&value, n);
    from += n;
    bits -= n;
  }
  return true;
}

void BitStream::WriteStream(const BitStream& source) {
  // Copies from bit 0 to the source's end, regardless of its read offset.
  uint32_t bits = source.m_BitsUsed;
  if (bits == 0 || !Reserve(bits)) return;
  uint32_t from = 0;
  while (bits > 0) {
    const uint32_t n = bits < 8 ? bits : 8;
    const uint8_t value = ExtractBits(source.m_Data, from, n);
    WriteBits(&value, n);
    from += n;
    bits -= n;
  }
}

void BitStream::AlignWriteToByteBoundary() {
  // Padding bits stay zero because reserved bytes start zeroed; 13 bits used gives a pad of 3.
  const uint32_t pad = (8 - (m_BitsUsed & 7)) & 7;
  if (pad && Reserve(pad)) m_BitsUsed += pad;
}

bool BitStream::ReadBit(bool& bit) {
  if (m_ReadOffset >= m_BitsUsed) return false;
  bit = ReadBitAt(m_ReadOffset++);
  return true;
}

bool BitStream::ReadBits(uint8_t* output, uint32_t bits, bool rightAligned) {
  if (bits > GetNumberOfUnreadBits()) return false;
  for (uint32_t k = 0; bits > 0; ++k) {
    const uint32_t n = bits < 8 ? bits : 8;
    const uint8_t value = ExtractBits(m_Data, m_ReadOffset, n);
    // A partial byte lands in the low bits when right aligned, otherwise shifted to the high bits,
    // mirroring WriteBits.
    output[k] = (n == 8 || rightAligned) ? value : static_cast<uint8_t>(value << (8 - n));
    m_ReadOffset += n;
    bits -= n;
  }
  return true;
}

bool BitStream::ReadBytes(void* output, size_t bytes) {
  // Comparing against whole unread bytes keeps bytes * 8 within 32 bits before the cast.
  if (bytes > GetNumberOfUnreadBits() / 8) return false;
  return ReadBits(static_cast<uint8_t*>(output), static_cast<uint32_t>(bytes * 8));
}

bool BitStream::Read(uint8_t& value) { return ReadBits(&value, 8); }

bool BitStream::Read(int8_t& value) { return ReadAs<uint8_t>(value); }

bool BitStream::Read(uint16_t& value) {
  uint8_t b[2];
  if (!ReadBits(b, 16)) return false;
  value = static_cast<uint16_t>((b[0] << 8) | b[1]);
  return true;
}

bool BitStream::Read(int16_t& value) { return ReadAs<uint16_t>(value); }

bool BitStream::Read(uint32_t& value) {
  uint8_t b[4];
  if (!ReadBits(b, 32)) return false;
  value = (static_cast<uint32_t>(b[0]) << 24) | (static_cast<uint32_t>(b[1]) << 16) |
          (static_cast<uint32_t>(b[2]) << 8) | b[3];
  return true;
}

bool BitStream::Read(int32_t& value) { return ReadAs<uint32_t>(value); }

bool BitStream::Read(uint64_t& value) {
  // Checked up front so a failure cannot consume the high half alone.
  if (GetNumberOfUnreadBits() < 64) return false;
  uint32_t high = 0, low = 0;
  Read(high);
  Read(low);
  value = (static_cast<uint64_t>(high) << 32) | low;
  return true;
}

bool BitStream::Read(int64_t& value) { return ReadAs<uint64_t>(value); }

bool BitStream::Read(float& value) {
  uint32_t bits;
  if (!Read(bits)) return false;
  std::memcpy(&value, &bits, sizeof value);
  return true;
}

bool BitStream::Read(double& value) {
  uint64_t bits;
  if (!Read(bits)) return false;
  std::memcpy(&value, &bits, sizeof value);
  return true;
}

bool BitStream::Read(SystemAddress& address) {
  // One check covers the 32-bit address and the 16-bit port together, so neither is read unless
  // both fit.
  if (GetNumberOfUnreadBits() < 48) return false;
  uint32_t complemented = 0;
  uint16_t port = 0;
  Read(complemented);
  Read(port);
  address.binaryAddress = ~complemented;
  address.port = port;
  return true;
}

bool BitStream::ReadUnsigned(uint32_t& value, uint32_t bits) {
  if (bits > 32) return false;
  // Zeroed so the bytes ReadBits does not reach leave the high bits of the result zero.
  uint8_t b[4] = {0, 0, 0, 0};
  if (!ReadBits(b, bits)) return false;
  value = b[0] | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
          (static_cast<uint32_t>(b[3]) << 24);
  return true;
}

bool BitStream::IgnoreBits(uint32_t bits) {
  if (bits > GetNumberOfUnreadBits()) return false;
  m_ReadOffset += bits;
  return true;
}

void BitStream::AlignReadToByteBoundary() {
  // Rounds up to a multiple of 8 (13 becomes 16) and clamps to the bits written.
  const uint32_t aligned = (m_ReadOffset + 7) & ~7u;
  m_ReadOffset = aligned < m_BitsUsed ? aligned : m_BitsUsed;
}

}  // namespace net
