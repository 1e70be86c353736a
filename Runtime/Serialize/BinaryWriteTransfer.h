#pragma once
// The binary writer: appends each visited field's bytes to a CacheWriter in
// the engine's stored layout (little-endian, no padding except after strings,
// byte arrays, typeless data and explicit Align calls). Field names and meta
// flags are ignored.
#include <cstdint>

#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Serialize/CacheWriter.h"
#include "Runtime/Serialize/SerializeTraits.h"

class BinaryWriteTransfer {
 public:
  // options: kReadWriteFromSerializedFile writes references as file-local
  // identifiers; without it the instance id is written as the file id.
  explicit BinaryWriteTransfer(uint32_t options = 0, int buildTarget = kNoBuildTarget)
      : m_Options(options), m_BuildTarget(buildTarget) {}

  // Starts writing at position 0 of the cache (not owned).
  void SetCache(CacheBase& cache) { m_Writer.Init(cache); }
  // Answers the cache's success in fixing the written length.
  bool CompleteWriting() { return m_Writer.CompleteWriting(); }
  CacheWriter& GetCacheWriter() { return m_Writer; }

  template <class T>
  void Transfer(T& data, const char*, TransferMetaFlags = kNoTransferFlags) {
    SerializeTraits<T>::Transfer(data, *this);
  }

  template <class T>
  void TransferBasicData(T& data) {
    m_Writer.WriteValue(data);
  }
  void TransferBasicData(bool& data) {
    const uint8_t value = data ? 1 : 0;
    m_Writer.WriteValue(value);
  }

  void Align() { m_Writer.Align(); }
  void AddMetaFlag(TransferMetaFlags) {}

  // Typeless data: the SInt32 size, then (TransferTypelessData) the bytes and
  // alignment to 4.
  void TransferTypeless(int32_t* size, const char*, TransferMetaFlags = kNoTransferFlags) { m_Writer.WriteValue(*size); }
  void TransferTypelessData(int32_t size, const void* data, TransferMetaFlags = kNoTransferFlags) {
    if (size > 0) m_Writer.Write(data, static_cast<size_t>(size));
    m_Writer.Align();
  }

  template <class Container>
  void TransferSTLStyleArray(Container& data) {
    typedef typename NonConstContainerValueType<Container>::value_type Element;
    const int32_t count = static_cast<int32_t>(data.size());
    m_Writer.WriteValue(count);
    if constexpr (SerializeTraits<Element>::kIsBasicType && !std::is_same<Element, bool>::value) {
      if (count > 0) m_Writer.Write(&*data.begin(), sizeof(Element) * static_cast<size_t>(count));
    } else {
      for (auto& element : data) Transfer(element, "data");
    }
  }
  template <class Container>
  void TransferSTLStyleMap(Container& data) {
    const int32_t count = static_cast<int32_t>(data.size());
    m_Writer.WriteValue(count);
    for (auto& entry : data) {
      Transfer(const_cast<typename Container::key_type&>(entry.first), "first");
      Transfer(entry.second, "second");
    }
  }

  template <class Reference>
  void TransferPPtr(Reference& data) {
    int32_t fileID = data.GetInstanceID();
    int32_t pathID = 0;
    // A null reference is (0, 0) in both modes.
    if ((m_Options & kReadWriteFromSerializedFile) && fileID != 0) {
      int localFileID = 0;
      int localPathID = 0;
      InstanceIDToLocalIdentifier(fileID, localFileID, localPathID);
      fileID = localFileID;
      pathID = localPathID;
    }
    m_Writer.WriteValue(fileID);
    m_Writer.WriteValue(pathID);
  }

  bool IsReading() const { return false; }
  bool IsWriting() const { return true; }
  bool IsRemapPPtrTransfer() const { return false; }
  uint32_t GetFlags() const { return m_Options; }
  int GetBuildTarget() const { return m_BuildTarget; }

 private:
  CacheWriter m_Writer;
  uint32_t m_Options;
  int m_BuildTarget;
};
