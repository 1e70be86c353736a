#include "Tools/BundleBuilder/ToolClasses.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Threads/Thread.h"

DECLARE_REGISTER_CLASS(EditorExtension)
DECLARE_REGISTER_CLASS(GameObject)
DECLARE_REGISTER_CLASS(Component)
DECLARE_REGISTER_CLASS(Behaviour)
DECLARE_REGISTER_CLASS(Transform)
DECLARE_REGISTER_CLASS(GameManager)
DECLARE_REGISTER_CLASS(GlobalGameManager)
DECLARE_REGISTER_CLASS(LevelGameManager)
DECLARE_REGISTER_CLASS(TagManager)
DECLARE_REGISTER_CLASS(NamedObject)
DECLARE_REGISTER_CLASS(TextAsset)

void InitializeToolClasses() {
  Thread::SetMainThread();
  Object::SetMaxClassID(kPlayerMaxClassID);
  // Ascending class id, as the player's class list registers them.
  RegisterClass_GameObject();
  RegisterClass_Component();
  RegisterClass_Transform();
  RegisterClass_Behaviour();
  RegisterClass_GameManager();
  RegisterClass_GlobalGameManager();
  RegisterClass_LevelGameManager();
  RegisterClass_EditorExtension();
  RegisterClass_TextAsset();
  RegisterClass_TagManager();
  RegisterClass_NamedObject();
  InitializeAllClasses();
  CallClassInitializeHooks();
}
