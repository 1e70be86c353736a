// The player's level loading: objects kept across a level replacement, the
// level messages, the level's particles and renderers ready at the end of a
// load, the resolution of level files, additive loads merging
// lightmaps, and loads completing at a frame fixed by the frame sequence.
#include <gtest/gtest.h>

#include "PlatformDependent/iPhonePlayer/PlatformShell.h"
#include "Platform/Shell/DeterministicShell.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Filters/Particles/ParticleEmitter.h"
#include "Runtime/Filters/Particles/ParticleRenderer.h"
#include "Runtime/Input/DelayedCallManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerHosts.h"
#include "Runtime/Misc/PlayerState.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/PreloadLevelOperation.h"
#include "Runtime/Misc/PreloadManagerHost.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Tests/Player/PlayerTestEnvironment.h"
#include "Tests/Support/ConsoleCapture.h"
#include "Tests/Support/TemporaryFolder.h"

namespace {

// The scene's game object of that name (a level's objects are scene
// objects, not persistent ones), or null.
Korvo::GameObject* SceneObject(const std::string& name) {
  // Collects every live GameObject and returns the first non-persistent one whose name matches, so
  // a level's objects are found while persistent assets of the same name are skipped; with
  // duplicate names the one the class search lists first wins.
  std::vector<Object*> objects;
  Object::FindObjectsOfClass(ClassID(GameObject), &objects);
  for (Object* object : objects)
    if (!object->IsPersistent() && name == object->GetName()) return static_cast<Korvo::GameObject*>(object);
  return nullptr;
}

// Renders hide flags as decimal text and a null object as "gone", so one trace token shows either
// a destroyed object or the flags it kept through a load.
std::string Flags(Object* object) { return object ? std::to_string(object->GetHideFlags()) : "gone"; }

// Builds one LightmapSettings object for a level with count entries whose lightmap and indirect
// lightmap both reference file 0, path 0; count 2 yields two entries joined by ", ", and count 0
// an empty m_Lightmaps array.
std::string LightmapsJSON(int pathID, int count) {
  std::string list;
  for (int i = 0; i < count; ++i)
    list += std::string(i ? ", " : "") +
            "{\"m_Lightmap\": {\"m_FileID\": 0, \"m_PathID\": 0}, \"m_IndirectLightmap\": {\"m_FileID\": 0, "
            "\"m_PathID\": 0}}";
  return "{\"class\": \"LightmapSettings\", \"pathID\": " + std::to_string(pathID) +
         ", \"fields\": {\"m_Lightmaps\": [" + list + "]}}";
}

// Queues a level load of the build settings' level and steps frames until it
// has completed; the number of frames it took.
int LoadThroughFrames(int levelIndex, int loadMode) {
  // Resolves by index alone (empty name) and returns -1 when the index is not in the build
  // settings; otherwise it queues the load and returns how many PlayerLoop calls passed before the
  // operation reported done.
  std::string levelPath, assetsPath;
  int index = -1;
  if (!ResolveLevelPaths("", levelIndex, levelPath, assetsPath, index)) return -1;
  PreloadLevelOperation* operation = PreloadLevelOperation::LoadLevel(levelPath, assetsPath, index, loadMode, false);
  int frames = 0;
  // The 500-frame cap keeps a load that never finishes from hanging the child; a result of 500
  // therefore means the load did not complete.
  while (!operation->IsDone() && frames < 500) {
    PlayerLoop();
    ++frames;
  }
  // The operation is released whether or not it finished, so an unfinished load is not leaked when
  // the cap is reached.
  operation->Release();
  return frames;
}

// The shell is created once and kept in a static, so the pointer handed to InstallPlatformShell
// stays valid after this returns; later calls reinstall the same instance.
void InstallStillClock() {
  static shell::DeterministicShell* platform = new shell::DeterministicShell();
  InstallPlatformShell(platform);
}

}  // namespace

TEST(PlayerLevelTest, KeptObjectsSurviveAReplacementWithTheirFlagsAndActivityRestored) {
  EnsurePlayerTestClassesRegistered();
  const std::string bundle = WritePlayerBundle(
      "keep",
      {ScriptJSON(100, "ApplicationProbe") + ", " + ScriptedObjectJSON(1000, "Keeper", 100) + ", " +
           ScriptedObjectJSON(1010, "Flagged", 100) + ", " + ScriptedObjectJSON(1020, "Scene", 100),
       GameObjectJSON(2000, "Other", {{4, 2001}}) + ", " + TransformJSON(2001, 2000)},
      {100});
  // The player is started inside the child; the child's exit code and all of its output, including
  // the trace, come back in run.
  const ChildRun run = RunInChild([&] {
    InstallStillClock();
    StartPlayerWithoutGraphics(bundle);
    SetPlayerDeterministicLoading(true);
    Korvo::GameObject* keeper = SceneObject("Keeper");
    Korvo::GameObject* flagged = SceneObject("Flagged");
    // If either scripted object is missing after start-up, the body stops early and the trace
    // comparison fails instead of dereferencing null.
    if (!keeper || !flagged) return;
    // Flag value 4 is set before the object is kept; the expected "flagged 4" after the load shows
    // a kept object comes back with its own flags.
    flagged->SetHideFlags(4);
    DontDestroyOnLoad(*keeper);
    KeepObjectIfPlaying(flagged);
    // A null pointer is passed on purpose; the zero exit code shows it is tolerated without
    // effect.
    KeepObjectIfPlaying(nullptr);
    PlayerStep();
    AddTrace("|");
    // Deterministic hand-over: the load queued now completes in the next frame.
    AddTrace("frames " + std::to_string(LoadThroughFrames(1, PreloadLevelOperation::kLoadLevel)));
    AddTrace("|");
    AddTrace("keeper " + Flags(SceneObject("Keeper")) + " flagged " + Flags(SceneObject("Flagged")) + " scene " +
             Flags(SceneObject("Scene")) + " other " + Flags(SceneObject("Other")));
    // Pointer identity confirms Keeper is the same object after the load rather than a recreated
    // one, and both kept objects must be active again.
    AddTrace(SceneObject("Keeper") == keeper && keeper->IsActive() && flagged->IsActive() ? "active" : "inactive");
    // Expected "level 1 Level1 of 2": the loaded index, its name and the build settings' level
    // count.
    AddTrace("level " + std::to_string(GetLoadedLevel()) + " " + GetLoadedLevelName() + " of " +
             std::to_string(GetLevelCount()));
  });
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // Kept objects are deactivated for the replacement (in instance-id
  // order), the scene's own object goes, both come back active and every
  // object hears which level was loaded.
  EXPECT_EQ(TraceOf(run.output),
            "Keeper.enable Flagged.enable Scene.enable | Keeper.disable Flagged.disable Scene.disable Keeper.enable "
            "Flagged.enable Keeper.loaded 1 Flagged.loaded 1 frames 1 | keeper 0 flagged 4 scene gone other 0 "
            "active level 1 Level1 of 2")
      << run.output;
}

// Calls registered for the end of level loading (mode 16) run once the
// first level is in and once a replacing load has completed, never in a
// frame's passes.
TEST(PlayerLevelTest, LevelLoadCallsRunAfterTheFirstLevelAndAfterAReplacement) {
  EnsurePlayerTestClassesRegistered();
  const std::string bundle =
      WritePlayerBundle("loadcalls", {GameObjectJSON(1000, "First", {{4, 1001}}) + ", " + TransformJSON(1001, 1000),
                                      GameObjectJSON(2000, "Second", {{4, 2001}}) + ", " + TransformJSON(2001, 2000)});
  // Capture-free and static so it converts to the plain function pointer CallDelayed takes;
  // userData carries the call's name, and the suffix records which level's objects existed when
  // the call ran.
  static const auto trace = [](Object*, void* userData) {
    AddTrace(std::string(static_cast<const char*>(userData)) + (SceneObject("Second") ? " second" : " first"));
  };
  // Each call is attached to the time manager with zero delay in the after-loading-completed mode;
  // the name must outlive the call, which string literals do.
  const auto schedule = [](const char* name) {
    CallDelayed(trace, PPtr<Object>(GetTimeManager()), 0.0f, const_cast<char*>(name), 0.0f, nullptr,
                DelayedCallManager::kAfterLoadingCompleted);
  };
  const ChildRun run = RunInChild([&] {
    InstallStillClock();
    // Registered from the start-up hook; it appears before the first "|", after the first level is
    // in ("first").
    StartPlayerWithoutGraphics(bundle, [&] { schedule("start-up call"); });
    SetPlayerDeterministicLoading(true);
    AddTrace("|");
    // Registered between frames: the three steps below trace nothing, and it runs only once the
    // replacing load completes ("frame call second").
    schedule("frame call");
    for (int i = 0; i < 3; ++i) PlayerStep();
    AddTrace("|");
    LoadThroughFrames(1, PreloadLevelOperation::kLoadLevel);
    AddTrace("|");
    // A frame after the load traces nothing, so each call runs once and is then gone.
    PlayerStep();
  });
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(TraceOf(run.output), "start-up call first | | frame call second |") << run.output;
}

// A replacing load runs the emitters once and puts the renderers waiting
// for the scene into it before the end-of-load calls run: a one-shot
// emitter of the new level already holds its particles and its renderer is
// in the scene, before the first frame of the level updates anything.
TEST(PlayerLevelTest, AReplacementEmitsAndPlacesTheLevelsRenderersBeforeItsFirstFrame) {
  EnsurePlayerTestClassesRegistered();
  // A one-shot emitter of exactly 3 particles (minimum and maximum emission equal) with energy 10,
  // so the particles still exist when the state is checked after the load.
  const std::string emitter =
      R"({"class": "EllipsoidParticleEmitter", "pathID": 2002, "fields": {"m_GameObject": {"m_FileID": 0, )"
      R"("m_PathID": 2000}, "m_Enabled": 1, "m_Emit": 1, "minSize": 0.5, "maxSize": 0.5, "minEnergy": 10, )"
      R"("maxEnergy": 10, "minEmission": 3, "maxEmission": 3, "m_OneShot": 1, "m_Ellipsoid": {"x": 0, "y": 0, "z": 0}}})";
  const std::string renderer =
      R"({"class": "ParticleRenderer", "pathID": 2003, "fields": {"m_GameObject": {"m_FileID": 0, "m_PathID": 2000}, )"
      R"("m_Enabled": 1, "m_StretchParticles": 0, "m_MaxParticleSize": 1}})";
  // The Emitter object's component list references path IDs 2001 to 2003, tying its transform, the
  // emitter and the renderer above to it.
  const std::string bundle = WritePlayerBundle(
      "loadparticles", {GameObjectJSON(1000, "First", {{4, 1001}}) + ", " + TransformJSON(1001, 1000),
                        GameObjectJSON(2000, "Emitter", {{4, 2001}, {15, 2002}, {26, 2003}}) + ", " +
                            TransformJSON(2001, 2000) + ", " + emitter + ", " + renderer});
  // Static so the capture-free atLoadEnd can call it; traces "no emitter" when the object or
  // either component is missing, otherwise the particle count and whether the renderer still waits
  // for the scene and is in it.
  static const auto state = [](const char* when) {
    Korvo::GameObject* object = SceneObject("Emitter");
    ParticleEmitter* particles = object ? object->QueryComponent<ParticleEmitter>() : nullptr;
    ParticleRenderer* drawn = object ? object->QueryComponent<ParticleRenderer>() : nullptr;
    if (!particles || !drawn) return AddTrace(std::string(when) + " no emitter");
    AddTrace(std::string(when) + " particles " + std::to_string(particles->GetParticles().size()) +
             (drawn->IsPendingSceneUpdate() ? " pending" : " placed") + (drawn->IsInScene() ? " in-scene" : " off-scene"));
  };
  static const auto atLoadEnd = [](Object*, void*) { state("load-end"); };
  const ChildRun run = RunInChild([&] {
    InstallStillClock();
    StartPlayerWithoutGraphics(bundle);
    SetPlayerDeterministicLoading(true);
    // One frame passes before the call is registered, so its only chance to run is at the end of
    // the replacing load below.
    PlayerStep();
    CallDelayed(atLoadEnd, PPtr<Object>(GetTimeManager()), 0.0f, nullptr, 0.0f, nullptr,
                DelayedCallManager::kAfterLoadingCompleted);
    LoadThroughFrames(1, PreloadLevelOperation::kLoadLevel);
    // Checked again after the load returns; the same "particles 3 placed in-scene" shows the load
    // had already done the emission and placement.
    state("frame");
  });
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(TraceOf(run.output), "load-end particles 3 placed in-scene frame particles 3 placed in-scene")
      << run.output;
}

TEST(PlayerLevelTest, AnObjectAScriptKeepsSurvivesAReplacement) {
  EnsurePlayerTestClassesRegistered();
  const std::string bundle = WritePlayerBundle(
      "scriptkeep",
      {GameObjectJSON(1000, "Keeper", {{4, 1001}}) + ", " + TransformJSON(1001, 1000) + ", " +
           GameObjectJSON(1010, "Scene", {{4, 1011}}) + ", " + TransformJSON(1011, 1010),
       GameObjectJSON(2000, "Other", {{4, 2001}}) + ", " + TransformJSON(2001, 2000)});
  const ChildRun run = RunInChild([&] {
    InstallStillClock();
    StartPlayerWithoutGraphics(bundle);
    SetPlayerDeterministicLoading(true);
    // The managed class and its one-parameter Keep method are looked up by name; if either is
    // missing the body returns with an empty trace and the comparison fails.
    MonoClass* keep = GetMonoManager()->FindClassInImages("KorvoPlayerTests", "KeepFromScript");
    MonoMethod* method = keep ? mono_class_get_method_from_name(keep, "Keep", 1) : nullptr;
    if (!method) return;
    // The single argument is a managed string naming the object to keep; the instance argument
    // below is null because Keep is called without an object.
    void* arguments[1] = {mono_string_new(mono_domain_get(), "Keeper")};
    MonoObject* exception = nullptr;
    // A managed exception is returned through the out parameter rather than propagated, and is
    // traced as "raised".
    mono_runtime_invoke(method, nullptr, arguments, &exception);
    AddTrace(exception ? "raised" : "kept");
    PlayerStep();
    LoadThroughFrames(1, PreloadLevelOperation::kLoadLevel);
    // Expected "keeper stays scene gone other loaded": only the object the script kept survives,
    // and the new level's object arrives.
    AddTrace(std::string("keeper ") + (SceneObject("Keeper") ? "stays" : "gone") + " scene " +
             (SceneObject("Scene") ? "stays" : "gone") + " other " + (SceneObject("Other") ? "loaded" : "missing"));
  });
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(TraceOf(run.output), "kept keeper stays scene gone other loaded") << run.output;
}

TEST(PlayerLevelTest, LevelPathsResolveByNameOrIndexAndReportWhatIsMissing) {
  EnsurePlayerTestClassesRegistered();
  // Two empty levels, so index 0 and index 1 are in the build settings and any other index is not.
  const std::string bundle = WritePlayerBundle("resolve", {"", ""});
  const ChildRun run = RunInChild([&] {
    StartPlayerWithoutGraphics(bundle);
    const struct {
      const char* name;
      int index;
    } cases[] = {{"Level1", -1}, {"", 0}, {"Nowhere", -1}, {"", 7}, {"Level0", 5}};
    for (const auto& c : cases) {
      // The outputs start as "x" and 99 so the trace shows what resolution writes on failure:
      // empty paths and index -1.
      std::string levelPath = "x", assetsPath = "x";
      int index = 99;
      // Per the expected trace, index 0 reads mainData with sharedassets0, while "Level1" resolves
      // to index 1 with file level0 and sharedassets1; an unknown name, index 7 and the pair
      // ("Level0", 5) all miss.
      const bool found = ResolveLevelPaths(c.name, c.index, levelPath, assetsPath, index);
      AddTrace(std::string(found ? "found" : "missing") + ":" + levelPath + ":" + assetsPath + ":" +
               std::to_string(index));
    }
    // A level of this bundle is reported as not streamed from memory.
    AddTrace(IsLevelStreamedFromMemory("Level1") ? "streamed" : "not-streamed");
  });
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(TraceOf(run.output),
            "found:level0:sharedassets1.assets:1 found:mainData:sharedassets0.assets:0 missing:::-1 missing:::-1 "
            "missing:::-1 not-streamed");
  // Only the unknown name's message is matched in full, including the build-settings hint; the two
  // index failures are matched by their first line.
  for (const char* message :
       {"Level 'Nowhere' (-1) couldn't be loaded because it has not been added to the build settings.\nTo add a "
        "level to the build settings use the menu File->Build Settings...",
        "Level '' (7) couldn't be loaded", "Level 'Level0' (5) couldn't be loaded"})
    EXPECT_NE(run.output.find(message), std::string::npos) << message << "\n" << run.output;
}

TEST(PlayerLevelTest, AnAdditiveLoadAppendsTheLevelsLightmapsToTheCurrentOnes) {
  EnsurePlayerTestClassesRegistered();
  // Level 0 carries 2 lightmaps and level 1 carries 3, so an additive load of level 1 should leave
  // 2 + 3 = 5.
  const std::string bundle = WritePlayerBundle("additive", {LightmapsJSON(500, 2), LightmapsJSON(600, 3)});
  const ChildRun run = RunInChild([&] {
    InstallStillClock();
    StartPlayerWithoutGraphics(bundle);
    SetPlayerDeterministicLoading(true);
    LightmapSettings* current = GetLightmapSettings();
    AddTrace(current ? std::to_string(current->GetLightmaps().size()) : "none");
    AddTrace("frames " + std::to_string(LoadThroughFrames(1, PreloadLevelOperation::kLoadAdditive)));
    // The additive load keeps the current settings object and appends into it; afterwards only one
    // LightmapSettings exists, so the level's own one is not kept.
    AddTrace(GetLightmapSettings() == current ? "same-settings" : "other-settings");
    AddTrace(current ? std::to_string(current->GetLightmaps().size()) : "none");
    std::vector<Object*> all;
    Object::FindObjectsOfClass(ClassID(LightmapSettings), &all);
    AddTrace(std::to_string(all.size()) + " settings");
  });
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(TraceOf(run.output), "2 frames 1 same-settings 5 1 settings") << run.output;
}

TEST(PlayerLightmapTest, AppendingPastTheLimitKeepsTheListLengthButCopiesOnlyUpTo254) {
  EnsurePlayerTestClassesRegistered();
  LightmapSettings* settings = static_cast<LightmapSettings*>(Object::CreateInstance(ClassID(LightmapSettings)));
  ASSERT_NE(settings, nullptr);
  // Builds count entries whose lightmap instance IDs are 2 * (first + i); entries(1000, 6) gives
  // IDs 2000, 2002 through 2010.
  auto entries = [](int first, int count) {
    std::vector<LightmapData> list(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) list[size_t(i)].m_Lightmap = LightmapData::TextureReference(2 * (first + i));
    return list;
  };
  ConsoleCapture console;
  // 250 entries stay under the 254 limit, so nothing is logged.
  settings->AppendLightmaps(entries(1, 250));
  EXPECT_EQ(console.Text(), "");
  // Six more would make 256: the list still grows to 256, but only 254 - 250 = 4 are copied (IDs
  // 2000 to 2006 at indices 250 to 253), and indices 254 and 255 keep default ID 0.
  settings->AppendLightmaps(entries(1000, 6));
  const std::vector<LightmapData>& lightmaps = settings->GetLightmaps();
  ASSERT_EQ(lightmaps.size(), 256u);
  EXPECT_EQ(lightmaps[249].m_Lightmap.GetInstanceID(), 2 * 250);
  EXPECT_EQ(lightmaps[250].m_Lightmap.GetInstanceID(), 2 * 1000);
  EXPECT_EQ(lightmaps[253].m_Lightmap.GetInstanceID(), 2 * 1003);
  EXPECT_EQ(lightmaps[254].m_Lightmap.GetInstanceID(), 0);
  EXPECT_EQ(lightmaps[255].m_Lightmap.GetInstanceID(), 0);
  EXPECT_EQ(console.Count("Can't append 6 lightmaps, since that would exceed the 254 lightmaps limit. Appending only "
                          "4 lightmaps. Objects that use lightmaps past that limit won't get proper lightmaps."),
            1)
      << console.Text();
  // A full list takes nothing more.
  settings->AppendLightmaps(entries(2000, 1));
  // With the list already past the limit, one more append still lengthens it by one, to 257, and
  // leaves the new entry empty.
  EXPECT_EQ(settings->GetLightmaps().size(), 257u);
  EXPECT_EQ(settings->GetLightmaps()[256].m_Lightmap.GetInstanceID(), 0);
  // This test runs in the test process itself, so the settings object is deleted here.
  Object::Delete(settings);
}

TEST(PlayerLightmapTest, TheLifecycleHostCountsAndAppendsThroughTheCurrentSettings) {
  EnsurePlayerTestClassesRegistered();
  PlayerLifecycleHost host;
  // A null argument means the current settings, and none are installed yet, so the count is 0.
  EXPECT_EQ(host.LightmapCount(nullptr), 0);
  LightmapSettings* current = static_cast<LightmapSettings*>(Object::CreateInstance(ClassID(LightmapSettings)));
  LightmapSettings* added = static_cast<LightmapSettings*>(Object::CreateInstance(ClassID(LightmapSettings)));
  current->AppendLightmaps(std::vector<LightmapData>(3));
  added->AppendLightmaps(std::vector<LightmapData>(2));
  // Installs current as the context's lightmap settings; counts with a null argument now read it
  // (3), while an explicit object is counted directly (2).
  SetManagerPtrInContext(ManagerContext::kLightmapSettings, current);
  EXPECT_EQ(host.LightmapCount(nullptr), 3);
  EXPECT_EQ(host.LightmapCount(added), 2);
  // Appends added's two entries into the current settings: 3 + 2 = 5.
  host.AppendLightmaps(added);
  EXPECT_EQ(current->GetLightmaps().size(), 5u);
  // The context pointer is cleared before deletion so it never refers to a deleted object.
  SetManagerPtrInContext(ManagerContext::kLightmapSettings, nullptr);
  Object::Delete(current);
  Object::Delete(added);
}

TEST(PlayerLevelTest, ThePlayersPreloadHostTakesTheTexturesTheLoadingThreadQueued) {
  EnsurePlayerTestClassesRegistered();
  const ChildRun run = RunInChild([] {
    // Only the player's hosts are installed; no bundle is started.
    InstallPlayerHosts();
    Texture2D* texture = static_cast<Texture2D*>(Object::CreateInstance(ClassID(Texture2D)));
    // Queues the texture for upload as a threaded load would, so the pending count becomes 1.
    texture->PostLoadThreaded();  // as the loading thread's read queues it
    AddTrace("queued " + std::to_string(Texture2D::GetPendingUploadCount()));
    // The preload host drains the queue, bringing the pending count back to 0.
    GetPreloadManagerHost().UploadPendingTextures();
    AddTrace("after " + std::to_string(Texture2D::GetPendingUploadCount()));
    DestroySingleObject(texture);
  });
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(TraceOf(run.output), "queued 1 after 0") << run.output;
}
