#pragma once
// Hexadecimal digits, one home for every text form that spells bytes or
// words in base 16 (GUIDs, percent-escapes in URLs, the tools' byte
// strings and bit patterns). Nothing here fails or logs.
#include <cstddef>
#include <cstdint>
#include <string>

// Lower-case digits by value: kHexDigits[10] is 'a'.
extern const char kHexDigits[17];

// The value 0..15 of a hex digit in either case; -1 for any other character.
int HexValue(char c);

// Two lower-case digits a byte, high nibble first, no separators.
std::string BytesToHex(const uint8_t* data, size_t size);
