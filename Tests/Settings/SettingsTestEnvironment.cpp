/*
 * Registers every engine class through the shared test start-up and builds manager objects the way
 * global manager loading builds a missing one.
 */
#include "Tests/Settings/SettingsTestEnvironment.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Misc/EngineClassRegistration.h"
#include "Tests/Support/TestStartUp.h"

void EnsureSettingsClassesRegistered() { RunTestStartUp(&RegisterEngineClasses); }

Object* CreateManagerForTest(int classID) {
  EnsureSettingsClassesRegistered();
  Object* object = Object::CreateInstance(classID);
  // When CreateInstance gives null, neither Reset nor PostLoad runs and the null is returned.
  if (object) {
    object->Reset();
    object->PostLoad(0);
  }
  return object;
}
