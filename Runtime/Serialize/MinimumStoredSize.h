#pragma once
// The least number of bytes a value of a type occupies when stored, found by
// visiting a default value's fields with a backend that only counts: basic
// values their size, references 8, every container and string its 4-byte
// count (as if empty), typeless data its 4-byte size; padding is left out.
// The readers check counts from the data against it before they allocate,
// so a stored count can never promise more elements than the bytes hold.
#include <cstdint>
#include <type_traits>

#include "Runtime/Serialize/SerializeTraits.h"

class MinimumSizeTransfer {
 public:
  template <class T>
  void Transfer(T& data, const char*, TransferMetaFlags = kNoTransferFlags) {
    SerializeTraits<T>::Transfer(data, *this);
  }
  template <class T>
  void TransferBasicData(T&) {
    m_Bytes += sizeof(T);
  }
  void Align() {}
  void AddMetaFlag(TransferMetaFlags) {}
  void TransferTypeless(int32_t*, const char*, TransferMetaFlags = kNoTransferFlags) { m_Bytes += 4; }
  void TransferTypelessData(int32_t, const void*, TransferMetaFlags = kNoTransferFlags) {}
  template <class Container>
  void TransferSTLStyleArray(Container&) {
    m_Bytes += 4;
  }
  template <class Container>
  void TransferSTLStyleMap(Container&) {
    m_Bytes += 4;
  }
  template <class Reference>
  void TransferPPtr(Reference&) {
    m_Bytes += 8;
  }

  // Neither: a record's transfer body must not convert its fields for this.
  bool IsReading() const { return false; }
  bool IsWriting() const { return false; }
  bool IsRemapPPtrTransfer() const { return false; }
  uint32_t GetFlags() const { return 0; }

  uint64_t GetBytes() const { return m_Bytes; }

 private:
  uint64_t m_Bytes = 0;
};

// The least stored bytes of one T, at least 1; measured once per type.
template <class T>
uint64_t MinimumStoredSize() {
  static const uint64_t size = [] {
    uint64_t bytes = SerializeTraits<T>::kMinimumByteSize;
    if constexpr (std::is_default_constructible<T>::value) {
      T value{};
      MinimumSizeTransfer counter;
      SerializeTraits<T>::Transfer(value, counter);
      bytes = counter.GetBytes();
    }
    return bytes > 0 ? bytes : 1;
  }();
  return size;
}

// The least stored bytes of count elements of T (count not negative).
template <class T>
uint64_t MinimumStoredBytes(int64_t count) {
  return static_cast<uint64_t>(count) * MinimumStoredSize<T>();
}
