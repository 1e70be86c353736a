/*
 * Marks this thread as the main thread, sets the highest class id, registers the engine and extra
 * camera classes, and then completes registration.
 */
#include "Tools/Shared/ToolClassRegistration.h"

#include "Runtime/BaseClasses/BaseClassesRegistration.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Camera/CameraClassRegistration.h"
#include "Runtime/Misc/EngineClassRegistration.h"
#include "Runtime/Threads/Thread.h"

void InitializeToolClasses() {
  Thread::SetMainThread();
  Object::SetMaxClassID(kPlayerMaxClassID);
  RegisterEngineClasses();
  RegisterUnlistedCameraClasses();
  CompleteClassRegistration();
}
