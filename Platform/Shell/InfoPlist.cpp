/*
 * Reads a bundle's Info.plist through libplist, which parses XML or binary property lists from
 * memory, and keeps only its top-level string values in a map that GetString and
 * GetInterfaceOrientation answer from. MainBundleInfo is the one shared instance. Until Load has
 * run, only fallbacks and values set with SetString are seen.
 */
#include "Platform/Shell/InfoPlist.h"

#include <plist/plist.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

namespace shell {

namespace {

// The deleter lets unique_ptr free the parsed tree on every return path, the error returns
// included.
struct PlistFree {
  void operator()(plist_t node) const { plist_free(node); }
};

// Property lists larger than this are not application property lists.
constexpr size_t kMaxInfoSize = 1u << 20;

}  // namespace

bool InfoPlist::Load(const std::string& bundleFolder, std::string& error) {
  // Cleared first so that a repeated or failed load never mixes in values from an earlier file;
  // after a failure the map stays empty.
  m_Strings.clear();
  const std::string path = bundleFolder + "/Info.plist";
  struct stat info {};
  // A file that stat cannot find counts as success with an empty map, so every key answers its
  // fallback.
  if (::stat(path.c_str(), &info) != 0) return true;
  if (!S_ISREG(info.st_mode) || static_cast<size_t>(info.st_size) > kMaxInfoSize) {
    error = path + " is not a property list file";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) {
    error = path + " cannot be read";
    return false;
  }
  plist_t parsed = nullptr;
  // An empty file is never handed to the parser: parsed stays null and is reported as not a
  // dictionary.
  if (!bytes.empty()) plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &parsed);
  std::unique_ptr<void, PlistFree> root(parsed);
  if (!root || plist_get_node_type(root.get()) != PLIST_DICT) {
    error = path + " is not a property list dictionary";
    return false;
  }
  plist_dict_iter it = nullptr;
  plist_dict_new_iter(root.get(), &it);
  for (;;) {
    char* key = nullptr;
    plist_t value = nullptr;
    // The iterator hands out a key copy per item and a null key after the last one; the code frees
    // both the key and the string value after each item, and the iterator at the end.
    plist_dict_next_item(root.get(), it, &key, &value);
    if (!key) break;
    if (value && plist_get_node_type(value) == PLIST_STRING) {
      char* text = nullptr;
      plist_get_string_val(value, &text);
      if (text) m_Strings[key] = text;
      free(text);
    }
    free(key);
  }
  free(it);
  return true;
}

std::string InfoPlist::GetString(const std::string& key, const std::string& fallback) const {
  const auto found = m_Strings.find(key);
  return found == m_Strings.end() ? fallback : found->second;
}

std::string InfoPlist::GetInterfaceOrientation() const {
  return GetString("UIInterfaceOrientation", "UIInterfaceOrientationPortrait");
}

InfoPlist& MainBundleInfo() {
  static InfoPlist info;
  return info;
}

}  // namespace shell
