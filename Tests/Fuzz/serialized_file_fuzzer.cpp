// libFuzzer target: the fuzz input is opened as a serialized file held in
// memory blocks (as a downloaded stream is), every object in its table is
// read into a live object, and every object's bytes are decoded by its type
// tree as korvo-dump decodes them. Any crash, sanitizer report or leak fails.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/CacheBase.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Fuzz/FuzzInputBlocks.h"
#include "Tools/Shared/ClassLayout.h"
#include "Runtime/Misc/EngineClassRegistration.h"

namespace {

void DiscardConsole(const char*) {}

ClassLayoutCache& Layouts() {
  static ClassLayoutCache* layouts = [] {
    // Hostile files report on every read; the reports are not under test.
    SetConsoleSink(&DiscardConsole);
    InitializeEngineClasses();
    return new ClassLayoutCache;
  }();
  return *layouts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ClassLayoutCache& layouts = Layouts();

  FuzzInputBlocks blocks(data, size);

  SerializedFile file;
  if (!file.InitializeFromMemory("fuzz", blocks.data(), size, 0, 0)) return 0;

  const std::vector<ObjectEntry> entries = file.GetObjects();
  std::vector<uint8_t> bytes;
  for (const ObjectEntry& entry : entries) {
    Object* object = nullptr;
    file.ReadObject(entry.pathID, 0, kCreateObjectDefault, false, nullptr, object);
    DestroySingleObject(object);

    std::string error;
    const ClassLayout* layout = layouts.Get(entry.classID, error);
    if (!layout) continue;
    bytes.resize(static_cast<size_t>(entry.byteSize));
    if (!bytes.empty() && !ReadThroughBlocks(*file.GetCache(), bytes.data(), size_t(entry.byteStart), bytes.size()))
      continue;
    OrderedJson fields;
    DecodeObjectBytes(layout->tree, bytes.data(), bytes.size(), fields, error, size_t(entry.byteStart));
  }
  return 0;
}
