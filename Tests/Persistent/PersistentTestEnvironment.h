#pragma once
// The persistent-manager test process: one class registry, filled once
// through the test start-up (every engine class and two small test classes
// with a reference field, ids 195 and 196), bundles written by korvo-bundle
// and a temporary folder removed at exit.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Support/ConsoleCapture.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tests/Support/TestStartUp.h"
#include "Tests/Support/ObjectCleanup.h"

class AsyncOperation;
class PathNamePersistentManager;

enum PersistentTestClassID : int { CLASS_PersistentLinkObject = 195, CLASS_PersistentProbeObject = 196 };

// A named object that refers to one other object.
class PersistentLinkObject : public NamedObject {
  REGISTER_DERIVED_CLASS(PersistentLinkObject, NamedObject)
  DECLARE_OBJECT_SERIALIZE(PersistentLinkObject)
 public:
  PersistentLinkObject(BaseAllocator* allocator, ObjectCreationMode mode) : NamedObject(allocator, mode) { ++produced; }
  void PostLoad(int mode) override {
    lastPostLoadMode = mode;
    NamedObject::PostLoad(mode);
  }
  void PostLoadThreaded() override {
    postLoadThreadedOffMainThread = !Thread::IsMainThread();
    // As a script behaviour finds its script while it is read.
    if (derefTargetWhenReadThreaded) (void)m_Target.Deref();
    NamedObject::PostLoadThreaded();
  }
  void CheckConsistency() override {
    consistencyCheckedOnMainThread = Thread::IsMainThread();
    consistencyCheckedBeforePostLoad = lastPostLoadMode == -1;
    if (derefTargetWhenChecked) (void)m_Target.Deref();
    NamedObject::CheckConsistency();
  }

  PPtr<Object> m_Target;
  int32_t m_Value = 0;
  int lastPostLoadMode = -1;
  bool postLoadThreadedOffMainThread = false;
  bool consistencyCheckedOnMainThread = false;
  bool consistencyCheckedBeforePostLoad = false;
  static bool derefTargetWhenReadThreaded;
  static bool derefTargetWhenChecked;
  static int produced;
};

template <class TransferFunction>
void PersistentLinkObject::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  transfer.Transfer(m_Target, "m_Target");
  transfer.Transfer(m_Value, "m_Value");
}

// Stored like a PersistentLinkObject, its value being an instance id. While
// it is read (its file on top of the active file stack) it asks the manager
// how its file refers to that id, and which id that reference reads back as.
class PersistentProbeObject : public NamedObject {
  REGISTER_DERIVED_CLASS(PersistentProbeObject, NamedObject)
  DECLARE_OBJECT_SERIALIZE(PersistentProbeObject)
 public:
  PersistentProbeObject(BaseAllocator* allocator, ObjectCreationMode mode) : NamedObject(allocator, mode) {}

  PPtr<Object> m_Target;
  int32_t m_ProbedInstanceID = 0;
  int probedFileID = -1;
  int probedPathID = -1;
  int readBackInstanceID = -1;
};

void ProbeLocalIdentifier(PersistentProbeObject& probe);

template <class TransferFunction>
void PersistentProbeObject::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  transfer.Transfer(m_Target, "m_Target");
  transfer.Transfer(m_ProbedInstanceID, "m_Value");
  if (transfer.IsReading()) ProbeLocalIdentifier(*this);
}

// The stored bytes of a PersistentLinkObject, reference given as stored.
std::vector<uint8_t> LinkObjectBytes(const std::string& name, int fileID, int pathID, int32_t value);

void EnsurePersistentTestClassesRegistered();


struct ToolRun {
  int exitCode = -1;
  std::string output;
};
// Runs korvo-bundle on a bundle description; its exit code (-1 when it could
// not run) and everything it printed.
ToolRun RunBundleTool(const std::string& description, const std::string& folder);

// Writes the bundle of a description file into the temporary folder under
// name (a tool failure fails the test) and maps manager's default resources
// to the bundle's; the path of the bundle's Data folder.
std::string BuildTestBundle(PathNamePersistentManager& manager, const std::string& name,
                            const std::string& description);
// The same from a description text, first written to name + ".json".
std::string WriteTestBundle(PathNamePersistentManager& manager, const std::string& name, const std::string& text);

// Frames of the preload manager (its Update, a few milliseconds apart) until
// the operation is done; fails after many.
void RunFramesUntilDone(AsyncOperation& operation);
// Frames until the queue has let go of the operation, the caller's reference
// being the only one left: the loading thread hands a finished operation to
// the main thread a moment after it is done, so the frame right after that
// may not complete it yet. Fails after many.
void RunFramesUntilCompleted(AsyncOperation& operation);
