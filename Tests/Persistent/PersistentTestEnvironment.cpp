#include "Tests/Persistent/PersistentTestEnvironment.h"

#include <unistd.h>

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Serialize/ObjectSerialize.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Misc/EngineClassRegistration.h"
#include "Runtime/BaseClasses/BaseClassesRegistration.h"

IMPLEMENT_CLASS(PersistentLinkObject)
IMPLEMENT_OBJECT_SERIALIZE(PersistentLinkObject)
IMPLEMENT_CLASS(PersistentProbeObject)
IMPLEMENT_OBJECT_SERIALIZE(PersistentProbeObject)

namespace {

void AppendInt(std::vector<uint8_t>& bytes, int32_t value) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(&value);
  bytes.insert(bytes.end(), p, p + 4);
}

struct TemporaryFolder {
  TemporaryFolder() : path("/tmp/korvo_persistent_tests_" + std::to_string(getpid())) {
    CreateDirectoryRecursive(path);
  }
  ~TemporaryFolder() { DeleteFileOrDirectory(path); }
  std::string path;
};

}  // namespace

std::vector<uint8_t> LinkObjectBytes(const std::string& name, int fileID, int pathID, int32_t value) {
  std::vector<uint8_t> bytes;
  AppendInt(bytes, static_cast<int32_t>(name.size()));
  bytes.insert(bytes.end(), name.begin(), name.end());
  while (bytes.size() % 4 != 0) bytes.push_back(0);
  AppendInt(bytes, fileID);
  AppendInt(bytes, pathID);
  AppendInt(bytes, value);
  return bytes;
}

void ProbeLocalIdentifier(PersistentProbeObject& probe) {
  PersistentManager* manager = GetPersistentManager();
  if (!manager) return;
  manager->InstanceIDToLocalIdentifier(probe.m_ProbedInstanceID, probe.probedFileID, probe.probedPathID);
  probe.readBackInstanceID = manager->LocalIdentifierToInstanceID(probe.probedFileID, probe.probedPathID);
}

void EnsurePersistentTestClassesRegistered() {
  static bool done = false;
  if (done) return;
  done = true;
  Thread::SetMainThread();
  Object::SetMaxClassID(kPlayerMaxClassID);
  RegisterEngineClasses();
  RegisterClass_PersistentLinkObject();
  RegisterClass_PersistentProbeObject();
  CompleteClassRegistration();
}

void DeleteAllObjects() {
  for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot) SetManagerPtrInContext(slot, nullptr);
  std::vector<Object*> objects;
  Object::FindObjectsOfClass(ClassID(Object), &objects);
  Object::LockObjectMap();
  for (Object* object : objects) Object::Delete(object);
  Object::UnlockObjectMap();
}

std::string PersistentTestPath(const std::string& name) {
  static const TemporaryFolder folder;
  return folder.path + "/" + name;
}
