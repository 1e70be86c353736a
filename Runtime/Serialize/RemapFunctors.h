#pragma once
// The two functors of the remap backend: collecting everything an object
// reaches through strong references, and rewriting references through an
// (old id -> new id) table after a copy.
#include <set>
#include <utility>
#include <vector>

#include "Runtime/Serialize/GenerateIDFunctor.h"

// Inserts every object reached through references flagged
// kMetaStrongReference into the set, visiting each object once (so cycles
// end). Objects are loaded on demand; an id that resolves to no object is
// neither inserted nor visited. Answers every id unchanged.
class IDCollectorFunctor : public GenerateIDFunctor {
 public:
  // The set is not owned.
  explicit IDCollectorFunctor(std::set<int>& collected) : m_Collected(collected) {}
  int GenerateInstanceID(int instanceID, TransferMetaFlags metaFlags) override;

 private:
  std::set<int>& m_Collected;
};

// Answers references through a table of (old id, new id) pairs sorted by old
// id, in this order: flagged kMetaClearableReference with option
// kClearClearableReferences -> 0; flagged kMetaKeepReference -> unchanged;
// in the table -> the new id; flagged kMetaInternalReference -> 0; with
// option kClearUnstoredReferences and no file holding the id -> 0; else
// unchanged.
class RemapFunctorVectorMap : public GenerateIDFunctor {
 public:
  typedef std::vector<std::pair<int, int>> InstanceIDMap;
  enum Options {
    kClearUnstoredReferences = 0x1,
    kClearClearableReferences = 0x4,
  };
  // Whether a file holds the object of an id (it has a path name).
  typedef bool (*IsStoredInFileFunction)(int instanceID);

  // The table is not owned. Without isStoredInFile no id counts as stored.
  RemapFunctorVectorMap(const InstanceIDMap& map, int options, IsStoredInFileFunction isStoredInFile = nullptr)
      : m_Map(map), m_Options(options), m_IsStoredInFile(isStoredInFile) {}
  int GenerateInstanceID(int instanceID, TransferMetaFlags metaFlags) override;

 private:
  const InstanceIDMap& m_Map;
  int m_Options;
  IsStoredInFileFunction m_IsStoredInFile;
};
