#include "Tests/Core/BaseClassesTestEnvironment.h"

#include "Runtime/BaseClasses/ObjectDefines.h"

DECLARE_REGISTER_CLASS(EditorExtension)
DECLARE_REGISTER_CLASS(GameObject)
DECLARE_REGISTER_CLASS(Component)
DECLARE_REGISTER_CLASS(GameManager)
DECLARE_REGISTER_CLASS(GlobalGameManager)
DECLARE_REGISTER_CLASS(LevelGameManager)
DECLARE_REGISTER_CLASS(NotificationManager)

namespace {

// Only these: the test classes stand in for the rest, or register the real
// ones they need themselves.
void RegisterUsedBaseClasses() {
  RegisterClass_EditorExtension();
  RegisterClass_GameObject();
  RegisterClass_Component();
  RegisterClass_GameManager();
  RegisterClass_GlobalGameManager();
  RegisterClass_LevelGameManager();
  RegisterClass_NotificationManager();
}

}  // namespace

void EnsureTestClassesRegistered() { RunTestStartUp(&RegisterUsedBaseClasses); }
