#pragma once
// Hand-made serialized files of every format version the reader accepts, for
// the tests that need layouts the tool writer never produces (old versions,
// big-endian metadata, 8-byte path ids, broken fields), and helpers to open
// any byte vector as an in-memory serialized file.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Serialize/SerializedFile.h"

struct TestFileObject {
  int64_t pathID = 0;
  uint32_t byteStart = 0;  // as stored: relative to the data offset (version 9)
  uint32_t byteSize = 0;
  int32_t typeID = 0;
  uint16_t classID = 0;
  uint16_t destroyed = 0;
};

struct TestFileExternal {
  std::string auxiliary;
  uint32_t guid[4] = {0, 0, 0, 0};
  int32_t type = 0;
  std::string pathName;
};

struct TestFileLayout {
  uint32_t version = 9;
  bool bigEndian = false;
  bool longPathIDs = false;
  std::string engineVersion = "3.4.1f5";
  int32_t buildTarget = 9;
  uint32_t typeTreeCount = 0;
  std::vector<TestFileObject> objects;
  std::vector<TestFileExternal> externals;
  std::string trailing;
  // Version 9: the object area that follows the metadata (at the data
  // offset, which is the metadata end rounded up to 16). Older versions: the
  // bytes between the header and the metadata (byte starts count from the
  // file start, so the first object byte is at 20).
  std::vector<uint8_t> objectData;
};

// Only the metadata block, field by field as the reader expects it (for version 9
// without the endianness byte; for older versions with it first).
std::vector<uint8_t> BuildTestMetadata(const TestFileLayout& layout);
// The complete file.
std::vector<uint8_t> BuildTestFile(const TestFileLayout& layout);
// The data offset BuildTestFile uses for a version 9 file.
uint32_t TestFileDataOffset(const TestFileLayout& layout);

// Big-endian word access for patching headers.
void PutBigEndian32(std::vector<uint8_t>& bytes, size_t at, uint32_t value);
uint32_t GetBigEndian32(const std::vector<uint8_t>& bytes, size_t at);
void PutLittleEndian32(std::vector<uint8_t>& bytes, size_t at, uint32_t value);

// The bytes held in 100 KB blocks, as a downloaded stream holds them.
class MemoryBlocks {
 public:
  explicit MemoryBlocks(const std::vector<uint8_t>& bytes);
  uint8_t** Blocks() { return m_Pointers.data(); }
  size_t Size() const { return m_Size; }

 private:
  std::vector<std::unique_ptr<uint8_t[]>> m_Storage;
  std::vector<uint8_t*> m_Pointers;
  size_t m_Size;
};

// A serialized file opened over a copy of bytes held in memory blocks.
struct MemoryFile {
  explicit MemoryFile(const std::vector<uint8_t>& bytes, uint32_t options = 0, size_t baseOffset = 0);
  MemoryBlocks blocks;
  SerializedFile file;
  bool opened;
};
