#include "Tests/Core/BaseClassesTestEnvironment.h"

#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Threads/Thread.h"

DECLARE_REGISTER_CLASS(EditorExtension)
DECLARE_REGISTER_CLASS(GameObject)
DECLARE_REGISTER_CLASS(Component)
DECLARE_REGISTER_CLASS(GameManager)
DECLARE_REGISTER_CLASS(GlobalGameManager)
DECLARE_REGISTER_CLASS(LevelGameManager)
DECLARE_REGISTER_CLASS(NotificationManager)

namespace {

std::vector<TestClassRegistration>& Registrations() {
  static std::vector<TestClassRegistration> registrations;
  return registrations;
}

std::string& SetupLog() {
  static std::string log;
  return log;
}

}  // namespace

bool AddTestClassRegistration(TestClassRegistration registration) {
  Registrations().push_back(registration);
  return true;
}

void EnsureTestClassesRegistered() {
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
  for (TestClassRegistration registration : Registrations()) registration();
  InitializeAllClasses();
  GetMessageHandler().Initialize();
  ManagerContextInitializeClasses(GetManagerContext());
  CallClassInitializeHooks();
  GetMessageHandler().InitializeClassTables();
  SetupLog() = capture.Text();
}

const std::string& GetTestRegistrySetupLog() { return SetupLog(); }

