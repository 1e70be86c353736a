#pragma once
// Bulk array data kept in a companion file beside a serialized file. A plain
// image holds the whole file in memory; a streaming image only names its
// file (streamed audio reads from it later by offset and size).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class ResourceImage {
 public:
  // Reads the whole file unless streaming. A file that cannot be read
  // completely is reported and the image keeps what was read.
  ResourceImage(const std::string& path, bool streaming);
  ResourceImage(const ResourceImage&) = delete;
  ResourceImage& operator=(const ResourceImage&) = delete;

  const uint8_t* GetData() const { return m_Data.get(); }
  size_t GetSize() const { return m_Size; }
  // Empty except for streaming images.
  const std::string& GetPath() const { return m_Path; }
  bool IsStreaming() const { return m_Streaming; }

 private:
  std::unique_ptr<uint8_t[]> m_Data;
  size_t m_Size = 0;
  std::string m_Path;
  bool m_Streaming = false;
};

// Where the bytes of an array stored in a streaming image lie, recorded by
// the reader for streaming later.
struct StreamedResource {
  std::string path;
  int64_t offset = 0;
  int64_t size = 0;  // bytes
};

enum ResourceImageSlot : int {
  kGPUResourceImage = 0,
  kResourceImage = 1,
  kStreamingResourceImage = 2,
  kResourceImageSlotCount = 3,
};

// The three companion images of one serialized file, each possibly absent;
// not owned by the group.
struct ResourceImageGroup {
  ResourceImage* resourceImages[kResourceImageSlotCount] = {nullptr, nullptr, nullptr};
};
