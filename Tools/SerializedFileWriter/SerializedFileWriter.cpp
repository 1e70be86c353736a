/*
 * Builds a serialized file in memory and then on disk. AddObject keeps objects sorted by path id
 * and refuses duplicates, and AddExternal appends file references. Write works in three steps: it
 * places each object's data first, then builds the metadata block, and only then emits the header.
 * The header is built last because it carries the final metadata size, file size and data offset.
 * WriteToFile runs Write and stores the result, so nothing is written to disk when layout fails.
 */
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "Runtime/Serialize/SerializedFile.h"

namespace {

// Only the header words use this big-endian form. Everything in the metadata goes through the
// little-endian helpers below.
void PutBigEndian32(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value >> 24));
  out.push_back(static_cast<uint8_t>(value >> 16));
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value));
}

void PutLittle32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PutLittle16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void PutCString(std::vector<uint8_t>& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
}

// For example, RoundUp(13, 8) = 20 / 8 * 8 = 16, and RoundUp(16, 8) stays 16. The alignment must
// not be zero.
uint64_t RoundUp(uint64_t value, uint64_t alignment) { return (value + alignment - 1) / alignment * alignment; }

// Returns false so that callers can write `return Fail(...)`. When the caller passed no error
// string, only the false remains.
bool Fail(std::string* error, const std::string& reason) {
  if (error) *error = reason;
  return false;
}

}  // namespace

bool SerializedFileWriter::AddObject(int32_t pathID, int16_t classID, int32_t typeID, std::vector<uint8_t> bytes) {
  // Binary search for the first object whose path id is not below pathID. It relies on m_Objects
  // staying sorted, which holds because inserting at this position is the only way objects are
  // added.
  auto it = std::lower_bound(m_Objects.begin(), m_Objects.end(), pathID,
                             [](const Object& o, int32_t id) { return o.pathID < id; });
  // On a duplicate path id the moved-in bytes are simply dropped with the parameter, and m_Objects
  // is left unchanged.
  if (it != m_Objects.end() && it->pathID == pathID) return false;
  m_Objects.insert(it, Object{pathID, classID, typeID, std::move(bytes)});
  return true;
}

bool SerializedFileWriter::HasObject(int32_t pathID) const {
  auto it = std::lower_bound(m_Objects.begin(), m_Objects.end(), pathID,
                             [](const Object& o, int32_t id) { return o.pathID < id; });
  return it != m_Objects.end() && it->pathID == pathID;
}

void SerializedFileWriter::AddExternal(const SerializedFileWriterExternal& external) {
  m_Externals.push_back(external);
}

bool SerializedFileWriter::Write(std::vector<uint8_t>& out, std::string* error) const {
  // Every offset and size is checked against this limit before it is narrowed to a 32-bit field.
  constexpr uint64_t kLimit = std::numeric_limits<int32_t>::max();

  // Object placement relative to the data offset.
  std::vector<uint32_t> starts;
  starts.reserve(m_Objects.size());
  uint64_t dataSize = 0;
  for (const Object& object : m_Objects) {
    // Each object starts at the previous end rounded up to 8. For sizes 5 and 10 the starts are 0
    // and 8, and dataSize ends at 18, with no padding after the last object.
    const uint64_t start = RoundUp(dataSize, kObjectAlignment);
    starts.push_back(static_cast<uint32_t>(start));
    dataSize = start + object.bytes.size();
    // The check runs after each object, so the loop stops at the first object that passes the
    // limit.
    if (dataSize > kLimit) return Fail(error, "object data exceeds 2 GB");
  }

  std::vector<uint8_t> metadata;
  PutCString(metadata, SerializedFile::kEngineVersion);
  PutLittle32(metadata, static_cast<uint32_t>(SerializedFile::kBuildTarget));
  PutLittle32(metadata, 0);  // type-tree count
  PutLittle32(metadata, 0);  // 4-byte path ids
  // Each object entry below takes 20 bytes: path id, start relative to the data offset, size, type
  // id, class id, and a zero flag.
  PutLittle32(metadata, static_cast<uint32_t>(m_Objects.size()));
  for (size_t i = 0; i < m_Objects.size(); ++i) {
    const Object& object = m_Objects[i];
    PutLittle32(metadata, static_cast<uint32_t>(object.pathID));
    PutLittle32(metadata, starts[i]);
    PutLittle32(metadata, static_cast<uint32_t>(object.bytes.size()));
    PutLittle32(metadata, static_cast<uint32_t>(object.typeID));
    PutLittle16(metadata, static_cast<uint16_t>(object.classID));
    PutLittle16(metadata, 0);  // not destroyed
  }
  PutLittle32(metadata, static_cast<uint32_t>(m_Externals.size()));
  for (const SerializedFileWriterExternal& external : m_Externals) {
    PutCString(metadata, external.auxiliary);
    for (uint32_t word : external.guid) PutLittle32(metadata, word);
    PutLittle32(metadata, static_cast<uint32_t>(external.type));
    PutCString(metadata, external.pathName);
  }
  PutCString(metadata, m_TrailingString);

  // The header takes the first 20 bytes. With 93 bytes of metadata, 20 + 93 = 113 is rounded up to
  // a data offset of 128.
  const uint64_t dataOffset = RoundUp(SerializedFile::kHeaderSize + metadata.size(), kDataOffsetAlignment);
  const uint64_t fileSize = dataOffset + dataSize;
  if (fileSize > kLimit) return Fail(error, "serialized file exceeds 2 GB");

  out.clear();
  out.reserve(static_cast<size_t>(fileSize));
  // The header is five words: metadata size, total file size, format version, data offset, then
  // the endianness byte followed by three zero bytes.
  PutBigEndian32(out, static_cast<uint32_t>(metadata.size()));
  PutBigEndian32(out, static_cast<uint32_t>(fileSize));
  PutBigEndian32(out, SerializedFile::kFormatVersion);
  PutBigEndian32(out, static_cast<uint32_t>(dataOffset));
  out.push_back(0);  // little-endian
  out.insert(out.end(), 3, 0);
  out.insert(out.end(), metadata.begin(), metadata.end());
  // Fills the gap between the end of the metadata and the data offset with zeros.
  out.resize(static_cast<size_t>(dataOffset), 0);
  for (size_t i = 0; i < m_Objects.size(); ++i) {
    // The starts are ascending and each one is at or past the previous object's end, so this
    // resize only grows the buffer, zero-filling the padding between objects.
    out.resize(static_cast<size_t>(dataOffset + starts[i]), 0);
    out.insert(out.end(), m_Objects[i].bytes.begin(), m_Objects[i].bytes.end());
  }
  return true;
}

bool SerializedFileWriter::WriteToFile(const std::string& path, std::string* error) const {
  std::vector<uint8_t> bytes;
  if (!Write(bytes, error)) return false;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return Fail(error, "cannot open '" + path + "' for writing");
  const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // The close result is checked as well as fwrite's count, since buffered output can fail only
  // when the file is closed.
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) return Fail(error, "cannot write '" + path + "'");
  return true;
}
