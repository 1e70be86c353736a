#include "Runtime/Serialize/SerializedFile.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Serialize/TransferMetaFlags.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/CacheBase.h"
#include "Runtime/Serialize/CacheReader.h"
#include "Runtime/Serialize/FileCacher.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the readers take stored values in the engine's byte order");

namespace {

constexpr int kAllHideFlags = 15;

uint32_t BigEndian32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// Bounds-checked reading of the metadata block: a read that would pass the
// end fails and leaves the cursor where it was.
class MetadataCursor {
 public:
  MetadataCursor(const uint8_t* data, size_t size, bool swap) : m_Cursor(data), m_End(data + size), m_Swap(swap) {}

  size_t Left() const { return static_cast<size_t>(m_End - m_Cursor); }

  // The values are stored in the file's byte order; the engine's own is
  // little-endian (the object readers copy values as they lie), so only a
  // big-endian file is swapped. A large file's object table has hundreds of
  // thousands of rows, hence single loads rather than byte loops.
  bool Read16(uint16_t& value) {
    if (Left() < 2) return false;
    std::memcpy(&value, m_Cursor, 2);
    if (m_Swap) value = __builtin_bswap16(value);
    m_Cursor += 2;
    return true;
  }
  bool Read32(uint32_t& value) {
    if (Left() < 4) return false;
    std::memcpy(&value, m_Cursor, 4);
    if (m_Swap) value = __builtin_bswap32(value);
    m_Cursor += 4;
    return true;
  }
  bool Read64(uint64_t& value) {
    if (Left() < 8) return false;
    std::memcpy(&value, m_Cursor, 8);
    if (m_Swap) value = __builtin_bswap64(value);
    m_Cursor += 8;
    return true;
  }
  // Up to the NUL or the end of the block; the cursor moves past the NUL.
  void ReadString(std::string& text) {
    if (Left() == 0) {
      text.clear();
      return;
    }
    const uint8_t* nul = static_cast<const uint8_t*>(std::memchr(m_Cursor, 0, Left()));
    const uint8_t* stop = nul ? nul : m_End;
    text.assign(reinterpret_cast<const char*>(m_Cursor), static_cast<size_t>(stop - m_Cursor));
    m_Cursor = nul ? nul + 1 : m_End;
  }

 private:
  const uint8_t* m_Cursor;
  const uint8_t* m_End;
  bool m_Swap;
};

constexpr const char* kTooShort = "metadata block too short for its fields";

// The object table: a count, then one row per object. Null when every row is
// accepted, else why the table is not.
const char* ReadObjectTable(MetadataCursor& cursor, bool longPathIDs, uint32_t dataOffset, uint64_t objectLimit,
                            std::vector<ObjectEntry>& objects) {
  uint32_t objectCount = 0;
  if (!cursor.Read32(objectCount)) return kTooShort;
  // path id (4 or 8), byte start, byte size, type id (4 each), class id and destroyed flag (2 each)
  const size_t entrySize = longPathIDs ? 24 : 20;
  if (objectCount > cursor.Left() / entrySize) return "object count exceeds the metadata block";
  objects.clear();
  objects.reserve(objectCount);
  for (uint32_t i = 0; i < objectCount; ++i) {
    uint32_t pathID32 = 0, byteStart = 0, byteSize = 0, typeID = 0;
    uint16_t classID = 0, destroyed = 0;
    if (longPathIDs) {
      uint64_t pathID64 = 0;
      cursor.Read64(pathID64);
      pathID32 = static_cast<uint32_t>(pathID64);
    } else {
      cursor.Read32(pathID32);
    }
    // The count check above guarantees these bytes are present.
    cursor.Read32(byteStart);
    cursor.Read32(byteSize);
    cursor.Read32(typeID);
    cursor.Read16(classID);
    cursor.Read16(destroyed);

    const int64_t start = int64_t(static_cast<int32_t>(byteStart)) + int64_t(dataOffset);
    const int64_t length = static_cast<int32_t>(byteSize);
    if (start < 0 || start > INT32_MAX) return "object byte start is negative or overflows";
    if (length < 0) return "object byte size is negative";
    if (start + length > INT32_MAX) return "object byte start + size overflows";
    if (uint64_t(start + length) > objectLimit) return "object data lies beyond the object area";

    ObjectEntry entry;
    entry.pathID = static_cast<int32_t>(pathID32);
    entry.byteStart = static_cast<int32_t>(start);
    entry.byteSize = static_cast<int32_t>(length);
    entry.typeID = static_cast<int32_t>(typeID);
    entry.classID = static_cast<int16_t>(classID);
    entry.destroyed = destroyed;
    objects.push_back(entry);
  }
  return nullptr;
}

// The table of other files: a count, then per file the path (version < 5);
// GUID, type and path (version 5); an auxiliary string before them (version
// 6 and later). Null when read, else why not.
const char* ReadExternals(MetadataCursor& cursor, uint32_t version, std::vector<FileIdentifier>& externals) {
  uint32_t externalCount = 0;
  if (!cursor.Read32(externalCount)) return kTooShort;
  // The smallest external of each version: its strings empty.
  const size_t minimumExternal = version < 5 ? 1 : (version == 5 ? 21 : 22);
  if (externalCount > cursor.Left() / minimumExternal) return "external count exceeds the metadata block";
  externals.assign(externalCount, FileIdentifier());
  for (FileIdentifier& external : externals) {
    if (version >= 6) cursor.ReadString(external.auxiliary);
    if (version >= 5) {
      for (uint32_t& word : external.guid.data)
        if (!cursor.Read32(word)) return kTooShort;
      uint32_t type = 0;
      if (!cursor.Read32(type)) return kTooShort;
      external.type = static_cast<int32_t>(type);
    }
    if (cursor.Left() == 0) return kTooShort;
    cursor.ReadString(external.pathName);
  }
  return nullptr;
}

}  // namespace

SerializedFile::SerializedFile() = default;

SerializedFile::~SerializedFile() = default;

bool SerializedFile::FailOpen(const std::string& reason) {
  m_OpenFailure = reason;
  return false;
}

bool SerializedFile::InitializeFromFile(const std::string& path, const ResourceImageGroup& resourceImages,
                                        int blockSize, int blockCount, uint32_t options) {
  m_HeldBlock.Release();
  m_Cache.reset(new FileCacherRead(path, blockSize, blockCount));
  m_ResourceImages = resourceImages;
  return Init(options);
}

bool SerializedFile::InitializeFromMemory(const std::string& path, uint8_t** blocks,
                                          size_t totalSize, size_t baseOffset, uint32_t options) {
  (void)path;
  m_HeldBlock.Release();
  m_Cache.reset(new MemoryCacherReadBlocks(blocks, totalSize));
  m_IsMemoryFile = true;
  m_BaseOffset = baseOffset;
  return Init(options);
}

bool SerializedFile::Init(uint32_t options) {
  m_WritingVersion = kEngineVersion;
  m_Endianness = (options & kSerializedFileBigEndian) ? 1 : 0;
  m_Options = options | kSerializedFileAlwaysSet;
  m_OpenFailure.clear();
  if (m_Cache) return ReadHeader();
  return true;
}

bool SerializedFile::ReadHeader() {
  const uint64_t containerLength = m_Cache->GetStreamLength();
  if (containerLength < kHeaderSize || containerLength - kHeaderSize < m_BaseOffset)
    return FailOpen("file shorter than the 20-byte header");

  uint8_t header[kHeaderSize];
  if (!ReadThroughBlocks(*m_Cache, header, m_BaseOffset, kHeaderSize)) return FailOpen("header could not be read");
  const uint32_t metadataSize = BigEndian32(header + 0);
  const uint32_t fileSize = BigEndian32(header + 4);
  const uint32_t version = BigEndian32(header + 8);
  uint32_t dataOffset = BigEndian32(header + 12);

  m_HeaderInfo = SerializedFileHeaderInfo();
  m_HeaderInfo.metadataSize = metadataSize;
  m_HeaderInfo.fileSize = fileSize;
  m_HeaderInfo.formatVersion = version;

  if (metadataSize == 0xFFFFFFFFu) return FailOpen("metadata size is 0xFFFFFFFF");
  if (version == 1 || version > kFormatVersion) return FailOpen("unsupported format version");
  if (uint64_t(fileSize) + m_BaseOffset != containerLength)
    return FailOpen("header file size does not match the container length");

  uint64_t metadataStart;
  uint64_t objectLimit;
  if (version == kFormatVersion) {
    if (dataOffset > fileSize) return FailOpen("data offset beyond the file size");
    // The metadata must lie between the header and the file's end.
    // The container check above makes fileSize >= 20.
    if (metadataSize > fileSize - kHeaderSize) return FailOpen("metadata size exceeds the file size");
    m_Endianness = header[16];
    metadataStart = kHeaderSize;
    objectLimit = fileSize;
  } else {
    if (metadataSize == 0) return FailOpen("metadata size is 0");
    if (metadataSize > fileSize) return FailOpen("metadata size exceeds the file size");
    const uint64_t start = fileSize - metadataSize;
    if (!ReadThroughBlocks(*m_Cache, &m_Endianness, m_BaseOffset + start, 1))
      return FailOpen("metadata could not be read");
    metadataStart = start + 1;
    objectLimit = start;
    dataOffset = 0;
  }
  m_HeaderInfo.dataOffset = dataOffset;
  if (m_Endianness > 1) return FailOpen("endianness byte is neither 0 nor 1");

  const size_t metadataLength = version == kFormatVersion ? metadataSize : metadataSize - 1;
  // Bounded by the container's real length (checked above), never by a count.
  // Read in one piece past the block cache, into storage that is not cleared
  // first: the metadata of a large file (its object table) runs to megabytes
  // and is read once.
  std::unique_ptr<uint8_t[]> metadata(new uint8_t[metadataLength != 0 ? metadataLength : 1]);
  if (metadataLength != 0 && !m_Cache->ReadDirect(metadata.get(), m_BaseOffset + metadataStart, metadataLength))
    return FailOpen("metadata could not be read");
  return ReadMetadata(version, dataOffset, metadata.get(), metadataLength, objectLimit);
}

bool SerializedFile::ReadMetadata(uint32_t version, uint32_t dataOffset, const uint8_t* data, size_t size,
                                  uint64_t objectLimit) {
  MetadataCursor cursor(data, size, m_Endianness != 0);

  std::string fileVersion;
  if (version >= 7) cursor.ReadString(fileVersion);
  m_HeaderInfo.engineVersion = fileVersion;

  if (version >= 8) {
    uint32_t target = 0;
    if (!cursor.Read32(target)) return FailOpen(kTooShort);
    m_BuildTarget = static_cast<int32_t>(target);
    if (!CheckBuildTarget()) return false;
  }

  uint32_t typeTreeCount = 0;
  if (!cursor.Read32(typeTreeCount)) return FailOpen(kTooShort);
  m_HeaderInfo.typeTreeCount = typeTreeCount;
  if (typeTreeCount != 0)
    ErrorString("Serialized file contains typetree's but the target can't use them. Will ignore typetrees.");

  uint32_t longPathIDs = 0;
  if (version >= 7 && !cursor.Read32(longPathIDs)) return FailOpen(kTooShort);
  m_HeaderInfo.longPathIDs = longPathIDs != 0;

  if (const char* failure = ReadObjectTable(cursor, longPathIDs != 0, dataOffset, objectLimit, m_Objects))
    return FailOpen(failure);
  m_EntriesAscending = std::adjacent_find(m_Objects.begin(), m_Objects.end(),
                                          [](const ObjectEntry& a, const ObjectEntry& b) {
                                            return a.pathID >= b.pathID;
                                          }) == m_Objects.end();
  if (!CheckEngineVersion(fileVersion, typeTreeCount)) return false;
  if (const char* failure = ReadExternals(cursor, version, m_Externals)) return FailOpen(failure);

  if (version >= 5) cursor.ReadString(m_TrailingString);
  return true;
}

bool SerializedFile::CheckBuildTarget() {
  if (m_BuildTarget == kBuildTarget) return true;
  ErrorString(Format("The file can not be loaded because it was created for another build target that is not "
                     "compatible with this platform.\nPlease make sure to build asset bundles using the build target "
                     "platform that it is used by.\nFile's Build target is: %d\n",
                     m_BuildTarget));
  return FailOpen(Format("build target is not %d", kBuildTarget));
}

bool SerializedFile::CheckEngineVersion(const std::string& fileVersion, uint32_t typeTreeCount) {
  // Only objects read without type trees depend on the version; the hidden
  // files (the built-in resources) are never held to it.
  if (m_Objects.empty() || typeTreeCount != 0 || (m_Options & kSerializedFileHidden) != 0 ||
      fileVersion == kEngineVersion)
    return true;
  const std::string name = m_Cache ? m_Cache->GetStreamName() : std::string();
  ErrorString(Format("Invalid serialized file version. File: \"%s\". Expected version: %s. Actual version: %s.",
                     name.c_str(), kEngineVersion, fileVersion.c_str()));
  return FailOpen(std::string("engine version is not ") + kEngineVersion);
}

const ObjectEntry* SerializedFile::FindEntry(int pathID) const {
  // Loaders ask about the object they are about to read, which is mostly
  // the one after the object read last; in a strictly ascending table that
  // entry is the one the search would find.
  if (m_EntriesAscending && m_NextEntryToRead < m_Objects.size() && m_Objects[m_NextEntryToRead].pathID == pathID)
    return &m_Objects[m_NextEntryToRead];
  auto it = std::lower_bound(m_Objects.begin(), m_Objects.end(), pathID,
                             [](const ObjectEntry& entry, int id) { return entry.pathID < id; });
  return it != m_Objects.end() && it->pathID == pathID ? &*it : nullptr;
}

const ObjectEntry* SerializedFile::FindEntryToRead(int pathID) {
  // Only in a strictly ascending table is the entry found this way the one
  // the search finds.
  const ObjectEntry* entry = FindEntry(pathID);
  if (entry) m_NextEntryToRead = static_cast<size_t>(entry - m_Objects.data()) + 1;
  return entry;
}

void SerializedFile::ReadObject(int pathID, int instanceID, ObjectCreationMode mode, bool isPersistent,
                                bool* didTypeTreeChange, Object*& object) {
  const ObjectEntry* entry = FindEntryToRead(pathID);
  if (!entry || entry->destroyed != 0) return;

  if (!object) {
    object = Object::CreateInstance(entry->classID, instanceID, nullptr, mode);
    if (!object) {
      ErrorString(Format("Could not produce class with ID %i", int(entry->classID)));
      return;
    }
  }

  uint32_t readOptions = m_Options | kReadWriteFromSerializedFile;
  if (m_Endianness != 0) readOptions |= kSwapEndianess;
  if (mode == kCreateObjectFromNonMainThread) readOptions |= kThreadedSerialization;

  object->SetIsPersistent(isPersistent);

  const size_t start = m_BaseOffset + static_cast<size_t>(entry->byteStart);
  BinaryReadTransfer transfer(readOptions);
  transfer.SetCache(*m_Cache, start, static_cast<size_t>(entry->byteSize), m_BaseOffset, &m_HeldBlock);
  if (m_Endianness == 0) {
    transfer.SetResourceImageGroup(m_ResourceImages);
    object->TransferRead(transfer);
  } else {
    object->TransferSwappedRead(transfer);
  }
  const size_t end = transfer.EndReading(&m_HeldBlock);
  const int64_t bytesRead = int64_t(end) - int64_t(start);
  if (bytesRead != entry->byteSize) {
    if (entry->classID == ClassID(MonoBehaviour))
      ErrorString(Format("A script behaviour has a different serialization layout when loading. (Read %d bytes but "
                         "expected %d bytes)\nDid you #ifdef KORVO_EDITOR a section of your serialized properties in "
                         "any of your scripts?",
                         int(bytesRead), int(entry->byteSize)));
    else
      ErrorString(Format("Mismatched serialization in the builtin class '%s'. (Read %d bytes but expected %d bytes)",
                         Object::ClassIDToString(entry->classID).c_str(), int(bytesRead), int(entry->byteSize)));
  }

  if (didTypeTreeChange) *didTypeTreeChange = false;
  if (m_Options & kSerializedFileHidden) object->SetHideFlags(kAllHideFlags);
}

bool SerializedFile::IsObjectAvailable(int pathID) const {
  const ObjectEntry* entry = FindEntry(pathID);
  return entry && entry->destroyed == 0;
}

int SerializedFile::GetObjectClassID(int pathID) const {
  const ObjectEntry* entry = FindEntry(pathID);
  return entry ? entry->classID : -1;
}

void SerializedFile::ListObjectPathIDs(std::vector<int>& out) const {
  out.reserve(out.size() + m_Objects.size());
  for (const ObjectEntry& entry : m_Objects) {
    if (entry.destroyed != 0) continue;
    const RTTI* rtti = Object::GetRTTI(entry.classID);
    if (rtti && rtti->factory) out.push_back(entry.pathID);
  }
}

bool SerializedFile::MarkObjectDestroyed(int pathID) {
  m_Modified = true;
  auto it = std::lower_bound(m_Objects.begin(), m_Objects.end(), pathID,
                             [](const ObjectEntry& entry, int id) { return entry.pathID < id; });
  if (it != m_Objects.end() && it->pathID == pathID) {
    it->destroyed = 1;
    return true;
  }
  ObjectEntry entry;
  entry.pathID = pathID;
  entry.destroyed = 1;
  m_Objects.insert(it, entry);
  return false;
}

int SerializedFile::GetHighestPathID() const { return m_Objects.empty() ? 0 : m_Objects.back().pathID; }
