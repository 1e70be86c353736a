#pragma once
// The engine-side steps of start-up, level loading and shutdown: initialising
// the engine without and with graphics, loading the global managers from
// "mainData", rebinding the manager slots after a level was loaded, finishing
// the three kinds of level load, destroying the current scene and cleaning
// the engine up. Main thread.
//
// The parts that belong to subsystems above this library are reached through
// the EngineLifecycleHost (Runtime/Misc/EngineLifecycleHost.h).
#include <cstdint>
#include <string>
#include <vector>

class Object;

bool InitializeEngine();
// Does its work once per process; true.
bool InitializeEngineGraphics();
// Error strings: empty on success, else the message that ends start-up.
std::string PreloadGlobalManagers(const std::string& dataFileName);
std::string PlayerLoadGlobalManagers(const std::string& dataFileName);
// Rebinds every slot to the one live manager of its class; the problems of
// the global slots (" Missing X", " Too many instances of X") as text.
std::string FindAndCheckManagers();
void CollectLevelGameManagers(const std::vector<int>& managerIDs);
// A new manager with default values and its class name; null when the class
// cannot be produced.
Object* CreateGameManager(int classID);

void CompleteFirstLevelLoad(const std::vector<int>& levelManagerIDs);
void CompleteLevelLoad(const std::string& levelPath, const std::vector<int>& levelManagerIDs);
// True when the level's file was loaded from memory (and stays open).
bool CompleteAdditiveLevelLoad(const std::string& levelPath, const std::vector<int>& levelObjectIDs);
void DestroyWorld();
void FindSceneGameObjectIDs(std::vector<int>& ids);
void FindLevelManagerIDs(std::vector<int>& ids);
void CleanupEngine();
// Called after a replacing level load; nothing to do.
void AfterLevelLoadHook();

// A renderer's lightmap index after offset lightmaps were put before the
// level's own: 254 and 255 (none) are kept; real indices never move into
// them and the byte never wraps: at most 253.
uint8_t ShiftedLightmapIndex(uint8_t index, int offset);
void MergeLightmapsForAdditiveLoad(const std::vector<int>& ids);
