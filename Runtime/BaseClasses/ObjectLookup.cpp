#include "Runtime/BaseClasses/ObjectLookup.h"

#include <algorithm>

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/PersistentObjectHost.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/InstanceIDMap.h"
#include "Runtime/Utilities/KorvoDefaultAllocator.h"
#include "Runtime/Utilities/LogAssert.h"

namespace {

constexpr int kFirstRuntimeCounter = -10;
constexpr int kStartupRangeEnd = -10000;

struct ObjectTable {
  Mutex mutex;  // the object mutex: guards the map and the counter
  InstanceIDMap<Object> map{kInstanceIDMapInitialBuckets};
  int counter = kFirstRuntimeCounter;
};

// How many ids ahead of the one entered the map fetches the bucket of: a
// bucket costs a trip to memory (ids are spread over a table of megabytes),
// and the creation of one object alone is too short to hide it, so the
// fetch is started several creations ahead.
constexpr int kPrefetchIDsAhead = 8;

// The id steps ids of 2 away from id, wrapping instead of overflowing (the
// ids prefetched need not exist).
int IDStepsAway(int id, int steps) {
  return static_cast<int>(static_cast<uint32_t>(id) + static_cast<uint32_t>(steps) * 2u);
}

// Never destroyed: objects may be deleted by other static destructors.
ObjectTable& GetObjectTable() {
  static ObjectTable* table = new ObjectTable;
  return *table;
}

}  // namespace

Mutex& GetObjectMutex() { return GetObjectTable().mutex; }

void Object::LockObjectMap() { GetObjectTable().mutex.Lock(); }
void Object::UnlockObjectMap() { GetObjectTable().mutex.Unlock(); }

Object* Object::AllocateInstanceIDNoLock(Object* object) {
  ObjectTable& table = GetObjectTable();
  table.counter -= 2;
  object->m_InstanceID = table.counter;
  table.map[object->m_InstanceID] = object;
  // The coming ids are known already; their buckets are ready by the time
  // they are entered when objects are created one after another.
  table.map.PrefetchBucket(IDStepsAway(table.counter, -kPrefetchIDsAhead));
  return object;
}

Object* Object::AllocateInstanceID(Object* object) {
  Mutex::AutoLock lock(GetObjectTable().mutex);
  return AllocateInstanceIDNoLock(object);
}

void Object::RegisterInstanceIDNoLock(Object* object) {
  Assert(object->m_InstanceID != 0);
  GetObjectTable().map[object->m_InstanceID] = object;
}

void Object::RegisterInstanceID(Object* object) {
  Mutex::AutoLock lock(GetObjectTable().mutex);
  RegisterInstanceIDNoLock(object);
}

void Object::RemoveFromInstanceIDMap(Object* object) {
  if (object->m_InstanceID == 0) return;
  ObjectTable& table = GetObjectTable();
  Mutex::AutoLock lock(table.mutex);
  auto it = table.map.find(object->m_InstanceID);
  // Objects created for a loader may never have entered the map, and another
  // object may hold the id meanwhile.
  if (it != table.map.end() && it->second == object) table.map.erase(it);
}

void Object::FilterLoadedInstanceIDs(int* instanceIDs, int count) {
  const ObjectTable& table = GetObjectTable();
  for (int i = 0; i < count; ++i) {
    if (i + kPrefetchIDsAhead < count) table.map.PrefetchBucket(instanceIDs[i + kPrefetchIDsAhead]);
    if (table.map.find(instanceIDs[i]) != table.map.end()) instanceIDs[i] = 0;
  }
}

void Object::PrefetchInstanceID(int instanceID) { GetObjectTable().map.PrefetchBucket(instanceID); }

Object* Object::LookupInstanceIDNoLock(int instanceID) { return GetObjectTable().map.Lookup(instanceID); }

void Object::ReserveInstanceIDsNoLock(size_t count) {
  InstanceIDMap<Object>& map = GetObjectTable().map;
  map.resize(map.size() + count);
}

Object* Object::CreateInstance(int classID, int instanceID, BaseAllocator* allocator, ObjectCreationMode mode) {
  const RTTI* rtti = GetRTTI(classID);
  if (rtti == nullptr || rtti->factory == nullptr) return nullptr;
  if (allocator == nullptr) allocator = &GetDefaultAllocator();
  Object* object = rtti->factory(allocator, mode);
  if (object == nullptr) return nullptr;
  ObjectTable& table = GetObjectTable();
  if (instanceID != 0) {
    object->m_InstanceID = instanceID;
    // Loaders hand out the ids of a file's objects two apart, in order.
    if (mode == kCreateObjectDefault) {
      Mutex::AutoLock lock(table.mutex);
      table.map[instanceID] = object;
      table.map.PrefetchBucket(IDStepsAway(instanceID, kPrefetchIDsAhead));
    } else if (mode == kCreateObjectDefaultNoLock) {
      table.map[instanceID] = object;
      table.map.PrefetchBucket(IDStepsAway(instanceID, kPrefetchIDsAhead));
    }
  } else if (mode == kCreateObjectDefaultNoLock) {
    AllocateInstanceIDNoLock(object);
  } else {
    AllocateInstanceID(object);
  }
  return object;
}

namespace {

// Counts the live objects derived from classID and appends what pick makes
// of each map entry, in instance-id order when sorted.
template <class T, class Pick, class Less>
int CollectObjectsOfClass(int classID, std::vector<T>* out, bool sorted, Pick pick, Less less) {
  ObjectTable& table = GetObjectTable();
  Mutex::AutoLock lock(table.mutex);
  const size_t first = out ? out->size() : 0;
  int count = 0;
  for (const auto& entry : table.map) {
    if (!entry.second->IsDerivedFrom(classID)) continue;
    ++count;
    if (out) out->push_back(pick(entry));
  }
  if (out && sorted) std::sort(out->begin() + first, out->end(), less);
  return count;
}

}  // namespace

int Object::FindObjectsOfClass(int classID, std::vector<Object*>* out, bool sorted) {
  return CollectObjectsOfClass(
      classID, out, sorted, [](const auto& entry) { return entry.second; },
      [](const Object* a, const Object* b) { return a->GetInstanceID() < b->GetInstanceID(); });
}

int Object::FindObjectIDsOfClass(int classID, std::vector<int>* out, bool sorted) {
  return CollectObjectsOfClass(
      classID, out, sorted, [](const auto& entry) { return entry.first; }, [](int a, int b) { return a < b; });
}

Object* IDToPointer(int instanceID) {
  // The plain lookup also takes the (recursive) mutex, so that it stays safe
  // while the loading thread enters objects.
  ObjectTable& table = GetObjectTable();
  Mutex::AutoLock lock(table.mutex);
  return table.map.Lookup(instanceID);
}

Object* IDToPointerThreadSafe(int instanceID) { return IDToPointer(instanceID); }

Object* IDToPointerPrefetching(int instanceID, int nextInstanceID) {
  ObjectTable& table = GetObjectTable();
  Mutex::AutoLock lock(table.mutex);
  if (nextInstanceID != 0) table.map.PrefetchBucket(nextInstanceID);
  return table.map.Lookup(instanceID);
}

Object* ReadObjectByInstanceID(int instanceID) {
  if (instanceID <= 0) return nullptr;
  return GetPersistentObjectHost().ReadObject(instanceID);
}

Object* InstanceIDToObject(int instanceID) {
  if (instanceID == 0) return nullptr;
  if (Object* object = IDToPointer(instanceID)) return object;
  return ReadObjectByInstanceID(instanceID);
}

Object* InstanceIDToObjectThreadSafe(int instanceID) {
  if (Thread::IsMainThread()) return InstanceIDToObject(instanceID);
  if (instanceID == 0) return nullptr;
  if (Object* object = IDToPointerThreadSafe(instanceID)) return object;
  if (instanceID <= 0) return nullptr;
  return GetPersistentObjectHost().ReadObjectThreaded(instanceID);
}

bool IsObjectAvailable(int instanceID) {
  if (instanceID == 0) return false;
  if (IDToPointer(instanceID) != nullptr) return true;
  return instanceID > 0 && GetPersistentObjectHost().IsInstanceIDLoadable(instanceID);
}

int LocalIdentifierToInstanceID(int fileID, int pathID) {
  return GetPersistentObjectHost().LocalIdentifierToInstanceID(fileID, pathID);
}

void InstanceIDToLocalIdentifier(int instanceID, int& fileID, int& pathID) {
  // A host that leaves the outputs alone still answers (0, 0).
  fileID = 0;
  pathID = 0;
  GetPersistentObjectHost().InstanceIDToLocalIdentifier(instanceID, fileID, pathID);
}

void ReserveStartupInstanceIDRange() {
  ObjectTable& table = GetObjectTable();
  Mutex::AutoLock lock(table.mutex);
  if (table.counter > kStartupRangeEnd) table.counter = kStartupRangeEnd;
}

void DestroySingleObject(Object* object) {
  if (object == nullptr) return;
  if (object->IsPersistent()) GetPersistentObjectHost().MakeObjectUnpersistent(object->GetInstanceID());
  Mutex::AutoLock lock(GetObjectTable().mutex);
  Object::Delete(object);
}
