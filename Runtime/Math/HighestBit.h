#pragma once
// Index of the most significant set bit.
#include <cstdint>

// 0..31 for a non-zero value, -1 for 0.
inline int HighestBit(uint32_t mask) {
  static const int kNibbleHighestBit[16] = {-1, 0, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3};
  int base = 0;
  if (mask & 0xFFFF0000u) {
    mask >>= 16;
    base += 16;
  }
  if (mask & 0xFF00u) {
    mask >>= 8;
    base += 8;
  }
  if (mask & 0xF0u) {
    mask >>= 4;
    base += 4;
  }
  const int nibble = kNibbleHighestBit[mask];
  return nibble < 0 ? -1 : base + nibble;
}
