#include "Tests/Serialize/SerializeTestEnvironment.h"

#include <unistd.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/File.h"
#include "Tests/Serialize/SerializeTestClasses.h"
#include "Runtime/Misc/EngineClassRegistration.h"
#include "Runtime/BaseClasses/BaseClassesRegistration.h"

void EnsureSerializeTestClassesRegistered() {
  static bool done = false;
  if (done) return;
  done = true;
  Thread::SetMainThread();
  ConsoleCapture capture;
  Object::SetMaxClassID(kPlayerMaxClassID);
  RegisterEngineClasses();
  RegisterSerializeTestClasses();
  CompleteClassRegistration();
}

namespace {
// The process's temporary folder, removed with everything in it at exit.
struct TemporaryFolder {
  TemporaryFolder() : path("/tmp/korvo_serialize_tests_" + std::to_string(getpid())) { CreateDirectoryRecursive(path); }
  ~TemporaryFolder() { DeleteFileOrDirectory(path); }
  std::string path;
};
}  // namespace

std::string TestTemporaryPath(const std::string& name) {
  static const TemporaryFolder folder;
  return folder.path + "/" + name;
}

void SerializeObjectTest::SetUp() { EnsureSerializeTestClassesRegistered(); }
