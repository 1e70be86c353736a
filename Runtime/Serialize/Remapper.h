#pragma once
// Remapper: the two-way link between the stored identity of an object
// (file index, path id) and its instance id. Stored objects get positive even
// ids, handed out in order (2, 4, ...) and never reused. While a
// preallocation window is open for one file, that file's ids are computed
// (first id + 2 * path id) instead of stored. Both maps take their nodes from
// one memory pool. Not thread-safe: the persistent manager's mutex guards it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <utility>

#include "Runtime/Utilities/MemoryPool.h"

struct SerializedObjectIdentifier {
  int fileIndex = -1;
  int localIdentifierInFile = 0;  // the path id

  SerializedObjectIdentifier() = default;
  SerializedObjectIdentifier(int file, int pathID) : fileIndex(file), localIdentifierInFile(pathID) {}
  bool operator<(const SerializedObjectIdentifier& other) const {
    if (fileIndex != other.fileIndex) return fileIndex < other.fileIndex;
    return localIdentifierInFile < other.localIdentifierInFile;
  }
  bool operator==(const SerializedObjectIdentifier& other) const {
    return fileIndex == other.fileIndex && localIdentifierInFile == other.localIdentifierInFile;
  }
};

// Hands out map nodes from a MemoryPool; larger requests (none in practice)
// go to the heap.
template <class T>
class RemapperPoolAllocator {
 public:
  typedef T value_type;
  explicit RemapperPoolAllocator(MemoryPool* pool) : m_Pool(pool) {}
  template <class U>
  RemapperPoolAllocator(const RemapperPoolAllocator<U>& other) : m_Pool(other.GetPool()) {}

  T* allocate(size_t count) {
    if (count * sizeof(T) <= m_Pool->GetBlockSize()) {
      void* block = m_Pool->Allocate();
      if (block) return static_cast<T*>(block);
      throw std::bad_alloc();
    }
    return static_cast<T*>(::operator new(count * sizeof(T)));
  }
  void deallocate(T* pointer, size_t count) {
    if (count * sizeof(T) <= m_Pool->GetBlockSize())
      m_Pool->Deallocate(pointer);
    else
      ::operator delete(pointer);
  }
  MemoryPool* GetPool() const { return m_Pool; }
  template <class U>
  bool operator==(const RemapperPoolAllocator<U>& other) const { return m_Pool == other.GetPool(); }
  template <class U>
  bool operator!=(const RemapperPoolAllocator<U>& other) const { return m_Pool != other.GetPool(); }

 private:
  MemoryPool* m_Pool;
};

class Remapper {
 public:
  // Block size of the pool: one map node (tree links, colour and a 12-byte
  // pair) on a 64-bit build.
  static constexpr size_t kNodeBlockSize = 48;
  static constexpr size_t kBubbleSize = 0x4000;

  // Ids never pass this: one more step of 2 would wrap a signed 32-bit id.
  static constexpr int kHighestAllowedInstanceID = 2147483645;  // 2^31 - 3

  Remapper();
  // Drops both maps with their pool (see the maps below).
  ~Remapper();
  Remapper(const Remapper&) = delete;
  Remapper& operator=(const Remapper&) = delete;

  // The id of the identifier, creating the next id when it has none; 0 when
  // a new id would pass the highest allowed one.
  int GetOrCreateInstanceID(const SerializedObjectIdentifier& identifier);
  // Whether count more ids can still be created.
  bool HasRoomFor(int64_t count) const {
    return static_cast<int64_t>(m_HighestInstanceID) + 2 * count <= kHighestAllowedInstanceID;
  }
  // False (and file index -1) when the id has no identifier.
  bool InstanceIDToSerializedObjectIdentifier(int instanceID, SerializedObjectIdentifier& identifier) const;
  // Forgets the id's pair; an unknown id changes nothing.
  void Remove(int instanceID);
  bool IsSetup(int instanceID) const { return m_InstanceIDToIdentifier->count(instanceID) != 0; }

  int GetHighestInstanceID() const { return m_HighestInstanceID; }
  // Raises the counter to at least highest (never lowers it).
  void RaiseHighestInstanceID(int highest) {
    if (m_HighestInstanceID < highest) m_HighestInstanceID = highest;
  }
  size_t GetCount() const { return m_IdentifierToInstanceID->size(); }

  // The window for one file: ids first .. last are first + 2 * path id.
  void SetPreallocation(int fileIndex, int firstInstanceID, int lastInstanceID);
  void ClearPreallocation() { SetPreallocation(-1, 0, 0); }
  // Opens the window for fileIndex over path ids 1 .. highestPathID above
  // the highest id, which moves to the window's end. False, with nothing
  // changed, when the window would pass the highest allowed id (path ids
  // come from files): the caller then gives the ids one by one.
  bool OpenPreallocationWindow(int fileIndex, int highestPathID);
  // The window's id of a path id of its file; 0 outside the window.
  int PreallocatedInstanceID(int fileIndex, int pathID) const;
  bool IsInPreallocationWindow(int instanceID) const {
    return m_ActivePreallocatedFile != -1 && instanceID >= m_PreallocatedFirst && instanceID <= m_PreallocatedLast;
  }

 private:
  typedef std::pair<const SerializedObjectIdentifier, int> IdentifierPair;
  typedef std::pair<const int, SerializedObjectIdentifier> InstanceIDPair;
  typedef std::map<SerializedObjectIdentifier, int, std::less<SerializedObjectIdentifier>,
                   RemapperPoolAllocator<IdentifierPair>>
      IdentifierMap;
  typedef std::map<int, SerializedObjectIdentifier, std::less<int>, RemapperPoolAllocator<InstanceIDPair>>
      InstanceIDMap;

  // Declared first: the maps take their nodes from it.
  std::unique_ptr<MemoryPool> m_Pool;
  // Holds a T whose destructor never runs.
  template <class T>
  class Undestroyed {
   public:
    template <class... Args>
    explicit Undestroyed(Args&&... args) {
      new (m_Storage) T(std::forward<Args>(args)...);
    }
    Undestroyed(const Undestroyed&) = delete;
    Undestroyed& operator=(const Undestroyed&) = delete;
    T* operator->() { return std::launder(reinterpret_cast<T*>(m_Storage)); }
    const T* operator->() const { return std::launder(reinterpret_cast<const T*>(m_Storage)); }

   private:
    alignas(T) unsigned char m_Storage[sizeof(T)];
  };
  // The maps are never destroyed one node at a time: their nodes hold plain
  // values and all come from the pool, which goes whole with the remapper
  // (a walk over a level's million nodes would cost as much as creating
  // them).
  Undestroyed<IdentifierMap> m_IdentifierToInstanceID;
  Undestroyed<InstanceIDMap> m_InstanceIDToIdentifier;
  int m_HighestInstanceID = 0;
  int m_ActivePreallocatedFile = -1;
  int m_PreallocatedFirst = 0;
  int m_PreallocatedLast = 0;
};
