/*
 * Answers references for the two remap functors: the collector walks strong references depth
 * first, feeding each new object's references back through itself, while the table map rewrites
 * ids by binary search over its sorted pairs.
 */
#include "Runtime/Serialize/RemapFunctors.h"

#include <algorithm>

#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"

int IDCollectorFunctor::GenerateInstanceID(int instanceID, TransferMetaFlags metaFlags) {
  if ((metaFlags & kMetaStrongReference) == 0) return instanceID;
  Object* object = InstanceIDToObject(instanceID);
  if (object == nullptr) return instanceID;
  // The id enters the set before its object is walked, so a cycle back to it stops here.
  if (!m_Collected.insert(instanceID).second) return instanceID;
  PPtrRemapTransfer transfer(*this, false);
  object->TransferRemap(transfer);
  return instanceID;
}

int RemapFunctorVectorMap::GenerateInstanceID(int instanceID, TransferMetaFlags metaFlags) {
  if ((metaFlags & kMetaClearableReference) && (m_Options & kClearClearableReferences)) return 0;
  if (metaFlags & kMetaKeepReference) return instanceID;
  // Needs the table sorted by old id; with table (4,10),(8,12), id 8 gives 12 and id 6 finds no
  // match.
  const InstanceIDMap::const_iterator found =
      std::lower_bound(m_Map.begin(), m_Map.end(), instanceID,
                       [](const std::pair<int, int>& entry, int id) { return entry.first < id; });
  if (found != m_Map.end() && found->first == instanceID) return found->second;
  if (metaFlags & kMetaInternalReference) return 0;
  if (m_Options & kClearUnstoredReferences) {
    if (m_IsStoredInFile == nullptr || !m_IsStoredInFile(instanceID)) return 0;
  }
  return instanceID;
}
