/*
 * Builds byte images of serialized files from a TestFileLayout and opens byte vectors as in-memory
 * serialized files. BuildTestMetadata writes the metadata block, with each field gated on the
 * format version, and BuildTestFile wraps that block with a 20-byte header. The header's first
 * four words are the metadata size, file size, version and data offset, always big-endian. Version
 * 9 puts metadata right after the header and object data at the next 16-byte boundary; older
 * versions put object data after the header and metadata last. MemoryBlocks splits bytes into
 * zero-padded blocks, and MemoryFile opens a SerializedFile over them.
 */
#include "Tests/Serialize/SerializedFileTestFiles.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Tests/Support/ByteBuilder.h"

std::vector<uint8_t> BuildTestMetadata(const TestFileLayout& layout) {
  ByteBuilder out(layout.bigEndian ? ByteBuilder::kBigEndian : ByteBuilder::kLittleEndian);
  // Version 9 has no endianness byte here because BuildTestFile stores it at header byte 16
  // instead.
  if (layout.version < 9) out.Byte(layout.bigEndian ? 1 : 0);
  if (layout.version >= 7) out.CString(layout.engineVersion);
  if (layout.version >= 8) out.Word(static_cast<uint32_t>(layout.buildTarget), 4);
  out.Word(layout.typeTreeCount, 4);
  if (layout.version >= 7) out.Word(layout.longPathIDs ? 1 : 0, 4);
  out.Word(layout.objects.size(), 4);
  for (const TestFileObject& object : layout.objects) {
    // The width of each path ID follows longPathIDs for every version, even below 7, where the
    // flag itself is not written.
    out.Word(static_cast<uint64_t>(object.pathID), layout.longPathIDs ? 8 : 4);
    out.Word(object.byteStart, 4);
    out.Word(object.byteSize, 4);
    out.Word(static_cast<uint32_t>(object.typeID), 4);
    // Each object record is 20 bytes, or 24 with long path IDs.
    out.Word(object.classID, 2);
    out.Word(object.destroyed, 2);
  }
  out.Word(layout.externals.size(), 4);
  for (const TestFileExternal& external : layout.externals) {
    if (layout.version >= 6) out.CString(external.auxiliary);
    // From version 5 each external has four GUID words and a type; version 6 adds the auxiliary
    // string in front of them.
    if (layout.version >= 5) {
      for (uint32_t word : external.guid) out.Word(word, 4);
      out.Word(static_cast<uint32_t>(external.type), 4);
    }
    out.CString(external.pathName);
  }
  if (layout.version >= 5) out.CString(layout.trailing);
  return out.Bytes();
}

uint32_t TestFileDataOffset(const TestFileLayout& layout) {
  // Rebuilds the metadata to get its size, so the result matches what BuildTestFile lays out.
  // Example: 45 metadata bytes end at 65, and (65 + 15) / 16 * 16 gives 80.
  const size_t end = 20 + BuildTestMetadata(layout).size();
  return static_cast<uint32_t>((end + 15) / 16 * 16);
}

std::vector<uint8_t> BuildTestFile(const TestFileLayout& layout) {
  const std::vector<uint8_t> metadata = BuildTestMetadata(layout);
  std::vector<uint8_t> file(20, 0);
  uint32_t dataOffset = 0;
  // Older versions keep a data offset of 0 in the header.
  if (layout.version == 9) {
    dataOffset = TestFileDataOffset(layout);
    file.insert(file.end(), metadata.begin(), metadata.end());
    // Pads with zeros from the metadata end to the data offset.
    file.resize(dataOffset, 0);
    file.insert(file.end(), layout.objectData.begin(), layout.objectData.end());
    file[16] = layout.bigEndian ? 1 : 0;
  } else {
    file.insert(file.end(), layout.objectData.begin(), layout.objectData.end());
    file.insert(file.end(), metadata.begin(), metadata.end());
  }
  // The header words are written last because the file size is only final once all parts are in
  // place.
  PutBigEndian32(file, 0, static_cast<uint32_t>(metadata.size()));
  PutBigEndian32(file, 4, static_cast<uint32_t>(file.size()));
  PutBigEndian32(file, 8, layout.version);
  PutBigEndian32(file, 12, dataOffset);
  return file;
}

void PutBigEndian32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  // Writes the most significant byte first, so 0x01020304 becomes 01 02 03 04.
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

uint32_t GetBigEndian32(const std::vector<uint8_t>& bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value = (value << 8) | bytes[at + i];
  return value;
}

void PutLittleEndian32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  // Writes the least significant byte first, so 0x01020304 becomes 04 03 02 01.
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

MemoryBlocks::MemoryBlocks(const std::vector<uint8_t>& bytes) : m_Size(bytes.size()) {
  const size_t blockSize = MemoryCacherReadBlocks::kBlockSize;
  // Allocates at least one block, even for empty input. Example: 2.5 blocks' worth of bytes needs
  // 3 blocks, and the last one is half data, half zeros.
  const size_t count = std::max<size_t>(1, (bytes.size() + blockSize - 1) / blockSize);
  for (size_t i = 0; i < count; ++i) {
    // The trailing () zero-fills each block, so bytes past the end read as 0.
    m_Storage.emplace_back(new uint8_t[blockSize]());
    const size_t at = i * blockSize;
    if (at < bytes.size()) std::memcpy(m_Storage.back().get(), bytes.data() + at, std::min(blockSize, bytes.size() - at));
    // m_Storage owns the blocks, and m_Pointers holds the raw pointers the reader takes in the
    // same order.
    m_Pointers.push_back(m_Storage.back().get());
  }
}

// Member order matters here: blocks is built before opened's initializer hands its pointers and
// size to file.
MemoryFile::MemoryFile(const std::vector<uint8_t>& bytes, uint32_t options, size_t baseOffset)
    : blocks(bytes), opened(file.InitializeFromMemory("memory", blocks.Blocks(), blocks.Size(), baseOffset, options)) {}
