#pragma once
// 128-bit identifier of assets and files, as four 32-bit words (serialized as
// "GUID" with data[0..3]), and its 32-digit text form.
#include <cstdint>
#include <string>

struct GUID {
  uint32_t data[4];

  constexpr GUID() : data{0, 0, 0, 0} {}
  constexpr GUID(uint32_t a, uint32_t b, uint32_t c, uint32_t d) : data{a, b, c, d} {}

  // The all-zero GUID names nothing.
  bool IsValid() const { return (data[0] | data[1] | data[2] | data[3]) != 0; }

  bool operator==(const GUID& other) const {
    return data[0] == other.data[0] && data[1] == other.data[1] && data[2] == other.data[2] &&
           data[3] == other.data[3];
  }
  bool operator!=(const GUID& other) const { return !(*this == other); }
  bool operator<(const GUID& other) const {
    for (int i = 0; i < 4; ++i)
      if (data[i] != other.data[i]) return data[i] < other.data[i];
    return false;
  }
};

// 32 lower-case hexadecimal digits, 8 per word in word order; within a word
// from the least significant nibble to the most significant one (the word
// 0x12345678 is written 87654321).
std::string GUIDToString(const GUID& guid);
// The reverse of GUIDToString (either letter case). Text that is not exactly
// 32 hexadecimal digits gives the all-zero GUID.
GUID StringToGUID(const std::string& text);
// A new random (version 4) GUID from the kernel's random source.
void GenerateGUID(GUID& guid);
