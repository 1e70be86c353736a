/*
 * Keeps user defaults in an in-memory store and mirrors them to one binary property-list file.
 * Find, Set and Remove each call Load, which reads the file only once through ReadFile; when that
 * read fails, the file is renamed aside and the store stays empty. Set, and a Remove that removes
 * something, mark the store dirty. Synchronize then encodes the whole store with Encode, writes it
 * to a temporary file in the same folder, flushes it and renames it over the file. NodeFor and
 * ValueFor convert between DefaultsValue and the library's nodes, one in each direction.
 */
#include "Platform/Shell/PropertyListUserDefaults.h"

#include "Platform/Shell/PropertyListCheck.h"

#include <fcntl.h>
#include <plist/plist.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

namespace shell {

namespace {

// Lets a unique_ptr pass the root node to plist_free on every return path, early failures
// included.
struct PlistDeleter {
  void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// Reads errno when called, so it must come before any call that can change errno; Synchronize
// restores the saved failure before calling it.
std::string ErrnoText(const char* what, const std::string& path) {
  return std::string(what) + " \"" + path + "\": " + std::strerror(errno);
}

// Whole file into out; false with errno set. ENOENT means no file.
bool ReadAll(const std::string& path, std::string& out) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  out.clear();
  char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      // close may overwrite errno, so the read's errno is put back and the caller reports the
      // read's failure.
      const int saved = errno;
      ::close(fd);
      errno = saved;
      return false;
    }
    if (n == 0) break;
    out.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
}

// write may take fewer bytes than asked, so the loop moves past what was taken until everything is
// written; on failure errno holds write's error.
bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Creates every missing folder of path's parent.
bool MakeParentFolders(const std::string& path) {
  // Creates each prefix that ends just before a slash; the search starts at index 1 so a leading
  // slash never asks for an empty name. For "/a/b/p.plist" it makes "/a", then "/a/b"; the file
  // name itself is never made.
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

// For "p.plist" the answer is ".", for "/p.plist" it is "/", and for "/a/p.plist" it is "/a".
std::string ParentFolder(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Null when IsStorableText refuses a string or the kind matches none of the five cases; Encode
// then fails as a whole.
plist_t NodeFor(const DefaultsValue& value) {
  switch (value.kind) {
    case DefaultsValue::kBoolean:
      return plist_new_bool(value.integer != 0);
    case DefaultsValue::kInteger:
      // The file's integers are signed 64-bit; the library carries them as
      // their unsigned bit pattern.
      return plist_new_uint(static_cast<uint64_t>(value.integer));
    case DefaultsValue::kReal:
      return plist_new_real(value.real);
    case DefaultsValue::kString:
      return IsStorableText(value.bytes) ? plist_new_string(value.bytes.c_str()) : nullptr;
    case DefaultsValue::kData:
      return plist_new_data(value.bytes.data(), value.bytes.size());
  }
  return nullptr;
}

// Inverse of NodeFor: the unsigned integer is cast back, so -1 stored as 0xFFFFFFFFFFFFFFFF reads
// back as -1. Strings and data arrive as allocated copies, freed here once copied, and a null copy
// reads as empty.
bool ValueFor(plist_t node, DefaultsValue& out) {
  switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
      uint8_t b = 0;
      plist_get_bool_val(node, &b);
      out = DefaultsValue::Boolean(b != 0);
      return true;
    }
    case PLIST_UINT: {
      uint64_t u = 0;
      plist_get_uint_val(node, &u);
      out = DefaultsValue::Integer(static_cast<int64_t>(u));
      return true;
    }
    case PLIST_REAL: {
      double d = 0;
      plist_get_real_val(node, &d);
      out = DefaultsValue::Real(d);
      return true;
    }
    case PLIST_STRING: {
      char* text = nullptr;
      plist_get_string_val(node, &text);
      out = DefaultsValue::String(text ? text : "");
      std::free(text);
      return true;
    }
    case PLIST_DATA: {
      char* bytes = nullptr;
      uint64_t length = 0;
      plist_get_data_val(node, &bytes, &length);
      out = DefaultsValue::Data(bytes ? std::string(bytes, static_cast<size_t>(length)) : std::string());
      std::free(bytes);
      return true;
    }
    default:
      return false;  // arrays, dictionaries, dates: not ours to read
  }
}

// "<file>.corrupt", else "<file>.corrupt.1", ".2" ...: the first name not
// taken, so the copies set aside at earlier starts are kept.
std::string FreeAsideName(const std::string& path) {
  // lstat is used, so a name held by a dangling link counts as taken; any lstat failure counts as
  // free. With "p.corrupt" and "p.corrupt.1" present, the answer is "p.corrupt.2".
  const std::string base = path + ".corrupt";
  struct stat info;
  if (::lstat(base.c_str(), &info) != 0) return base;
  for (unsigned n = 1;; ++n) {
    const std::string numbered = base + "." + std::to_string(n);
    if (::lstat(numbered.c_str(), &info) != 0) return numbered;
  }
}

}  // namespace

PropertyListUserDefaults::PropertyListUserDefaults(std::string path, Reporter report)
    : m_Path(std::move(path)), m_Report(std::move(report)) {
  if (!m_Report) m_Report = [](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); };
}

bool PropertyListUserDefaults::ReadFile(const std::string& path, std::map<std::string, DefaultsValue>& out,
                                        std::string& problem) {
  // Cleared first, so out is empty after every failure and for a missing file.
  out.clear();
  std::string bytes;
  if (!ReadAll(path, bytes)) {
    if (errno == ENOENT || errno == ENOTDIR) return true;  // no file yet
    problem = ErrnoText("cannot read", path);
    return false;
  }
  // plist_from_bin takes a 32-bit length; a larger file would be cut short by the cast below.
  if (bytes.size() > std::numeric_limits<uint32_t>::max()) {
    problem = "\"" + path + "\" is too large";
    return false;
  }
  // Checked first: the library would follow a deep nesting until the stack
  // runs out, and then every later start would crash on the same file.
  std::string structure;
  if (!CheckFlatPropertyList(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), structure)) {
    problem = "\"" + path + "\" is not a property list of preferences (" + structure + ")";
    return false;
  }
  plist_t parsed = nullptr;
  // The library's result code is not read; a failed parse shows as parsed staying null or as a
  // root that is not a dictionary.
  plist_from_bin(bytes.data(), static_cast<uint32_t>(bytes.size()), &parsed);
  PlistPtr root(parsed);
  if (!root || plist_get_node_type(root.get()) != PLIST_DICT) {
    problem = "\"" + path + "\" is not a property list of preferences (damaged or cut short)";
    return false;
  }
  plist_dict_iter it = nullptr;
  plist_dict_new_iter(root.get(), &it);
  for (;;) {
    char* key = nullptr;
    plist_t node = nullptr;
    plist_dict_next_item(root.get(), it, &key, &node);
    if (!key) break;
    DefaultsValue value;
    if (node && ValueFor(node, value)) out[key] = value;
    std::free(key);
  }
  std::free(it);
  return true;
}

// Builds a fresh dictionary and serializes it. One refused key or value fails the whole encode and
// leaves out untouched.
bool PropertyListUserDefaults::Encode(const std::map<std::string, DefaultsValue>& values, std::string& out) {
  PlistPtr root(plist_new_dict());
  for (const auto& entry : values) {
    if (!IsStorableText(entry.first)) return false;
    plist_t node = NodeFor(entry.second);
    if (!node) return false;
    plist_dict_set_item(root.get(), entry.first.c_str(), node);
  }
  char* bytes = nullptr;
  uint32_t length = 0;
  plist_to_bin(root.get(), &bytes, &length);
  if (!bytes) return false;
  out.assign(bytes, length);
  std::free(bytes);
  return true;
}

void PropertyListUserDefaults::Load() {
  if (m_Loaded) return;
  // Set before reading, so a failed read is neither retried nor renamed aside twice for one
  // object.
  m_Loaded = true;
  std::map<std::string, DefaultsValue> values;
  std::string problem;
  if (!ReadFile(m_Path, values, problem)) {
    const std::string aside = FreeAsideName(m_Path);
    // The failure is reported either way and the store starts empty either way; only the message
    // differs.
    if (std::rename(m_Path.c_str(), aside.c_str()) == 0)
      m_Report("Player preferences could not be read: " + problem + "; it was moved to \"" + aside +
               "\" and the preferences start empty");
    else
      m_Report("Player preferences could not be read: " + problem + "; " +
               ErrnoText("it could not be moved aside to", aside) + "; the preferences start empty");
    return;
  }
  // Values are copied in without marking the store dirty, so loading alone writes nothing.
  for (auto& entry : values) m_Values.Set(entry.first, entry.second);
}

const DefaultsValue* PropertyListUserDefaults::Find(const std::string& key) {
  Load();
  return m_Values.Find(key);
}

// Dirty only when the store accepts the value; a refused value gives Synchronize nothing new to
// write.
bool PropertyListUserDefaults::Set(const std::string& key, const DefaultsValue& value) {
  Load();
  if (!m_Values.Set(key, value)) return false;
  m_Dirty = true;
  return true;
}

void PropertyListUserDefaults::Remove(const std::string& key) {
  Load();
  if (m_Values.Find(key)) {
    m_Values.Remove(key);
    m_Dirty = true;
  }
}

bool PropertyListUserDefaults::Synchronize() {
  // A clean store writes nothing, even when the file was never read or has vanished.
  if (!m_Dirty) return true;
  std::string bytes;
  // Encoding comes before any disk work, so an unencodable value leaves the file and folders as
  // they were.
  if (!Encode(m_Values.Values(), bytes)) {
    m_Report("Player preferences could not be encoded for \"" + m_Path + "\"");
    return false;
  }
  if (!MakeParentFolders(m_Path)) {
    m_Report(ErrnoText("Player preferences: cannot create the folder of", m_Path));
    return false;
  }
  std::string temporary = m_Path + ".XXXXXX";
  // mkstemp replaces the XXXXXX and creates a new file beside the target, so the later rename
  // stays within one filesystem.
  const int fd = ::mkstemp(&temporary[0]);
  if (fd < 0) {
    m_Report(ErrnoText("Player preferences: cannot create a temporary file beside", m_Path));
    return false;
  }
  ::fchmod(fd, 0600);
  // fsync puts the data on disk before the rename exposes it; errno is taken at once because close
  // may change it.
  bool ok = WriteAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
  int failure = errno;
  ::close(fd);
  if (ok && std::rename(temporary.c_str(), m_Path.c_str()) != 0) {
    ok = false;
    failure = errno;
  }
  // On any failure the temporary file is removed and m_Dirty stays set, so a later Synchronize
  // tries again.
  if (!ok) {
    errno = failure;
    m_Report(ErrnoText("Player preferences: cannot write", m_Path));
    ::unlink(temporary.c_str());
    return false;
  }
  // The rename itself reaches the disk with the folder.
  const int folder = ::open(ParentFolder(m_Path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  m_Dirty = false;
  return true;
}

}  // namespace shell
