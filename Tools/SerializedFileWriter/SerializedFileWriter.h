#pragma once
// Writes serialized files in the one form the player reads: the newest
// format version, little-endian metadata and objects, the engine version and
// build target that SerializedFile accepts, no type trees, 4-byte path ids.
// The tools and the test fixtures use it; the player itself never writes
// serialized files.
//
// Layout written:
//   [0, 20)                 header (big-endian words)
//   [20, 20 + metadata)     metadata
//   [data offset, ...)      object bytes, in ascending path-id order
// The data offset is the end of the metadata rounded up to 16; every object
// starts at a multiple of 8 from the data offset (zero padding between
// objects, none after the last one). Object bytes are aligned relative to the
// stream start when read, so a multiple of 4 keeps in-object alignment equal
// to what WriteObjectToVector produced.
#include <cstdint>
#include <string>
#include <vector>

struct SerializedFileWriterExternal {
  std::string auxiliary;
  uint32_t guid[4] = {0, 0, 0, 0};
  int32_t type = 0;
  std::string pathName;
};

class SerializedFileWriter {
 public:
  static constexpr uint32_t kDataOffsetAlignment = 16;
  static constexpr uint32_t kObjectAlignment = 8;

  // Adds one object's bytes. False (and nothing added) when the path id is
  // already used.
  bool AddObject(int32_t pathID, int16_t classID, int32_t typeID, std::vector<uint8_t> bytes);
  bool HasObject(int32_t pathID) const;
  // Externals get file ids 1, 2, ... in the order added.
  void AddExternal(const SerializedFileWriterExternal& external);
  void SetTrailingString(const std::string& text) { m_TrailingString = text; }

  // The complete file. False with a reason when it cannot be represented
  // (more than 2 GB of data).
  bool Write(std::vector<uint8_t>& out, std::string* error = nullptr) const;
  // Write, then store the bytes at path. False with a reason on failure.
  bool WriteToFile(const std::string& path, std::string* error = nullptr) const;

 private:
  struct Object {
    int32_t pathID;
    int16_t classID;
    int32_t typeID;
    std::vector<uint8_t> bytes;
  };
  std::vector<Object> m_Objects;  // ascending path id
  std::vector<SerializedFileWriterExternal> m_Externals;
  std::string m_TrailingString;
};
