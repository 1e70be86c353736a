#pragma once
// Hand-made byte streams for tests: words in either byte order, the
// serialized string and alignment rules, and a readable dump for failure
// messages.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ByteBuilder {
 public:
  enum ByteOrder { kLittleEndian, kBigEndian };
  explicit ByteBuilder(ByteOrder order = kLittleEndian) : m_Order(order) {}

  // The low size bytes of value, in the builder's byte order.
  ByteBuilder& Word(uint64_t value, int size);
  ByteBuilder& Int32(int32_t value) { return Word(static_cast<uint32_t>(value), 4); }
  ByteBuilder& UInt16(uint16_t value) { return Word(value, 2); }
  ByteBuilder& Float(float value);
  ByteBuilder& Byte(uint8_t value) { return Word(value, 1); }
  // Bytes as they are, whatever the byte order.
  ByteBuilder& Raw(const void* data, size_t size);
  // Zero bytes up to the next multiple of 4 of the stream.
  ByteBuilder& Align();
  // Length word, characters, alignment (a serialized string).
  ByteBuilder& String(const std::string& text);
  // Characters, then a zero byte (a string of a file's metadata).
  ByteBuilder& CString(const std::string& text);
  const std::vector<uint8_t>& Bytes() const { return m_Bytes; }

 private:
  ByteOrder m_Order;
  std::vector<uint8_t> m_Bytes;
};

// "0a 0b 0c 0d  0e ..." (two spaces after every fourth byte).
std::string HexDump(const std::vector<uint8_t>& bytes);
