#pragma once
// A level (or a pure preload of assets) read on the loading thread: the
// shared assets become persistent objects and are integrated frame by frame
// within the budget; the level's objects get preallocated ids, are not
// persistent, and are integrated all at once in the main-thread step, which
// completes the load by its mode.
#include <string>
#include <vector>

#include "Runtime/Misc/PreloadManager.h"

class PreloadLevelOperation : public PreloadManagerOperation {
 public:
  enum LoadMode { kLoadLevel = 0, kLoadAdditive = 1, kLoadFirstLevel = 2 };

  // A new operation, already queued; the caller owns one reference.
  static PreloadLevelOperation* LoadLevel(const std::string& levelPath, const std::string& assetPath, int levelIndex,
                                          int loadMode, bool mustCompleteNextFrame);

  void Perform() override;
  void IntegrateMainThread() override;
  bool HasIntegrateMainThread() override { return !m_LevelPath.empty(); }
  bool MustCompleteNextFrame() override { return m_MustCompleteNextFrame; }

  const std::vector<int>& GetLevelManagerIDs() const { return m_LevelManagerIDs; }
  const std::vector<int>& GetLevelIDs() const { return m_LevelIDs; }

 private:
  PreloadLevelOperation() = default;

  std::vector<int> m_PreloadAssetIDs;
  int m_LevelIndex = -1;
  std::string m_LevelPath;
  std::string m_AssetPath;
  int m_LoadMode = kLoadLevel;
  bool m_MustCompleteNextFrame = false;
  std::vector<int> m_LevelManagerIDs;
  std::vector<int> m_LevelIDs;
};
