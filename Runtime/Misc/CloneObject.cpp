#include "Runtime/Misc/CloneObject.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/DelayedCallManager.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/BlockMemoryCacher.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/BlockArena.h"
#include "Runtime/Utilities/TemporaryAllocator.h"

using Korvo::Component;
using Korvo::GameObject;

namespace {

// One arena block holds the stream of a typical prefab's largest object many
// times over, so an operation normally allocates once.
constexpr size_t kCloneArenaBlockSize = 16 * 1024;

// Clearable references become null; the functor gives bit 0x2 no meaning.
constexpr int kCloneRemapOptions = RemapFunctorVectorMap::kClearClearableReferences;

struct ClonePair {
  int sourceID;
  Object* source;
  Object* copy;
};

void AppendCloneSuffix(Object& copy) {
  const std::string name = std::string(copy.GetName()) + "(Clone)";
  copy.SetName(name.c_str());
}

// The game object a copy or a source stands for: itself, or a component's.
GameObject* GameObjectOf(Object& object) {
  if (GameObject* gameObject = ToGameObject(&object)) return gameObject;
  if (Component* component = ToComponent(&object)) return component->GetGameObjectPtr();
  return nullptr;
}

// The pointer when the object is still in the map under its id.
Object* SurvivingObject(Object* object, int instanceID) {
  return object != nullptr && IDToPointer(instanceID) == object ? object : nullptr;
}

}  // namespace

GameObject* ToGameObject(Object* object) { return dynamic_korvo_cast<GameObject>(object); }

Component* ToComponent(Object* object) { return dynamic_korvo_cast<Component>(object); }

void CollectHierarchyObjects(Transform& transform, std::vector<Object*>& objects) {
  // An explicit stack: deep hierarchies must not exhaust the call stack.
  std::vector<Transform*> pending(1, &transform);
  while (!pending.empty()) {
    Transform* current = pending.back();
    pending.pop_back();
    if (GameObject* gameObject = current->GetGameObjectPtr()) {
      objects.push_back(gameObject);
      const int count = gameObject->GetComponentCount();
      for (int i = 0; i < count; ++i)
        if (Component* component = gameObject->GetComponentAtIndex(i)) objects.push_back(component);
    }
    // Reversed, so the first child is visited next.
    for (int i = current->GetChildrenCount() - 1; i >= 0; --i)
      if (Transform* child = current->GetChild(i)) pending.push_back(child);
  }
}

Object* CloneObjectGraph(Object& source, CloneRemapTable& remap) {
  std::vector<Object*> objects;
  if (GameObject* gameObject = GameObjectOf(source)) {
    objects.reserve(64);
    if (Transform* transform = gameObject->QueryComponent<Transform>()) {
      CollectHierarchyObjects(*transform, objects);
    } else {
      objects.push_back(gameObject);
      const int count = gameObject->GetComponentCount();
      for (int i = 0; i < count; ++i)
        if (Component* component = gameObject->GetComponentAtIndex(i)) objects.push_back(component);
    }
  } else {
    objects.push_back(&source);
  }

  std::vector<ClonePair> pairs;
  pairs.reserve(objects.size());
  {
    Mutex::AutoLock lock(GetObjectMutex());
    for (Object* object : objects) {
      Object* copy = Object::CreateInstance(object->GetClassID(), 0, nullptr, kCreateObjectDefaultNoLock);
      if (copy == nullptr) {
        // No source may be left without its copy: undo the whole operation.
        for (const ClonePair& pair : pairs) Object::Delete(pair.copy);
        return nullptr;
      }
      pairs.push_back(ClonePair{object->GetInstanceID(), object, copy});
    }
  }

  const auto bySourceID = [](const ClonePair& a, const ClonePair& b) { return a.sourceID < b.sourceID; };
  std::sort(pairs.begin(), pairs.end(), bySourceID);
  for (const ClonePair& pair : pairs) remap.emplace_back(pair.sourceID, pair.copy->GetInstanceID());
  std::sort(remap.begin(), remap.end());

  // Only this operation's pairs are copied: pairs a caller's table already
  // held belong to copies that may have changed since.
  Object* result = nullptr;
  {
    BlockArena arena(kCloneArenaBlockSize);
    TemporaryAllocator allocator(arena);
    BlockMemoryCacher stream(allocator);
    for (const ClonePair& pair : pairs) {
      BinaryWriteTransfer write(0, kNoBuildTarget);
      write.SetCache(stream);
      pair.source->TransferWrite(write);
      const size_t length = write.GetCacheWriter().GetPosition();
      write.CompleteWriting();

      BinaryReadTransfer read(0);
      read.SetCache(stream, 0, length);
      pair.copy->TransferRead(read);
      read.EndReading();

      // A copy starts active whatever its source was, without the
      // activation running: its component list still names the sources.
      if (GameObject* gameObject = ToGameObject(pair.copy)) gameObject->SetActiveFlagWithoutActivating(true);
    }
  }

  for (const ClonePair& pair : pairs) {
    RemapInstanceIDs(*pair.copy, remap, kCloneRemapOptions);
    if (pair.source == &source) result = pair.copy;
  }
  return result;
}

Object* InstantiatePlaced(Object& source, const Vector3f& position, const Quaternionf& rotation,
                          CloneRemapTable& remap) {
  Object* copy = CloneObjectGraph(source, remap);
  if (copy == nullptr) return nullptr;
  AppendCloneSuffix(*copy);
  if (GameObject* gameObject = GameObjectOf(*copy)) {
    if (Transform* transform = gameObject->QueryComponent<Transform>()) {
      transform->SetPosition(position);
      transform->SetRotation(rotation);
    }
  }
  return copy;
}

Object* Instantiate(Object& source, const Vector3f& position, const Quaternionf& rotation) {
  CloneRemapTable remap;
  Object* copy = InstantiatePlaced(source, position, rotation, remap);
  const int copyID = copy ? copy->GetInstanceID() : 0;
  AwakeClonedObjects(remap);
  // A post-load step may destroy what it wakes.
  return SurvivingObject(copy, copyID);
}

Object* CloneObject(Object& source) {
  CloneRemapTable remap;
  Object* copy = CloneObjectGraph(source, remap);
  if (copy != nullptr) AppendCloneSuffix(*copy);
  const int copyID = copy ? copy->GetInstanceID() : 0;
  AwakeClonedObjects(remap);
  return SurvivingObject(copy, copyID);
}

void AwakeClonedObjects(const CloneRemapTable& remap) {
  AwakeFromLoadQueue queue;
  queue.Reserve(remap.size());
  for (const std::pair<int, int>& pair : remap) {
    Object* copy = IDToPointer(pair.second);
    if (copy == nullptr) continue;
    copy->SetHideFlags(0);
    queue.Add(copy);
  }
  queue.AwakeUnsorted(kPostLoadCreated);
}

void DestroyObjectDelayed(Object* object, float delay) {
  CallDelayed(&DelayedDestroyCallback, PPtr<Object>(object), delay, nullptr, 0.0f, nullptr,
              DelayedCallManager::kRunFixedFrameRate | DelayedCallManager::kRunDynamicFrameRate);
}
