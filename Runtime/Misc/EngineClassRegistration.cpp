/*
 * Registers the engine's classes subsystem by subsystem in a fixed order, starting with the base
 * classes. InitializeEngineClasses records the main thread and sets the largest class id before
 * any registration. It completes the registry only after all subsystems have registered.
 * RegisterEngineClasses can also be called alone, leaving completion to the caller.
 */
#include "Runtime/Misc/EngineClassRegistration.h"

#include "Runtime/Animation/AnimationClassRegistration.h"
#include "Runtime/Audio/AudioClassRegistration.h"
#include "Runtime/BaseClasses/BaseClassesRegistration.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Camera/CameraClassRegistration.h"
#include "Runtime/Dynamics/DynamicsClassRegistration.h"
#include "Runtime/Filters/FiltersClassRegistration.h"
#include "Runtime/Graphics/GraphicsClassRegistration.h"
#include "Runtime/Input/InputClassRegistration.h"
#include "Runtime/Misc/SettingsClassRegistration.h"
#include "Runtime/Mono/MonoClassRegistration.h"
#include "Runtime/Network/NetworkClassRegistration.h"
#include "Runtime/Shaders/ShadersClassRegistration.h"
#include "Runtime/Threads/Thread.h"

void RegisterEngineClasses() {
  RegisterBaseClasses();
  RegisterSettingsClasses();
  RegisterInputClasses();
  RegisterMonoClasses();
  RegisterGraphicsClasses();
  RegisterShadersClasses();
  RegisterCameraClasses();
  RegisterFiltersClasses();
  RegisterDynamicsClasses();
  RegisterAnimationClasses();
  RegisterAudioClasses();
  RegisterNetworkClasses();
}

void InitializeEngineClasses() {
  Thread::SetMainThread();
  Object::SetMaxClassID(kPlayerMaxClassID);
  RegisterEngineClasses();
  CompleteClassRegistration();
}
