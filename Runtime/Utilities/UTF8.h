#pragma once
// Conversion of UTF-8 text to UTF-16 code units (native byte order).
#include <cstdint>
#include <string>
#include <vector>

typedef uint16_t UTF16;

// Converts length bytes into output, which must hold length units (always
// enough: no sequence gives more units than it has bytes). A sequence cut by
// the end of the input is dropped and the conversion succeeds with the units
// before it. An illegal sequence (bad trailing byte, overlong form, encoded
// surrogate, beyond U+10FFFF) fails: returns false with outLength 0.
bool ConvertUTF8toUTF16(const char* source, int length, UTF16* output, int& outLength);
// The same into a vector sized to the units produced; false (and an empty
// vector) on an illegal sequence.
bool UTF8ToUTF16String(const std::string& source, std::vector<UTF16>& output);
