// The scripting API's Application calls over the running player: level
// loads queued from scripts, objects they keep, the target frame rate, the
// background switch that resumes a paused player, and quitting.
#include <gtest/gtest.h>

#include <cstring>

#include "PlatformDependent/iPhonePlayer/PlatformShell.h"
#include "Platform/Shell/DeterministicShell.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Tests/Player/PlayerTestEnvironment.h"
#include "Tests/Support/TemporaryFolder.h"

namespace {

// Searches every registered binding table for the internal call with exactly this name and casts
// its pointer to the requested signature; the first match wins, and nullptr means no table has it,
// which the test turns into a "missing binding" trace instead of calling through null.
template <class Function>
Function* Binding(const char* name) {
  for (const InternalCallTable& table : GetBindingTables())
    for (size_t i = 0; i < table.count; ++i)
      if (std::strcmp(table.calls[i].name, name) == 0)
        return reinterpret_cast<Function*>(const_cast<void*>(table.calls[i].function));
  return nullptr;
}

// Returns the first non-persistent GameObject with the given name, or nullptr; persistent objects
// of the same name are skipped.
Korvo::GameObject* SceneObject(const std::string& name) {
  std::vector<Object*> objects;
  Object::FindObjectsOfClass(ClassID(GameObject), &objects);
  for (Object* object : objects)
    if (!object->IsPersistent() && name == object->GetName()) return static_cast<Korvo::GameObject*>(object);
  return nullptr;
}

// Null prints as "<null>" so the trace shows a missing level name instead of converting a null
// string.
std::string Text(MonoString* string) { return string ? MonoStringToCpp(string) : "<null>"; }

}  // namespace

TEST(ApplicationBindingTest, ScriptsLoadLevelsKeepObjectsAndSetThePlayersState) {
  EnsurePlayerTestClassesRegistered();
  // Level 0 holds the script's objects Keeper and Scene; level 1 holds Other and its Transform.
  // After loading level 1 only Keeper, kept across the load, and Other remain.
  const std::string bundle = WritePlayerBundle(
      "application",
      {ScriptJSON(100, "ApplicationProbe") + ", " + ScriptedObjectJSON(1000, "Keeper", 100) + ", " +
           ScriptedObjectJSON(1010, "Scene", 100),
       GameObjectJSON(2000, "Other", {{4, 2001}}) + ", " + TransformJSON(2001, 2000)},
      {100});
  // The player runs in a child process, whose exit code and output are checked afterwards, so its
  // global state stays out of this test process.
  const ChildRun run = RunInChild([&] {
    static shell::DeterministicShell* platform = new shell::DeterministicShell(TestTemporaryPath("application.plist"));
    InstallPlatformShell(platform);
    StartPlayerWithoutGraphics(bundle);
    SetPlayerDeterministicLoading(true);
    auto* loadLevel = Binding<MonoObject*(MonoString*, int, mono_bool, mono_bool)>(
        "KorvoEngine.Application::LoadLevelAsync");
    auto* keep = Binding<void(MonoObject*)>("KorvoEngine.Application::DontDestroyOnLoad");
    auto* loaded = Binding<int()>("KorvoEngine.Application::get_loadedLevel");
    auto* loadedName = Binding<MonoString*()>("KorvoEngine.Application::get_loadedLevelName");
    auto* setRate = Binding<void(int)>("KorvoEngine.Application::set_targetFrameRate");
    auto* getRate = Binding<int()>("KorvoEngine.Application::get_targetFrameRate");
    auto* setBackground = Binding<void(mono_bool)>("KorvoEngine.Application::set_runInBackground");
    auto* quit = Binding<void()>("KorvoEngine.Application::Quit");
    auto* cancelQuit = Binding<void()>("KorvoEngine.Application::CancelQuit");
    auto* isLoading = Binding<mono_bool()>("KorvoEngine.Application::get_isLoadingLevel");
    if (!isLoading || !loadLevel || !keep || !loaded || !loadedName || !setRate || !getRate || !setBackground || !quit ||
        !cancelQuit) {
      AddTrace("missing binding");
      return;
    }
    // The "|" traces split the expected output into startup (the enable messages), the load, and
    // the state checks.
    AddTrace("|");
    // Index -1 with the name "Nowhere" is refused, and the output must carry the build-settings
    // message naming it.
    AddTrace(loadLevel(mono_string_new(mono_domain_get(), "Nowhere"), -1, false, false) ? "queued" : "refused");
    keep(ObjectToScriptingObject(SceneObject("Keeper")));
    // Keeping null must add nothing to the trace.
    keep(nullptr);
    // A null name with index 1 loads by index and returns an operation.
    MonoObject* operation = loadLevel(nullptr, 1, false, false);
    AddTrace(operation ? "queued" : "refused");
    AddTrace(isLoading() ? "loading" : "idle");
    int frames = 0;
    // At most 100 frames, so a load that never completes ends with a wrong trace rather than a
    // hang.
    while (loaded() != 1 && frames < 100) {
      PlayerLoop();
      ++frames;
    }
    AddTrace(isLoading() ? "loading" : "idle");
    AddTrace("|");
    AddTrace("level " + std::to_string(loaded()) + " " + Text(loadedName()));
    // Keeper survives the load, Scene goes, and Other comes from level 1: "keeper - other".
    AddTrace(std::string(SceneObject("Keeper") ? "keeper" : "-") + (SceneObject("Scene") ? " scene" : " -") +
             (SceneObject("Other") ? " other" : " -"));
    // The rate set through the script must show both in its getter and in the player's own
    // GetTargetFrameRate: "rate 20 20".
    setRate(20);
    AddTrace("rate " + std::to_string(getRate()) + " " + std::to_string(GetTargetFrameRate()));
    // Pausing sends Keeper.pause true; switching run-in-background on resumes the player, sending
    // Keeper.pause false, and the state must read running.
    PlayerPause(true);
    setBackground(true);
    AddTrace(GetPlayerPause() == kPlayerRunning ? "running" : "paused");
    // Quit sets the input manager's quit flag and CancelQuit clears it again, giving "quit stay".
    quit();
    AddTrace(GetInputManager()->ShouldQuit() ? "quit" : "stay");
    cancelQuit();
    AddTrace(GetInputManager()->ShouldQuit() ? "quit" : "stay");
  });
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(TraceOf(run.output),
            "Keeper.enable Scene.enable | refused queued loading Keeper.disable Scene.disable Keeper.enable "
            "Keeper.loaded 1 idle | "
            "level 1 Level1 keeper - other rate 20 20 Keeper.pause true Keeper.pause false running quit stay")
      << run.output;
  EXPECT_NE(run.output.find("Level 'Nowhere' (-1) couldn't be loaded because it has not been added to the build "
                            "settings."),
            std::string::npos)
      << run.output;
}

// The exception is logged from the release queue, which the runtime's
// shutdown drains once more after the runtime is gone.
TEST(ApplicationBindingTest, AnExceptionOfTheLogHandlerIsLoggedInTheNextFrameOrDroppedAtShutdown) {
  EnsurePlayerTestClassesRegistered();
  const std::string bundle = WritePlayerBundle("loghandler", {""});
  const ChildRun run = RunInChild([&] {
    StartPlayerWithoutGraphics(bundle);
    // The handler class comes from the KorvoPlayerTests assembly; without it the trace reads "no
    // handler" and the expected trace fails.
    MonoClass* klass = GetMonoManager()->FindClassInImages("KorvoPlayerTests", "ThrowingLogHandler");
    MonoMethod* install = klass ? mono_class_get_method_from_name(klass, "Install", 0) : nullptr;
    if (!install) {
      AddTrace("no handler");
      return;
    }
    mono_runtime_invoke(install, nullptr, nullptr, nullptr);
    // The handler throws on this entry; its exception must appear in the output after the next
    // PlayerLoop.
    ReportLogMessage("first entry", 0, "Tests/Player/ApplicationBindingTests", __LINE__, kLog);
    PlayerLoop();
    // This entry's exception is still queued at shutdown, so its message must be absent from the
    // output.
    ReportLogMessage("second entry", 0, "Tests/Player/ApplicationBindingTests", __LINE__, kLog);
    PlayerShutdown();
    AddTrace("shut down");
  });
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(TraceOf(run.output), "shut down") << run.output;
  EXPECT_NE(run.output.find("InvalidOperationException: handler failed on first entry"), std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("handler failed on second entry"), std::string::npos) << run.output;
}
