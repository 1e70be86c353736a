#pragma once
// The binary reader: fills each visited field from a CacheReader, the exact
// mirror of BinaryWriteTransfer. Counts read from the data are checked
// against the bytes left before anything is allocated; a count that cannot
// be right reports the corruption once and leaves the container empty, and
// every later read yields zeros.
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Serialize/CacheReader.h"
#include "Runtime/Serialize/MinimumStoredSize.h"
#include "Runtime/Serialize/ResourceImage.h"
#include "Runtime/Serialize/SerializeTraits.h"

class BinaryReadTransfer {
 public:
  // options: kReadWriteFromSerializedFile turns stored references into
  // instance ids; without it the file id is taken as the instance id.
  explicit BinaryReadTransfer(uint32_t options = 0) : m_Options(options) {}

  // Reads [start, start + size) of the cache (not owned); alignment counts
  // from alignOrigin, the start of the serialized file in the cache.
  // A block held in held is taken over or released (CacheReader::Init).
  void SetCache(CacheBase& cache, size_t start, size_t size, size_t alignOrigin = 0, CacheBlockPin* held = nullptr) {
    m_Reader.Init(cache, start, size, alignOrigin, held);
  }
  // Checks and answers the final position; ends the reader. With keep, the
  // last block may stay pinned in it (CacheReader::End).
  size_t EndReading(CacheBlockPin* keep = nullptr) { return m_Reader.End(keep); }
  CacheReader& GetCacheReader() { return m_Reader; }

  // The file's companion images (copied; the images are not owned).
  void SetResourceImageGroup(const ResourceImageGroup& group) { m_ResourceImages = group; }
  const ResourceImageGroup& GetResourceImageGroup() const { return m_ResourceImages; }
  // Selects the image the next array's data lies in. One selection serves
  // exactly one array, also an empty one. An image that is absent (null)
  // still selects: the array's "ri_size" and "ri_offset" are read, the
  // missing image is reported and the array stays empty.
  // With a streaming image the array stays empty and its place in the image
  // file is recorded instead (GetStreamedResource).
  void SetResourceImage(ResourceImage* image) {
    m_ResourceImage = image;
    m_ResourceImageSelected = true;
  }
  ResourceImage* GetResourceImage() const { return m_ResourceImage; }
  // For records that read their own "ri_size" and "ri_offset" (curves
  // borrowing their keys): whether an image is selected, and taking the
  // selection back.
  bool IsResourceImageSelected() const { return m_ResourceImageSelected; }
  void ClearResourceImageSelection() {
    m_ResourceImage = nullptr;
    m_ResourceImageSelected = false;
  }
  // The place of the last array read from a streaming image.
  const StreamedResource& GetStreamedResource() const { return m_StreamedResource; }

  template <class T>
  void Transfer(T& data, const char*, TransferMetaFlags = kNoTransferFlags) {
    SerializeTraits<T>::Transfer(data, *this);
  }

  template <class T>
  void TransferBasicData(T& data) {
    m_Reader.ReadValue(data);
  }
  void TransferBasicData(bool& data) {
    // Any non-zero byte is true; a bool never holds another value.
    uint8_t value = 0;
    m_Reader.ReadValue(value);
    data = value != 0;
  }

  void Align() { m_Reader.Align(); }
  void AddMetaFlag(TransferMetaFlags) {}

  // The stored size of typeless data; 0 (after the corruption report) when
  // negative or beyond the bytes left.
  void TransferTypeless(int32_t* size, const char*, TransferMetaFlags = kNoTransferFlags);
  // size bytes into data (which the caller sized by TransferTypeless), then
  // alignment to 4.
  void TransferTypelessData(int32_t size, void* data, TransferMetaFlags = kNoTransferFlags);

  template <class Container>
  void TransferSTLStyleArray(Container& data) {
    typedef typename NonConstContainerValueType<Container>::value_type Element;
    if constexpr (kCanLieInResourceImage<Element>) {
      if (m_ResourceImageSelected) {
        TransferArrayFromResourceImage(data);
        return;
      }
    }
    int32_t count = 0;
    m_Reader.ReadValue(count);
    if constexpr (sizeof(Element) == 1 && SerializeTraits<Element>::kIsBasicType &&
                  !std::is_same<Element, bool>::value) {
      // Strings and byte vectors: copied straight out of the block when they
      // lie in it (which also proves the count readable), without clearing
      // the storage first.
      if (count >= 0) {
        if (const uint8_t* bytes = m_Reader.ReadInPlace(static_cast<size_t>(count))) {
          AssignBytes(data, reinterpret_cast<const Element*>(bytes), static_cast<size_t>(count));
          return;
        }
      }
    }
    if (!CheckCount(count, MinimumStoredBytes<Element>(count))) {
      data.clear();
      return;
    }
    data.resize(static_cast<size_t>(count));
    if constexpr (SerializeTraits<Element>::kIsBasicType && !std::is_same<Element, bool>::value) {
      if (count > 0) m_Reader.Read(&*data.begin(), sizeof(Element) * static_cast<size_t>(count));
    } else {
      for (auto& element : data) Transfer(element, "data");
    }
  }

  template <class Container>
  void TransferSTLStyleMap(Container& data) {
    typedef typename NonConstContainerValueType<Container>::value_type Element;
    data.clear();
    int32_t count = 0;
    m_Reader.ReadValue(count);
    if (!CheckCount(count, MinimumStoredBytes<Element>(count))) return;
    for (int32_t i = 0; i < count; ++i) {
      Element entry{};
      Transfer(entry, "data");
      data.insert(std::move(entry));
    }
  }

  template <class Reference>
  void TransferPPtr(Reference& data) {
    int32_t fileID = 0;
    int32_t pathID = 0;
    m_Reader.ReadValue(fileID);
    m_Reader.ReadValue(pathID);
    if (m_Options & kReadWriteFromSerializedFile)
      data.SetInstanceID((fileID == 0 && pathID == 0) ? 0 : LocalIdentifierToInstanceID(fileID, pathID));
    else
      data.SetInstanceID(fileID);
  }

  bool IsReading() const { return true; }
  bool IsWriting() const { return false; }
  bool IsRemapPPtrTransfer() const { return false; }
  uint32_t GetFlags() const { return m_Options; }

 private:
  // True when count elements needing at least minimumBytes fit in what is
  // left; otherwise reports the corruption (once) and answers false.
  bool CheckCount(int32_t count, uint64_t minimumBytes);

  // Replaces the contents by count bytes. A string without room for them
  // is built anew, which is leaner than growing it in place (the common
  // case: a freshly created object's empty string).
  template <class Container, class Element>
  static void AssignBytes(Container& data, const Element* bytes, size_t count) {
    if constexpr (std::is_same<Container, std::string>::value) {
      if (data.capacity() < count) {
        std::string(bytes, count).swap(data);
        return;
      }
    }
    data.assign(bytes, bytes + count);
  }

  // Only arrays of plain values are ever stored in a resource image.
  template <class Element>
  static constexpr bool kCanLieInResourceImage =
      std::is_trivially_copyable<Element>::value && !std::is_same<Element, bool>::value;

  // The stream holds "ri_size" (element count) and "ri_offset" (byte offset
  // into the selected image) instead of the elements.
  template <class Container>
  void TransferArrayFromResourceImage(Container& data);

  CacheReader m_Reader;
  ResourceImage* m_ResourceImage = nullptr;
  bool m_ResourceImageSelected = false;
  StreamedResource m_StreamedResource;
  ResourceImageGroup m_ResourceImages;
  uint32_t m_Options;
};

template <class Container>
void BinaryReadTransfer::TransferArrayFromResourceImage(Container& data) {
  typedef typename NonConstContainerValueType<Container>::value_type Element;
  ResourceImage* image = m_ResourceImage;
  m_ResourceImage = nullptr;
  m_ResourceImageSelected = false;
  int32_t count = 0;
  int32_t offset = 0;
  m_Reader.ReadValue(count);
  m_Reader.ReadValue(offset);
  data.clear();
  if (count < 0) {
    CheckCount(count, 0);
    return;
  }
  if (image != nullptr && image->IsStreaming()) {
    m_StreamedResource.path = image->GetPath();
    m_StreamedResource.offset = offset;
    m_StreamedResource.size = static_cast<int64_t>(count) * static_cast<int64_t>(sizeof(Element));
    return;
  }
  const void* bytes = m_Reader.GetResourceImageData(image, offset, static_cast<int64_t>(count) * sizeof(Element));
  if (bytes == nullptr || count == 0) return;
  // Copied, not referenced in place: the persistent manager closes a file's
  // images when the file is unloaded (right after a level load), while the
  // objects read from it live on.
  const Element* elements = static_cast<const Element*>(bytes);
  data.assign(elements, elements + count);
}
