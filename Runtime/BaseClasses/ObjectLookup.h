#pragma once
// Instance ids and the instance-id map. Run-time objects get negative ids
// (-12, -14, ...; -10002 and below once the start-up range is reserved);
// objects from serialized files get positive ids from the persistent manager,
// which the lookups below reach through the PersistentObjectHost.
// 0 names no object. The map and the id counter are guarded by the object
// mutex (recursive).
#include "Runtime/BaseClasses/BaseObject.h"

class Mutex;

// The object mutex.
Mutex& GetObjectMutex();

// The object in the map, or null. No lock: main thread.
Object* IDToPointer(int instanceID);
Object* IDToPointerThreadSafe(int instanceID);
// IDToPointer that also starts fetching the map's memory for another id
// (0: none) about to be looked up, for walks over many objects.
Object* IDToPointerPrefetching(int instanceID, int nextInstanceID);
// Whether the object behind instanceID is still object (instance ids are
// never reused): for walks whose callbacks may destroy what they walk.
inline bool StillExists(int instanceID, const Object* object) { return IDToPointer(instanceID) == object; }
// Null for ids <= 0 (destroyed run-time objects stay gone); otherwise asks the
// persistent manager to load the object.
Object* ReadObjectByInstanceID(int instanceID);
// Null for 0; the object in memory, else loaded on demand.
Object* InstanceIDToObject(int instanceID);
// InstanceIDToObject on the main thread; elsewhere the locked lookup, else
// the persistent manager's locked read.
Object* InstanceIDToObjectThreadSafe(int instanceID);
// In memory, or loadable by the persistent manager.
bool IsObjectAvailable(int instanceID);

// Forwarders to the persistent manager for the transfer backends; without one
// the answers are 0 and (0, 0).
int LocalIdentifierToInstanceID(int fileID, int pathID);
void InstanceIDToLocalIdentifier(int instanceID, int& fileID, int& pathID);

// Moves the run-time counter to -10000 unless it is already at or below it;
// called once the global managers are loaded.
void ReserveStartupInstanceIDRange();
