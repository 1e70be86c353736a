/*
 * Turns shader property names into ids through one process-wide registry that is created on first
 * use, guarded by a mutex and owns a copy of every name it has seen. Init looks a name up by its
 * content. A new name gets built-in class bits plus its table index, or else the next serial,
 * which is also its position in the names list that GetName reads. Destroy drops the registry, so
 * serials restart at 0.
 */
#include "External/pixwright/Library/FastPropertyName.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"

namespace {

// Compares by content, so a caller's pointer finds the registry's own copy of the same text.
struct CStringLess {
  bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

struct Registry {
  std::map<const char*, int32_t, CStringLess> ids;  // keys are owned copies
  std::vector<const char*> names;                   // ordinary ids to their keys
  int32_t serial = 0;
  // Each key is one allocation, and names points at those same copies, so freeing the keys frees
  // everything.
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

// A name of the device's built-in tables (vectors first, then matrices,
// then textures) gets its built-in index with the table's class bits, so
// two aliases of one built-in share the id.
void FastPropertyName::Init(const char* name) {
  if (!name) {
    index = -1;
    return;
  }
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
  int builtin = 0;
  if (FindBuiltinVectorParam(name, &builtin))
    index = static_cast<int32_t>(kPropertyNameBuiltinVector | static_cast<uint32_t>(builtin));
  else if (FindBuiltinMatrixParam(name, &builtin))
    index = static_cast<int32_t>(kPropertyNameBuiltinMatrix | static_cast<uint32_t>(builtin));
  else if (FindBuiltinTextureParam(name, &builtin))
    index = static_cast<int32_t>(kPropertyNameBuiltinTexture | static_cast<uint32_t>(builtin));
  else {
    // Example: the first two ordinary names seen get 0 and 1, with names[0] and names[1] pointing
    // at their copies; a built-in vector at table index 3 gets 0x40000003 and no names entry.
    index = registry->serial++;
    registry->names.push_back(copy);
  }
  registry->ids.emplace(copy, index);
}

const char* FastPropertyName::GetName(int32_t id) {
  // -1 is 0xFFFFFFFF, whose top bits would read as the texture class, so it skips the built-in
  // tables.
  if (id != -1) {
    const uint32_t builtinClass = static_cast<uint32_t>(id) & kPropertyNameBuiltinMask;
    const int builtin = static_cast<int>(static_cast<uint32_t>(id) & kPropertyNameIndexMask);
    const char* name = nullptr;
    if (builtinClass == kPropertyNameBuiltinVector) name = BuiltinVectorParamName(builtin);
    if (builtinClass == kPropertyNameBuiltinMatrix) name = BuiltinMatrixParamName(builtin);
    if (builtinClass == kPropertyNameBuiltinTexture) name = BuiltinTextureParamName(builtin);
    // Built-in ids never reach the registry, so they need no lock.
    if (builtinClass != 0) return name ? name : "<noninit>";
  }
  std::lock_guard<std::mutex> lock(RegistryMutex());
  const std::unique_ptr<Registry>& registry = TheRegistry();
  // Covers -1, ids never handed out, and a registry already destroyed.
  if (id < 0 || !registry || static_cast<size_t>(id) >= registry->names.size()) return "<noninit>";
  return registry->names[static_cast<size_t>(id)];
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
