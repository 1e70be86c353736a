/*
 * Starts the managed runtime once per process, stops it at exit through a gtest global
 * environment, and backs the ScriptBundleTest fixture. Build turns a scene description into JSON,
 * runs the bundle tool on it and copies the engine and test assemblies into the bundle's
 * Data/Managed folder. LoadManagers then loads the global managers from mainData and marks that
 * file as the scene file, so Find and Behaviour can turn path ids into live objects. Frame runs
 * the player loop's script stages in a fixed order, and TakeRecord reads the test scripts' log
 * through a static managed call. Tests call SetUp, Build and LoadManagers before Find or Frame,
 * because m_Data and the scene file index are set only by those steps.
 */
#include "Tests/Mono/MonoTestEnvironment.h"

#include <sys/wait.h>

#include <cstdio>
#include <fstream>

#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Input/DelayedCallManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/EngineClassRegistration.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoExceptions.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Threads/MainThreadReleaseQueue.h"
#include "Runtime/Utilities/File.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tests/Support/TestStartUp.h"
#include "Tests/Support/ObjectCleanup.h"

namespace {

// Runs once after every test in the binary; the check lets the cleanup be skipped when no test
// ever started the runtime.
class MonoRuntimeEnvironment : public ::testing::Environment {
 public:
  void TearDown() override {
    if (IsMonoRuntimeRunning()) CleanupMonoRuntime();
  }
};

// The comma expression yields true, so the registration happens during static initialisation;
// gtest takes ownership of the environment object.
const bool kEnvironmentAdded = (::testing::AddGlobalTestEnvironment(new MonoRuntimeEnvironment), true);

// Reads the whole file into memory and returns false if either the read or the write fails.
bool CopyFile(const std::string& from, const std::string& to) {
  std::string bytes;
  return ReadStringFromFile(&bytes, from) && WriteBytesToFile(bytes.data(), int(bytes.size()), to);
}

// stderr is merged into the captured output so the tool's messages reach the failing assertion;
// exitCode stays -1 when popen fails or the tool does not exit normally.
std::string RunBundleTool(const std::string& description, const std::string& folder, int& exitCode) {
  const std::string command = std::string(KORVO_BUNDLE_TOOL) + " --bundle '" + description + "' '" + folder + "' 2>&1";
  std::string output;
  exitCode = -1;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return output;
  char buffer[512];
  while (size_t n = fread(buffer, 1, sizeof(buffer), pipe)) output.append(buffer, n);
  // pclose returns a wait status, not the exit code, so it is decoded with WIFEXITED and
  // WEXITSTATUS.
  const int status = pclose(pipe);
  exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return output;
}

}  // namespace

// Called from every fixture SetUp; the runtime is initialised only when it is not already running.
void EnsureMonoTestRuntime() {
  (void)kEnvironmentAdded;
  RunTestStartUp(&RegisterEngineClasses);
  if (!IsMonoRuntimeRunning()) {
    ASSERT_TRUE(InitializeMonoRuntime({KORVO_MANAGED_DIR}, KORVO_MANAGED_DIR));
  }
}

void ScriptBundleTest::SetUp() {
  EnsureMonoTestRuntime();
  // Each test gets a fresh persistent manager, so path ids and instance ids never carry over
  // between tests.
  m_Manager.reset(new PathNamePersistentManager(2));
}

// Objects are deleted while the manager that loaded them still exists; the manager is released
// only afterwards.
void ScriptBundleTest::TearDown() {
  DeleteAllObjects();
  m_Manager.reset();
}

// For scripts {200, 201} scriptList becomes {"m_FileID": 0, "m_PathID": 200}, {"m_FileID": 0,
// "m_PathID": 201}; the default assemblies become "KorvoEngine.dll", "KorvoEditor.dll",
// "KorvoTestScripts.dll".
std::string ScriptBundleTest::Build(const std::string& name, const std::string& objects, const std::vector<int>& scripts,
                                    const std::vector<std::string>& assemblies, const std::string& defaultResources) {
  std::string scriptList;
  for (int pathID : scripts)
    scriptList += (scriptList.empty() ? "" : ", ") + std::string("{\"m_FileID\": 0, \"m_PathID\": ") +
                  std::to_string(pathID) + "}";
  std::string assemblyList;
  for (const std::string& assembly : assemblies) assemblyList += (assemblyList.empty() ? "\"" : ", \"") + assembly + "\"";
  const std::string text = R"({
    "managed": ")" + std::string(KORVO_MANAGED_DIR) + R"(",
    "globalManagers": [
      {"class": "PlayerSettings", "fields": {"companyName": "Korvo", "productName": "Scripts"}},
      {"class": "InputManager"}, {"class": "TagManager"}, {"class": "RenderManager"}, {"class": "TimeManager"},
      {"class": "BuildSettings", "fields": {"levels": ["Assets/Scripts.unity"]}},
      {"class": "QualitySettings"}, {"class": "ResourceManager"},
      {"class": "MonoManager", "fields": {"m_Scripts": [)" + scriptList + R"(], "m_AssemblyNames": [)" +
                           assemblyList + R"(]}}
    ],
    "levels": [{"objects": [)" + objects + R"(]}],
    "defaultResources": {"objects": [)" + defaultResources + R"(]}
  })";
  const std::string description = TestTemporaryPath(name + ".json");
  std::ofstream(description) << text;
  const std::string folder = TestTemporaryPath(name);
  int exitCode = -1;
  const std::string output = RunBundleTool(description, folder, exitCode);
  // EXPECT rather than ASSERT, so the copies below still run and m_Data is still returned; the
  // tool's output is attached to the failure.
  EXPECT_EQ(exitCode, 0) << output;
  m_Data = folder + "/Data";
  // These four files are copied whatever the assemblies argument lists.
  for (const char* file : {"KorvoEngine.dll", "KorvoEngine.dll.mdb", "KorvoTestScripts.dll", "KorvoTestScripts.dll.mdb"})
    EXPECT_TRUE(CopyFile(std::string(KORVO_MANAGED_DIR) + "/" + file, m_Data + "/Managed/" + file)) << file;
  // Further assemblies the bundle lists come from the build's managed folder too.
  for (const std::string& assembly : assemblies) {
    const std::string built = std::string(KORVO_MANAGED_DIR) + "/" + assembly;
    // Skips the two assemblies already copied above and any listed assembly that the build's
    // managed folder does not contain.
    if (assembly == "KorvoEngine.dll" || assembly == "KorvoTestScripts.dll" || !IsFileCreated(built)) continue;
    EXPECT_TRUE(CopyFile(built, m_Data + "/Managed/" + assembly)) << assembly;
    // The result is ignored because a debug symbol file may be absent.
    CopyFile(built + ".mdb", m_Data + "/Managed/" + assembly + ".mdb");
  }
  // The path the managers use for the default resources is pointed at the copy inside this bundle.
  m_Manager->SetPathRemap("library/korvo default resources", m_Data + "/korvo default resources");
  SetBaseFolder(m_Data);
  return m_Data;
}

std::string ScriptBundleTest::LoadManagers(const std::string& data) {
  // A preload error is returned at once, and the full load is not attempted.
  const std::string error = PreloadGlobalManagers(data + "/mainData");
  if (!error.empty()) return error;
  const std::string loaded = PlayerLoadGlobalManagers(data + "/mainData");
  // The test's scene lives beside the managers and is read on demand: its
  // objects are scene objects, as a loaded level's are.
  if (loaded.empty()) m_Manager->SetSceneFileIndexForTests(m_Manager->InsertPathName(data + "/mainData", true));
  return loaded;
}

void ScriptBundleTest::LoadObjects(const std::vector<int>& pathIDs) {
  // Each id is streamed with its failure, so a missing object is named in the test output.
  for (int pathID : pathIDs) EXPECT_NE(Find(pathID), nullptr) << pathID;
}

Object* ScriptBundleTest::Find(int pathID) {
  // Maps the pair (mainData path, path id) to an instance id and then to an object; the result is
  // null when nothing has that id.
  return InstanceIDToObject(m_Manager->GetInstanceIDFromPathAndPathID(m_Data + "/mainData", pathID));
}

// Null when the object is missing or is not a MonoBehaviour.
MonoBehaviour* ScriptBundleTest::Behaviour(int pathID) { return dynamic_korvo_cast<MonoBehaviour>(Find(pathID)); }

void ScriptBundleTest::Frame() {
  TimeManager* time = GetTimeManager();
  DelayedCallManager* calls = GetDelayedCallManager();
  // ASSERT in a void function only returns from Frame when the managers are not loaded.
  ASSERT_NE(time, nullptr);
  ASSERT_NE(calls, nullptr);
  // The player loop's first work: releases that finalisers queued.
  DrainMainThreadReleases();
  time->RequestNominalStep();
  time->Update();
  calls->Update(DelayedCallManager::kRunStartupFrame);
  while (time->StepFixedTime()) {
    GetFixedBehaviourManager()->Update();
    calls->Update(DelayedCallManager::kRunFixedFrameRate);
  }
  GetBehaviourManager()->Update();
  calls->Update(DelayedCallManager::kRunDynamicFrameRate);
  GetLateBehaviourManager()->Update();
  calls->Update(DelayedCallManager::kRunDynamicFrameRate);
  calls->Update(DelayedCallManager::kEndOfFrame);
}

MonoObject* CallTestScriptStatic(const char* className, const char* methodName, void** arguments) {
  MonoManager* manager = GetMonoManager();
  if (!manager) return nullptr;
  // Looks the class up only in the KorvoTests namespace of the loaded images.
  MonoClass* klass = manager->FindClassInImages("KorvoTests", className);
  // A count of -1 matches a method with any number of parameters.
  MonoMethod* method = klass ? mono_class_get_method_from_name(klass, methodName, -1) : nullptr;
  if (!method) return nullptr;
  MonoObject* exception = nullptr;
  // Static call, so no instance is passed; arguments is the runtime's array of argument pointers,
  // or null when there are none.
  MonoObject* result = mono_runtime_invoke(method, nullptr, arguments, &exception);
  if (exception) LogMonoException(exception, 0);
  // Null stands both for a missing class or method and for a thrown exception, which is logged
  // first.
  return exception ? nullptr : result;
}

std::string ScriptBundleTest::TakeRecord() {
  MonoObject* text = CallTestScriptStatic("Recorder", "Take", nullptr);
  // A distinct text, so a missing recorder is never mistaken for an empty record "".
  if (!text) return "<no recorder>";
  char* utf8 = mono_string_to_utf8(reinterpret_cast<MonoString*>(text));
  std::string result(utf8);
  // The UTF-8 copy belongs to the runtime allocator and has to be freed with mono_free.
  mono_free(utf8);
  return result;
}

// Each value is boxed in the current domain.
MonoObject* BoxInt(int value) { return mono_value_box(mono_domain_get(), mono_get_int32_class(), &value); }
MonoObject* BoxFloat(float value) { return mono_value_box(mono_domain_get(), mono_get_single_class(), &value); }
MonoObject* ManagedString(const char* text) {
  return reinterpret_cast<MonoObject*>(mono_string_new(mono_domain_get(), text));
}

// BehaviourJSON(1002, 1000, 200) writes an enabled MonoBehaviour whose m_GameObject names path id
// 1000 and whose m_Script names 200.
std::string BehaviourJSON(int pathID, int gameObject, int script, bool enabled) {
  return "{\"class\": \"MonoBehaviour\", \"pathID\": " + std::to_string(pathID) +
         ", \"fields\": {\"m_GameObject\": {\"m_FileID\": 0, \"m_PathID\": " + std::to_string(gameObject) +
         "}, \"m_Enabled\": " + (enabled ? "1" : "0") + ", \"m_Script\": {\"m_FileID\": 0, \"m_PathID\": " +
         std::to_string(script) + "}}}";
}

// The class name serves as both m_Name and m_ClassName.
std::string ScriptJSON(int pathID, const std::string& className, const std::string& nameSpace,
                       const std::string& assembly) {
  return "{\"class\": \"MonoScript\", \"pathID\": " + std::to_string(pathID) + ", \"fields\": {\"m_Name\": \"" +
         className + "\", \"m_ClassName\": \"" + className + "\", \"m_Namespace\": \"" + nameSpace +
         "\", \"m_AssemblyName\": \"" + assembly + "\"}}";
}

// The runtime keeps some of its own allocations until the process ends;
// leak checking covers the engine's memory only.
extern "C" const char* __lsan_default_suppressions() { return KORVO_RUNTIME_OWN_LEAK_SUPPRESSIONS; }
