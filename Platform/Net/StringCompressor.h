#pragma once
// The network layer's string coder: a fixed Huffman code over byte values,
// weighted towards text. The wire form is the number of code bits (32 bits,
// big-endian) followed by the code bits.
#include <cstddef>
#include <cstdint>
#include <string>

namespace net {

class BitStream;

class StringCompressor {
 public:
  // Writes the first min(size, maxChars) bytes of `text`.
  static void EncodeString(const std::string& text, size_t maxChars, BitStream& output);
  // Reads one encoded string. At most `maxChars` bytes are kept; the rest of
  // its bits are still consumed. False (nothing consumed past the count) when
  // the bit count exceeds the bits left, or when the bits do not end on a
  // whole code.
  static bool DecodeString(std::string& text, size_t maxChars, BitStream& input);

  // The code of one byte value: its length in bits (1..32) and its bits
  // (the low `length` bits, first bit most significant).
  static uint32_t CodeLength(uint8_t value);
  static uint32_t CodeBits(uint8_t value);
};

}  // namespace net
