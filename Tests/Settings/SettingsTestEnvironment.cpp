#include "Tests/Settings/SettingsTestEnvironment.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Tools/BundleBuilder/ToolClasses.h"

void EnsureSettingsClassesRegistered() {
  static bool done = false;
  if (done) return;
  done = true;
  InitializeToolClasses();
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
