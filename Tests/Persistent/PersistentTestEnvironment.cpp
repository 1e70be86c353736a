/*
 * Registers two test object classes, builds the stored bytes of a link object, runs the bundle
 * tool as a child process and points a manager's default resources at its output, and drives
 * preload-manager frames until an operation finishes. A probe object calls ProbeLocalIdentifier
 * while it is being read, so the manager lookups there see the file being read. Both frame helpers
 * call the preload manager's Update, sleep, and give up after 1000 frames with a gtest assertion.
 */
#include "Tests/Persistent/PersistentTestEnvironment.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/EngineClassRegistration.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Serialize/ObjectSerialize.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Tests/Support/ByteBuilder.h"

IMPLEMENT_CLASS(PersistentLinkObject)
IMPLEMENT_OBJECT_SERIALIZE(PersistentLinkObject)
bool PersistentLinkObject::derefTargetWhenReadThreaded = false;
bool PersistentLinkObject::derefTargetWhenChecked = false;
// Incremented by every PersistentLinkObject constructor call; nothing in this file resets it.
int PersistentLinkObject::produced = 0;
IMPLEMENT_CLASS(PersistentProbeObject)
IMPLEMENT_OBJECT_SERIALIZE(PersistentProbeObject)

namespace {

void RegisterPersistentTestClasses() {
  RegisterClass_PersistentLinkObject();
  RegisterClass_PersistentProbeObject();
}
KORVO_TEST_CLASS_REGISTRATION(RegisterPersistentTestClasses);

}  // namespace

std::vector<uint8_t> LinkObjectBytes(const std::string& name, int fileID, int pathID, int32_t value) {
  // Fields in the order PersistentLinkObject::Transfer reads them: the name, the two stored halves
  // of m_Target exactly as given, then m_Value.
  return ByteBuilder().String(name).Int32(fileID).Int32(pathID).Int32(value).Bytes();
}

void ProbeLocalIdentifier(PersistentProbeObject& probe) {
  PersistentManager* manager = GetPersistentManager();
  // With no manager the probe's fields keep their -1 defaults.
  if (!manager) return;
  // Maps the instance id to the file-local pair, then maps that pair back, so a test can compare
  // readBackInstanceID with m_ProbedInstanceID.
  manager->InstanceIDToLocalIdentifier(probe.m_ProbedInstanceID, probe.probedFileID, probe.probedPathID);
  probe.readBackInstanceID = manager->LocalIdentifierToInstanceID(probe.probedFileID, probe.probedPathID);
}

void EnsurePersistentTestClassesRegistered() { RunTestStartUp(&RegisterEngineClasses); }

ToolRun RunBundleTool(const std::string& description, const std::string& folder) {
  ToolRun run;
  // The 2>&1 merges stderr into the pipe, so run.output holds everything the tool printed.
  const std::string command = std::string(KORVO_BUNDLE_TOOL) + " --bundle '" + description + "' '" + folder + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  // A failed popen leaves exitCode at -1 and output empty.
  if (!pipe) return run;
  char buffer[512];
  while (size_t n = fread(buffer, 1, sizeof(buffer), pipe)) run.output.append(buffer, n);
  const int status = pclose(pipe);
  // A child that did not exit normally, for example one killed by a signal, also reports -1.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::string BuildTestBundle(PathNamePersistentManager& manager, const std::string& name,
                            const std::string& description) {
  const std::string folder = TestTemporaryPath(name);
  const ToolRun run = RunBundleTool(description, folder);
  // EXPECT rather than ASSERT, so after a tool failure the remap and the returned path still
  // happen.
  EXPECT_EQ(run.exitCode, 0) << run.output;
  manager.SetPathRemap("library/korvo default resources", folder + "/Data/korvo default resources");
  return folder + "/Data";
}

std::string WriteTestBundle(PathNamePersistentManager& manager, const std::string& name, const std::string& text) {
  const std::string description = TestTemporaryPath(name + ".json");
  // The temporary stream is flushed and closed at the end of this statement, before the tool reads
  // the file.
  std::ofstream(description) << text;
  return BuildTestBundle(manager, name, description);
}

void RunFramesUntilDone(AsyncOperation& operation) {
  // At most 1000 frames about 5 ms apart, roughly five seconds plus Update time.
  for (int frame = 0; frame < 1000 && !operation.IsDone(); ++frame) {
    GetPreloadManager().Update();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // An ASSERT failure here returns only from this helper; the calling test keeps running.
  ASSERT_TRUE(operation.IsDone());
}

void RunFramesUntilCompleted(AsyncOperation& operation) {
  // A count above 1 means the queue still holds its reference besides the caller's.
  for (int frame = 0; frame < 1000 && operation.GetReferenceCount() > 1; ++frame) {
    GetPreloadManager().Update();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_EQ(operation.GetReferenceCount(), 1);
}
