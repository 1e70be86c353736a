// korvo-plist-check FILE [KEY=VALUE ...]: reads a preferences file (a
// property list) with libplist, prints every key with its value, one a line
// ("KEY=VALUE"; reals with six decimals), and exits 1 when one of the given
// keys is missing or holds another value.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <plist/plist.h>

namespace {

// Turns one dictionary value into the text that main prints and compares: strings unchanged,
// unsigned integers read back as signed, reals with six decimals, booleans as true or false, and
// any other node type as "?".
std::string ValueText(plist_t node) {
  char text[64];
  switch (plist_get_node_type(node)) {
    case PLIST_STRING: {
      char* s = nullptr;
      plist_get_string_val(node, &s);
      // A null string comes back as an empty value rather than failing.
      std::string value = s ? s : "";
      std::free(s);
      return value;
    }
    case PLIST_UINT: {
      uint64_t v = 0;
      plist_get_uint_val(node, &v);
      // Negative integers are stored as their two's complement.
      std::snprintf(text, sizeof(text), "%" PRId64, static_cast<int64_t>(v));
      return text;
    }
    case PLIST_REAL: {
      double v = 0;
      plist_get_real_val(node, &v);
      // A real of 0.5 prints as 0.500000, so an expected real on the command line must be written
      // with the same six decimals.
      std::snprintf(text, sizeof(text), "%.6f", v);
      return text;
    }
    case PLIST_BOOLEAN: {
      uint8_t v = 0;
      plist_get_bool_val(node, &v);
      return v ? "true" : "false";
    }
    default:
      return "?";
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: korvo-plist-check FILE [KEY=VALUE ...]\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  const std::string data = bytes.str();
  plist_t root = nullptr;
  // An empty or missing file is never parsed: root stays null and the file is reported as not a
  // dictionary.
  if (!data.empty()) plist_from_memory(data.data(), static_cast<uint32_t>(data.size()), &root);
  if (!root || plist_get_node_type(root) != PLIST_DICT) {
    std::fprintf(stderr, "korvo-plist-check: %s is not a property-list dictionary\n", argv[1]);
    if (root) plist_free(root);
    return 1;
  }
  std::map<std::string, std::string> values;
  plist_dict_iter it = nullptr;
  plist_dict_new_iter(root, &it);
  for (;;) {
    char* key = nullptr;
    plist_t value = nullptr;
    plist_dict_next_item(root, it, &key, &value);
    // The iterator signals the end of the dictionary by leaving the key null.
    if (!key) break;
    // The map keeps the printed lines sorted by key, whatever order the file stores them in.
    values[key] = ValueText(value);
    std::free(key);
  }
  std::free(it);
  plist_free(root);
  for (const auto& kv : values) std::printf("%s=%s\n", kv.first.c_str(), kv.second.c_str());
  int failures = 0;
  for (int i = 2; i < argc; ++i) {
    const std::string want = argv[i];
    const size_t eq = want.find('=');
    const std::string key = want.substr(0, eq);
    // An argument with no '=' only checks that the key exists; "Volume=" instead requires an empty
    // value.
    const std::string expected = eq == std::string::npos ? std::string() : want.substr(eq + 1);
    const auto found = values.find(key);
    if (found == values.end()) {
      std::fprintf(stderr, "korvo-plist-check: %s is missing\n", key.c_str());
      ++failures;
    } else if (eq != std::string::npos && found->second != expected) {
      std::fprintf(stderr, "korvo-plist-check: %s is %s, not %s\n", key.c_str(), found->second.c_str(), expected.c_str());
      ++failures;
    }
  }
  // Usage errors exit with 2, so 1 always means an unreadable file or a failed key.
  return failures ? 1 : 0;
}
