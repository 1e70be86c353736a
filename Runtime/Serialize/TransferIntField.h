#pragma once
// Fields that the stored layout declares as a plain "int" (beside "SInt32"
// fields) are four bytes like every 32-bit integer, but type trees name them
// "int". On this platform both are the same C++ type, so the type name is
// given here at the field.
#include <cstdint>
#include <type_traits>

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Serialize/TransferMetaFlags.h"

template <class TransferFunction>
void TransferIntField(TransferFunction& transfer, int32_t& value, const char* name,
                      TransferMetaFlags metaFlags = kNoTransferFlags) {
  if constexpr (std::is_same<TransferFunction, TypeTreeTransfer>::value) {
    transfer.BeginTransfer(name, "int", &value, metaFlags);
    transfer.TransferBasicData(value);
    transfer.EndTransfer();
  } else {
    transfer.Transfer(value, name, metaFlags);
  }
}
