// libFuzzer target: the fuzz input is a level's shared-asset file, read the
// way a level load reads it: registered from memory, its objects read on a
// loading thread into the thread-loaded queue (references followed there go
// through the same queue), then integrated on the main thread; the same
// bytes read once more as a level, into the preallocation window, its first
// objects taken out of the queue one by one and the rest integrated
// together. The scene is then destroyed and every object deleted. Any crash, sanitizer report or leak fails.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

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
    SetConsoleSink(&DiscardConsole);
    Thread::SetMainThread();
    InitializeEngineClasses();
    return true;
  }();
  (void)started;
}

const char kAssetsPath[] = "sharedassets0.assets";
const char kLevelPath[] = "level0";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartOnce();

  FuzzInputBlocks blocks(data, size);

  {
    PathNamePersistentManager manager(2);
    if (manager.LoadExternalStream(kAssetsPath, blocks.data(), 0, size) &&
        manager.LoadExternalStream(kLevelPath, blocks.data(), 0, size)) {
      // The shared assets: every object, persistent, integrated at once.
      std::thread([&manager] {
        std::vector<int> pathIDs, ids;
        manager.LoadFileCompletelyThreaded(kAssetsPath, pathIDs, ids, -1, false);
      }).join();
      manager.IntegrateAllThreadedObjects();
      // The level: its ids from the window; its managers taken out of the
      // queue one by one, the rest integrated together.
      std::vector<int> levelPathIDs, levelIDs;
      std::thread([&manager, &levelPathIDs, &levelIDs] {
        manager.LoadFileCompletelyThreaded(kLevelPath, levelPathIDs, levelIDs, -1, true);
      }).join();
      std::vector<int> managers;
      manager.Lock();
      if (SerializedFile* file = manager.GetSerializedFile(kLevelPath)) {
        for (size_t i = 0; i < levelIDs.size(); ++i) {
          if (levelIDs[i] == 0 || !file->IsObjectAvailable(levelPathIDs[i])) continue;
          if (Object::IsDerivedFromClassID(file->GetObjectClassID(levelPathIDs[i]), ClassID(LevelGameManager)))
            managers.push_back(levelIDs[i]);
        }
      }
      manager.Unlock();
      // Dereferenced on the main thread: each comes out of the queue alone.
      CollectLevelGameManagers(managers);
      manager.IntegrateAllThreadedObjects();
      DestroyWorld();
      manager.UnloadStream(kLevelPath);
      manager.UnloadStream(kAssetsPath);
    }
    DeleteAllObjects();
  }
  return 0;
}
