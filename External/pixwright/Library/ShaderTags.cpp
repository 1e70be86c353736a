/*
 * Interns tag names in a process-wide registry. A case-insensitive map gives each new name the
 * next index into a vector that keeps its first spelling, so ids and names map both ways.
 */
#include "External/pixwright/Library/ShaderTags.h"

#include <map>
#include <vector>

#include "Runtime/Utilities/Word.h"

namespace Pixwright {
namespace {

struct CaseInsensitiveLess {
  bool operator()(const std::string& a, const std::string& b) const { return StrICmp(a.c_str(), b.c_str()) < 0; }
};

struct TagRegistry {
  std::map<std::string, int, CaseInsensitiveLess> ids;
  std::vector<std::string> names;
};

TagRegistry& Registry() {
  static TagRegistry registry;
  return registry;
}

}  // namespace

int GetTagID(const std::string& name) {
  TagRegistry& registry = Registry();
  // Lookup ignores case, so "Opaque" after "opaque" returns the earlier id and the first spelling
  // stays.
  auto found = registry.ids.find(name);
  if (found != registry.ids.end()) return found->second;
  // The new id equals the vector's size, which keeps names[id] in step with the map.
  const int id = int(registry.names.size());
  registry.ids.emplace(name, id);
  registry.names.push_back(name);
  return id;
}

const std::string& GetTagName(int id) {
  static const std::string unknown = "<unknown tag>";
  const TagRegistry& registry = Registry();
  // Negative or past-end ids get the shared placeholder, and so do ids handed out before a
  // ClearTagRegistry.
  if (id < 0 || size_t(id) >= registry.names.size()) return unknown;
  return registry.names[size_t(id)];
}

void ClearTagRegistry() {
  Registry().ids.clear();
  Registry().names.clear();
}

}  // namespace Pixwright
