#include "Runtime/Serialize/AwakeFromLoadQueue.h"

#include <algorithm>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ObjectLookup.h"

namespace {
// A class id that no class of this player registers keeps a bucket of its own.
constexpr int kClassID156 = 156;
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
  AddItem(item);
}

void AwakeFromLoadQueue::AddItem(const Item& item) { m_Buckets[BucketForClassID(item.classID)].push_back(item); }

size_t AwakeFromLoadQueue::GetItemCount() const {
  size_t count = 0;
  for (const std::vector<Item>& bucket : m_Buckets) count += bucket.size();
  return count;
}

void AwakeFromLoadQueue::AwakeSorted(int mode, bool checkConsistency) {
  for (std::vector<Item>& bucket : m_Buckets)
    std::stable_sort(bucket.begin(), bucket.end(),
                     [](const Item& a, const Item& b) { return a.instanceID < b.instanceID; });
  Run(mode, checkConsistency);
}

void AwakeFromLoadQueue::AwakeUnsorted(int mode) { Run(mode); }

void AwakeFromLoadQueue::Run(int mode, bool checkConsistency) {
  for (const std::vector<Item>& bucket : m_Buckets) {
    // By index: a PostLoad may load further objects, but never adds to this queue.
    for (size_t i = 0; i < bucket.size(); ++i) {
      Object* object = InstanceIDToObject(bucket[i].instanceID);
      if (!object) continue;
      if (checkConsistency) object->CheckConsistency();
      object->PostLoad(mode);
    }
  }
}
