// A whole start-up and clean-up cycle. A process starts the engine once, so
// the cycle runs in a child process of its own (a death test re-run of this
// executable) and the test checks how the child exits; the child names on
// standard error the first check that failed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Misc/EngineLifecycleHost.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Persistent/PersistentTestEnvironment.h"

namespace {

std::string gSteps;
int gShaderInitializations = 0;
int gLogCalls = 0;
int gTraceCalls = 0;

const char* SchedulerState() { return GetJobScheduler() ? "(scheduler)" : "(no scheduler)"; }

struct RecordingCleanupHost : EngineLifecycleHost {
  void InitializeShaderGlobals() override { ++gShaderInitializations; }
  void FlushTextMeshes() override { gSteps += "flush;"; }
  void ReleaseRenderingObjects() override { gSteps += "rendering;"; }
  void CleanupShaderGlobals() override { gSteps += "shaders;"; }
  void DestroyRenderBufferAndGUIManagers() override {
    gSteps += std::string("buffers-gui") + SchedulerState() + ";";
  }
  void DestroyGUIClipAndScreenManager() override { gSteps += std::string("clip-screen") + SchedulerState() + ";"; }
};

void CountLog(const std::string&, const std::string&, int) { ++gLogCalls; }
void CountTrace(const std::string&, std::string&, std::string&, int, std::string&, int&, int, int) { ++gTraceCalls; }

void Fail(const char* what) {
  std::fprintf(stderr, "cycle check failed: %s (steps: %s)\n", what, gSteps.c_str());
  std::fflush(stderr);
  std::_Exit(1);
}

size_t LiveObjectCount() {
  std::vector<Object*> objects;
  Object::FindObjectsOfClass(ClassID(Object), &objects);
  return objects.size();
}

// Starts the engine, fills it a little, cleans it up and checks what is left;
// exits 0 when every check holds.
void RunStartUpAndCleanUp() {
  EnsurePersistentTestClassesRegistered();
  RecordingCleanupHost host;
  SetEngineLifecycleHost(&host);
  ConsoleCapture capture;
  if (!InitializeEngine() || !InitializeEngineGraphics()) Fail("start-up");
  if (!GetJobScheduler()) Fail("no job scheduler after graphics initialisation");
  if (GetMessageHandler().GetMessageCount() == 0 || GetMessageHandler().GetClassCount() == 0)
    Fail("no message tables after start-up");
  Object::CreateInstance(ClassID(GameObject));
  Object::CreateInstance(ClassID(TextAsset));
  SetLogCallback(&CountLog, false);
  SetStackTraceProvider(&CountTrace);

  CleanupEngine();

  if (gSteps != "flush;rendering;shaders;buffers-gui(scheduler);clip-screen(no scheduler);") Fail("clean-up order");
  if (LiveObjectCount() != 0) Fail("objects left behind");
  if (GetJobScheduler()) Fail("job scheduler left behind");
  if (GetMessageHandler().GetMessageCount() != 0 || GetMessageHandler().GetClassCount() != 0)
    Fail("message list left behind");
  ReportLogMessage("after clean-up", 0, "Runtime/Misc/SaveAndLoadHelper", 1, kError);
  if (gLogCalls != 0 || gTraceCalls != 0) Fail("log listeners left behind");
  // Graphics initialisation does its work once per process, clean-up or not.
  if (!InitializeEngineGraphics()) Fail("second graphics initialisation");
  if (gShaderInitializations != 1 || GetJobScheduler()) Fail("graphics initialised twice");
  SetEngineLifecycleHost(nullptr);
  std::fflush(stderr);
  std::_Exit(0);
}

}  // namespace

TEST(EngineCleanup, StartUpAndCleanUpLeaveNothingBehindInAProcessOfItsOwn) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunStartUpAndCleanUp(), ::testing::ExitedWithCode(0), "");
}
