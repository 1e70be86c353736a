/*
 * Registers the object model's own classes, then completes the class registry in one fixed
 * sequence.
 */
#include "Runtime/BaseClasses/BaseClassesRegistration.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectDefines.h"

DECLARE_REGISTER_CLASS(EditorExtension)
DECLARE_REGISTER_CLASS(GameObject)
DECLARE_REGISTER_CLASS(Component)
DECLARE_REGISTER_CLASS(Behaviour)
DECLARE_REGISTER_CLASS(Transform)
DECLARE_REGISTER_CLASS(GameManager)
DECLARE_REGISTER_CLASS(GlobalGameManager)
DECLARE_REGISTER_CLASS(LevelGameManager)
DECLARE_REGISTER_CLASS(TagManager)
DECLARE_REGISTER_CLASS(NotificationManager)
DECLARE_REGISTER_CLASS(NamedObject)

void RegisterBaseClasses() {
  RegisterClass_EditorExtension();
  RegisterClass_GameObject();
  RegisterClass_Component();
  RegisterClass_Behaviour();
  RegisterClass_Transform();
  RegisterClass_GameManager();
  RegisterClass_GlobalGameManager();
  RegisterClass_LevelGameManager();
  RegisterClass_TagManager();
  RegisterClass_NotificationManager();
  RegisterClass_NamedObject();
}

void CompleteClassRegistration() {
  // Game objects loaded without a Transform get one through the add operation.
  InstallCreateAndAddComponentHook();
  // Builds the derived-from matrix that IsDerivedFromClassID reads; until then its side is 0, so
  // that test is false for every id.
  InitializeAllClasses();
  GetMessageHandler().Initialize();
  ManagerContextInitializeClasses(GetManagerContext());
  CallClassInitializeHooks();
  // Message ids are set up first and the per-class message tables last, after every class
  // initialize hook has run.
  GetMessageHandler().InitializeClassTables();
}
