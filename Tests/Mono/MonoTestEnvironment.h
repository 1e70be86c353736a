#pragma once
// The scripting-host test process: the engine's class registry and the
// managed runtime, started once (the runtime cannot restart) and shut down
// at exit; and a fixture that writes a bundle with korvo-bundle, copies the
// engine API and the test scripts into its "Data/Managed" folder, loads its
// global managers (the scripting manager loads the assemblies) and reads
// scene objects from it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Tests/Support/SceneDescriptionJSON.h"

struct MonoObject;
class MonoBehaviour;

void EnsureMonoTestRuntime();

// Global managers of every script bundle; scene objects come after them.
// Script assets are named by class; assemblies as the player data lists them.
class ScriptBundleTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes the bundle: the managers, the MonoManager with the assembly names
  // and scripts (path ids), then the level's objects (JSON array text).
  // Returns the Data folder; copies the assemblies into its Managed folder.
  // defaultResources: objects of the bundle's default resources file (JSON array text).
  std::string Build(const std::string& name, const std::string& objects, const std::vector<int>& scripts,
                    const std::vector<std::string>& assemblies = DefaultAssemblies(),
                    const std::string& defaultResources = "");
  static std::vector<std::string> DefaultAssemblies() {
    return {"KorvoEngine.dll", "KorvoEditor.dll", "KorvoTestScripts.dll"};
  }
  // Loads the global managers of the bundle; empty on success.
  std::string LoadManagers(const std::string& data);
  // Reads the objects with these path ids of the level, in order.
  void LoadObjects(const std::vector<int>& pathIDs);
  Object* Find(int pathID);
  MonoBehaviour* Behaviour(int pathID);

  // One frame of the player loop's script passes, 0.02 s of game time.
  void Frame();
  // What the test scripts recorded since the last call.
  std::string TakeRecord();

  std::unique_ptr<PathNamePersistentManager> m_Manager;
  std::string m_Data;
};

// A static method of the test scripts' assembly, by class and name.
MonoObject* CallTestScriptStatic(const char* className, const char* methodName, void** arguments);
// A boxed value of the core library's Int32, Single or String.
MonoObject* BoxInt(int value);
MonoObject* BoxFloat(float value);
MonoObject* ManagedString(const char* text);

// Scene description texts (game objects and transforms come from the shared helpers).
std::string BehaviourJSON(int pathID, int gameObject, int script, bool enabled = true);
std::string ScriptJSON(int pathID, const std::string& className, const std::string& nameSpace = "KorvoTests",
                       const std::string& assembly = "KorvoTestScripts.dll");
