/*
 * Builds test byte streams by appending to one vector: every numeric writer goes through Word,
 * which splits a value into bytes in the chosen order, while String and CString add length
 * prefixes, terminators and padding on top of Raw and Word.
 */
#include "Tests/Support/ByteBuilder.h"

#include <cstring>

ByteBuilder& ByteBuilder::Word(uint64_t value, int size) {
  for (int i = 0; i < size; ++i) {
    // Example: Word(0x0102, 2) big-endian uses shifts 8 then 0 and gives bytes 01 02;
    // little-endian uses shifts 0 then 8 and gives 02 01.
    const int shift = m_Order == kBigEndian ? 8 * (size - 1 - i) : 8 * i;
    m_Bytes.push_back(static_cast<uint8_t>(value >> shift));
  }
  return *this;
}

ByteBuilder& ByteBuilder::Float(float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof(bits));
  return Word(bits, 4);
}

ByteBuilder& ByteBuilder::Raw(const void* data, size_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  m_Bytes.insert(m_Bytes.end(), p, p + size);
  return *this;
}

ByteBuilder& ByteBuilder::Align() {
  while (m_Bytes.size() % 4 != 0) m_Bytes.push_back(0);
  return *this;
}

ByteBuilder& ByteBuilder::String(const std::string& text) {
  Int32(static_cast<int32_t>(text.size()));
  Raw(text.data(), text.size());
  return Align();
}

ByteBuilder& ByteBuilder::CString(const std::string& text) {
  Raw(text.data(), text.size());
  return Byte(0);
}

std::string HexDump(const std::vector<uint8_t>& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (size_t i = 0; i < bytes.size(); ++i) {
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 0xf];
    text += (i % 4 == 3) ? "  " : " ";
  }
  return text;
}
