/*
 * Maps hex digits to values and bytes to text; for example byte 0xA7 gives "a7", since 0xA7 >> 4
 * is 10 ('a') and 0xA7 & 15 is 7.
 */
#include "Runtime/Utilities/HexDigits.h"

const char kHexDigits[17] = "0123456789abcdef";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string BytesToHex(const uint8_t* data, size_t size) {
  std::string text(size * 2, '0');
  for (size_t i = 0; i < size; ++i) {
    text[2 * i] = kHexDigits[data[i] >> 4];
    text[2 * i + 1] = kHexDigits[data[i] & 15];
  }
  return text;
}
