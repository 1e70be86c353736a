#pragma once
// A 32-bit layer mask (bit n = layer n), stored as "BitField" with one
// child "m_Bits"; every class that keeps a layer mask serializes it so.
#include <cstdint>

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Serialize/SerializeTraitsBase.h"

struct BitField {
  uint32_t m_Bits = 0;
  BitField() = default;
  explicit BitField(uint32_t bits) : m_Bits(bits) {}
};

template <>
struct SerializeTraits<BitField> {
  static const char* GetTypeString() { return "BitField"; }
  template <class TransferFunction>
  static void Transfer(BitField& data, TransferFunction& transfer) {
    TransferSetVersion(transfer, 2);
    transfer.Transfer(data.m_Bits, "m_Bits");
  }
  static constexpr bool kMightContainPPtr = false;
  static constexpr bool kIsBasicType = false;
  static constexpr size_t kMinimumByteSize = 4;
};
