#include "Tests/Settings/SettingsTestEnvironment.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Misc/EngineClassRegistration.h"

void EnsureSettingsClassesRegistered() {
  static bool done = false;
  if (done) return;
  done = true;
  InitializeEngineClasses();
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
