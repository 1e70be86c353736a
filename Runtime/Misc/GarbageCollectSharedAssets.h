#pragma once
// Unloading unused assets: every object reachable from the scene, the
// manager slots, asset bundles, objects kept across level loads (hide-flag
// bit 4) and, through the managed collection, from scripts is marked; the
// loaded objects that were not reached are deleted. Objects that belong to
// serialized files are deleted from memory only: their instance ids and file
// identity stay with the persistent manager, so a later reference loads them
// again under the same id. Afterwards the files read from disk are closed.
//
// Main thread, with the loading thread not reading (the level completion and
// the unload operation's main-thread step run it). Takes the persistent
// manager's mutex, then the object mutex, for the deleting half.
#include <vector>

#include "Runtime/Serialize/GenerateIDFunctor.h"

class Object;

// The marks of one collection, in the objects' 8-bit collection mark.
enum CollectionMark : int {
  kMarkReached = 0x1,     // flag bit 5
  kMarkDone = 0x2,        // flag bit 6: reached and its references followed
  kMarkScriptLost = 0x4,  // flag bit 7: its managed instance was collected
};

// Follows references from the marked objects with an explicit stack.
class GarbageCollector : public GenerateIDFunctor {
 public:
  // Marks the object of a reference when it is in memory and not yet
  // reached; never loads. Every reference counts, whatever its meta flags.
  int GenerateInstanceID(int instanceID, TransferMetaFlags metaFlags) override;

  // Reached and done for objects whose references are not followed, else
  // reached and queued.
  void MarkAndQueue(Object& object);
  // Marks the roots (a non-persistent game object, with expandGameObjects,
  // is done at once and marks its components, its transform without
  // following it), then follows every queued object's references.
  void MarkAndScan(const std::vector<Object*>& roots, bool expandGameObjects);

 private:
  std::vector<Object*> m_Stack;
};

// The collection; followScriptReferences keeps what surviving managed
// wrappers refer to (every caller passes true).
void GarbageCollectSharedAssets(bool followScriptReferences);
