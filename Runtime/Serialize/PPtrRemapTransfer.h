#pragma once
// The reference-remapping backend: visits only object references, handing
// each to a functor with the meta flags of the field and of every enclosing
// field, and (with write-back) stores the functor's answer into it. Numbers,
// strings and byte arrays are skipped.
#include <cstdint>
#include <vector>

#include "Runtime/Serialize/GenerateIDFunctor.h"
#include "Runtime/Serialize/SerializeTraits.h"

class PPtrRemapTransfer {
 public:
  // functor is not owned. options are carried for the functor's callers
  // (the backend never reads them).
  PPtrRemapTransfer(GenerateIDFunctor& functor, bool writeBack, uint32_t options = 0);

  template <class T>
  void Transfer(T& data, const char*, TransferMetaFlags metaFlags = kNoTransferFlags) {
    if constexpr (SerializeTraits<T>::kMightContainPPtr) {
      if (metaFlags != 0) PushMetaFlag(metaFlags);
      SerializeTraits<T>::Transfer(data, *this);
      if (metaFlags != 0) PopMetaFlag();
    }
  }

  template <class T>
  void TransferBasicData(T&) {}
  void Align() {}
  void AddMetaFlag(TransferMetaFlags) {}
  void TransferTypeless(int32_t*, const char*, TransferMetaFlags = kNoTransferFlags) {}
  void TransferTypelessData(int32_t, void*, TransferMetaFlags = kNoTransferFlags) {}

  template <class Container>
  void TransferSTLStyleArray(Container& data) {
    typedef typename NonConstContainerValueType<Container>::value_type Element;
    if constexpr (SerializeTraits<Element>::kMightContainPPtr) {
      for (auto& element : data) Transfer(element, "data");
    }
  }
  // Map entries are visited through copies: the functor sees their
  // references, but they are never rewritten.
  template <class Container>
  void TransferSTLStyleMap(Container& data) {
    typedef typename NonConstContainerValueType<Container>::value_type Element;
    if constexpr (SerializeTraits<Element>::kMightContainPPtr) {
      for (auto& entry : data) {
        Element copy(entry);
        Transfer(copy, "data");
      }
    }
  }

  template <class Reference>
  void TransferPPtr(Reference& data) {
    const int answer = m_Functor.GenerateInstanceID(data.GetInstanceID(), m_MetaFlags.back());
    if (m_WriteBack) data.SetInstanceID(answer);
  }

  void PushMetaFlag(TransferMetaFlags flags) { m_MetaFlags.push_back(flags | m_MetaFlags.back()); }
  void PopMetaFlag() { m_MetaFlags.pop_back(); }
  TransferMetaFlags GetMetaFlags() const { return m_MetaFlags.back(); }

  bool IsReading() const { return false; }
  bool IsWriting() const { return false; }
  bool IsRemapPPtrTransfer() const { return true; }
  bool IsWritingBack() const { return m_WriteBack; }
  uint32_t GetFlags() const { return m_Options; }
  GenerateIDFunctor& GetFunctor() const { return m_Functor; }

 private:
  GenerateIDFunctor& m_Functor;
  std::vector<TransferMetaFlags> m_MetaFlags;
  uint32_t m_Options;
  bool m_WriteBack;
};
