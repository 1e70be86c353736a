#pragma once
// Installed by: Runtime/Serialize/PersistentManager.cpp (the manager, while it exists).
// What the object layer asks of the persistent manager: loading stored
// objects on demand and translating references for the transfer backends.
// The persistent manager installs its implementation while it exists; until
// then the neutral answers below apply and objects load from nowhere.
// Callers pass only positive (stored) ids to the reading and loadable queries.
class Object;

class PersistentObjectHost {
 public:
  virtual ~PersistentObjectHost() = default;

  // Loads the object stored under the id; null when it cannot. The object
  // registry owns the result.
  virtual Object* ReadObject(int instanceID) { (void)instanceID; return nullptr; }
  // The same for threads other than the main thread, under its own lock.
  virtual Object* ReadObjectThreaded(int instanceID) { (void)instanceID; return nullptr; }
  // Whether the id's file holds the object and its class can be produced.
  virtual bool IsInstanceIDLoadable(int instanceID) { (void)instanceID; return false; }
  // Forgets the file identity of a destroyed persistent object.
  virtual void MakeObjectUnpersistent(int instanceID) { (void)instanceID; }
  // (file id, path id) of the file being read -> instance id; 0 for none.
  virtual int LocalIdentifierToInstanceID(int fileID, int pathID) {
    (void)fileID;
    (void)pathID;
    return 0;
  }
  // instance id -> (file id, path id) of the file being written; (0, 0) for
  // none.
  virtual void InstanceIDToLocalIdentifier(int instanceID, int& fileID, int& pathID) {
    (void)instanceID;
    fileID = 0;
    pathID = 0;
  }
};

// The installed host (never null: the neutral host when none is installed).
PersistentObjectHost& GetPersistentObjectHost();
// Installs the host (not owned); null restores the neutral one.
void SetPersistentObjectHost(PersistentObjectHost* host);
