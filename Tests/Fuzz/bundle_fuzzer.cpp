// libFuzzer target: the fuzz input is a level file of a bundle, opened the
// way the player opens a file that arrives in memory: a persistent manager
// is installed, the file is registered with it, every object in its table is
// loaded through the manager (references resolved on demand, each object
// checked for consistency and woken), the level is integrated as a level
// load integrates it, and then the scene is destroyed and every object
// deleted. Any crash, sanitizer report or leak fails.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Misc/EngineClassRegistration.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Fuzz/FuzzInputBlocks.h"
#include "Tests/Support/ObjectCleanup.h"

namespace {

void DiscardConsole(const char*) {}

void StartOnce() {
  static const bool started = [] {
    // Hostile files report on every read; the reports are not under test.
    SetConsoleSink(&DiscardConsole);
    Thread::SetMainThread();
    InitializeEngineClasses();
    return true;
  }();
  (void)started;
}

const char kLevelPath[] = "level0";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartOnce();

  FuzzInputBlocks blocks(data, size);

  {
    PathNamePersistentManager manager(2);
    if (manager.LoadExternalStream(kLevelPath, blocks.data(), 0, size)) {
      std::vector<int> ids;
      if (SerializedFile* file = manager.GetSerializedFile(kLevelPath)) {
        for (const ObjectEntry& entry : file->GetObjects())
          ids.push_back(manager.GetInstanceIDFromPathAndPathID(kLevelPath, entry.pathID));
      }
      // Loading one object may load the ones it refers to: ask for each id.
      for (int id : ids) InstanceIDToObject(id);
      // Integration: the level's managers bound, the scene then destroyed.
      std::vector<int> managers;
      for (int id : ids) {
        Object* object = IDToPointer(id);
        if (object && object->IsDerivedFrom(ClassID(LevelGameManager))) managers.push_back(id);
      }
      CollectLevelGameManagers(managers);
      FindAndCheckManagers();
      DestroyWorld();
      manager.UnloadStream(kLevelPath);
    }
    DeleteAllObjects();
  }
  return 0;
}
