#include "Runtime/Serialize/Remapper.h"

Remapper::Remapper()
    : m_Pool(new MemoryPool(true, "Remapper pool", kNodeBlockSize, kBubbleSize)),
      m_IdentifierToInstanceID(std::less<SerializedObjectIdentifier>(),
                               RemapperPoolAllocator<IdentifierPair>(m_Pool.get())),
      m_InstanceIDToIdentifier(std::less<int>(), RemapperPoolAllocator<InstanceIDPair>(m_Pool.get())) {}

int Remapper::GetOrCreateInstanceID(const SerializedObjectIdentifier& identifier) {
  if (m_ActivePreallocatedFile != -1 && identifier.fileIndex == m_ActivePreallocatedFile)
    return m_PreallocatedFirst + 2 * identifier.localIdentifierInFile;
  IdentifierMap::iterator found = m_IdentifierToInstanceID.lower_bound(identifier);
  if (found != m_IdentifierToInstanceID.end() && found->first == identifier) return found->second;
  m_HighestInstanceID += 2;
  m_IdentifierToInstanceID.emplace_hint(found, identifier, m_HighestInstanceID);
  m_InstanceIDToIdentifier.emplace_hint(m_InstanceIDToIdentifier.end(), m_HighestInstanceID, identifier);
  return m_HighestInstanceID;
}

bool Remapper::InstanceIDToSerializedObjectIdentifier(int instanceID, SerializedObjectIdentifier& identifier) const {
  if (m_ActivePreallocatedFile != -1 && instanceID >= m_PreallocatedFirst && instanceID <= m_PreallocatedLast) {
    identifier = SerializedObjectIdentifier(m_ActivePreallocatedFile, (instanceID - m_PreallocatedFirst) / 2);
    return true;
  }
  InstanceIDMap::const_iterator found = m_InstanceIDToIdentifier.find(instanceID);
  if (found == m_InstanceIDToIdentifier.end()) {
    identifier = SerializedObjectIdentifier();
    return false;
  }
  identifier = found->second;
  return true;
}

void Remapper::Remove(int instanceID) {
  InstanceIDMap::iterator found = m_InstanceIDToIdentifier.find(instanceID);
  if (found == m_InstanceIDToIdentifier.end()) return;
  m_IdentifierToInstanceID.erase(found->second);
  m_InstanceIDToIdentifier.erase(found);
}

void Remapper::SetPreallocation(int fileIndex, int firstInstanceID, int lastInstanceID) {
  m_ActivePreallocatedFile = fileIndex;
  m_PreallocatedFirst = firstInstanceID;
  m_PreallocatedLast = lastInstanceID;
}
