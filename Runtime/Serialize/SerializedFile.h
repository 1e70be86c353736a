#pragma once
// SerializedFile: the in-memory record of one serialized file (global
// managers, levels, shared assets, built-in resources, bundles). Opening
// parses the big-endian header and the metadata (object table, externals);
// objects are then read one at a time, on request, into live objects. The
// persistent manager owns these records and calls them under its lock; a
// record has no lock of its own. Nothing is ever written back.
//
// Layout (positions relative to the file's start inside its container):
//   header, 20 bytes, big-endian: metadata size, file size, format version,
//   data offset (version 9), endianness byte (version 9), 3 reserved bytes.
//   Version 9: metadata at 20; object byte starts relative to the data offset.
//   Versions 0, 2..8: metadata is the file's last bytes, its first byte the
//   endianness; object byte starts relative to the file start.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Serialize/CacheReader.h"
#include "Runtime/Serialize/ResourceImage.h"
#include "Runtime/Utilities/GUID.h"

class CacheBase;
class Object;

enum SerializedFileOptions : uint32_t {
  // Added to every option word on initialisation; files opened from memory
  // are given it alone.
  kSerializedFileAlwaysSet = 0x100,
  // Sets the endianness byte on initialisation (the header, when read, decides again).
  kSerializedFileBigEndian = 0x200,
  // Skips the engine-version check and hides every object read from the file
  // (the built-in resources).
  kSerializedFileHidden = 0x1000000,
};

// One row of the object table. byteStart is absolute within the file.
struct ObjectEntry {
  int32_t pathID = 0;
  int32_t byteStart = 0;
  int32_t byteSize = 0;
  int32_t typeID = 0;
  int16_t classID = 0;
  uint16_t destroyed = 0;
};

// Another file that this file's references name by file id (1-based).
struct FileIdentifier {
  std::string pathName;
  int32_t type = 0;
  GUID guid;
  std::string auxiliary;
};

// What the header and metadata said; kept for tools that describe files.
struct SerializedFileHeaderInfo {
  uint32_t metadataSize = 0;
  uint32_t fileSize = 0;
  uint32_t formatVersion = 0;
  uint32_t dataOffset = 0;
  uint32_t typeTreeCount = 0;
  bool longPathIDs = false;
  std::string engineVersion;  // as read; empty before version 7
};

class SerializedFile {
 public:
  // The one engine version and build target that objects are read from;
  // the tools write them too.
  static constexpr const char* kEngineVersion = "3.4.1f5";
  static constexpr int kBuildTarget = 9;
  // The header's size, and the newest format version: metadata right after
  // the header, object byte starts relative to the data offset.
  static constexpr uint32_t kHeaderSize = 20;
  static constexpr uint32_t kFormatVersion = 9;

  SerializedFile();
  // Deletes the cache, which releases its blocks and its file handle.
  ~SerializedFile();
  SerializedFile(const SerializedFile&) = delete;
  SerializedFile& operator=(const SerializedFile&) = delete;

  // Opens the file at path through a block cache (blockSize bytes per block,
  // at most blockCount blocks kept). False when the header or metadata is not
  // acceptable; the record is then to be destroyed.
  bool InitializeFromFile(const std::string& path, const ResourceImageGroup& resourceImages, int blockSize,
                          int blockCount, uint32_t options);
  // Opens a file held in 100 KB memory blocks (owned by the caller, which keeps
  // them alive as long as the record), starting baseOffset bytes into them.
  bool InitializeFromMemory(const std::string& path, uint8_t** blocks, size_t totalSize,
                            size_t baseOffset, uint32_t options);
  // Sets the version and options; with a cache present, parses the header.
  bool Init(uint32_t options);

  // Reads the object stored under pathID. With no object given, one is
  // created (the entry's class, instanceID, mode) and returned in object; the
  // caller owns it. Absent and destroyed entries leave everything untouched.
  // Failures (class cannot be produced, size mismatch) are reported.
  void ReadObject(int pathID, int instanceID, ObjectCreationMode mode, bool isPersistent, bool* didTypeTreeChange,
                  Object*& object);

  bool IsObjectAvailable(int pathID) const;
  // The entry's class id; -1 for a path id not in the table.
  int GetObjectClassID(int pathID) const;
  // Appends, in table order, the path ids that are not destroyed and whose
  // class can be produced.
  void ListObjectPathIDs(std::vector<int>& out) const;
  // True when the entry existed; otherwise a destroyed entry is inserted.
  bool MarkObjectDestroyed(int pathID);
  // The last entry's path id, 0 for an empty table.
  int GetHighestPathID() const;

  void AddExternal(const FileIdentifier& external) { m_Externals.push_back(external); }
  const std::vector<FileIdentifier>& GetExternals() const { return m_Externals; }
  std::vector<FileIdentifier>& GetExternals() { return m_Externals; }
  int GetBuildTarget() const { return m_BuildTarget; }
  CacheBase* GetCache() const { return m_Cache.get(); }
  const std::vector<ObjectEntry>& GetObjects() const { return m_Objects; }
  const std::string& GetTrailingString() const { return m_TrailingString; }
  uint32_t GetOptions() const { return m_Options; }
  size_t GetBaseOffset() const { return m_BaseOffset; }
  bool IsBigEndian() const { return m_Endianness != 0; }
  bool IsModified() const { return m_Modified; }
  bool IsMemoryFile() const { return m_IsMemoryFile; }
  const SerializedFileHeaderInfo& GetHeaderInfo() const { return m_HeaderInfo; }
  // Why the last open failed (empty after success). Header and table failures
  // are not reported as messages; tools that describe files show this text.
  const std::string& GetOpenFailure() const { return m_OpenFailure; }

 private:
  bool ReadHeader();
  bool ReadMetadata(uint32_t version, uint32_t dataOffset, const uint8_t* data, size_t size, uint64_t objectLimit);
  // Both report why the file cannot be read here and fail the open.
  bool CheckBuildTarget();
  bool CheckEngineVersion(const std::string& fileVersion, uint32_t typeTreeCount);
  bool FailOpen(const std::string& reason);
  // Loaders read a file's objects mostly in table order, so the entry after
  // the one read last is tried before searching.
  const ObjectEntry* FindEntry(int pathID) const;
  // FindEntry for reading: the entry found becomes the one read last.
  const ObjectEntry* FindEntryToRead(int pathID);

  std::string m_WritingVersion;
  size_t m_BaseOffset = 0;
  std::string m_TrailingString;
  std::vector<ObjectEntry> m_Objects;  // ascending path id, searched by binary search
  size_t m_NextEntryToRead = 0;        // index after the entry read last (a hint only)
  bool m_EntriesAscending = false;     // path ids strictly ascending (kept so by MarkObjectDestroyed)
  uint8_t m_Endianness = 0;
  bool m_Modified = false;
  bool m_IsMemoryFile = false;
  uint32_t m_Options = 0;
  int m_BuildTarget = -2;
  std::vector<FileIdentifier> m_Externals;
  std::unique_ptr<CacheBase> m_Cache;
  // The block the last object read ended in, still pinned for the next one
  // (objects are read in file order, many to a block). Declared after the
  // cache so that it is released first; released as well before the cache
  // is replaced.
  CacheBlockPin m_HeldBlock;
  ResourceImageGroup m_ResourceImages;
  SerializedFileHeaderInfo m_HeaderInfo;
  std::string m_OpenFailure;
};
