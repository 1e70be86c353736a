#pragma once
// Byte-level helpers for the serialization tests: little-endian builders for
// hand-made streams and a readable dump for failure messages.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

class ByteBuilder {
 public:
  ByteBuilder& Int32(int32_t value) { return Raw(&value, 4); }
  ByteBuilder& UInt16(uint16_t value) { return Raw(&value, 2); }
  ByteBuilder& Float(float value) { return Raw(&value, 4); }
  ByteBuilder& Byte(uint8_t value) { return Raw(&value, 1); }
  ByteBuilder& Raw(const void* data, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    m_Bytes.insert(m_Bytes.end(), p, p + size);
    return *this;
  }
  // Zero bytes up to the next multiple of 4 of the stream.
  ByteBuilder& Align() {
    while (m_Bytes.size() % 4 != 0) m_Bytes.push_back(0);
    return *this;
  }
  // Length word, characters, alignment.
  ByteBuilder& String(const std::string& text) {
    Int32(static_cast<int32_t>(text.size()));
    Raw(text.data(), text.size());
    return Align();
  }
  const std::vector<uint8_t>& Bytes() const { return m_Bytes; }

 private:
  std::vector<uint8_t> m_Bytes;
};

inline std::string HexDump(const std::vector<uint8_t>& bytes) {
  std::string text;
  char buffer[4];
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(buffer, sizeof(buffer), "%02x", bytes[i]);
    text += buffer;
    text += (i % 4 == 3) ? "  " : " ";
  }
  return text;
}
