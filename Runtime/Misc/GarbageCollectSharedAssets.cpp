/*
 * Unloads loaded objects that nothing reaches, using mark and sweep. GatherRoots clears every mark
 * and collects the roots. MarkAndScan queues them and walks each object's references through a
 * PPtrRemapTransfer, whose GenerateInstanceID callback queues every unmarked target.
 * FindHeldByScripts weakens managed wrappers, runs a managed collection and feeds the survivors to
 * a second marking pass. Only then, under CollectionLock, are unreached scene game objects
 * deleted, scripts deleted or reloaded, and other unreached objects unloaded. Marks must be
 * cleared before marking, and the sweep needs both passes finished.
 */
#include "Runtime/Misc/GarbageCollectSharedAssets.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagedObjectHost.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/BaseClasses/ScriptComponentHost.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace {

// Objects kept across level loads carry this hide-flag bit.
constexpr int kDontDestroyHideFlags = 4;
// The remap options of the marking walk.
constexpr uint32_t kMarkingTransferOptions = 0x2002000;

bool IsKeptAcrossLoads(const Object& object) { return (object.GetHideFlags() & kDontDestroyHideFlags) != 0; }

bool HasMark(const Object& object, int mark) { return (object.GetCollectionMark() & mark) != 0; }
void AddMark(Object& object, int mark) { object.SetCollectionMark(object.GetCollectionMark() | mark); }
// Reached means queued, and Done means the object's references have been scanned or need no scan.
void SetReachedAndDone(Object& object) { AddMark(object, kMarkReached | kMarkDone); }

bool IsScriptBehaviour(const Object& object) { return object.IsDerivedFrom(ClassID(MonoBehaviour)); }

Korvo::GameObject* BehaviourGameObject(Object& behaviour) {
  return static_cast<Korvo::Component&>(behaviour).GetGameObjectPtr();
}

// Takes the persistent manager's mutex and then the object mutex, the
// engine's lock order: the deleting half reloads script data and closes
// files, both of which take the manager's mutex.
class CollectionLock {
 public:
  // When no persistent manager exists, only the object map is locked.
  CollectionLock() : m_Persistent(GetPersistentManager()) {
    if (m_Persistent) m_Persistent->Lock();
    Object::LockObjectMap();
  }
  ~CollectionLock() {
    Object::UnlockObjectMap();
    if (m_Persistent) m_Persistent->Unlock();
  }
  CollectionLock(const CollectionLock&) = delete;
  CollectionLock& operator=(const CollectionLock&) = delete;

 private:
  PersistentManager* const m_Persistent;
};

}  // namespace

int GarbageCollector::GenerateInstanceID(int instanceID, TransferMetaFlags) {
  // Id 0 is a null reference. Every id is returned unchanged, so the walk reads references without
  // altering them.
  if (instanceID == 0) return instanceID;
  Object* object = IDToPointer(instanceID);
  // The Reached test keeps cycles and shared targets from being queued twice.
  if (object && !HasMark(*object, kMarkReached)) MarkAndQueue(*object);
  return instanceID;
}

void GarbageCollector::MarkAndQueue(Object& object) {
  // Objects that skip dependency tracking are finished at once, so their references are never
  // followed.
  if (object.SkipDependencyTracking()) {
    SetReachedAndDone(object);
    return;
  }
  AddMark(object, kMarkReached);
  m_Stack.push_back(&object);
}

void GarbageCollector::MarkAndScan(const std::vector<Object*>& roots, bool expandGameObjects) {
  for (Object* root : roots) {
    Korvo::GameObject* gameObject = dynamic_korvo_cast<Korvo::GameObject>(root);
    // Scene game objects are finished here and their components are queued directly. A persistent
    // game object is queued like any other object.
    if (gameObject && expandGameObjects && !gameObject->IsPersistent()) {
      SetReachedAndDone(*gameObject);
      for (int i = 0; i < gameObject->GetComponentCount(); ++i) {
        Korvo::Component* component = gameObject->GetComponentAtIndex(i);
        if (!component || HasMark(*component, kMarkReached)) continue;
        // A scene transform leads only to other scene objects.
        if (component->GetClassID() == ClassID(Transform))
          SetReachedAndDone(*component);
        else
          MarkAndQueue(*component);
      }
    } else if (!HasMark(*root, kMarkReached)) {
      MarkAndQueue(*root);
    }
  }

  // The walk is depth-first: targets pushed during one TransferRemap are popped before the rest of
  // the stack.
  PPtrRemapTransfer transfer(*this, false, kMarkingTransferOptions);
  while (!m_Stack.empty()) {
    Object* object = m_Stack.back();
    m_Stack.pop_back();
    object->TransferRemap(transfer);
    SetReachedAndDone(*object);
  }
}

namespace {

// Every loaded object, unmarked, sorted into what the walk needs.
struct CollectionRoots {
  std::vector<Object*> withWrapper;
  std::vector<Korvo::GameObject*> gameObjects;
  // Scene game objects, asset bundles, objects kept across loads, managers.
  std::vector<Object*> roots;
};

CollectionRoots GatherRoots() {
  std::vector<Object*> objects;
  Object::FindObjectsOfClass(ClassID(Object), &objects);
  CollectionRoots found;
  for (Object* object : objects) {
    // Every loaded object starts unmarked, which is why this must run before any marking.
    object->SetCollectionMark(0);
    if (object->GetManagedWrapper()) found.withWrapper.push_back(object);
    switch (object->GetClassID()) {
      case ClassID(GameObject):
        found.gameObjects.push_back(static_cast<Korvo::GameObject*>(object));
        // Persistent game objects become roots only when they are kept across loads.
        if (!object->IsPersistent() || IsKeptAcrossLoads(*object)) found.roots.push_back(object);
        break;
      case ClassID(AssetBundle):
        found.roots.push_back(object);
        break;
      default:
        if (IsKeptAcrossLoads(*object)) found.roots.push_back(object);
        break;
    }
  }
  // Each manager slot that holds an object adds a root.
  for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot) {
    if (Object* manager = GetManagerFromContext(slot)) found.roots.push_back(manager);
  }
  return found;
}

// What only scripts still hold: wrappers that survive a managed collection
// without the engine's strong handles. Those not reached yet are returned
// when followScriptReferences; a script behaviour whose wrapper did not
// survive is marked lost.
std::vector<Object*> FindHeldByScripts(const std::vector<Object*>& withWrapper, bool followScriptReferences) {
  std::vector<Object*> weakened;
  for (Object* object : withWrapper) {
    // Script behaviours already done stay strong, so they can never be counted as lost.
    if (IsScriptBehaviour(*object) && HasMark(*object, kMarkDone)) continue;
    Object::MakeManagedReferenceWeak(object);
    weakened.push_back(object);
  }
  // After this collection, MakeManagedReferenceStrong reports whether the wrapper survived it.
  GetManagedObjectHost().CollectAllGenerations();
  std::vector<Object*> heldByScripts;
  for (Object* object : weakened) {
    const bool survived = Object::MakeManagedReferenceStrong(object);
    if (survived && followScriptReferences && !HasMark(*object, kMarkReached)) heldByScripts.push_back(object);
    if (!survived && IsScriptBehaviour(*object)) AddMark(*object, kMarkScriptLost);
  }
  return heldByScripts;
}

// Instance ids of what the walk left behind, by what becomes of them.
struct UnreachedObjects {
  std::vector<int> unloadIDs;
  std::vector<int> detachedScriptIDs;
  std::vector<int> reloadIDs;
};

UnreachedObjects SortUnreached() {
  UnreachedObjects unreached;
  std::vector<Object*> objects;
  Object::FindObjectsOfClass(ClassID(Object), &objects);
  for (Object* object : objects) {
    const bool done = HasMark(*object, kMarkDone);
    if (!IsScriptBehaviour(*object)) {
      if (done) continue;
      // Unreached game objects were deleted before this runs, so any still found is reported
      // instead of queued for unloading.
      if (object->GetClassID() == ClassID(GameObject))
        ReportLogMessage("Marking game object for unloading BUG", 0, "Runtime/Misc/GarbageCollectSharedAssets", 537,
                         kError, object->GetInstanceID());
      else
        unreached.unloadIDs.push_back(object->GetInstanceID());
      continue;
    }
    Korvo::GameObject* gameObject = BehaviourGameObject(*object);
    // An unreached script with no game object is detached. A lost script attached to a game object
    // gets a new instance and is reloaded.
    if (!gameObject && !done) {
      unreached.detachedScriptIDs.push_back(object->GetInstanceID());
    } else if (HasMark(*object, kMarkScriptLost)) {
      if (gameObject) GetScriptComponentHost().RecreateScriptInstance(static_cast<Korvo::Component&>(*object));
      unreached.reloadIDs.push_back(object->GetInstanceID());
    }
  }
  return unreached;
}

void DeleteDetachedScripts(const std::vector<int>& ids) {
  for (int id : ids) {
    Object* object = IDToPointer(id);
    // An object is deleted only when PrepareForUnload agrees.
    if (object && GetScriptComponentHost().PrepareForUnload(static_cast<Korvo::Component&>(*object)))
      Object::Delete(object);
  }
}

void ReloadLostScripts(const std::vector<int>& ids, PersistentManager* persistent) {
  for (int id : ids) {
    Object* object = InstanceIDToObject(id);
    if (!object) continue;
    // A lost script whose game object is gone is deleted. Reloading needs a persistent manager.
    if (!BehaviourGameObject(*object))
      Object::Delete(object);
    else if (persistent)
      // Its new script instance gets the stored field values.
      persistent->ReloadFromDisk(object);
  }
}

void UnloadAssets(const std::vector<int>& ids) {
  for (int id : ids) {
    Object* object = IDToPointer(id);
    // Marks are checked again at deletion time, so done objects and objects kept across loads are
    // spared.
    if (object && !HasMark(*object, kMarkDone) && !IsKeptAcrossLoads(*object)) Object::Delete(object);
  }
}

}  // namespace

void GarbageCollectSharedAssets(bool followScriptReferences) {
  // With a null output, the lookup only counts, so before and after give the number removed.
  const int objectsBefore = Object::FindObjectsOfClass(ClassID(Object), nullptr);

  const CollectionRoots found = GatherRoots();
  GarbageCollector collector;
  // Only the first pass expands game objects into their components.
  collector.MarkAndScan(found.roots, true);
  collector.MarkAndScan(FindHeldByScripts(found.withWrapper, followScriptReferences), false);

  // The lock is held until the function returns, including the unloading of streams.
  CollectionLock lock;
  for (Korvo::GameObject* gameObject : found.gameObjects) {
    // Without messages or script callbacks.
    if (!HasMark(*gameObject, kMarkDone)) DeleteGameObjectAndComponents(gameObject);
  }

  // Ids are used instead of pointers, so an object freed by an earlier step comes back null and is
  // skipped.
  const UnreachedObjects unreached = SortUnreached();
  DeleteDetachedScripts(unreached.detachedScriptIDs);
  PersistentManager* persistent = GetPersistentManager();
  ReloadLostScripts(unreached.reloadIDs, persistent);
  UnloadAssets(unreached.unloadIDs);

  const int objectsAfter = Object::FindObjectsOfClass(ClassID(Object), nullptr);
  ConsolePrintf("\nUnloading %d unused Assets to reduce memory usage. Loaded Objects now: %d.\n",
                objectsBefore - objectsAfter, objectsAfter);
  // Streams are unloaded only after the objects loaded from them have gone.
  if (persistent) persistent->UnloadNonDirtyStreams();
}
