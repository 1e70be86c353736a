#include "Runtime/Serialize/Remapper.h"

#include <cstdint>
#include <iterator>
#include <type_traits>

Remapper::Remapper()
    : m_Pool(new MemoryPool(true, "Remapper pool", kNodeBlockSize, kBubbleSize)),
      m_IdentifierToInstanceID(std::less<SerializedObjectIdentifier>(),
                               RemapperPoolAllocator<IdentifierPair>(m_Pool.get())),
      m_InstanceIDToIdentifier(std::less<int>(), RemapperPoolAllocator<InstanceIDPair>(m_Pool.get())) {}

Remapper::~Remapper() {
  static_assert(std::is_trivially_destructible<IdentifierPair>::value &&
                    std::is_trivially_destructible<InstanceIDPair>::value,
                "the maps' nodes are dropped with the pool, unvisited");
  // m_Pool's destructor frees every node of both maps at once.
}

int Remapper::GetOrCreateInstanceID(const SerializedObjectIdentifier& identifier) {
  if (const int preallocated = PreallocatedInstanceID(identifier.fileIndex, identifier.localIdentifierInFile))
    return preallocated;
  // A file's objects are met in path-id order: an identifier past the last
  // one stored goes to the end without searching the tree.
  IdentifierMap::iterator found = m_IdentifierToInstanceID->end();
  if (m_IdentifierToInstanceID->empty() || std::prev(found)->first < identifier) {
    // found stays the end: the new pair goes last.
  } else {
    found = m_IdentifierToInstanceID->lower_bound(identifier);
    if (found != m_IdentifierToInstanceID->end() && found->first == identifier) return found->second;
  }
  if (!HasRoomFor(1)) return 0;
  m_HighestInstanceID += 2;
  m_IdentifierToInstanceID->emplace_hint(found, identifier, m_HighestInstanceID);
  m_InstanceIDToIdentifier->emplace_hint(m_InstanceIDToIdentifier->end(), m_HighestInstanceID, identifier);
  return m_HighestInstanceID;
}

bool Remapper::InstanceIDToSerializedObjectIdentifier(int instanceID, SerializedObjectIdentifier& identifier) const {
  if (IsInPreallocationWindow(instanceID)) {
    identifier = SerializedObjectIdentifier(m_ActivePreallocatedFile, (instanceID - m_PreallocatedFirst) / 2);
    return true;
  }
  InstanceIDMap::const_iterator found = m_InstanceIDToIdentifier->find(instanceID);
  if (found == m_InstanceIDToIdentifier->end()) {
    identifier = SerializedObjectIdentifier();
    return false;
  }
  identifier = found->second;
  return true;
}

void Remapper::Remove(int instanceID) {
  InstanceIDMap::iterator found = m_InstanceIDToIdentifier->find(instanceID);
  if (found == m_InstanceIDToIdentifier->end()) return;
  m_IdentifierToInstanceID->erase(found->second);
  m_InstanceIDToIdentifier->erase(found);
}

void Remapper::SetPreallocation(int fileIndex, int firstInstanceID, int lastInstanceID) {
  m_ActivePreallocatedFile = fileIndex;
  m_PreallocatedFirst = firstInstanceID;
  m_PreallocatedLast = lastInstanceID;
}

bool Remapper::OpenPreallocationWindow(int fileIndex, int highestPathID) {
  // In 64 bits: the path ids are read from files and may be anything.
  const int64_t first = static_cast<int64_t>(m_HighestInstanceID) + 2;
  const int64_t last = first + 2 * static_cast<int64_t>(highestPathID < 1 ? 0 : highestPathID);
  if (last > kHighestAllowedInstanceID) return false;
  SetPreallocation(fileIndex, static_cast<int>(first), static_cast<int>(last));
  m_HighestInstanceID = static_cast<int>(last);
  return true;
}

int Remapper::PreallocatedInstanceID(int fileIndex, int pathID) const {
  if (m_ActivePreallocatedFile == -1 || fileIndex != m_ActivePreallocatedFile || pathID < 1) return 0;
  // A path id beyond the window (a reference to an object not being loaded)
  // would compute an id that belongs to someone else.
  const int64_t id = static_cast<int64_t>(m_PreallocatedFirst) + 2 * static_cast<int64_t>(pathID);
  return id <= m_PreallocatedLast ? static_cast<int>(id) : 0;
}
