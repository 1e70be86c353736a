#include "Runtime/Serialize/PersistentManager.h"

#include <algorithm>
#include <iterator>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/BaseClasses/PersistentObjectHost.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/IntegrationClock.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

namespace {

PersistentManager* gPersistentManager = nullptr;

// How far ahead of the record being integrated the id map's memory is
// fetched: far enough for the fetch to have arrived when the record's turn
// comes.
constexpr int kPrefetchRecordsAhead = 8;

// The reporter name and lines under which the reload failures are known.
const char kPersistentManagerSource[] = "Runtime/Serialize/PersistentManager";

const char* const kResourceImageNames[kResourceImageSlotCount] = {"gpuResourceImage", "resourceImage",
                                                                  "streamingResourceImage"};

bool RemapLess(const std::pair<std::string, std::string>& entry, const std::string& path) {
  return StrICmp(entry.first.c_str(), path.c_str()) < 0;
}

// The object layer's entry points into the manager.
class ManagerObjectHost final : public PersistentObjectHost {
 public:
  explicit ManagerObjectHost(PersistentManager& manager) : m_Manager(manager) {}

  // A reference followed off the main thread (a script field naming a later
  // object of the level being read) is read into the thread-loaded queue:
  // it is checked and woken up when the main thread integrates it, never on
  // the thread that followed it.
  Object* ReadObject(int instanceID) override {
    return Thread::IsMainThread() ? m_Manager.ReadObject(instanceID) : m_Manager.ReadObjectThreaded(instanceID);
  }
  Object* ReadObjectThreaded(int instanceID) override { return m_Manager.ReadObjectThreaded(instanceID); }
  bool IsInstanceIDLoadable(int instanceID) override { return m_Manager.IsObjectAvailable(instanceID); }
  void MakeObjectUnpersistent(int instanceID) override { m_Manager.MakeObjectUnpersistent(instanceID, 1); }
  int LocalIdentifierToInstanceID(int fileID, int pathID) override {
    return m_Manager.LocalIdentifierToInstanceID(fileID, pathID);
  }
  void InstanceIDToLocalIdentifier(int instanceID, int& fileID, int& pathID) override {
    m_Manager.InstanceIDToLocalIdentifier(instanceID, fileID, pathID);
  }

 private:
  PersistentManager& m_Manager;
};

// Every object read or reloaded from a file is repaired before it wakes up:
// the repairs resolve references and may add components, so stored data
// never reaches PostLoad unchecked.
void CompleteLoadedObject(Object& object, int mode = kPostLoadFromFile) {
  object.CheckConsistency();
  object.PostLoad(mode);
}

const int kPostLoadIntegrated = kPostLoadFromFile | kPostLoadFromLoadingThread;

// One queue record per pool block: a list node on a 64-bit build.
constexpr size_t kThreadedAwakeBlockSize = 64;

// Holds the integration mutex taken once by the caller; released early when
// the integrated object wakes up outside it.
class IntegrationLock {
 public:
  explicit IntegrationLock(Mutex& mutex, bool taken) : m_Mutex(mutex), m_Held(taken) {}
  ~IntegrationLock() {
    if (m_Held) m_Mutex.Unlock();
  }
  IntegrationLock(const IntegrationLock&) = delete;
  IntegrationLock& operator=(const IntegrationLock&) = delete;
  void Released() { m_Held = false; }
  bool TryRetake() { return m_Held = m_Mutex.TryLock(); }

 private:
  Mutex& m_Mutex;
  bool m_Held;
};

}  // namespace

PersistentManager* GetPersistentManager() { return gPersistentManager; }

PersistentManager::PersistentManager(int cacheBlockCount)
    : m_Remapper(new Remapper()),
      m_ThreadedAwakePool(new MemoryPool(true, "Remapper pool", kThreadedAwakeBlockSize, Remapper::kBubbleSize)),
      m_ThreadedAwake(RemapperPoolAllocator<ThreadedAwakeData>(m_ThreadedAwakePool.get())),
      m_CacheBlockCount(cacheBlockCount),
      m_ObjectHost(new ManagerObjectHost(*this)) {
  m_LoadingSet.set_empty_key(-1);
  m_LoadingSet.set_deleted_key(-2);
  m_ThreadedAwakeIndex.set_empty_key(-1);
  m_ThreadedAwakeIndex.set_deleted_key(-2);
  gPersistentManager = this;
  SetPersistentObjectHost(m_ObjectHost.get());
}

PersistentManager::~PersistentManager() {
  Mutex::AutoLock lock(m_Mutex);
  {
    // Objects never integrated are in no map: nobody else can free them.
    Mutex::AutoLock integration(m_IntegrationMutex);
    Object::LockObjectMap();
    for (const ThreadedAwakeData& record : m_ThreadedAwake) Object::Delete(record.object);
    Object::UnlockObjectMap();
    m_ThreadedAwake.clear();
    m_ThreadedAwakeIndex.clear();
  }
  for (StreamEntry& entry : m_Streams) CloseStream(entry);
  m_Remapper.reset();
  if (gPersistentManager == this) {
    gPersistentManager = nullptr;
    SetPersistentObjectHost(nullptr);
  }
}

void PersistentManager::AddFileTableEntry() { m_Streams.emplace_back(); }

void PersistentManager::SetPathRemap(const std::string& path, const std::string& target) {
  Mutex::AutoLock lock(m_Mutex);
  auto found = std::lower_bound(m_PathRemap.begin(), m_PathRemap.end(), path, &RemapLess);
  const bool present = found != m_PathRemap.end() && StrICmp(found->first.c_str(), path.c_str()) == 0;
  if (target.empty()) {
    if (present) m_PathRemap.erase(found);
  } else if (!present) {
    m_PathRemap.insert(found, std::make_pair(path, target));
  }
}

std::string PersistentManager::RemapToAbsolutePath(const std::string& path) {
  Mutex::AutoLock lock(m_Mutex);
  auto found = std::lower_bound(m_PathRemap.begin(), m_PathRemap.end(), path, &RemapLess);
  if (found != m_PathRemap.end() && StrICmp(found->first.c_str(), path.c_str()) == 0) return found->second;
  return MakeAbsolutePath(path);
}

void PersistentManager::CloseStream(StreamEntry& entry) {
  entry.stream.reset();
  for (std::unique_ptr<ResourceImage>& image : entry.resourceImages) image.reset();
  entry.globalToFileID.clear();
  entry.fileIDToGlobal.clear();
  entry.fromOutside = false;
  // Last: releasing the owner may free the blocks the file read from.
  entry.memoryOwner.reset();
}

SerializedFile* PersistentManager::OpenStream(int fileIndex) {
  Mutex::AutoLock lock(m_Mutex);
  if (fileIndex < 0 || fileIndex >= static_cast<int>(m_Streams.size())) return nullptr;
  if (m_Streams[fileIndex].stream) return m_Streams[fileIndex].stream.get();

  const std::string path = FileIndexToPathName(fileIndex);
  if (path.empty()) return nullptr;
  // A closed memory stream reopens from disk under its name only when that
  // name stays inside the data folder.
  if (m_Streams[fileIndex].namedByOutside && !IsPlainRelativePath(path)) {
    ErrorString("Refusing to open the downloaded file '" + path +
                "' from disk: only paths inside the data folder may be opened");
    return nullptr;
  }
  const std::string absolute = RemapToAbsolutePath(path);
  if (!IsFileCreated(absolute)) return nullptr;
  const uint32_t options =
      StrICmp(path.c_str(), "library/korvo default resources") == 0 ? kBuiltinResourcesOptions : 0;

  StreamEntry& entry = m_Streams[fileIndex];
  ResourceImageGroup images;
  for (int slot = 0; slot < kResourceImageSlotCount; ++slot) {
    const std::string imagePath = absolute + "." + kResourceImageNames[slot];
    if (!IsFileCreated(imagePath)) continue;
    entry.resourceImages[slot].reset(new ResourceImage(imagePath, slot == kStreamingResourceImage));
    images.resourceImages[slot] = entry.resourceImages[slot].get();
  }
  std::unique_ptr<SerializedFile> file(new SerializedFile());
  if (!file->InitializeFromFile(absolute, images, kCacheBlockSize, m_CacheBlockCount, options)) {
    CloseStream(entry);
    return nullptr;
  }
  entry.stream = std::move(file);
  PostLoadStreamBookkeeping(fileIndex);
  return m_Streams[fileIndex].stream.get();
}

void PersistentManager::PostLoadStreamBookkeeping(int fileIndex) {
  SerializedFile& file = *m_Streams[fileIndex].stream;
  m_Streams[fileIndex].highestPathID = std::max(m_Streams[fileIndex].highestPathID, file.GetHighestPathID());
  const std::vector<FileIdentifier>& externals = file.GetExternals();
  for (size_t k = 0; k < externals.size(); ++k) {
    // A file from outside must not reach files outside the data folder.
    if (m_Streams[fileIndex].fromOutside && !IsPlainRelativePath(externals[k].pathName)) {
      ErrorString("Refusing the external reference '" + externals[k].pathName + "' of the downloaded file '" +
                  FileIndexToPathName(fileIndex) + "': only paths inside the data folder may be referenced");
      continue;
    }
    const int global = InsertPathName(externals[k].pathName, true);
    const int fileID = static_cast<int>(k) + 1;
    // InsertPathName may have grown the table: index afresh.
    m_Streams[fileIndex].globalToFileID[global] = fileID;
    m_Streams[fileIndex].fileIDToGlobal[fileID] = global;
  }
  m_Streams[fileIndex].globalToFileID[fileIndex] = 0;
  m_Streams[fileIndex].fileIDToGlobal[0] = fileIndex;
}

SerializedFile* PersistentManager::GetSerializedFile(const std::string& path) {
  Mutex::AutoLock lock(m_Mutex);
  return OpenStream(InsertPathName(path, true));
}

bool PersistentManager::IsStreamLoaded(const std::string& path) {
  const int index = InsertPathNameInternal(path, false);
  return index >= 0 && index < static_cast<int>(m_Streams.size()) && m_Streams[index].stream != nullptr;
}

bool PersistentManager::LoadExternalStream(const std::string& path, uint8_t** blocks, size_t offset, size_t end,
                                           std::shared_ptr<void> owner) {
  Mutex::AutoLock lock(m_Mutex);
  const int index = InsertPathName(path, true);
  if (index < 0) return false;
  std::unique_ptr<SerializedFile> file(new SerializedFile());
  if (!file->InitializeFromMemory(path, blocks, end, offset, kMemoryStreamOptions)) {
    CloseStream(m_Streams[index]);
    return false;
  }
  m_Streams[index].stream = std::move(file);
  m_Streams[index].memoryOwner = std::move(owner);
  m_Streams[index].fromOutside = true;
  m_Streams[index].namedByOutside = true;
  PostLoadStreamBookkeeping(index);
  Mutex::AutoLock streamLock(m_MemoryStreamMutex);
  m_MemoryStreamNames.insert(path);
  return true;
}

bool PersistentManager::IsStreamLoadedFromMemory(const std::string& path) {
  Mutex::AutoLock lock(m_MemoryStreamMutex);
  return m_MemoryStreamNames.count(path) != 0;
}

void PersistentManager::UnloadStream(const std::string& path) {
  Mutex::AutoLock lock(m_Mutex);
  const int index = InsertPathNameInternal(path, false);
  if (index >= 0 && index < static_cast<int>(m_Streams.size()) && m_Streams[index].stream)
    CloseStream(m_Streams[index]);
  Mutex::AutoLock streamLock(m_MemoryStreamMutex);
  m_MemoryStreamNames.erase(path);
}

void PersistentManager::UnloadNonDirtyStreams() {
  Mutex::AutoLock lock(m_Mutex);
  int closed = 0;
  int kept = 0;
  for (StreamEntry& entry : m_Streams) {
    if (!entry.stream) continue;
    if (entry.stream->IsMemoryFile()) {
      ++kept;
    } else {
      CloseStream(entry);
      ++closed;
    }
  }
  ConsolePrintf("Unloading %d Unused Serialized files (Serialized files now loaded: %d / Dirty serialized files: %d)\n",
                closed, kept, 0);
}

int PersistentManager::GetInstanceIDFromPathAndPathID(const std::string& path, int pathID) {
  Mutex::AutoLock lock(m_Mutex);
  const int index = InsertPathName(path, true);
  return NewInstanceID(SerializedObjectIdentifier(index, pathID));
}

int PersistentManager::NewInstanceID(const SerializedObjectIdentifier& identifier) {
  const int id = m_Remapper->GetOrCreateInstanceID(identifier);
  if (id == 0) ReportInstanceIDsUsedUp(identifier.fileIndex);
  return id;
}

void PersistentManager::ReportInstanceIDsUsedUp(int fileIndex) {
  if (m_ReportedInstanceIDsUsedUp) return;
  m_ReportedInstanceIDsUsedUp = true;
  ErrorString("The instance ids are used up: objects of '" + FileIndexToPathName(fileIndex) +
              "' and of every file opened later are not loaded");
}

std::string PersistentManager::InstanceIDToPathName(int instanceID) {
  Mutex::AutoLock lock(m_Mutex);
  SerializedObjectIdentifier identifier;
  if (!m_Remapper->InstanceIDToSerializedObjectIdentifier(instanceID, identifier)) return std::string();
  return FileIndexToPathName(identifier.fileIndex);
}

int PersistentManager::GetClassIDFromPathAndPathID(const std::string& path, int pathID) {
  Mutex::AutoLock lock(m_Mutex);
  SerializedFile* file = OpenStream(InsertPathName(path, true));
  if (!file || !file->IsObjectAvailable(pathID)) return -1;
  return file->GetObjectClassID(pathID);
}

int PersistentManager::LocalIdentifierToInstanceID(int fileID, int pathID) {
  if (pathID == 0) return 0;
  Mutex::AutoLock lock(m_Mutex);
  const int active = ActiveFile();
  if (active < 0) return 0;
  int global = active;
  if (fileID != 0) {
    const std::map<int, int>& table = m_Streams[active].fileIDToGlobal;
    std::map<int, int>::const_iterator found = table.find(fileID);
    if (found == table.end()) return 0;
    global = found->second;
  }
  return NewInstanceID(SerializedObjectIdentifier(global, pathID));
}

void PersistentManager::InstanceIDToLocalIdentifier(int instanceID, int& fileID, int& pathID) {
  fileID = 0;
  pathID = 0;
  if (instanceID == 0) return;
  Mutex::AutoLock lock(m_Mutex);
  SerializedObjectIdentifier identifier;
  const int active = ActiveFile();
  if (active < 0 || !m_Remapper->InstanceIDToSerializedObjectIdentifier(instanceID, identifier)) return;
  StreamEntry& entry = m_Streams[active];
  std::map<int, int>::const_iterator found = entry.globalToFileID.find(identifier.fileIndex);
  if (found != entry.globalToFileID.end()) {
    fileID = found->second;
  } else {
    if (!entry.stream) return;
    entry.stream->AddExternal(FileIndexToFileIdentifier(identifier.fileIndex));
    fileID = static_cast<int>(entry.stream->GetExternals().size());
    entry.globalToFileID[identifier.fileIndex] = fileID;
    entry.fileIDToGlobal[fileID] = identifier.fileIndex;
  }
  pathID = identifier.localIdentifierInFile;
}

void PersistentManager::AdvanceInstanceIDCounters() {
  Mutex::AutoLock lock(m_Mutex);
  m_Remapper->RaiseHighestInstanceID(10000);
  ReserveStartupInstanceIDRange();
}

Object* PersistentManager::ReadObject(int instanceID) {
  Mutex::AutoLock lock(m_Mutex);
  // Integration belongs to the main thread; elsewhere a queued object is left
  // to it (and read here again would make a second copy).
  if (Thread::IsMainThread()) {
    if (Object* queued = LoadFromActivationQueue(instanceID)) return queued;
  } else if (Object* queued = QueuedObject(instanceID)) {
    return queued;
  }
  // Looked up under the manager mutex, so that two readers of one id (one
  // of them on another thread) never both read it: the second gets the first
  // one's object instead of a duplicate that replaces it in the id map.
  if (Object* present = IDToPointerThreadSafe(instanceID)) return present;
  SerializedObjectIdentifier identifier;
  if (!m_Remapper->InstanceIDToSerializedObjectIdentifier(instanceID, identifier)) return nullptr;
  SerializedFile* file = OpenStream(identifier.fileIndex);
  if (!file) return nullptr;

  // A scene object is read once: gone from memory, it was destroyed.
  const bool sceneObject = identifier.fileIndex == m_SceneFileForTests;
  if (sceneObject && !m_SceneObjectsReadForTests.insert(instanceID).second) return nullptr;
  Object* object = nullptr;
  m_ActiveFileStack.push_back(identifier.fileIndex);
  file->ReadObject(identifier.localIdentifierInFile, instanceID, kCreateObjectDefault, !sceneObject, nullptr, object);
  m_ActiveFileStack.pop_back();
  if (object) CompleteLoadedObject(*object);
  return object;
}

void PersistentManager::FindInstanceIDsOfClass(int classID, std::vector<int>& out) {
  Mutex::AutoLock lock(m_Mutex);
  for (size_t fileIndex = 0; fileIndex < m_Streams.size(); ++fileIndex) {
    const SerializedFile* file = m_Streams[fileIndex].stream.get();
    if (!file || m_Streams[fileIndex].objectsDetached) continue;
    for (const ObjectEntry& entry : file->GetObjects()) {
      if (entry.destroyed != 0 || !Object::IsDerivedFromClassID(entry.classID, classID)) continue;
      const int id = NewInstanceID(SerializedObjectIdentifier(static_cast<int>(fileIndex), entry.pathID));
      if (id == 0) return;  // the ids are used up (reported once)
      out.push_back(id);
    }
  }
}

bool PersistentManager::ReloadFromDisk(Object* object) {
  Mutex::AutoLock lock(m_Mutex);
  SerializedObjectIdentifier identifier;
  if (!object || !m_Remapper->InstanceIDToSerializedObjectIdentifier(object->GetInstanceID(), identifier)) {
    ReportLogMessage("Trying to reload asset from disk that is not stored on disk", 0, kPersistentManagerSource, 1084,
                     kError);
    return false;
  }
  SerializedFile* file = OpenStream(identifier.fileIndex);
  if (!file) {
    ReportLogMessage("Trying to reload asset but can't find object on disk", 0, kPersistentManagerSource, 1091, kError);
    return false;
  }
  m_ActiveFileStack.push_back(identifier.fileIndex);
  file->ReadObject(identifier.localIdentifierInFile, object->GetInstanceID(), kCreateObjectDefault, true, nullptr,
                   object);
  m_ActiveFileStack.pop_back();
  CompleteLoadedObject(*object);
  return true;
}

bool PersistentManager::IsObjectAvailable(int instanceID) {
  Mutex::AutoLock lock(m_Mutex);
  {
    Mutex::AutoLock integration(m_IntegrationMutex);
    if (InstanceIDKeyFits(instanceID) && m_LoadingSet.count(instanceID) != 0) return true;
  }
  SerializedObjectIdentifier identifier;
  if (!m_Remapper->InstanceIDToSerializedObjectIdentifier(instanceID, identifier)) return false;
  SerializedFile* file = OpenStream(identifier.fileIndex);
  if (!file || !file->IsObjectAvailable(identifier.localIdentifierInFile)) return false;
  const RTTI* rtti = Object::GetRTTI(file->GetObjectClassID(identifier.localIdentifierInFile));
  return rtti != nullptr && !rtti->isAbstract;
}

void PersistentManager::MakeObjectUnpersistent(int instanceID, int mode) {
  Object* object = IDToPointer(instanceID);
  if (object && !object->IsPersistent()) return;
  Mutex::AutoLock lock(m_Mutex);
  SerializedObjectIdentifier identifier;
  if (m_Remapper->InstanceIDToSerializedObjectIdentifier(instanceID, identifier)) {
    if (mode == 1 || mode == 2) {
      if (SerializedFile* file = OpenStream(identifier.fileIndex))
        file->MarkObjectDestroyed(identifier.localIdentifierInFile);
    }
    m_Remapper->Remove(instanceID);
  }
  if (object) object->SetIsPersistent(false);
}

void PersistentManager::AddToLoadingSet(int instanceID) {
  if (!InstanceIDKeyFits(instanceID)) return;
  Mutex::AutoLock lock(m_IntegrationMutex);
  m_LoadingSet.insert(instanceID);
}

void PersistentManager::RemoveFromLoadingSet(int instanceID) {
  if (!InstanceIDKeyFits(instanceID)) return;
  Mutex::AutoLock lock(m_IntegrationMutex);
  m_LoadingSet.erase(instanceID);
}

PersistentManager::ThreadedAwakeData& PersistentManager::AppendRecord(int instanceID) {
  m_ThreadedAwake.emplace_back();
  ThreadedAwakeList::iterator record = std::prev(m_ThreadedAwake.end());
  record->instanceID = instanceID;
  if (InstanceIDKeyFits(instanceID)) m_ThreadedAwakeIndex[instanceID] = record;
  return *record;
}

void PersistentManager::RemoveRecord(ThreadedAwakeList::iterator record) {
  ThreadedAwakeIndex::iterator indexed = m_ThreadedAwakeIndex.find(record->instanceID);
  if (indexed != m_ThreadedAwakeIndex.end() && indexed->second == record) m_ThreadedAwakeIndex.erase(indexed);
  m_ThreadedAwake.erase(record);
}

PersistentManager::ThreadedAwakeList::iterator PersistentManager::FindRecord(int instanceID) {
  if (!InstanceIDKeyFits(instanceID)) return m_ThreadedAwake.end();
  ThreadedAwakeIndex::const_iterator found = m_ThreadedAwakeIndex.find(instanceID);
  return found == m_ThreadedAwakeIndex.end() ? m_ThreadedAwake.end() : found->second;
}

Object* PersistentManager::QueuedObject(int instanceID) {
  Mutex::AutoLock integration(m_IntegrationMutex);
  const ThreadedAwakeList::iterator record = FindRecord(instanceID);
  return record == m_ThreadedAwake.end() ? nullptr : record->object;
}

Object* PersistentManager::ReadIntoQueue(SerializedFile& file, int pathID, int instanceID, bool persistent) {
  // The record holds the object before it is read: a reference that leads
  // back to it while it is read (two scripts referring to each other) finds
  // this object in the queue instead of reading a second copy. Created
  // first, it enters the queue with its record (the object is in no map and
  // known to nobody before).
  Object* object = nullptr;
  if (file.IsObjectAvailable(pathID))
    object = Object::CreateInstance(file.GetObjectClassID(pathID), instanceID, nullptr, kCreateObjectFromNonMainThread);
  ThreadedAwakeData* record;
  {
    Mutex::AutoLock integration(m_IntegrationMutex);
    record = &AppendRecord(instanceID);
    record->object = object;
    if (InstanceIDKeyFits(instanceID)) m_LoadingSet.insert(instanceID);
  }
  // Read outside the integration mutex: the main thread integrates only
  // records ahead of this one (this one is not completed yet), and list
  // nodes never move.
  bool didTypeTreeChange = false;
  file.ReadObject(pathID, instanceID, kCreateObjectFromNonMainThread, persistent, &didTypeTreeChange, object);
  if (object) object->PostLoadThreaded();
  Mutex::AutoLock integration(m_IntegrationMutex);
  record->object = object;
  record->didTypeTreeChange = didTypeTreeChange;
  record->threadAwakeCompleted = true;
  return object;
}

Object* PersistentManager::ReadObjectThreaded(int instanceID) {
  Mutex::AutoLock lock(m_Mutex);
  if (Object* present = IDToPointerThreadSafe(instanceID)) return present;
  {
    Mutex::AutoLock integration(m_IntegrationMutex);
    const ThreadedAwakeList::iterator record = FindRecord(instanceID);
    if (record != m_ThreadedAwake.end()) return record->object;
  }
  SerializedObjectIdentifier identifier;
  if (!m_Remapper->InstanceIDToSerializedObjectIdentifier(instanceID, identifier)) return nullptr;
  SerializedFile* file = OpenStream(identifier.fileIndex);
  if (!file) return nullptr;
  m_ActiveFileStack.push_back(identifier.fileIndex);
  Object* const object = ReadIntoQueue(*file, identifier.localIdentifierInFile, instanceID,
                                       !m_Remapper->IsInPreallocationWindow(instanceID));
  m_ActiveFileStack.pop_back();
  RemoveFromLoadingSet(instanceID);
  return object;
}

void PersistentManager::FilterQueuedAndLoaded(int* instanceIDs, int count) {
  {
    Mutex::AutoLock integration(m_IntegrationMutex);
    if (!m_ThreadedAwakeIndex.empty())
      for (int i = 0; i < count; ++i)
        if (InstanceIDKeyFits(instanceIDs[i]) && m_ThreadedAwakeIndex.count(instanceIDs[i]) != 0) instanceIDs[i] = 0;
  }
  Mutex::AutoLock objects(GetObjectMutex());
  Object::FilterLoadedInstanceIDs(instanceIDs, count);
}

bool PersistentManager::IsInLoadingSet(int instanceID) {
  Mutex::AutoLock integration(m_IntegrationMutex);
  return InstanceIDKeyFits(instanceID) && m_LoadingSet.count(instanceID) != 0;
}

void PersistentManager::LoadObjectsThreaded(const int* instanceIDs, int count) {
  if (count <= 0) return;
  Mutex::AutoLock lock(m_Mutex);
  std::vector<int> ids(instanceIDs, instanceIDs + count);
  FilterQueuedAndLoaded(ids.data(), count);
  for (const int id : ids) {
    if (id == 0 || IsInLoadingSet(id) || IDToPointerThreadSafe(id) || QueuedObject(id)) continue;
    SerializedObjectIdentifier identifier;
    if (!m_Remapper->InstanceIDToSerializedObjectIdentifier(id, identifier)) continue;
    SerializedFile* file = OpenStream(identifier.fileIndex);
    if (!file) continue;
    m_ActiveFileStack.push_back(identifier.fileIndex);
    ReadIntoQueue(*file, identifier.localIdentifierInFile, id, true);
    m_ActiveFileStack.pop_back();
  }
  Mutex::AutoLock integration(m_IntegrationMutex);
  m_LoadingSet.clear();
}

int PersistentManager::LoadFileCompletelyThreaded(const std::string& path, std::vector<int>& pathIDs,
                                                  std::vector<int>& instanceIDs, int count, bool preallocate) {
  Mutex::AutoLock lock(m_Mutex);
  const int fileIndex = InsertPathName(path, true);
  SerializedFile* file = OpenStream(fileIndex);
  if (!file) return 1;
  if (count == -1) {
    pathIDs.clear();
    file->ListObjectPathIDs(pathIDs);
  } else {
    pathIDs.resize(static_cast<size_t>(std::max(count, 0)));
  }
  count = static_cast<int>(pathIDs.size());
  instanceIDs.assign(pathIDs.size(), 0);

  // Without a window that fits (path ids come from the file and may be
  // huge), the ids are handed out one by one and forgotten after the load,
  // which leaves the objects exactly as unattached to the file.
  bool windowOpen = false;
  bool forgetIDs = false;
  if (preallocate) {
    m_Streams[fileIndex].objectsDetached = true;
    int highest = 0;
    for (const int pathID : pathIDs) highest = std::max(highest, pathID);
    windowOpen = m_Remapper->OpenPreallocationWindow(fileIndex, highest);
    forgetIDs = !windowOpen;
    // A level that would pass the highest id is refused whole: half a level
    // is no level.
    if (!windowOpen && !m_Remapper->HasRoomFor(count)) {
      ReportInstanceIDsUsedUp(fileIndex);
      std::fill(instanceIDs.begin(), instanceIDs.end(), 0);
      return 1;
    }
  }
  for (int i = 0; i < count; ++i) {
    if (windowOpen)
      instanceIDs[i] = m_Remapper->PreallocatedInstanceID(fileIndex, pathIDs[i]);
    else if (pathIDs[i] != 0)
      instanceIDs[i] = NewInstanceID(SerializedObjectIdentifier(fileIndex, pathIDs[i]));
  }
  if (!preallocate) FilterQueuedAndLoaded(instanceIDs.data(), count);

  {
    // One index entry per object read: grown once, not rehashed as it fills.
    Mutex::AutoLock integration(m_IntegrationMutex);
    m_ThreadedAwakeIndex.resize(m_ThreadedAwakeIndex.size() + static_cast<size_t>(count));
    m_LoadingSet.resize(m_LoadingSet.size() + static_cast<size_t>(count));
  }
  // ReadIntoQueue for each object, with one hold of the integration mutex
  // per object: the record read last is completed under the hold that
  // checks and queues the next one.
  ThreadedAwakeData* pending = nullptr;
  bool pendingTypeTreeChanged = false;
  Object* pendingObject = nullptr;
  const auto completePending = [&] {
    if (!pending) return;
    pending->object = pendingObject;
    pending->didTypeTreeChange = pendingTypeTreeChanged;
    pending->threadAwakeCompleted = true;
    pending = nullptr;
  };
  m_ActiveFileStack.push_back(fileIndex);
  for (int i = 0; i < count; ++i) {
    const int id = instanceIDs[i];
    if (id == 0) continue;
    ThreadedAwakeData* record = nullptr;
    Object* object = nullptr;
    {
      Mutex::AutoLock integration(m_IntegrationMutex);
      completePending();
      if (InstanceIDKeyFits(id) && m_LoadingSet.count(id) != 0) {
        instanceIDs[i] = 0;
        continue;
      }
      // An earlier object of this file may have read this one already while
      // it was read itself (a reference followed from PostLoadThreaded): a
      // second read would make a copy that replaces the first.
      if (FindRecord(id) != m_ThreadedAwake.end()) continue;
      {
        // ...and the main thread may have integrated it since. The map's
        // memory for the objects a few places on is fetched meanwhile.
        Mutex::AutoLock objects(GetObjectMutex());
        if (i + kPrefetchRecordsAhead < count) Object::PrefetchInstanceID(instanceIDs[i + kPrefetchRecordsAhead]);
        if (Object::LookupInstanceIDNoLock(id)) continue;
      }
      // The record holds the object before it is read: a reference that
      // leads back to it while it is read finds this object in the queue.
      if (file->IsObjectAvailable(pathIDs[i]))
        object = Object::CreateInstance(file->GetObjectClassID(pathIDs[i]), id, nullptr,
                                        kCreateObjectFromNonMainThread);
      record = &AppendRecord(id);
      record->object = object;
      if (InstanceIDKeyFits(id)) m_LoadingSet.insert(id);
    }
    // Read outside the integration mutex: the main thread integrates only
    // completed records, and list nodes never move.
    bool didTypeTreeChange = false;
    file->ReadObject(pathIDs[i], id, kCreateObjectFromNonMainThread, !preallocate, &didTypeTreeChange, object);
    if (object) object->PostLoadThreaded();
    pending = record;
    pendingObject = object;
    pendingTypeTreeChanged = didTypeTreeChange;
  }
  {
    Mutex::AutoLock integration(m_IntegrationMutex);
    completePending();
  }
  m_ActiveFileStack.pop_back();
  {
    Mutex::AutoLock integration(m_IntegrationMutex);
    m_LoadingSet.clear();
  }
  if (windowOpen) m_Remapper->ClearPreallocation();
  if (forgetIDs)
    for (const int id : instanceIDs) m_Remapper->Remove(id);
  return 0;
}

void PersistentManager::AllowIntegrationAndWait() {
  m_AllowIntegration.store(true, std::memory_order_release);
  for (;;) {
    {
      Mutex::AutoLock integration(m_IntegrationMutex);
      if (m_ThreadedAwake.empty()) break;
    }
    Thread::Sleep(0.1);
  }
  Mutex::AutoLock integration(m_IntegrationMutex);
  m_AllowIntegration.store(false, std::memory_order_release);
}

void PersistentManager::IntegrateRecord(const ThreadedAwakeData& record) {
  Object* const object = record.object;
  if (object) Object::RegisterInstanceID(object);
  m_IntegrationMutex.Unlock();
  if (object) CompleteLoadedObject(*object, kPostLoadIntegrated);
}

void PersistentManager::IntegrateThreadedObjects(float budgetSeconds) {
  if (!m_AllowIntegration.load(std::memory_order_acquire)) return;
  if (!m_IntegrationMutex.TryLock()) return;
  IntegrationLock integration(m_IntegrationMutex, true);
  if (m_ThreadedAwake.empty() || !m_AllowIntegration.load(std::memory_order_acquire)) return;
  const double start = GetIntegrationClock().GetTimeSinceStartup();
  for (;;) {
    const ThreadedAwakeData record = m_ThreadedAwake.front();
    if (!record.threadAwakeCompleted) {
      ReportLogMessage("Stalling Integration because ThreadAwake for object is not completed", 0,
                       kPersistentManagerSource, 981, kError);
      return;
    }
    RemoveRecord(m_ThreadedAwake.begin());
    integration.Released();
    IntegrateRecord(record);
    if (!m_AllowIntegration.load(std::memory_order_acquire) || !integration.TryRetake()) return;
    if (m_ThreadedAwake.empty() || GetIntegrationClock().GetTimeSinceStartup() - start > budgetSeconds) return;
  }
}

void PersistentManager::IntegrateAllThreadedObjects() {
  AwakeFromLoadQueue queue;
  {
    Mutex::AutoLock integration(m_IntegrationMutex);
    Mutex::AutoLock objects(GetObjectMutex());
    // A record still being read (the loading thread writes into it) stays:
    // its object is not complete, and the reader holds its node.
    size_t ready = 0;
    for (const ThreadedAwakeData& record : m_ThreadedAwake) {
      if (!record.threadAwakeCompleted) break;
      ++ready;
    }
    queue.Reserve(ready);
    // The map grows once to its size after the batch instead of through
    // every size on the way.
    Object::ReserveInstanceIDsNoLock(ready);
    // The map's memory and the objects for the records a few places further
    // on are fetched while the current one is entered (ids of a level are
    // spread over the map's buckets, and the objects were made on another
    // thread long ago).
    ThreadedAwakeList::const_iterator ahead = m_ThreadedAwake.begin();
    for (int i = 0; i < kPrefetchRecordsAhead && ahead != m_ThreadedAwake.end(); ++i, ++ahead) {
      Object::PrefetchInstanceID(ahead->instanceID);
      __builtin_prefetch(ahead->object, 0, 3);
    }
    // The whole queue is integrated: its index is emptied at once instead of
    // entry by entry.
    const bool wholeQueue = ready == m_ThreadedAwake.size();
    for (size_t i = 0; i < ready; ++i) {
      if (ahead != m_ThreadedAwake.end()) {
        Object::PrefetchInstanceID(ahead->instanceID);
        __builtin_prefetch(ahead->object, 0, 3);
        ++ahead;
      }
      const ThreadedAwakeData& record = m_ThreadedAwake.front();
      if (record.object) {
        Object::RegisterInstanceIDNoLock(record.object);
        queue.Add(record.object, record.typeTree, record.didTypeTreeChange);
      }
      if (wholeQueue)
        m_ThreadedAwake.pop_front();
      else
        RemoveRecord(m_ThreadedAwake.begin());
    }
    if (wholeQueue) m_ThreadedAwakeIndex.clear();
  }
  // Awake outside the integration mutex: a PostLoad may read further objects
  // under the manager mutex, which comes first in the lock order.
  queue.AwakeSorted(kPostLoadIntegrated, true);
}

bool PersistentManager::HasThreadedObjectsToIntegrate() {
  Mutex::AutoLock integration(m_IntegrationMutex);
  return !m_ThreadedAwake.empty();
}

Object* PersistentManager::LoadFromActivationQueue(int instanceID) {
  m_IntegrationMutex.Lock();
  const ThreadedAwakeList::iterator it = FindRecord(instanceID);
  if (it == m_ThreadedAwake.end()) {
    m_IntegrationMutex.Unlock();
    return nullptr;
  }
  if (!it->threadAwakeCompleted) {
    m_IntegrationMutex.Unlock();
    ReportLogMessage("Internal thread activation error. Activating object that has not been fully thread loaded.", 0,
                     kPersistentManagerSource, 873, kError);
    return nullptr;
  }
  const ThreadedAwakeData record = *it;
  RemoveRecord(it);
  IntegrateRecord(record);
  return record.object;
}
