#pragma once
// Instance ids and the instance-id map. Run-time objects get negative ids
// (-12, -14, ...; -10002 and below once the start-up range is reserved);
// objects from serialized files get positive ids from the persistent manager.
// 0 names no object. The map and the id counter are guarded by the object
// mutex (recursive).
#include "Runtime/BaseClasses/BaseObject.h"

class Mutex;

// What the object layer asks of the persistent manager. Installed by the
// persistent manager when it exists; until then every member is null and
// objects load from nowhere.
struct PersistentObjectFunctions {
  // Loads the object stored under a positive instance id; null when it cannot.
  Object* (*readObject)(int instanceID) = nullptr;
  // The same for threads other than the main thread, under its own lock.
  Object* (*readObjectThreaded)(int instanceID) = nullptr;
  // Whether the id's file holds the object and its class can be produced.
  bool (*isInstanceIDLoadable)(int instanceID) = nullptr;
  // Forgets the file identity of a destroyed persistent object.
  void (*makeObjectUnpersistent)(int instanceID) = nullptr;
  // (file id, path id) of the file being read -> instance id.
  int (*localIdentifierToInstanceID)(int fileID, int pathID) = nullptr;
  // instance id -> (file id, path id) of the file being written.
  void (*instanceIDToLocalIdentifier)(int instanceID, int& fileID, int& pathID) = nullptr;
};

// Installs the functions (copied); null removes them.
void SetPersistentObjectFunctions(const PersistentObjectFunctions* functions);

// The object mutex.
Mutex& GetObjectMutex();

// The object in the map, or null. No lock: main thread.
Object* IDToPointer(int instanceID);
Object* IDToPointerThreadSafe(int instanceID);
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
