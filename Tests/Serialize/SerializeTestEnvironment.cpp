#include "Tests/Serialize/SerializeTestEnvironment.h"

#include <unistd.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/File.h"
#include "Tests/Serialize/SerializeTestClasses.h"

DECLARE_REGISTER_CLASS(EditorExtension)
DECLARE_REGISTER_CLASS(GameObject)
DECLARE_REGISTER_CLASS(Component)
DECLARE_REGISTER_CLASS(GameManager)
DECLARE_REGISTER_CLASS(GlobalGameManager)
DECLARE_REGISTER_CLASS(LevelGameManager)
DECLARE_REGISTER_CLASS(NotificationManager)
DECLARE_REGISTER_CLASS(NamedObject)
DECLARE_REGISTER_CLASS(TextAsset)

namespace {

}  // namespace

void EnsureSerializeTestClassesRegistered() {
  static bool done = false;
  if (done) return;
  done = true;
  Thread::SetMainThread();
  ConsoleCapture capture;
  Object::SetMaxClassID(kPlayerMaxClassID);
  RegisterClass_EditorExtension();
  RegisterClass_GameObject();
  RegisterClass_Component();
  RegisterClass_GameManager();
  RegisterClass_GlobalGameManager();
  RegisterClass_LevelGameManager();
  RegisterClass_NotificationManager();
  RegisterClass_TextAsset();
  RegisterClass_NamedObject();
  RegisterSerializeTestClasses();
  InitializeAllClasses();
  GetMessageHandler().Initialize();
  ManagerContextInitializeClasses(GetManagerContext());
  CallClassInitializeHooks();
  GetMessageHandler().InitializeClassTables();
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
