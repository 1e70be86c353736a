/*
 * Sets up the engine's class registry for the tools in three steps, run once by
 * InitializeToolClasses: record the main thread and the class-id ceiling, register every class (a
 * few base classes one by one, then whole subsystems through their own registration functions),
 * then complete the registry. The completion steps build tables from the classes registered so
 * far, so every registration has to come before CompleteClassRegistration.
 */
#include "Tools/BundleBuilder/ToolClasses.h"

#include "Runtime/Animation/AnimationClassRegistration.h"
#include "Runtime/Audio/AudioClassRegistration.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Camera/CameraClassRegistration.h"
#include "Runtime/Dynamics/DynamicsClassRegistration.h"
#include "Runtime/Graphics/GraphicsClassRegistration.h"
#include "Runtime/Input/InputClassRegistration.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Misc/SettingsClassRegistration.h"
#include "Runtime/Mono/MonoClassRegistration.h"
#include "Runtime/Network/NetworkClassRegistration.h"
#include "Runtime/Shaders/ShadersClassRegistration.h"
#include "Runtime/Threads/Thread.h"

// Each line makes RegisterClass_ followed by the class name available, for the class-by-class
// calls in RegisterEngineClasses below.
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
DECLARE_REGISTER_CLASS(TextAsset)

void RegisterEngineClasses() {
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
  RegisterClass_TextAsset();
  // From here on, each call registers one subsystem's classes through that subsystem's own
  // registration function.
  RegisterSettingsClasses();
  RegisterInputClasses();
  RegisterMonoClasses();
  RegisterGraphicsClasses();
  RegisterShadersClasses();
  RegisterCameraClasses();
  RegisterDynamicsClasses();
  RegisterAnimationClasses();
  RegisterAudioClasses();
  RegisterNetworkClasses();
  RegisterResourceManagerClass();
}

void CompleteClassRegistration() {
  // The derived-from table is built first, and the message handler, manager slots, hooks and
  // message tables follow it in this order.
  InitializeAllClasses();
  GetMessageHandler().Initialize();
  ManagerContextInitializeClasses(GetManagerContext());
  CallClassInitializeHooks();
  GetMessageHandler().InitializeClassTables();
}

void InitializeToolClasses() {
  Thread::SetMainThread();
  Object::SetMaxClassID(kPlayerMaxClassID);
  // Registration has to be finished before completion starts, because completion works only over
  // the classes registered by then.
  RegisterEngineClasses();
  CompleteClassRegistration();
}
