// The player's side of level loading: the objects kept across level
// replacements, the replacement of the scene by a level the loading thread
// read, the synchronous first level and the resolution of a level's files.
#include <set>
#include <vector>

#include "PlatformDependent/iPhonePlayer/iPhoneKeyboard.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Filters/ParticleRandom.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/CloneObject.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerState.h"
#include "Runtime/Misc/PreloadLevelOperation.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace {

// The hide flag that keeps an object out of the scene's destruction.
constexpr int kDontSaveHideFlag = 4;

Object* Obtain(int instanceID) { return PPtr<Object>(instanceID).Deref(); }

}  // namespace

void DontDestroyOnLoad(Object& object) { GetPlayerState().keptObjects.insert(object.GetInstanceID()); }

void KeepObjectIfPlaying(Object* object) {
  if (object && IsWorldPlaying()) DontDestroyOnLoad(*object);
}

void ResetPlayerLevelState(int levelIndex) {
  PlayerState& player = GetPlayerState();
  player.keptObjects.clear();
  player.loadedLevel = levelIndex;
}

// Replaces the scene while sparing what DontDestroyOnLoad marked. Each kept object and whatever
// CollectPPtrs finds from it gets hide flag 4 so DestroyWorld passes over it, and active game
// objects among them are deactivated. After the new level is loaded they are unflagged and
// reactivated. Last comes the kLevelWasLoaded broadcast carrying the level index.
void PlayerLoadLevelFromThread(int levelIndex, const std::string& levelPath, const std::vector<int>& levelManagerIDs) {
  PlayerState& player = GetPlayerState();
  HideKeyboardIfShown();
  std::set<int> keep;
  // Ids whose object no longer resolves are skipped, so a destroyed kept object contributes
  // nothing.
  for (int id : player.keptObjects)
    if (Object* object = Obtain(id)) CollectPPtrs(*object, &keep);

  // Only objects that lacked the flag are recorded, so the flag is later removed from them alone.
  // For example, hide flags 1 become 5 and are restored to 5 & ~4 = 1, while hide flags already at
  // 5 stay 5.
  std::vector<int> marked;
  std::vector<int> deactivated;
  for (int id : keep) {
    Object* object = Obtain(id);
    if (!object) continue;
    if ((object->GetHideFlags() & kDontSaveHideFlag) == 0) {
      marked.push_back(id);
      object->SetHideFlags(object->GetHideFlags() | kDontSaveHideFlag);
    }
    // Only game objects that were active are recorded, so those that were already inactive stay
    // inactive after the load.
    Korvo::GameObject* gameObject = ToGameObject(object);
    if (gameObject && gameObject->IsActive()) {
      deactivated.push_back(id);
      gameObject->Deactivate(Korvo::Component::kLevelLoadDeactivate);
    }
  }

  // Must run after the marking loop: any object still lacking flag 4 here is destroyed with the
  // old scene.
  DestroyWorld();
  for (int id : marked)
    if (Object* object = Obtain(id)) object->SetHideFlags(object->GetHideFlags() & ~kDontSaveHideFlag);

  // The new index is recorded before CompleteLevelLoad runs.
  player.loadedLevel = levelIndex;
  CompleteLevelLoad(levelPath, levelManagerIDs);

  // The ids are looked up again after the load; objects gone by now, or already active again, are
  // skipped.
  for (int id : deactivated) {
    Korvo::GameObject* gameObject = ToGameObject(InstanceIDToObject(id));
    if (gameObject && !gameObject->IsActive()) gameObject->Activate();
  }
  // Sent after reactivation, so the kept game objects are active again when the message goes out.
  MessageData data;
  data.SetData(levelIndex);
  BroadcastMessageToAllGameObjects(kLevelWasLoaded, data);
  ReseedParticleRandomGenerators();
  if (TimeManager* time = GetTimeManager()) time->DidLoadLevel();
}

// Runs synchronously: it resets the kept set, queues a first-level operation for "mainData" with
// "sharedassets0.assets", then blocks until the preload manager has nothing loading or queued.
void PlayerLoadFirstLevel() {
  ResetPlayerLevelState(0);
  CollectLevelGameManagers(std::vector<int>());
  PreloadLevelOperation* operation = PreloadLevelOperation::LoadLevel(
      "mainData", "sharedassets0.assets", 0, PreloadLevelOperation::kLoadFirstLevel, true);
  GetPreloadManager().WaitForAllOperations();
  // Drops the reference LoadLevel handed to the caller; the manager took its own when the
  // operation was queued.
  operation->Release();
  if (TimeManager* time = GetTimeManager()) time->ResetTime();
}

// Answers false when there is no persistent manager.
bool IsLevelStreamedFromMemory(const std::string& levelName) {
  PersistentManager* persistent = GetPersistentManager();
  return persistent && persistent->IsStreamLoadedFromMemory("BuildPlayer-" + levelName);
}

// Clears all outputs first. An index of -1 means look the level up by name: a stream held in
// memory wins, and outLevelIndex then stays -1. Otherwise the build settings give the index. For
// example, index 3 with an existing file gives assetsPath "sharedassets3.assets".
bool ResolveLevelPaths(const std::string& levelName, int levelIndex, std::string& levelPath, std::string& assetsPath,
                       int& outLevelIndex) {
  levelPath.clear();
  assetsPath.clear();
  outLevelIndex = -1;
  int index = levelIndex;
  BuildSettings* build = GetBuildSettings();
  if (index == -1) {
    if (IsLevelStreamedFromMemory(levelName)) {
      levelPath = "BuildPlayer-" + levelName;
      assetsPath = "BuildPlayer-" + levelName + ".sharedAssets";
      return true;
    }
    // Without build settings the index stays -1 and the empty file name below leads to the error
    // report.
    index = build ? build->FindLevelIndex(levelName) : -1;
  }
  const std::string file = build ? build->GetLevelFileName(index) : std::string();
  if (!file.empty() && IsFileCreated(file)) {
    levelPath = file;
    outLevelIndex = index;
    assetsPath = Format("sharedassets%d.assets", index);
    return true;
  }
  // The reported index is the resolved one, so a name missing from the build settings shows as -1.
  ReportLogMessageString(Format("Level '%s' (%d) couldn't be loaded because it has not been added to the build "
                                "settings.\nTo add a level to the build settings use the menu File->Build Settings...",
                                levelName.c_str(), index),
                         0, kPlayerReportFile, 238, kError);
  return false;
}
