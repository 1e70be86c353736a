/*
 * Supports the player tests with a trace string shared by the whole process. The tracing physics
 * manager, the script internal calls and the test shell host all add to it, and each entry is
 * echoed to standard error so that TraceOf can rebuild it from a forked child's captured output.
 * WritePlayerBundle writes a JSON description, runs the bundle tool on it and copies the managed
 * assemblies into the bundle. StartPlayer runs the player's start-up steps in a fixed order and
 * exits with code 3 if any of them fails. RunInChild runs a body in a forked child and returns its
 * output and exit code.
 */
#include "Tests/Player/PlayerTestEnvironment.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Platform/Shell/GLContext.h"
#include "Platform/Shell/GLDisplay.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/EngineClassRegistration.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerHosts.h"
#include "Runtime/Misc/PlayerShellHost.h"
#include "Runtime/Misc/PlayerState.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Serialize/ObjectSerialize.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tests/Support/TestStartUp.h"

IMPLEMENT_CLASS(PlayerTraceManager)

void PlayerTraceManager::FrameUpdate() { AddTrace("physics-frame"); }
// Each loop hook appends a fixed entry, so a test can compare the order in which the loop called
// the hooks.
void PlayerTraceManager::BeginFixedSteps() { AddTrace("physics-begin-fixed"); }
void PlayerTraceManager::BeforeSkinning() { AddTrace("physics-before-skinning"); }
void PlayerTraceManager::FixedStep() { AddTrace("physics-step"); }
void PlayerTraceManager::AfterFixedSteps() { AddTrace("physics-after-fixed"); }
void PlayerTraceManager::PausedUpdate() { AddTrace("physics-paused"); }

namespace {

// Registered through the test start-up hook macro below rather than being called directly.
void RegisterPlayerTestClasses() { RegisterClass_PlayerTraceManager(); }
KORVO_TEST_CLASS_REGISTRATION(RegisterPlayerTestClasses);

// The function-local static exists before its first use whatever the static initialisation order,
// and AddTrace and TakeTrace both work on it.
std::string& Trace() {
  static std::string trace;
  return trace;
}

// The classes are registered by the test start-up already.
class TestLifecycleHost : public PlayerLifecycleHost {
 public:
  void RegisterPlayerClasses() override {}
};

// mono_string_to_utf8 returns an allocated copy, so the copy is freed with mono_free once it has
// been traced.
void TraceFromScript(MonoString* entry) {
  char* text = mono_string_to_utf8(entry);
  AddTrace(text);
  mono_free(text);
}

// Does nothing when there is no input manager.
void RequestQuitFromScript(MonoBoolean quit) {
  if (InputManager* input = GetInputManager()) input->SetShouldQuit(quit != 0);
}

// Copies the whole file through a string and fails if either the read or the write fails.
bool CopyFile(const std::string& from, const std::string& to) {
  std::string bytes;
  return ReadStringFromFile(&bytes, from) && WriteBytesToFile(bytes.data(), int(bytes.size()), to);
}

// A headless OpenGL ES 1.1 context stands for the shell's view; presents
// are traced.
class TestShellHost : public PlayerShellHost {
 public:
  // The view is fixed at 320 by 480, and api stays 0 unless the context is made current. The
  // headless display is opened only when none is open, so a later call reuses it.
  bool CreateGLView(void*& window, int& width, int& height, int& api) override {
    window = nullptr;
    width = 320;
    height = 480;
    api = 0;
    if (!shell::IsDisplayOpen() && !shell::OpenDisplay(shell::DisplayMode::kHeadless, width, height, 1.0f)) return false;
    m_Context = shell::GLContext::Create(1);
    // m_Context owns the context, and a failure here leaves api at 0.
    if (!m_Context || !shell::GLContext::SetCurrentContext(m_Context.get())) return false;
    api = m_Context->GetAPI();
    return true;
  }
  void PresentMainSurface() override { AddTrace("present"); }

 private:
  std::unique_ptr<shell::GLContext> m_Context;
};

// std::_Exit runs no atexit handlers and no static destructors and does not flush stdio, so stderr
// is flushed first to keep the message.
[[noreturn]] void FailStartUp(const char* step) {
  std::fprintf(stderr, "start-up failed: %s\n", step);
  std::fflush(stderr);
  std::_Exit(3);
}

}  // namespace

void EnsurePlayerTestClassesRegistered() { RunTestStartUp(&RegisterEngineClasses); }

// A blank goes only between entries. The stderr line is flushed at once so that it survives a
// child that later ends through _Exit.
void AddTrace(const std::string& entry) {
  if (!Trace().empty()) Trace() += ' ';
  Trace() += entry;
  std::fprintf(stderr, "[trace] %s\n", entry.c_str());
  std::fflush(stderr);
}

// Swapping leaves the shared trace empty, so the next call returns only entries added after this
// one.
std::string TakeTrace() {
  std::string trace;
  trace.swap(Trace());
  return trace;
}

// Only lines that start with the 8-character "[trace] " prefix count, and the prefix is stripped.
// For example, "x\n[trace] a\n[trace] b\n" gives "a b".
std::string TraceOf(const std::string& output) {
  std::istringstream lines(output);
  std::string line;
  std::string trace;
  while (std::getline(lines, line)) {
    if (line.rfind("[trace] ", 0) != 0) continue;
    if (!trace.empty()) trace += ' ';
    trace += line.substr(8);
  }
  return trace;
}

// Level i is named "Assets/Level<i>.unity", so two levels give Level0 and Level1. Each script id
// becomes a reference with file id 0. extraManagers is pasted straight after the MonoManager
// entry, and productName is inserted without escaping.
std::string WritePlayerBundle(const std::string& name, const std::vector<std::string>& levels,
                              const std::vector<int>& scripts, const std::string& extraManagers,
                              const std::string& productName) {
  std::string scriptList;
  for (int pathID : scripts)
    scriptList += (scriptList.empty() ? "" : ", ") + std::string("{\"m_FileID\": 0, \"m_PathID\": ") +
                  std::to_string(pathID) + "}";
  std::string levelNames;
  std::string levelList;
  for (size_t i = 0; i < levels.size(); ++i) {
    levelNames += (i ? ", " : "") + std::string("\"Assets/Level") + std::to_string(i) + ".unity\"";
    levelList += (i ? ", " : "") + std::string("{\"objects\": [") + levels[i] + "]}";
  }
  const std::string text = R"({
    "globalManagers": [
      {"class": "PlayerSettings", "fields": {"companyName": "Korvo", "productName": ")" + productName + R"("}},
      {"class": "InputManager"}, {"class": "TagManager"}, {"class": "RenderManager"}, {"class": "TimeManager"},
      {"class": "BuildSettings", "fields": {"levels": [)" + levelNames + R"(]}},
      {"class": "QualitySettings"}, {"class": "ResourceManager"},
      {"class": "MonoManager", "fields": {"m_Scripts": [)" + scriptList +
                           R"(], "m_AssemblyNames": ["KorvoEngine.dll", "KorvoEditor.dll", "KorvoPlayerTestScripts.dll"]}})" +
                           extraManagers + R"(
    ],
    "levels": [)" + levelList + R"(]
  })";
  const std::string description = TestTemporaryPath(name + ".json");
  std::ofstream(description) << text;
  const std::string folder = TestTemporaryPath(name);
  // Both paths are single-quoted and stderr is merged into the pipe, so the tool's messages show
  // up in the failure text.
  const std::string command = std::string(KORVO_BUNDLE_TOOL) + " --bundle '" + description + "' '" + folder + "' 2>&1";
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe) {
    char buffer[512];
    while (size_t n = fread(buffer, 1, sizeof(buffer), pipe)) output.append(buffer, n);
    const int status = pclose(pipe);
    // A failed run only records a test failure; the assemblies are still copied and the folder is
    // still returned.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
  } else {
    ADD_FAILURE() << "korvo-bundle could not run";
  }
  // Copies the assemblies and their .mdb symbol files into Data/Managed.
  for (const char* file : {"KorvoEngine.dll", "KorvoEngine.dll.mdb", "KorvoPlayerTestScripts.dll", "KorvoPlayerTestScripts.dll.mdb"})
    EXPECT_TRUE(CopyFile(std::string(KORVO_MANAGED_DIR) + "/" + file, folder + "/Data/Managed/" + file)) << file;
  return folder;
}

namespace {

// The internal calls are bound after the runtime starts and before the engine starts.
// beforeFirstLevel runs after graphics start-up and before the first level loads, and qualityReady
// is set only after the load.
void StartPlayer(const std::string& bundle, bool withDevice, const std::function<void()>& beforeFirstLevel = nullptr) {
  EnsurePlayerTestClassesRegistered();
  InstallPlayerHosts();
  // The host is static so the pointer given to SetEngineLifecycleHost stays valid after this
  // function returns.
  static TestLifecycleHost lifecycle;
  SetEngineLifecycleHost(&lifecycle);
  const std::string data = AppendPathName(bundle, "Data");
  const std::string managed = AppendPathName(data, "Managed");
  if (!InitializeMonoRuntime({managed}, managed)) FailStartUp("runtime");
  mono_add_internal_call("KorvoPlayerTests.PlayerTrace::Add", reinterpret_cast<const void*>(&TraceFromScript));
  mono_add_internal_call("KorvoPlayerTests.PlayerTrace::RequestQuit",
                         reinterpret_cast<const void*>(&RequestQuitFromScript));
  if (!PlayerInitEngineNoGraphics(data, bundle)) FailStartUp("engine");
  if (withDevice) {
    // The test shell host has to be installed before the device starts, since the device asks it
    // for the GL view.
    InstallTestShellHost();
    if (!PlayerInitializeGfxDevice()) FailStartUp("device");
  }
  if (!PlayerInitEngineGraphics()) FailStartUp("graphics");
  if (beforeFirstLevel) beforeFirstLevel();
  PlayerLoadFirstLevel();
  GetPlayerState().qualityReady = true;
}

}  // namespace

void StartPlayerWithoutGraphics(const std::string& bundle) { StartPlayer(bundle, false); }

void StartPlayerWithoutGraphics(const std::string& bundle, const std::function<void()>& beforeFirstLevel) {
  StartPlayer(bundle, false, beforeFirstLevel);
}

void InstallTestShellHost() {
  static TestShellHost shellHost;
  SetPlayerShellHost(&shellHost);
}

void StartPlayerWithGraphics(const std::string& bundle) { StartPlayer(bundle, true); }

ChildRun RunInChild(const std::function<void()>& body) {
  ChildRun run;
  int fds[2];
  // If the pipe cannot be made, the run keeps exitCode -1 and empty output.
  if (pipe(fds) != 0) return run;
  // Flushing before the fork keeps buffered output from being written twice, once by each process.
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    // Both stdout and stderr of the child go into the pipe.
    dup2(fds[1], 1);
    dup2(fds[1], 2);
    close(fds[1]);
    body();
    std::fflush(stdout);
    std::fflush(stderr);
    // _Exit(0) skips the destructors of the copy of the parent's state held by the child.
    std::_Exit(0);
  }
  // The parent closes its write end so that read returns 0 once the child has exited.
  close(fds[1]);
  char buffer[4096];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof(buffer))) > 0) run.output.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  // A child killed by a signal reports 128 plus the signal number, so SIGABRT (6) gives 134.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

std::string BehaviourJSON(int pathID, int gameObject, int script) {
  return "{\"class\": \"MonoBehaviour\", \"pathID\": " + std::to_string(pathID) +
         ", \"fields\": {\"m_GameObject\": {\"m_FileID\": 0, \"m_PathID\": " + std::to_string(gameObject) +
         "}, \"m_Enabled\": 1, \"m_Script\": {\"m_FileID\": 0, \"m_PathID\": " + std::to_string(script) + "}}}";
}

std::string ScriptJSON(int pathID, const std::string& className) {
  return "{\"class\": \"MonoScript\", \"pathID\": " + std::to_string(pathID) + ", \"fields\": {\"m_Name\": \"" +
         className + "\", \"m_ClassName\": \"" + className +
         "\", \"m_Namespace\": \"KorvoPlayerTests\", \"m_AssemblyName\": \"KorvoPlayerTestScripts.dll\"}}";
}

// Path ids follow the pathID given: pathID 10 gives the game object 10, the transform 11 and the
// behaviour 12.
std::string ScriptedObjectJSON(int pathID, const std::string& name, int scriptPathID, bool active) {
  return GameObjectJSON(pathID, name, {{4, pathID + 1}, {114, pathID + 2}}, active) + ", " +
         TransformJSON(pathID + 1, pathID) + ", " + BehaviourJSON(pathID + 2, pathID, scriptPathID);
}

// The runtime keeps some of its own allocations until the process ends;
// leak checking covers the engine's memory only. The test start-up runs the
// classes' initialize hooks once before the player's graphics start-up runs
// them again, so the first set of behaviour managers of a child that exits
// through the player's shutdown is never freed (the player alone runs them
// once).
extern "C" const char* __lsan_default_suppressions() {
  // The engine's own leak entry is appended to the runtime's suppression text, one pattern per
  // line.
  return KORVO_RUNTIME_OWN_LEAK_SUPPRESSIONS "leak:CreateBehaviourManagers\n";
}
