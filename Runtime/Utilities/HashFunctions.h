#pragma once
// The engine's integer hash: Robert Jenkins' six-step 32-bit mix. Used by the
// instance-id map, whose bucket is this hash masked by the (power of two)
// bucket count, so every input bit has to reach the low bits.
#include <cstddef>
#include <cstdint>

inline uint32_t HashInteger32(uint32_t a) {
  a = (a + 0x7ED55D16u) + (a << 12);
  a = (a ^ 0xC761C23Cu) ^ (a >> 19);
  a = (a + 0x165667B1u) + (a << 5);
  a = (a + 0xD3A2646Cu) ^ (a << 9);
  a = (a + 0xFD7046C5u) + (a << 3);
  a = (a ^ 0xB55A4F09u) ^ (a >> 16);
  return a;
}

// Hash functor over 32-bit signed keys (instance ids).
struct InstanceIDHash {
  size_t operator()(int key) const { return HashInteger32(static_cast<uint32_t>(key)); }
};
