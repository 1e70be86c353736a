/*
 * Wraps C stdio streams in File objects that track their own position, so reads and writes seek
 * only when the requested offset or the transfer direction changes. Relative paths are resolved
 * against a process-wide base folder. The free functions stat, list, create and delete files and
 * folders with POSIX calls. Deletion and the in-use check walk folders recursively, and deletion
 * opens each entry relative to its parent's descriptor.
 */
#include "Runtime/Utilities/File.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "Runtime/Threads/CurrentThreadID.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

namespace {
// The engine's fixed source name and line for each report.
void ReportFileError(const std::string& message, int line) {
  ReportLogMessageString(message, 0, "Runtime/Utilities/File", line, kError);
}

// With kRetryOnOpenFail, Open tries up to five times with a 0.2 s sleep between attempts, so a
// failing open waits at most 0.8 s before it reports.
const int kOpenAttempts = 5;
const double kRetryDelaySeconds = 0.2;

// Empty until SetBaseFolder is called. As a function-local static it exists whenever it is first
// asked for.
std::string& BaseFolder() {
  static std::string baseFolder;
  return baseFolder;
}

const char* ModeString(int mode) {
  switch (mode) {
    case File::kReadPermission: return "rb";
    case File::kWritePermission: return "wb";
    case File::kReadWritePermission: return "r+b";
    case File::kAppendPermission: return "ab";
    default: return nullptr;
  }
}

bool EndsWithIgnoringCase(const std::string& s, const char* suffix) {
  const std::string::size_type length = std::strlen(suffix);
  return s.size() >= length && StrICmp(s.c_str() + s.size() - length, suffix) == 0;
}

// Names that start with a dot, end in a tilde, equal cvs or end in .tmp in any case are left out,
// so Notes.TMP and .git are never listed.
bool IsListed(const std::string& name) {
  if (name.empty() || name[0] == '.' || name.back() == '~') return false;
  if (StrICmp(name.c_str(), "cvs") == 0) return false;
  if (EndsWithIgnoringCase(name, ".tmp")) return false;
  return true;
}

// The length of an open regular file; -1 for anything else (a directory
// opens as a stream but reports no meaningful length).
long RegularFileLength(FILE* file) {
  struct stat st;
  if (fstat(fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  if (std::fseek(file, 0, SEEK_END) != 0) return -1;
  const long length = std::ftell(file);
  if (std::fseek(file, 0, SEEK_SET) != 0) return -1;
  return length;
}

// A read-only C stream of a resolved path, closed on scope exit.
struct ScopedStream {
  explicit ScopedStream(const std::string& path) : stream(std::fopen(MakeAbsolutePath(path).c_str(), "rb")) {}
  ~ScopedStream() {
    if (stream != nullptr) std::fclose(stream);
  }
  ScopedStream(const ScopedStream&) = delete;
  ScopedStream& operator=(const ScopedStream&) = delete;
  std::FILE* stream;
};

bool DeleteEntryAt(int directory, const char* name);

// Deletes everything inside the open folder; takes ownership of folder.
bool DeleteFolderContents(int folder) {
  // On success, the later closedir closes folder too; when fdopendir fails, the descriptor is
  // still ours to close.
  DIR* dir = fdopendir(folder);
  if (dir == nullptr) {
    close(folder);
    return false;
  }
  // Names are collected before anything is deleted, because POSIX leaves it unspecified whether
  // readdir returns entries removed during iteration.
  std::vector<std::string> names;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  bool success = true;
  for (const std::string& name : names) {
    // Stops at the first entry that cannot be removed, leaving the rest and the folder itself in
    // place.
    if (!DeleteEntryAt(dirfd(dir), name.c_str())) {
      success = false;
      break;
    }
  }
  closedir(dir);
  return success;
}

// Everything is looked at through lstat and opened relative to its parent
// with O_NOFOLLOW, so a symbolic link (also one swapped in meanwhile) is
// unlinked itself and the deletion never leaves the folder.
bool DeleteEntryAt(int directory, const char* name) {
  struct stat st;
  if (fstatat(directory, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (!S_ISDIR(st.st_mode)) return unlinkat(directory, name, 0) == 0;
  const int folder = openat(directory, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0) return false;
  if (!DeleteFolderContents(folder)) return false;
  return unlinkat(directory, name, AT_REMOVEDIR) == 0;
}

// A file that cannot be opened for reading counts as in use. Otherwise a non-blocking exclusive
// flock probes for another holder and is released at once, so only locks taken with flock are
// seen.
bool IsRegularFileInUse(const std::string& path) {
  File file;
  if (!file.Open(path, File::kReadPermission)) return true;
  const bool locked = file.Lock(File::kExclusiveLock, false);
  if (locked) file.Lock(File::kUnlock, false);
  file.Close();
  return !locked;
}

// Entries inside a folder are looked at without following links, so a
// link to a folder (and with it any link cycle) is never descended into.
bool IsInUse(const std::string& path, bool followLink) {
  const std::string resolved = MakeAbsolutePath(path);
  struct stat st;
  if ((followLink ? stat(resolved.c_str(), &st) : lstat(resolved.c_str(), &st)) != 0) return false;
  if (S_ISLNK(st.st_mode)) {
    struct stat target;
    // A link counts only when its target exists, is a regular file and is in use; links to folders
    // or to nothing are ignored.
    return stat(resolved.c_str(), &target) == 0 && S_ISREG(target.st_mode) && IsRegularFileInUse(path);
  }
  if (S_ISREG(st.st_mode)) return IsRegularFileInUse(path);
  if (S_ISDIR(st.st_mode)) {
    std::set<std::string> contents;
    GetFolderContents(path, contents);
    for (const std::string& entry : contents)
      if (IsInUse(entry, false)) return true;
  }
  return false;
}
}  // namespace

File::File() : m_Position(0), m_File(nullptr), m_LastOperation(kNoOperation) {}

File::~File() {
  if (m_File != nullptr) Close();
}

// Any stream already open is closed first. m_Path keeps the caller's unresolved path for messages.
bool File::Open(const std::string& path, int mode, int flags) {
  Close();
  m_Path = path;
  const std::string resolved = MakeAbsolutePath(path);
  const char* modeString = ModeString(mode);
  for (int attempt = 1; modeString != nullptr; ++attempt) {
    m_File = std::fopen(resolved.c_str(), modeString);
    m_Position = 0;
    m_LastOperation = kNoOperation;
    if (m_File != nullptr) {
      // In append mode the C library writes at the end regardless, so the recorded position starts
      // at the current length.
      if (mode == kAppendPermission) {
        std::fseek(m_File, 0, SEEK_END);
        m_Position = int(std::ftell(m_File));
      }
      return true;
    }
    if (!(flags & kRetryOnOpenFail) || attempt == kOpenAttempts) break;
    CurrentThread::Sleep(kRetryDelaySeconds);
  }
  if (!(flags & kSilentReturnOnOpenFail)) ReportFileError("Failed to open file at path: " + path, 281);
  return false;
}

bool File::Close() {
  if (m_File != nullptr) {
    if (std::fclose(m_File) != 0) ReportFileError("Closing file " + m_Path, 298);
  }
  m_File = nullptr;
  m_Path.clear();
  return true;
}

// C streams need a positioning call between a write and a following read, or the reverse, so a
// change of direction seeks even to the same offset. A failed seek sets m_Position to -1, which no
// valid offset equals, so the next call seeks again.
bool File::SeekForOperation(int position, LastOperation operation) {
  const bool directionChanged = m_LastOperation != kNoOperation && m_LastOperation != operation;
  if (position != m_Position || directionChanged) {
    if (std::fseek(m_File, position, SEEK_SET) != 0) {
      m_Position = -1;
      return false;
    }
    m_Position = position;
  }
  m_LastOperation = operation;
  return true;
}

int File::Read(int position, void* buffer, int size) {
  if (m_File == nullptr) {
    ReportFileError("Reading failed because the file was not opened", 376);
    return 0;
  }
  if (!SeekForOperation(position, kReadOperation)) return 0;
  // Reading 100 bytes at 0 from a 60-byte file returns 60 and leaves m_Position at 60, so a
  // following Read(60, ...) needs no seek.
  const size_t count = std::fread(buffer, 1, size_t(size), m_File);
  if (count != size_t(size)) {
    if (std::ferror(m_File)) {
      std::clearerr(m_File);
      m_Position = -1;
      return 0;
    }
    // Let a later read see bytes appended after this end of file.
    std::clearerr(m_File);
  }
  m_Position += int(count);
  return int(count);
}

bool File::Write(int position, const void* data, int size) {
  if (m_File == nullptr) {
    ReportFileError("Writing failed because the file was not opened", 449);
    return false;
  }
  if (!SeekForOperation(position, kWriteOperation)) return false;
  if (std::fwrite(data, 1, size_t(size), m_File) != size_t(size)) {
    m_Position = -1;
    return false;
  }
  m_Position += size;
  return true;
}

// Continues at the tracked position. After a read, the explicit seek is the positioning call C
// requires before writing.
bool File::Write(const void* data, int size) {
  if (m_File == nullptr) {
    ReportFileError("Writing failed because the file was not opened", 407);
    return false;
  }
  if (m_LastOperation == kReadOperation) std::fseek(m_File, m_Position, SEEK_SET);
  m_LastOperation = kWriteOperation;
  if (std::fwrite(data, 1, size_t(size), m_File) != size_t(size)) {
    // Put the stream back where the unchanged position says it is.
    std::clearerr(m_File);
    std::fseek(m_File, m_Position, SEEK_SET);
    return false;
  }
  m_Position += size;
  return true;
}

bool File::Lock(int lockMode, bool block) {
  if (m_File == nullptr) return false;
  return flock(fileno(m_File), lockMode | (block ? 0 : LOCK_NB)) == 0;
}

bool IsAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }

// Relative paths, the empty path included, are joined onto the base folder.
std::string MakeAbsolutePath(const std::string& path) {
  if (IsAbsolutePath(path)) return path;
  return AppendPathName(BaseFolder(), path);
}

const std::string& GetBaseFolder() { return BaseFolder(); }

void SetBaseFolder(const std::string& path) { BaseFolder() = path; }

// Returns 0 both for an empty file and for one that is missing, unreadable or not regular.
int GetFileLength(const std::string& path) {
  ScopedStream file(path);
  if (file.stream == nullptr) return 0;
  const long length = RegularFileLength(file.stream);
  return length < 0 ? 0 : int(length);
}

// Sizes the string first and reads it in one call. A short read empties result, and a missing or
// non-regular file leaves it untouched.
bool ReadStringFromFile(std::string* result, const std::string& path) {
  ScopedStream file(path);
  if (file.stream == nullptr) return false;
  const long length = RegularFileLength(file.stream);
  if (length < 0) return false;
  result->resize(size_t(length));
  if (std::fread(&(*result)[0], 1, size_t(length), file.stream) != size_t(length)) {
    result->clear();
    return false;
  }
  return true;
}

// Succeeds only when the file holds at least size bytes.
bool ReadFromFile(const std::string& path, void* buffer, int size) {
  ScopedStream file(path);
  if (file.stream == nullptr) return false;
  return std::fread(buffer, 1, size_t(size), file.stream) == size_t(size);
}

// Opening with wb truncates an existing file before writing.
bool WriteBytesToFile(const void* data, int size, const std::string& path) {
  File file;
  if (!file.Open(path, File::kWritePermission)) return false;
  const bool written = file.Write(data, size);
  file.Close();
  return written;
}

bool IsFileCreated(const std::string& path) {
  struct stat st;
  return stat(MakeAbsolutePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Tested by opening the folder, so one that exists but cannot be read counts as absent.
bool IsDirectoryCreated(const std::string& path) {
  DIR* dir = opendir(MakeAbsolutePath(path).c_str());
  if (dir == nullptr) return false;
  closedir(dir);
  return true;
}

// A regular file at the path fails and an existing folder succeeds; the process umask further
// reduces mkdir's 0755.
bool CreateDirectory(const std::string& path) {
  if (IsFileCreated(path)) return false;
  if (IsDirectoryCreated(path)) return true;
  return mkdir(MakeAbsolutePath(path).c_str(), 0755) == 0;
}

// Pass 0 creates the path directly when its parent exists. Otherwise it first creates everything
// up to the last slash by recursion, and pass 1 tries once more. With only a existing, a/b/c
// recurses for a/b, which is created because a exists, and then pass 1 creates a/b/c.
bool CreateDirectoryRecursive(const std::string& path) {
  for (int pass = 0; pass < 2; ++pass) {
    std::string parent = DeleteLastPathNameComponent(path);
    // A top-level name's parent is the root or the folder relative names
    // resolve against; an empty string names neither.
    if (parent.empty()) parent = IsAbsolutePath(path) ? "/" : ".";
    if (IsDirectoryCreated(parent)) {
      if (IsDirectoryCreated(path)) return true;
      if (IsFileCreated(path)) return false;
      return CreateDirectory(path);
    }
    if (pass == 1) return false;
    const std::string::size_type slash = path.rfind('/');
    // No slash, or only the root slash, leaves nothing shorter to create, so the path fails.
    if (slash == std::string::npos || slash == 0) return false;
    if (!CreateDirectoryRecursive(path.substr(0, slash))) return false;
  }
  return false;
}

// Trailing slashes are stripped, so /tmp/x// becomes /tmp/x, but a lone / is kept. Folders are
// then deleted with all their contents.
bool DeleteFileOrDirectory(const std::string& path) {
  std::string resolved = MakeAbsolutePath(path);
  // A trailing "/" would make the kernel follow a link to a folder.
  while (resolved.size() > 1 && resolved.back() == '/') resolved.pop_back();
  if (resolved.empty()) return false;
  return DeleteEntryAt(AT_FDCWD, resolved.c_str());
}

// Adds path joined with each listed name (the caller's path, not the resolved one) to contents
// without clearing it. Returns false only when the folder cannot be opened.
bool GetFolderContents(const std::string& path, std::set<std::string>& contents) {
  DIR* dir = opendir(MakeAbsolutePath(path).c_str());
  if (dir == nullptr) return false;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (IsListed(name)) contents.insert(AppendPathName(path, name));
  }
  closedir(dir);
  return true;
}

// The path itself is followed if it is a link; entries below it are not.
bool IsFileOrDirectoryInUse(const std::string& path) { return IsInUse(path, true); }
