#pragma once
// The post-load step of a batch of objects that were just read or copied.
// Objects are grouped by class so that assets are ready before the scene
// objects that use them, rigid bodies before the colliders and joints that
// attach to them, and script behaviours last, once everything they may touch
// has woken up.
#include <cstddef>
#include <cstdint>
#include <vector>

class Object;

class AwakeFromLoadQueue {
 public:
  struct Item {
    int instanceID = 0;  // 0 for a null object
    int classID = 0;
    // Carried for the caller; the persistent manager keeps the object's type
    // tree and whether it changed.
    void* payload = nullptr;
    uint8_t payloadByte = 0;
    // The object as it was added: only fetched into the cache ahead of its
    // turn, never used (the id is looked up again, the object may be gone).
    const Object* prefetchHint = nullptr;
  };

  enum Bucket { kAssetBucket = 0, kRigidbodyBucket, kSceneBucket, kClass156Bucket, kScriptBucket, kBucketCount };

  // Every bucket reserves room for n items.
  void Reserve(size_t n);
  // Files the object under the bucket of its exact class (null: asset bucket).
  void Add(Object* object, void* payload = nullptr, uint8_t payloadByte = 0);
  // Files an item under the bucket of its class id (what Add does once it
  // has read the object's id and class).
  void AddItem(const Item& item);
  // Sorts each bucket by ascending instance id, then runs the buckets in order;
  // with checkConsistency each object is repaired right before its PostLoad.
  void AwakeSorted(int mode, bool checkConsistency = false);
  // Runs the buckets in order, each in the order of addition.
  void AwakeUnsorted(int mode);

  const std::vector<Item>& GetBucket(Bucket bucket) const { return m_Buckets[bucket]; }
  size_t GetItemCount() const;

  // The bucket of an exact class id.
  static Bucket BucketForClassID(int classID);

 private:
  // Resolves each id (loading through the persistent manager when needed) and
  // calls PostLoad(mode) on what exists. The queue keeps its items.
  void Run(int mode, bool checkConsistency = false);

  std::vector<Item> m_Buckets[kBucketCount];
};
