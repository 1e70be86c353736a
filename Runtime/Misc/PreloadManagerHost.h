#pragma once
// Installed by: Runtime/Misc/PlayerHosts.cpp (InstallPlayerHosts).
#include <string>
#include <vector>

// What the loading thread and the preload manager's frame step need from
// layers above the settings: joining the managed runtime on the loading
// thread, uploading textures that the loading thread read, and replacing the
// scene with a level read on the loading thread. The neutral host has no
// managed runtime and no graphics; it replaces the scene with the engine's
// own steps only (no kept objects, no level messages). Installed by the
// player at start-up, on the main thread, before the first load.
class PreloadManagerHost {
 public:
  virtual ~PreloadManagerHost() = default;
  // Main thread, right before the loading thread starts.
  virtual void RecordDomainForLoadingThread() {}
  // On the loading thread, when it starts and right before it ends.
  virtual void AttachLoadingThread() {}
  virtual void DetachLoadingThread() {}
  // Main thread, once a frame.
  virtual void UploadPendingTextures() {}
  // Main thread: the scene is replaced by the level just read.
  virtual void LoadLevelFromThread(int levelIndex, const std::string& levelPath,
                                   const std::vector<int>& levelManagerIDs);
};

// Never null; null restores the neutral host.
PreloadManagerHost& GetPreloadManagerHost();
void SetPreloadManagerHost(PreloadManagerHost* host);
