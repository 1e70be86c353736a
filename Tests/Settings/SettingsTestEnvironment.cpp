#include "Tests/Settings/SettingsTestEnvironment.h"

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
#include "Runtime/Misc/SettingsClassRegistration.h"
#include "Runtime/Mono/MonoClassRegistration.h"
#include "Runtime/Network/NetworkClassRegistration.h"
#include "Runtime/Shaders/ShadersClassRegistration.h"
#include "Runtime/Threads/Thread.h"

DECLARE_REGISTER_CLASS(TagManager)
DECLARE_REGISTER_CLASS(NotificationManager)

void EnsureSettingsClassesRegistered() {
  static bool done = false;
  if (done) return;
  done = true;
  Thread::SetMainThread();
  Object::SetMaxClassID(kPlayerMaxClassID);
  RegisterClass_TagManager();
  RegisterClass_NotificationManager();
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
  InitializeAllClasses();
  GetMessageHandler().Initialize();
  ManagerContextInitializeClasses(GetManagerContext());
}

Object* CreateManagerForTest(int classID) {
  EnsureSettingsClassesRegistered();
  Object* object = Object::CreateInstance(classID);
  if (object) {
    object->Reset();
    object->PostLoad(0);
  }
  return object;
}
