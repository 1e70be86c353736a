/*
 * Maps property name strings to integer ids under one lock, and maps ids back to names. Init looks
 * a name up in a map made on first use, and only on first sight classifies it. A built-in vector,
 * matrix or texture name gets its built-in index tagged with the class bits; any other name gets
 * the next serial number. GetName decodes built-in ids through the device tables and finds
 * ordinary ids by scanning the map. Destroy frees the map but keeps the counter, so a name seen
 * again afterwards gets a fresh id.
 */
#include "Runtime/Shaders/FastPropertyName.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"

namespace {

struct Registry {
  // Node-based: the name strings the map holds keep their address, so
  // GetName can hand them out.
  std::map<std::string, int> ids;
};

// Materials are read on the loading thread while the main thread builds
// shaders: every lookup-or-insert holds this lock.
std::mutex& RegistryMutex() {
  static std::mutex mutex;
  return mutex;
}

std::unique_ptr<Registry>& RegistryPointer() {
  static std::unique_ptr<Registry> registry;
  return registry;
}

// The ordinary counter survives Destroy so ids are never reused.
int& SerialCounter() {
  static int serial = 0;
  return serial;
}

const char kNonInit[] = "<noninit>";

}  // namespace

void FastPropertyName::Init(const char* name) {
  if (!name) {
    index = -1;
    return;
  }
  std::lock_guard<std::mutex> lock(RegistryMutex());
  std::unique_ptr<Registry>& registry = RegistryPointer();
  if (!registry) registry.reset(new Registry);
  // A name registered before keeps the id it got first, whether built-in or not.
  auto found = registry->ids.find(name);
  if (found != registry->ids.end()) {
    index = found->second;
    return;
  }
  int builtin = 0;
  // Example: a built-in vector with index 5 gets 0x40000000 | 5, that is 0x40000005.
  if (FindBuiltinVectorParam(name, &builtin))
    index = static_cast<int>(kPropertyNameBuiltinVector | static_cast<uint32_t>(builtin));
  else if (FindBuiltinMatrixParam(name, &builtin))
    index = static_cast<int>(kPropertyNameBuiltinMatrix | static_cast<uint32_t>(builtin));
  else if (FindBuiltinTextureParam(name, &builtin))
    index = static_cast<int>(kPropertyNameBuiltinTexture | static_cast<uint32_t>(builtin));
  else
    index = SerialCounter()++;
  registry->ids.emplace(name, index);
}

const char* FastPropertyName::GetName() const {
  // -1 is 0xFFFFFFFF, whose top bits equal the texture class, so it has to be caught before the
  // class test.
  if (index == -1) return kNonInit;
  const uint32_t builtinClass = static_cast<uint32_t>(index) & kPropertyNameBuiltinMask;
  const char* name = nullptr;
  if (builtinClass == kPropertyNameBuiltinTexture)
    name = BuiltinTextureParamName(BuiltinIndex());
  else if (builtinClass == kPropertyNameBuiltinVector)
    name = BuiltinVectorParamName(BuiltinIndex());
  else if (builtinClass == kPropertyNameBuiltinMatrix)
    name = BuiltinMatrixParamName(BuiltinIndex());
  if (builtinClass != 0) return name ? name : kNonInit;
  std::lock_guard<std::mutex> lock(RegistryMutex());
  const std::unique_ptr<Registry>& registry = RegistryPointer();
  if (!registry) return kNonInit;
  // Reverse lookup is a linear scan of the map; ids are unique, so the first match is the only
  // one.
  for (const auto& entry : registry->ids)
    if (entry.second == index) return entry.first.c_str();
  return kNonInit;
}

void PropertyNameRegistry::Destroy() {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  RegistryPointer().reset();
}
