#pragma once
// The engine-side steps of start-up, level loading and shutdown: initialising
// the engine without and with graphics, loading the global managers from
// "mainData", rebinding the manager slots after a level was loaded, finishing
// the three kinds of level load, destroying the current scene and cleaning
// the engine up. Main thread.
//
// The parts that belong to subsystems above this library (the generated
// class registration, the render-buffer, screen and GUI singletons, the
// shader library, renderers and lightmaps, the threaded integration, the
// unloading of unused assets, delayed calls, the managed heap) are reached
// through EngineHooks, which those subsystems install; a hook left null is
// skipped.
#include <cstdint>
#include <string>
#include <vector>

class Object;

struct EngineHooks {
  // The generated registration of every player class (before the registry is
  // completed).
  void (*registerPlayerClasses)() = nullptr;
  // Creates the render-buffer manager, screen manager, GUI manager and GUI
  // clip state, in this order; destroys them again at clean-up.
  void (*createEngineSingletons)() = nullptr;
  void (*destroyEngineSingletons)() = nullptr;
  // The shader library's global state; the default shader.
  void (*initializeShaderGlobals)() = nullptr;
  void (*cleanupShaderGlobals)() = nullptr;
  void (*loadDefaultShader)() = nullptr;
  // Text-mesh flush, render textures released, graphics state invalidated,
  // managed heap collected, particles and dirty renderers updated.
  void (*resetAfterLevelLoad)() = nullptr;
  // Culler flush before the scene is destroyed.
  void (*flushCuller)() = nullptr;
  // Everything that must go before the objects are deleted at shutdown (the
  // shared renderer transform, render buffers, the current shader pass).
  void (*releaseRenderingObjects)() = nullptr;
  // Runtime materials still alive at the very end.
  void (*cleanupMaterial)(Object* material) = nullptr;
  // The loading thread's objects get their PostLoad (3).
  void (*integrateAllThreadedObjects)() = nullptr;
  // Unloads the shared assets that the new level no longer uses.
  void (*garbageCollectSharedAssets)() = nullptr;
  // The delayed calls registered for the end of level loading (mask 16).
  void (*runLevelLoadDelayedCalls)() = nullptr;
  // Lightmaps: the number in a LightmapSettings (null: the current one),
  // appending one settings' lightmaps to the current one.
  int (*lightmapCount)(Object* lightmapSettings) = nullptr;
  void (*appendLightmaps)(Object* from) = nullptr;
  // The lightmap index byte of a renderer, null for anything else.
  uint8_t* (*rendererLightmapIndex)(Object* object) = nullptr;
  // Sends "ShiftLightmapIndex" (offset) when the object is a script
  // behaviour running the given script.
  void (*shiftScriptLightmapIndex)(Object* object, Object* script, int offset) = nullptr;
};

// Installs the hooks (copied); null clears them.
void SetEngineHooks(const EngineHooks* hooks);
const EngineHooks& GetEngineHooks();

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
