#pragma once
// The player test process: the engine's classes and a tracing manager for
// the physics slot registered once through the test start-up; bundles
// written by korvo-bundle with the engine API and the player test scripts
// in their "Data/Managed" folder; and children that run the player (the
// managed runtime starts once per process and the player's start-up and
// shutdown run once) with their console output and exit code handed back.
#include <functional>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Tests/Support/SceneDescriptionJSON.h"

enum PlayerTestClassID : int { CLASS_PlayerTraceManager = 190 };

// Stands in the physics slot and records each of the hooks the loop calls.
class PlayerTraceManager : public GlobalGameManager {
  REGISTER_DERIVED_CLASS(PlayerTraceManager, GlobalGameManager)
 public:
  PlayerTraceManager(BaseAllocator* allocator, ObjectCreationMode mode) : GlobalGameManager(allocator, mode) {}
  void FrameUpdate() override;
  void BeginFixedSteps() override;
  void BeforeSkinning() override;
  void FixedStep() override;
  void AfterFixedSteps() override;
  void PausedUpdate() override;
};

void EnsurePlayerTestClassesRegistered();

// The trace: each entry also goes at once to standard error as a line
// "[trace] entry", so a child that exits still hands it over.
void AddTrace(const std::string& entry);
// The entries since the last call, joined by blanks.
std::string TakeTrace();
// The "[trace]" entries of a child's output, joined by blanks.
std::string TraceOf(const std::string& output);

// Writes a bundle from its description's global managers (extra JSON members
// after the standard ones) and levels (one JSON array text of objects per
// level); the scripting manager lists the test scripts. Returns the bundle
// folder; a tool failure fails the test.
// scripts: path ids of the script assets of the first level.
// productName: the player settings' (a JSON string's text).
std::string WritePlayerBundle(const std::string& name, const std::vector<std::string>& levels,
                              const std::vector<int>& scripts = {}, const std::string& extraManagers = "",
                              const std::string& productName = "PlayerTests");

// Start-up as the player runs it, without the graphics device: the
// player's hosts (with the class list already registered), the managed
// runtime with the test's internal calls, the engine, its global managers
// and the first level. Exits the child with code 3 (after printing why)
// when a step fails.
void StartPlayerWithoutGraphics(const std::string& bundle);
// The same, running beforeFirstLevel once the global managers are loaded.
void StartPlayerWithoutGraphics(const std::string& bundle, const std::function<void()>& beforeFirstLevel);
// The same with the graphics device, on a headless OpenGL ES 1.1 context
// that a test shell host makes; each present of its surface is traced as
// "present".
void StartPlayerWithGraphics(const std::string& bundle);
// Installs that test shell host alone (for the player's own start-up).
void InstallTestShellHost();

struct ChildRun {
  int exitCode = -1;
  std::string output;
};
// Runs body in a forked child with standard output and error captured; a
// body that returns ends the child with code 0.
ChildRun RunInChild(const std::function<void()>& body);

// Scene description texts (game objects and transforms come from the shared helpers).
std::string BehaviourJSON(int pathID, int gameObject, int script);
std::string ScriptJSON(int pathID, const std::string& className);
// A game object (pathID) with its Transform (pathID + 1) and a script
// behaviour (pathID + 2) running the script of scriptPathID.
std::string ScriptedObjectJSON(int pathID, const std::string& name, int scriptPathID, bool active = true);
