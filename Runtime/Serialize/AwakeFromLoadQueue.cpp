#include "Runtime/Serialize/AwakeFromLoadQueue.h"

#include <algorithm>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ObjectLookup.h"

namespace {
// A class id that no class of this player registers keeps a bucket of its own.
constexpr int kClassID156 = 156;
// How many items ahead of the one woken up the memory it needs is fetched.
constexpr size_t kPrefetchItemsAhead = 8;
}  // namespace

AwakeFromLoadQueue::Bucket AwakeFromLoadQueue::BucketForClassID(int classID) {
  if (classID == ClassID(MonoBehaviour)) return kScriptBucket;
  if (classID == kClassID156) return kClass156Bucket;
  if (classID == ClassID(Rigidbody)) return kRigidbodyBucket;
  if (classID == ClassID(GameObject) || Object::IsDerivedFromClassID(classID, ClassID(Component)))
    return kSceneBucket;
  return kAssetBucket;
}

void AwakeFromLoadQueue::Reserve(size_t n) {
  for (std::vector<Item>& bucket : m_Buckets) bucket.reserve(n);
}

void AwakeFromLoadQueue::Add(Object* object, void* payload, uint8_t payloadByte) {
  Item item;
  item.instanceID = object ? object->GetInstanceID() : 0;
  item.classID = object ? object->GetClassID() : ClassID(Object);
  item.payload = payload;
  item.payloadByte = payloadByte;
  item.prefetchHint = object;
  AddItem(item);
}

void AwakeFromLoadQueue::AddItem(const Item& item) { m_Buckets[BucketForClassID(item.classID)].push_back(item); }

size_t AwakeFromLoadQueue::GetItemCount() const {
  size_t count = 0;
  for (const std::vector<Item>& bucket : m_Buckets) count += bucket.size();
  return count;
}

void AwakeFromLoadQueue::AwakeSorted(int mode, bool checkConsistency) {
  const auto less = [](const Item& a, const Item& b) { return a.instanceID < b.instanceID; };
  // A file read in table order is added in id order already.
  for (std::vector<Item>& bucket : m_Buckets)
    if (!std::is_sorted(bucket.begin(), bucket.end(), less)) std::stable_sort(bucket.begin(), bucket.end(), less);
  Run(mode, checkConsistency);
}

void AwakeFromLoadQueue::AwakeUnsorted(int mode) { Run(mode); }

void AwakeFromLoadQueue::Run(int mode, bool checkConsistency) {
  // Every object is checked before any wakes: a PostLoad walks into other
  // objects of the batch (a transform into its children), which must not
  // still hold what a damaged file gave them (a child list that loops).
  if (checkConsistency)
    for (const std::vector<Item>& bucket : m_Buckets)
      for (const Item& item : bucket) {
        if (item.instanceID == 0) continue;
        Object* object = InstanceIDToObject(item.instanceID);
        if (!object) object = ReadObjectByInstanceID(item.instanceID);
        if (object) object->CheckConsistency();
      }
  for (const std::vector<Item>& bucket : m_Buckets) {
    // By index: a PostLoad may load further objects, but never adds to this queue.
    for (size_t i = 0; i < bucket.size(); ++i) {
      // The map's memory and the object of an item a few places on are
      // fetched while this one wakes up: a level's objects are spread over
      // megabytes and were last touched long before.
      int aheadID = 0;
      if (i + kPrefetchItemsAhead < bucket.size()) {
        aheadID = bucket[i + kPrefetchItemsAhead].instanceID;
        __builtin_prefetch(bucket[i + kPrefetchItemsAhead].prefetchHint, 0, 3);
      }
      // InstanceIDToObject, with the fetch for the item ahead in its lookup.
      const int instanceID = bucket[i].instanceID;
      if (instanceID == 0) continue;
      Object* object = IDToPointerPrefetching(instanceID, aheadID);
      if (!object) object = ReadObjectByInstanceID(instanceID);
      if (!object) continue;
      object->PostLoad(mode);
    }
  }
}
