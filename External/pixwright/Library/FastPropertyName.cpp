#include "External/pixwright/Library/FastPropertyName.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace {

struct CStringLess {
  bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

struct Registry {
  std::map<const char*, int32_t, CStringLess> ids;  // keys are owned copies
  int32_t serial = 0;
  ~Registry() {
    for (auto& entry : ids) delete[] entry.first;
  }
};

std::mutex& RegistryMutex() {
  static std::mutex mutex;
  return mutex;
}

std::unique_ptr<Registry>& TheRegistry() {
  static std::unique_ptr<Registry> registry;
  return registry;
}

}  // namespace

// The built-in parameter tables belong to the graphics device; until they
// are installed here every name is an ordinary one.
void FastPropertyName::Init(const char* name) {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  std::unique_ptr<Registry>& registry = TheRegistry();
  if (!registry) registry.reset(new Registry());
  auto found = registry->ids.find(name);
  if (found != registry->ids.end()) {
    index = found->second;
    return;
  }
  const size_t length = std::strlen(name) + 1;
  char* copy = new char[length];
  std::memcpy(copy, name, length);
  index = registry->serial++;
  registry->ids.emplace(copy, index);
}

const char* FastPropertyName::GetName(int32_t id) {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  const std::unique_ptr<Registry>& registry = TheRegistry();
  if (id == -1 || !registry) return "<noninit>";
  for (const auto& entry : registry->ids)
    if (entry.second == id) return entry.first;
  return "<noninit>";
}

int32_t GetPropertyNameID(const char* name) {
  FastPropertyName property;
  property.Init(name);
  return property.index;
}

void PropertyNameRegistry::Destroy() {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  TheRegistry().reset();
}
