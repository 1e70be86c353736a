#pragma once
// PersistentManager: the one owner of the link between objects in memory and
// objects stored in serialized files. It gives stored objects their instance
// ids, translates file-relative references ("m_FileID", "m_PathID") into
// instance ids and back, opens files when an object of theirs is first
// needed, reads objects on demand, reloads, forgets and unloads.
//
// The class is abstract: naming files (path <-> file index) is the subclass's
// job. One instance exists; constructing it makes it the global one (and
// connects the object layer's load-on-demand to it), destroying it clears
// the global. Lock order: manager mutex, integration mutex, object mutex.
//
// Trust: the bundle's own files may name any file in their external table.
// Files that arrive in memory (web streams, downloads) come from outside:
// their external entries must be plain relative paths inside the data folder;
// other entries are refused with an error and their references read as null.
#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <sparsehash/dense_hash_map>
#include <sparsehash/dense_hash_set>

#include "Runtime/Serialize/Remapper.h"
#include "Runtime/Serialize/ResourceImage.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/HashFunctions.h"
#include "Runtime/Utilities/HashTableStorage.h"

class Object;
class PersistentObjectHost;

class PersistentManager {
 public:
  static constexpr int kCacheBlockSize = 16384;
  // Options word of the built-in resources file.
  static constexpr uint32_t kBuiltinResourcesOptions = kSerializedFileHidden;
  // Options word of files opened from memory.
  static constexpr uint32_t kMemoryStreamOptions = kSerializedFileAlwaysSet;

  explicit PersistentManager(int cacheBlockCount);
  virtual ~PersistentManager();
  PersistentManager(const PersistentManager&) = delete;
  PersistentManager& operator=(const PersistentManager&) = delete;

  // The path's file index, created (with an empty file-table entry) when
  // create is set; -1 when unknown and not created.
  virtual int InsertPathName(const std::string& path, bool create) = 0;
  // Tests that keep a scene in a file read on demand: objects read on the
  // main thread from that file become scene objects (not persistent), as a
  // level's objects do when the level is loaded, each read once. -1: none.
  void SetSceneFileIndexForTests(int fileIndex) {
    m_SceneFileForTests = fileIndex;
    m_SceneObjectsReadForTests.clear();
  }
  virtual int InsertPathNameInternal(const std::string& path, bool create) = 0;
  // Expect an index that InsertPathName handed out.
  virtual std::string FileIndexToPathName(int fileIndex) = 0;
  virtual FileIdentifier FileIndexToFileIdentifier(int fileIndex) = 0;

  // Takes and releases the manager mutex around several calls in a row.
  void Lock() { m_Mutex.Lock(); }
  void Unlock() { m_Mutex.Unlock(); }

  // A non-empty target adds the remap (an existing entry for the path, by
  // ASCII case-insensitive comparison, is kept); an empty target removes it.
  void SetPathRemap(const std::string& path, const std::string& target);
  // The remap target, else the path made absolute against the data folder.
  std::string RemapToAbsolutePath(const std::string& path);

  // The path's open file, opened when needed; null when it cannot be opened.
  // The manager keeps ownership.
  SerializedFile* GetSerializedFile(const std::string& path);
  // Whether the path has an index and an open file. The caller holds the lock.
  bool IsStreamLoaded(const std::string& path);
  // Opens a file held in memory blocks under path: its bytes run from offset
  // to end. owner (when given) holds the blocks: the manager keeps it until
  // the file is closed, so the blocks outlive every read. False when it is
  // not a readable file; the entry then stays closed. Callers first test
  // IsStreamLoaded.
  bool LoadExternalStream(const std::string& path, uint8_t** blocks, size_t offset, size_t end,
                          std::shared_ptr<void> owner = nullptr);
  bool IsStreamLoadedFromMemory(const std::string& path);
  // Closes the path's file; the instance ids of its objects stay the same.
  void UnloadStream(const std::string& path);
  // Closes every file opened from disk and prints how many were closed.
  void UnloadNonDirtyStreams();

  // The instance id of (path, path id), created when needed.
  int GetInstanceIDFromPathAndPathID(const std::string& path, int pathID);
  // Empty when the id belongs to no file.
  std::string InstanceIDToPathName(int instanceID);
  // -1 when the file cannot be opened or the object is absent or destroyed.
  int GetClassIDFromPathAndPathID(const std::string& path, int pathID);
  // Reference translation against the file on top of the active file stack.
  // Reading: 0 for path id 0 or a file id beyond the file's external table.
  int LocalIdentifierToInstanceID(int fileID, int pathID);
  // Writing: (0, 0) for 0, an id without a file, or no file being written;
  // a file not yet in the external table is appended to it.
  void InstanceIDToLocalIdentifier(int instanceID, int& fileID, int& pathID);
  // Ids of everything loaded from now on lie above 10000, run-time ids below
  // -10000. Run once after the global managers are loaded.
  void AdvanceInstanceIDCounters();

  // The object of a stored id, loaded from its file when needed; null for ids
  // without a file or objects that cannot be produced. The object registry
  // owns the result.
  Object* ReadObject(int instanceID);
  // Appends the instance ids (created when needed) of every object of
  // classID or a class derived from it that an open file's object table
  // holds and does not mark destroyed, file by file in table order: one pass
  // over the tables already read, opening nothing and reading no object.
  // Objects already in memory are among them. Files whose objects were read
  // detached (levels) are left out: their objects no longer belong to them.
  void FindInstanceIDsOfClass(int classID, std::vector<int>& out);
  // Reads the object's data again from its file into the same object.
  bool ReloadFromDisk(Object* object);
  bool IsObjectAvailable(int instanceID);
  // Forgets the object's file link; mode 1 or 2 also marks it destroyed in
  // its file so that it is never read from there again.
  void MakeObjectUnpersistent(int instanceID, int mode);

  // For the threaded loading: the loading set (ids being read right now).
  void AddToLoadingSet(int instanceID);
  void RemoveFromLoadingSet(int instanceID);
  Remapper& GetRemapper() { return *m_Remapper; }

  // Threaded loading. The loading thread reads objects without entering them
  // into the instance-id map; each gets PostLoadThreaded at once and waits in
  // the thread-loaded queue. The main thread integrates them: the id enters
  // the map, then CheckConsistency and PostLoad (kPostLoadFromFile |
  // kPostLoadFromLoadingThread) run there, never on the loading thread.

  // The queued or newly read (and queued) object; null when the id has no
  // identifier or its file cannot be opened. Any thread.
  Object* ReadObjectThreaded(int instanceID);
  // Reads every listed id that is neither queued nor in memory. Loading thread.
  void LoadObjectsThreaded(const int* instanceIDs, int count);
  // Reads the listed path ids of path (count -1: every object of the file;
  // pathIDs is then filled here), queueing them. instanceIDs receives their
  // ids, 0 where nothing was read. With preallocate the ids come from a
  // window above the highest id and the objects are not persistent: after
  // the load they no longer belong to the file. 0 on success, 1 when the
  // file cannot be opened. Loading thread.
  int LoadFileCompletelyThreaded(const std::string& path, std::vector<int>& pathIDs, std::vector<int>& instanceIDs,
                                 int count, bool preallocate);
  // Opens integration and waits until the main thread has integrated every
  // queued object. Loading thread.
  void AllowIntegrationAndWait();
  // Integrates queued objects in order for about budgetSeconds (at least one
  // when one is ready), while the loading thread waits in
  // AllowIntegrationAndWait; never blocks on the loading thread. Main thread.
  void IntegrateThreadedObjects(float budgetSeconds);
  // Integrates every queued object at once, awake in class order; records the
  // loading thread is still reading stay queued. Main thread.
  void IntegrateAllThreadedObjects();
  bool HasThreadedObjectsToIntegrate();
  // Main thread: the object of a completed record, taken out of the queue and
  // integrated; null without a record or while its read is not complete.
  Object* LoadFromActivationQueue(int instanceID);

 protected:
  // The subclass appends one empty file-table entry per new index.
  void AddFileTableEntry();

 private:
  struct StreamEntry {
    // Holds a memory file's blocks; declared first, so it goes after the file.
    std::shared_ptr<void> memoryOwner;
    std::unique_ptr<SerializedFile> stream;
    std::unique_ptr<ResourceImage> resourceImages[kResourceImageSlotCount];
    int highestPathID = 0;
    bool fromOutside = false;          // opened from memory: externals are checked
    // The path was named by outside data (a memory stream's name); kept when
    // the file closes, so a later lazy reopen is checked like an external.
    bool namedByOutside = false;
    // Objects were read from it detached (a level's scene): its table no
    // longer names the objects in memory. Kept when the file closes.
    bool objectsDetached = false;
    std::map<int, int> globalToFileID;  // file index -> file id
    std::map<int, int> fileIDToGlobal;  // file id -> file index
  };

  // Opens entry fileIndex when needed; null when it cannot be opened.
  SerializedFile* OpenStream(int fileIndex);
  void PostLoadStreamBookkeeping(int fileIndex);
  void CloseStream(StreamEntry& entry);
  struct ThreadedAwakeData {
    int instanceID = 0;
    void* typeTree = nullptr;  // none in the player; carried through
    Object* object = nullptr;
    bool didTypeTreeChange = false;
    bool threadAwakeCompleted = false;
  };
  typedef std::list<ThreadedAwakeData, RemapperPoolAllocator<ThreadedAwakeData>> ThreadedAwakeList;
  // The id-keyed tables of threaded loading, which a level's read fills with
  // every object it reads: open addressing, no heap node per entry, and the
  // large bucket arrays kept for the next level (HashTableStorage). The keys
  // -1 and -2 mark empty and deleted buckets: neither is ever an instance id
  // (InstanceIDKeyFits keeps them out). A file's ids come two apart in the
  // order they are read and looked up: runs of 1024 neighbouring ids go to
  // neighbouring buckets, so they are entered and found in one sweep over
  // the buckets instead of a trip to memory each, while the runs themselves
  // are spread by the integer hash (ids from files may be any stride apart,
  // and keys that share their low bits must not share a bucket chain).
  struct SequentialIDHash {
    size_t operator()(int instanceID) const {
      const uint32_t step = static_cast<uint32_t>(instanceID) >> 1;
      return step + HashInteger32(step >> 10);
    }
  };
  typedef google::dense_hash_set<int, SequentialIDHash, std::equal_to<int>, HashTableAllocator<int>> LoadingSet;
  typedef google::dense_hash_map<int, ThreadedAwakeList::iterator, SequentialIDHash, std::equal_to<int>,
                                 HashTableAllocator<std::pair<const int, ThreadedAwakeList::iterator>>>
      ThreadedAwakeIndex;
  static bool InstanceIDKeyFits(int instanceID) { return instanceID != -1 && instanceID != -2; }

  // The loading-thread read of one queued id from an open file; appends the
  // record, reads, completes it. The caller holds the manager mutex and has
  // pushed the file. The object read, or null.
  Object* ReadIntoQueue(SerializedFile& file, int pathID, int instanceID, bool persistent);
  // Ids already queued or in memory become 0.
  void FilterQueuedAndLoaded(int* instanceIDs, int count);
  bool IsInLoadingSet(int instanceID);
  // The queued record's object (null without one), left in the queue.
  Object* QueuedObject(int instanceID);
  // The queue and its id index change together, under the integration mutex.
  ThreadedAwakeData& AppendRecord(int instanceID);
  void RemoveRecord(ThreadedAwakeList::iterator record);
  // The record of the id, or the queue's end.
  ThreadedAwakeList::iterator FindRecord(int instanceID);
  // Enters the record's object into the map, releases integration (held
  // once by the caller) and wakes the object up.
  void IntegrateRecord(const ThreadedAwakeData& record);
  // The identifier's id, created when needed; 0 (reported once) when the ids
  // are used up.
  int NewInstanceID(const SerializedObjectIdentifier& identifier);
  void ReportInstanceIDsUsedUp(int fileIndex);
  int ActiveFile() const { return m_ActiveFileStack.empty() ? -1 : m_ActiveFileStack.back(); }

  Mutex m_Mutex;
  Mutex m_IntegrationMutex;
  Mutex m_MemoryStreamMutex;
  std::unique_ptr<Remapper> m_Remapper;
  std::vector<StreamEntry> m_Streams;
  std::vector<std::pair<std::string, std::string>> m_PathRemap;  // sorted, case-insensitive
  std::vector<int> m_ActiveFileStack;
  int m_SceneFileForTests = -1;
  std::set<int> m_SceneObjectsReadForTests;
  std::set<std::string> m_MemoryStreamNames;
  LoadingSet m_LoadingSet;  // integration mutex
  // Declared before the queue, which returns its nodes to it.
  std::unique_ptr<MemoryPool> m_ThreadedAwakePool;
  ThreadedAwakeList m_ThreadedAwake;  // integration mutex
  // Id -> its record in the queue: a level's read looks every object up
  // while the queue grows by one record per object.
  ThreadedAwakeIndex m_ThreadedAwakeIndex;  // integration mutex
  std::atomic<bool> m_AllowIntegration{false};
  bool m_ReportedInstanceIDsUsedUp = false;  // manager mutex
  int m_CacheBlockCount;
  // The object layer's way in, installed while this is the global manager.
  std::unique_ptr<PersistentObjectHost> m_ObjectHost;
};

// The manager, or null before start-up created it.
PersistentManager* GetPersistentManager();
