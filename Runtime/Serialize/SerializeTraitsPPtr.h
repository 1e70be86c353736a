#pragma once
// Serialized form of object references: PPtr<T> and ImmediatePtr<T> are both
// "PPtr<" + T's class name + ">" with "m_FileID" and "m_PathID". The
// backends convert between instance ids and stored identifiers.
#include <string>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/SerializeTraitsBase.h"

// The reference type name of class T, built once and kept.
template <class T>
const char* GetPPtrTypeString() {
  static const std::string name = std::string("PPtr<") + T::GetClassStringStatic() + ">";
  return name.c_str();
}

template <class T>
struct SerializeTraits<PPtr<T>> {
  static const char* GetTypeString() { return GetPPtrTypeString<T>(); }
  template <class TransferFunction>
  static void Transfer(PPtr<T>& data, TransferFunction& transfer) {
    transfer.TransferPPtr(data);
  }
  static constexpr bool kMightContainPPtr = true;
  static constexpr bool kIsBasicType = false;
  static constexpr size_t kMinimumByteSize = 8;
};

// Reading and remapping store the id unresolved (low bit set); it is resolved
// on first use.
template <class T>
struct SerializeTraits<ImmediatePtr<T>> {
  static const char* GetTypeString() { return GetPPtrTypeString<T>(); }
  template <class TransferFunction>
  static void Transfer(ImmediatePtr<T>& data, TransferFunction& transfer) {
    transfer.TransferPPtr(data);
  }
  static constexpr bool kMightContainPPtr = true;
  static constexpr bool kIsBasicType = false;
  static constexpr size_t kMinimumByteSize = 8;
};
