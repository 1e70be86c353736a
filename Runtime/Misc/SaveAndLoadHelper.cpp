/*
 * Drives the engine through start-up, level loading and shutdown by binding manager objects into
 * the numbered slots of the manager context. PreloadGlobalManagers and PlayerLoadGlobalManagers
 * read managers from a data file, where slot n is stored at path ID n + 1. After a level load,
 * CollectLevelGameManagers and FindAndCheckManagers rebind the slots from the live objects. The
 * Complete functions then unload the level's stream, merge lightmaps or reset subsystems.
 * DestroyWorld and CleanupEngine find objects by class and hide flags and destroy them in a fixed
 * order, and subsystem work goes through GetEngineLifecycleHost.
 */
#include "Runtime/Misc/SaveAndLoadHelper.h"

#include <algorithm>
#include <map>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/EngineLifecycleHost.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace {

// Set only by InitializeEngineGraphics and never cleared here, not even by CleanupEngine, so later
// calls return at once.
bool gEngineGraphicsInitialized = false;

// Objects that survive level loads carry this hide-flag bit (other bits may
// be set beside it).
constexpr int kDontDestroyHideFlags = 4;

bool IsKeptAcrossLoads(const Object& object) { return (object.GetHideFlags() & kDontDestroyHideFlags) != 0; }

// The class a slot expects. Slots whose class ID is -1 are left null by the rebinding functions
// below.
int SlotClassID(int slot) { return GetManagerContext().m_ManagerClassIDs[slot]; }

void PostLoadPhysicsManager() {
  if (Object* physics = GetManagerFromContext(ManagerContext::kPhysicsManager)) physics->PostLoad(kPostLoadDefault);
}

// A stream loaded from memory stays open; only file-backed streams are unloaded.
void UnloadUnlessFromMemory(const std::string& path) {
  PersistentManager* persistent = GetPersistentManager();
  if (persistent && !persistent->IsStreamLoadedFromMemory(path)) persistent->UnloadStream(path);
}

void ReapplyQualitySettings() {
  if (QualitySettings* quality = GetQualitySettings()) quality->ApplySettings(-1, false);
}

// Each ID is looked up again just before use, so an object already destroyed along with an earlier
// entry is skipped rather than destroyed twice.
void DestroyIDs(const std::vector<int>& ids) {
  for (int id : ids) {
    if (Object* object = IDToPointer(id)) DestroyObjectImmediate(object);
  }
}

void ResetAfterLevelLoad() {
  GetEngineLifecycleHost().ResetAfterLevelLoad();
  PostLoadPhysicsManager();
  GetEngineLifecycleHost().RunLevelLoadDelayedCalls();
}

// Each object with a renderer lightmap index is shifted by the current lightmap count; objects
// without one are shifted through the Terrain script, but only when that script resource exists.
// For example, with 3 lightmaps a renderer index of 1 becomes 4.
void ShiftLightmapIndices(const std::vector<int>& ids) {
  const int count = GetEngineLifecycleHost().LightmapCount(nullptr);
  // With no lightmaps the offset would be 0, so nothing needs to move.
  if (count == 0) return;
  Object* terrain = ResourceManager::GetResource(ClassID(MonoScript), "Terrain");
  for (int id : ids) {
    Object* object = IDToPointer(id);
    if (!object) continue;
    if (uint8_t* index = GetEngineLifecycleHost().RendererLightmapIndex(object)) {
      *index = ShiftedLightmapIndex(*index, count);
    } else if (terrain) {
      GetEngineLifecycleHost().ShiftScriptLightmapIndex(object, terrain, count);
    }
  }
}

// Deletes the objects not yet gone (destroying one may delete others).
void DeleteObjects(const std::vector<int>& ids) {
  for (int id : ids) {
    if (Object* object = IDToPointer(id)) Object::Delete(object);
  }
}

}  // namespace

// The main thread is recorded first, and the player classes are registered before
// InitializeAllClasses runs over them. The manager classes are initialised after the message
// handler. The function always returns true.
bool InitializeEngine() {
  Thread::SetMainThread();
  GetEngineLifecycleHost().RegisterPlayerClasses();
  // Game objects loaded without a Transform get one through the add operation.
  InstallCreateAndAddComponentHook();
  InitializeAllClasses();
  GetMessageHandler().Initialize();
  ManagerContextInitializeClasses(GetManagerContext());
  RegisterDefaultTagsAndLayers();
  GetEngineLifecycleHost().CreateEngineSingletons();
  return true;
}

bool InitializeEngineGraphics() {
  if (gEngineGraphicsInitialized) return true;
  CreateJobScheduler();
  GetEngineLifecycleHost().InitializeShaderGlobals();
  CallClassInitializeHooks();
  GetMessageHandler().InitializeClassTables();
  ResourceManager::InitializeBuiltinResources();
  GetEngineLifecycleHost().LoadDefaultShader();
  gEngineGraphicsInitialized = true;
  return true;
}

// Stops at the first slot whose object is missing or of the wrong class and returns that slot's
// error; later slots keep whatever they held.
std::string PreloadGlobalManagers(const std::string& dataFileName) {
  // The managers that exist before the graphics device.
  static const int kPreloadedSlots[] = {ManagerContext::kPlayerSettings, ManagerContext::kInputManager,
                                        ManagerContext::kBuildSettings, ManagerContext::kRenderManager,
                                        ManagerContext::kQualitySettings};
  PersistentManager* persistent = GetPersistentManager();
  for (int slot : kPreloadedSlots) {
    Object* manager = nullptr;
    // Slot n is read from path ID n + 1, so the player settings in slot kPlayerSettings sit at
    // path ID kPlayerSettings + 1. Without a persistent manager the pointer stays null and the
    // error is returned.
    if (persistent) manager = PPtr<Object>(persistent->GetInstanceIDFromPathAndPathID(dataFileName, slot + 1)).Deref();
    // The slot is set before the check, so a failed slot holds the null or wrong object.
    SetManagerPtrInContext(slot, manager);
    if (!manager || !manager->IsDerivedFrom(SlotClassID(slot)))
      return Format("Could not preload global game manager #%i", slot);
    // Before the quality settings' load reads the first preference.
    if (slot == ManagerContext::kPlayerSettings) GetEngineLifecycleHost().PlayerSettingsLoaded();
  }
  return std::string();
}

// For each global slot, a file entry whose stored class derives from GlobalGameManager is loaded
// and type-checked; any other entry, including one reported as -1, gets a freshly created default
// manager instead.
std::string PlayerLoadGlobalManagers(const std::string& dataFileName) {
  PersistentManager* persistent = GetPersistentManager();
  if (!persistent) return Format("Could not load global game manager #%i\n", 0);
  for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot) {
    const int storedClassID = persistent->GetClassIDFromPathAndPathID(dataFileName, slot + 1);
    Object* manager = nullptr;
    if (storedClassID != -1 && Object::IsDerivedFromClassID(storedClassID, ClassID(GlobalGameManager))) {
      manager = PPtr<Object>(persistent->GetInstanceIDFromPathAndPathID(dataFileName, slot + 1)).Deref();
      if (!manager || !manager->IsDerivedFrom(SlotClassID(slot)))
        return Format("Could not load global game manager #%i\n", slot);
    } else {
      manager = CreateGameManager(SlotClassID(slot));
    }
    SetManagerPtrInContext(slot, manager);
  }
  // This rebinds every slot from the live objects, replacing the pointers set above. The instance
  // ID counters only advance once all managers check out.
  const std::string problems = FindAndCheckManagers();
  if (!problems.empty()) return "PlayerLoadGlobalManagers: " + problems + "\n";
  persistent->AdvanceInstanceIDCounters();
  return std::string();
}

// Every slot is cleared first, so a slot whose class has no unique live instance ends up null.
// Matching uses IsDerivedFrom, so an instance of a subclass also counts toward its base class's
// slot.
std::string FindAndCheckManagers() {
  std::vector<Object*> managers;
  Object::FindObjectsOfClass(ClassID(GameManager), &managers);
  std::string problems;
  for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot) {
    SetManagerPtrInContext(slot, nullptr);
    const int classID = SlotClassID(slot);
    if (classID == -1) continue;
    Object* found = nullptr;
    int count = 0;
    for (Object* manager : managers) {
      if (!manager->IsDerivedFrom(classID)) continue;
      found = manager;
      ++count;
    }
    // Exactly one match binds the slot. Zero or several matches leave the slot null, and only
    // global slots add text: two matches for slot class X give " Too many instances of X".
    if (count == 1) {
      SetManagerPtrInContext(slot, PPtr<Object>(found->GetInstanceID()).Deref());
    } else if (slot < ManagerContext::kGlobalManagerCount) {
      problems += count == 0 ? " Missing " : " Too many instances of ";
      problems += Object::ClassIDToString(classID);
    }
  }
  return problems;
}

Object* CreateGameManager(int classID) {
  Object* manager = Object::CreateInstance(classID);
  if (!manager) return nullptr;
  // Reset gives default values before PostLoad runs on them.
  manager->Reset();
  manager->PostLoad(kPostLoadDefault);
  manager->SetName(Object::ClassIDToString(classID).c_str());
  return manager;
}

// The IDs are only checked and logged. Binding uses every live GameManager, grouped by exact class
// ID, unlike FindAndCheckManagers, which matches subclasses too.
void CollectLevelGameManagers(const std::vector<int>& managerIDs) {
  for (int id : managerIDs) {
    Object* manager = PPtr<Object>(id).Deref();
    if (!manager || !manager->IsDerivedFrom(ClassID(GameManager)))
      ReportLogMessage("manager == NULL", 0, "Runtime/Misc/SaveAndLoadHelper", 370, kError);
  }
  std::vector<Object*> live;
  Object::FindObjectsOfClass(ClassID(GameManager), &live);
  std::map<int, std::vector<Object*>> byClass;
  for (Object* manager : live) byClass[manager->GetClassID()].push_back(manager);

  for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot) {
    const int classID = SlotClassID(slot);
    if (classID == -1) {
      SetManagerPtrInContext(slot, nullptr);
      continue;
    }
    std::vector<Object*>& candidates = byClass[classID];
    // A slot with no loaded manager gets a default one, so after this loop every slot with a class
    // ID is non-null unless creation failed.
    if (candidates.empty()) {
      SetManagerPtrInContext(slot, CreateGameManager(classID));
      continue;
    }
    if (candidates.size() > 1) {
      ReportLogMessageString("Multiple managers are loaded of type: " + Object::ClassIDToString(classID), 0,
                             "Runtime/Misc/SaveAndLoadHelper", 398, kError);
      // The pointers are sorted by address, so among duplicates the one at the lowest address is
      // bound; the others stay alive.
      std::sort(candidates.begin(), candidates.end());
    }
    SetManagerPtrInContext(slot, candidates.front());
  }
}

// The default level managers bound now are destroyed first, so the level's managers are the only
// instances CollectLevelGameManagers finds for their classes.
void CompleteFirstLevelLoad(const std::vector<int>& levelManagerIDs) {
  std::vector<int> defaults;
  FindLevelManagerIDs(defaults);
  DestroyIDs(defaults);
  CollectLevelGameManagers(levelManagerIDs);
  // Objects still loading on other threads are integrated before their file stream is unloaded.
  if (PersistentManager* persistent = GetPersistentManager()) persistent->IntegrateAllThreadedObjects();
  UnloadUnlessFromMemory(kMainDataFileName);
  PostLoadPhysicsManager();
  GetEngineLifecycleHost().RunLevelLoadDelayedCalls();
  ReapplyQualitySettings();
}

void CompleteLevelLoad(const std::string& levelPath, const std::vector<int>& levelManagerIDs) {
  CollectLevelGameManagers(levelManagerIDs);
  if (PersistentManager* persistent = GetPersistentManager()) persistent->IntegrateAllThreadedObjects();
  UnloadUnlessFromMemory(levelPath);
  // The result is ignored here; the call is used for its rebinding.
  FindAndCheckManagers();
  GarbageCollectSharedAssets(true);
  ResetAfterLevelLoad();
  ReapplyQualitySettings();
}

// Returns true and keeps the stream when the level came from memory; otherwise it unloads the
// stream and returns false.
bool CompleteAdditiveLevelLoad(const std::string& levelPath, const std::vector<int>& levelObjectIDs) {
  if (!levelObjectIDs.empty()) MergeLightmapsForAdditiveLoad(levelObjectIDs);
  PersistentManager* persistent = GetPersistentManager();
  if (persistent && persistent->IsStreamLoadedFromMemory(levelPath)) return true;
  if (persistent) persistent->UnloadStream(levelPath);
  return false;
}

// Examples: index 5 with offset 3 gives 8; index 252 with offset 10 is clamped to 253; index 254
// is returned unchanged; a negative offset counts as 0.
uint8_t ShiftedLightmapIndex(uint8_t index, int offset) {
  if (index >= 254) return index;
  return static_cast<uint8_t>(std::min(253, static_cast<int>(index) + std::max(offset, 0)));
}

// Only the first LightmapSettings among the loaded objects is used.
void MergeLightmapsForAdditiveLoad(const std::vector<int>& ids) {
  Object* loaded = nullptr;
  for (int id : ids) {
    Object* object = IDToPointer(id);
    if (object && object->GetClassID() == ClassID(LightmapSettings)) {
      loaded = object;
      break;
    }
  }
  if (!loaded) return;
  // ShiftLightmapIndices runs before AppendLightmaps, so the offset it reads is taken before the
  // loaded lightmaps are added.
  if (GetEngineLifecycleHost().LightmapCount(loaded) > 0) {
    ShiftLightmapIndices(ids);
    GetEngineLifecycleHost().AppendLightmaps(loaded);
  }
  // The loaded settings object is destroyed whether or not it had lightmaps, so it never stays
  // beside the current one.
  DestroyObjectImmediate(loaded);
}

void DestroyWorld() {
  // The culler is flushed before any scene objects are destroyed.
  GetEngineLifecycleHost().FlushCuller();
  std::vector<int> ids;
  FindSceneGameObjectIDs(ids);
  DestroyIDs(ids);
  ids.clear();
  FindLevelManagerIDs(ids);
  DestroyIDs(ids);
  // The physics manager is told only after the scene objects and level managers are gone.
  if (GameManager* physics = static_cast<GameManager*>(GetManagerFromContext(ManagerContext::kPhysicsManager)))
    physics->AfterSceneUnload();
}

void FindSceneGameObjectIDs(std::vector<int>& ids) {
  std::vector<Object*> gameObjects;
  Object::FindObjectsOfClass(ClassID(GameObject), &gameObjects);
  for (Object* object : gameObjects) {
    // Objects that belong to a file (persistent) and objects flagged to survive loads are left
    // alone.
    if (!object->IsPersistent() && !IsKeptAcrossLoads(*object))
      ids.push_back(object->GetInstanceID());
  }
}

void FindLevelManagerIDs(std::vector<int>& ids) {
  for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot) {
    Object* manager = GetManagerFromContext(slot);
    if (manager && manager->IsDerivedFrom(ClassID(LevelGameManager))) ids.push_back(manager->GetInstanceID());
  }
}

void AfterLevelLoadHook() {}

// Scene objects go first: a first pass skips those kept across loads, then a second pass takes
// every non-persistent game object. After that the object map is locked and every non-manager
// object is deleted in two passes, the first skipping kept-across-loads objects. Then the managers
// are deleted, and finally whatever remains.
void CleanupEngine() {
  GetEngineLifecycleHost().FlushTextMeshes();
  // Every object goes: first the scene, then assets, then the managers.
  std::vector<Object*> objects;
  std::vector<int> ids;
  Object::FindObjectsOfClass(ClassID(GameObject), &objects);
  for (Object* object : objects)
    if (!object->IsPersistent() && !IsKeptAcrossLoads(*object))
      ids.push_back(object->GetInstanceID());
  DestroyIDs(ids);
  ids.clear();
  objects.clear();
  Object::FindObjectsOfClass(ClassID(GameObject), &objects);
  for (Object* object : objects)
    if (!object->IsPersistent()) ids.push_back(object->GetInstanceID());
  DestroyIDs(ids);

  Object::LockObjectMap();
  GetEngineLifecycleHost().ReleaseRenderingObjects();
  // Pass 0 skips kept-across-loads objects, and pass 1 takes them along with anything left.
  for (int pass = 0; pass < 2; ++pass) {
    ids.clear();
    objects.clear();
    Object::FindObjectsOfClass(ClassID(Object), &objects);
    for (Object* object : objects) {
      if (object->IsDerivedFrom(ClassID(GameManager))) continue;
      if (pass == 0 && IsKeptAcrossLoads(*object)) continue;
      ids.push_back(object->GetInstanceID());
    }
    DeleteObjects(ids);
  }
  // Managers are deleted in reverse slot order down to slot 1; slot 0 is not deleted here. Each
  // one is made unpersistent before deletion.
  for (int slot = ManagerContext::kManagerCount - 1; slot >= 1; --slot) {
    Object* manager = GetManagerFromContext(slot);
    if (!manager) continue;
    if (PersistentManager* persistent = GetPersistentManager())
      persistent->MakeObjectUnpersistent(manager->GetInstanceID(), 0);
    Object::Delete(manager);
    SetManagerPtrInContext(slot, nullptr);
  }
  ids.clear();
  objects.clear();
  Object::FindObjectsOfClass(ClassID(Object), &objects);
  for (Object* object : objects) {
    // A material is kept only when CleanupMaterial returns true for it; every other object is
    // deleted.
    if (object->GetClassID() != ClassID(Material) || !GetEngineLifecycleHost().CleanupMaterial(object))
      ids.push_back(object->GetInstanceID());
  }
  DeleteObjects(ids);
  Object::UnlockObjectMap();

  GetMessageHandler().Cleanup();
  CleanupAllClasses();
  GetEngineLifecycleHost().CleanupShaderGlobals();
  GetEngineLifecycleHost().DestroyRenderBufferAndGUIManagers();
  DestroyJobScheduler();
  GetEngineLifecycleHost().DestroyGUIClipAndScreenManager();
  CleanupLogListeners();
  // Graphics initialisation stays done: it runs once per process.
  GetBuiltinResourceManager().Clear();
}
