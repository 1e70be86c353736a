#pragma once
// The engine's file access: File (a C stream with a tracked position),
// whole-file helpers, directory queries, listing, creation and deletion. All
// paths use "/"; a relative path is resolved against the base folder first.
// Failures return false (or 0); only the ones noted below are reported.
#include <cstdio>
#include <set>
#include <string>

class File {
 public:
  // Open modes.
  enum { kReadPermission = 0, kWritePermission = 1, kReadWritePermission = 2, kAppendPermission = 3 };
  // Open flags.
  enum { kSilentReturnOnOpenFail = 1 << 0, kRetryOnOpenFail = 1 << 1 };
  // Lock modes (flock's values).
  enum { kSharedLock = 1, kExclusiveLock = 2, kUnlock = 8 };

  File();
  // Closes a file left open.
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Closes any open file first. Mode 0 reads ("rb"), 1 writes and truncates
  // ("wb"), 2 reads and writes ("r+b"), 3 appends ("ab", the position then
  // starts at the end). With kRetryOnOpenFail up to 5 attempts 0.2 s apart.
  // Reports "Failed to open file at path: " unless kSilentReturnOnOpenFail.
  bool Open(const std::string& path, int mode, int flags = 0);
  // Always true; a failing close is reported.
  bool Close();
  // Bytes read at position: fewer than size at the end of the file, 0 on a
  // failed seek or read (the position then becomes -1).
  int Read(int position, void* buffer, int size);
  // Writes all of data at position; false on a failed seek or write (the
  // position then becomes -1).
  bool Write(int position, const void* data, int size);
  // Writes all of data at the current position; false when it could not,
  // leaving the position unchanged.
  bool Write(const void* data, int size);
  // Advisory whole-file lock (kSharedLock, kExclusiveLock or kUnlock); with
  // block false a lock held elsewhere refuses at once. True when granted.
  bool Lock(int lockMode, bool block);

  int GetPosition() const { return m_Position; }
  const std::string& GetPath() const { return m_Path; }
  bool IsOpen() const { return m_File != nullptr; }

 private:
  enum LastOperation { kNoOperation, kReadOperation, kWriteOperation };
  bool SeekForOperation(int position, LastOperation operation);

  int m_Position;
  std::string m_Path;
  FILE* m_File;
  // C streams need a seek between a read and a following write (and back).
  LastOperation m_LastOperation;
};

bool IsAbsolutePath(const std::string& path);
// path when absolute, else the base folder joined with path.
std::string MakeAbsolutePath(const std::string& path);
const std::string& GetBaseFolder();
// Set once at start-up, before other threads use files.
void SetBaseFolder(const std::string& path);

// 0 when the file cannot be opened.
int GetFileLength(const std::string& path);
// The whole file into *result; false (and an empty *result) when it cannot
// be read completely.
bool ReadStringFromFile(std::string* result, const std::string& path);
// True when the file holds at least size bytes and they were read from its
// start into buffer.
bool ReadFromFile(const std::string& path, void* buffer, int size);
// Creates or truncates the file; a failure to open it is reported.
bool WriteBytesToFile(const void* data, int size, const std::string& path);

bool IsFileCreated(const std::string& path);
bool IsDirectoryCreated(const std::string& path);
// False when a regular file of that name exists; true when the directory
// exists or was made (0755).
bool CreateDirectory(const std::string& path);
// Creates the missing folders along the path, outermost first.
bool CreateDirectoryRecursive(const std::string& path);
// Deletes a file, or a folder with everything in it. Symbolic links are
// removed, never followed. False when anything could not be deleted.
bool DeleteFileOrDirectory(const std::string& path);
// Inserts path joined with each entry name into *contents, leaving out
// names that are empty, start with ".", are "cvs" in any case, end with "~"
// or end with ".tmp" in any case. False when the folder cannot be opened.
bool GetFolderContents(const std::string& path, std::set<std::string>& contents);
// A file is in use when it cannot be opened (reported) or an exclusive lock
// on it is refused; a folder when anything listed in it is. Symbolic links
// inside a folder are not followed into folders.
bool IsFileOrDirectoryInUse(const std::string& path);
