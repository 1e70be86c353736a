#include "Tests/Support/ObjectCleanup.h"

#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"

void DeleteAllObjects() {
  for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot) SetManagerPtrInContext(slot, nullptr);
  std::vector<Object*> objects;
  Object::FindObjectsOfClass(ClassID(Object), &objects);
  Object::LockObjectMap();
  for (Object* object : objects) Object::Delete(object);
  Object::UnlockObjectMap();
}
