/*
 * LoadLevel builds and queues an operation. On the loading thread, Perform reads the shared-asset
 * file's preload list and those assets, then the whole shared-asset file, and then the selected
 * objects of the level file. Perform stores the level's ids and its manager ids in the operation.
 * IntegrateMainThread then reads those stored ids on the main thread and completes the load
 * according to the mode.
 */
#include "Runtime/Misc/PreloadLevelOperation.h"

#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Misc/LevelObjectSelection.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Misc/PreloadManagerHost.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Serialize/PersistentManager.h"

// The default replacement destroys the whole world, keeping nothing, and ignores the level index.
void PreloadManagerHost::LoadLevelFromThread(int, const std::string& levelPath,
                                             const std::vector<int>& levelManagerIDs) {
  DestroyWorld();
  CompleteLevelLoad(levelPath, levelManagerIDs);
}

PreloadLevelOperation* PreloadLevelOperation::LoadLevel(const std::string& levelPath, const std::string& assetPath,
                                                        int levelIndex, int loadMode, bool mustCompleteNextFrame) {
  // AddToQueue retains the operation for the manager; the reference from new goes back to the
  // caller.
  PreloadLevelOperation* operation = new PreloadLevelOperation();
  operation->m_LevelPath = levelPath;
  operation->m_AssetPath = assetPath;
  operation->m_LevelIndex = levelIndex;
  operation->m_LoadMode = loadMode;
  operation->m_MustCompleteNextFrame = mustCompleteNextFrame;
  GetPreloadManager().AddToQueue(operation);
  return operation;
}

void PreloadLevelOperation::Perform() {
  PersistentManager* manager = GetPersistentManager();
  if (!manager) {
    // Without a persistent manager the operation finishes at once, having loaded nothing.
    SetProgress(1.0f);
    SetDone();
    return;
  }
  // The shared-asset file's list of assets to read first (path id 1); a
  // file without one preloads nothing.
  if (!m_AssetPath.empty()) {
    const int preloadID = manager->GetInstanceIDFromPathAndPathID(m_AssetPath, 1);
    // An already loaded object is used; otherwise it is read on this thread.
    Object* preload = IDToPointerThreadSafe(preloadID);
    if (!preload) preload = manager->ReadObjectThreaded(preloadID);
    // Zero instance ids in the list are dropped; if path id 1 holds no PreloadData,
    // m_PreloadAssetIDs is left unchanged.
    if (const PreloadData* data = dynamic_korvo_cast<PreloadData>(preload)) {
      m_PreloadAssetIDs.clear();
      for (const PPtr<Object>& asset : data->m_Assets)
        if (asset.GetInstanceID() != 0) m_PreloadAssetIDs.push_back(asset.GetInstanceID());
    }
  }
  manager->LoadObjectsThreaded(m_PreloadAssetIDs.data(), static_cast<int>(m_PreloadAssetIDs.size()));
  // An empty level path is a pure asset preload. HasIntegrateMainThread answers false for it, so
  // the manager never hands it to the main thread.
  if (m_LevelPath.empty()) {
    manager->AllowIntegrationAndWait();
    SetProgress(1.0f);
    SetDone();
    return;
  }
  if (!m_AssetPath.empty()) {
    std::vector<int> pathIDs, ids;
    // The whole shared-asset file is read; the ids it fills in are discarded.
    manager->LoadFileCompletelyThreaded(m_AssetPath, pathIDs, ids, -1, false);
  }
  manager->AllowIntegrationAndWait();

  std::vector<int> selected;
  int managerCount = 0;
  // The lock covers only the selection on the level file; a level file that cannot be found leaves
  // nothing selected and zero managers.
  manager->Lock();
  if (SerializedFile* level = manager->GetSerializedFile(m_LevelPath))
    managerCount = SelectLevelObjects(*level, m_LoadMode == kLoadAdditive, selected);
  manager->Unlock();
  if (!selected.empty()) {
    manager->LoadFileCompletelyThreaded(m_LevelPath, selected, m_LevelIDs, static_cast<int>(selected.size()), true);
    // The first managerCount loaded ids are taken as the managers; for example, a count of 2 with
    // ids {a,b,c,d} gives {a,b}.
    m_LevelManagerIDs.assign(m_LevelIDs.begin(), m_LevelIDs.begin() + managerCount);
  }
  // Progress stays at 0.9 until the main-thread step sets it to 1.
  SetProgress(0.9f);
}

// Runs on the main thread while the loading thread waits on the integration semaphore, with
// pending textures uploaded first. A replacing load goes through the host, an additive load
// integrates every threaded object and then completes with all level ids, and the first level
// completes with the manager ids only. Unknown modes still end as done.
void PreloadLevelOperation::IntegrateMainThread() {
  GetPreloadManagerHost().UploadPendingTextures();
  PersistentManager* manager = GetPersistentManager();
  if (m_LevelPath.empty()) {
    if (manager) manager->IntegrateAllThreadedObjects();
  } else {
    switch (m_LoadMode) {
      case kLoadLevel:
        GetPreloadManagerHost().LoadLevelFromThread(m_LevelIndex, m_LevelPath, m_LevelManagerIDs);
        break;
      case kLoadAdditive:
        if (manager) manager->IntegrateAllThreadedObjects();
        CompleteAdditiveLevelLoad(m_LevelPath, m_LevelIDs);
        break;
      case kLoadFirstLevel:
        CompleteFirstLevelLoad(m_LevelManagerIDs);
        break;
      default:
        break;
    }
  }
  SetProgress(1.0f);
  SetDone();
}
