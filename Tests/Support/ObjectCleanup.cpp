#include "Tests/Support/ObjectCleanup.h"

#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectLookup.h"

void DeleteAllObjects() {
  for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot) SetManagerPtrInContext(slot, nullptr);
  std::vector<Object*> objects;
  Object::FindObjectsOfClass(ClassID(Object), &objects);
  // By instance id: an object's destructor may delete others it owns (a
  // renderer its scaled mesh copy) before the walk reaches them.
  std::vector<int> ids;
  ids.reserve(objects.size());
  for (Object* object : objects) ids.push_back(object->GetInstanceID());
  Object::LockObjectMap();
  for (int id : ids)
    if (Object* object = IDToPointer(id)) Object::Delete(object);
  Object::UnlockObjectMap();
}
