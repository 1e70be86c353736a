// The awake queue: bucket choice by exact class id, the fixed bucket order,
// sorted and unsorted runs.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Tests/Serialize/SerializeTestEnvironment.h"

// Class id for the recorder below; the first test shows it lands in the asset bucket.
enum AwakeQueueTestClassID : int { CLASS_AwakeRecorderTestObject = 199 };

namespace {
// One log shared by every recorder. As a function-local static it outlives each test, so SetUp
// empties it. Entries appear in the order PostLoad is called.
std::vector<std::pair<int, int>>& AwakeLog() {
  static std::vector<std::pair<int, int>> log;
  return log;
}
}  // namespace

// Records every PostLoad (instance id, mode).
class AwakeRecorderTestObject : public EditorExtension {
  REGISTER_DERIVED_CLASS(AwakeRecorderTestObject, EditorExtension)
 public:
  AwakeRecorderTestObject(BaseAllocator* allocator, ObjectCreationMode mode) : EditorExtension(allocator, mode) {}
  // The tests read the wake order from the ids in this log, and check each entry's mode against
  // the value passed to the run.
  void PostLoad(int mode) override { AwakeLog().emplace_back(GetInstanceID(), mode); }
};

IMPLEMENT_CLASS(AwakeRecorderTestObject)

namespace {

void RegisterAwakeQueueTestClasses() { RegisterClass_AwakeRecorderTestObject(); }
KORVO_TEST_CLASS_REGISTRATION(RegisterAwakeQueueTestClasses);

class AwakeQueueTest : public ::testing::Test {
 protected:
  // Classes must be registered before any test creates an object. The log must be cleared because
  // the previous test's entries are still in it.
  void SetUp() override {
    EnsureSerializeTestClassesRegistered();
    AwakeLog().clear();
  }
  void TearDown() override {
    for (Object* object : m_Objects) DestroySingleObject(object);
  }

  int NewRecorder() {
    m_Objects.push_back(Object::CreateInstance(CLASS_AwakeRecorderTestObject));
    return m_Objects.back()->GetInstanceID();
  }

  // Only the id and class are set, so a test can file any recorder in any bucket by the class id
  // it passes.
  static AwakeFromLoadQueue::Item ItemOf(int instanceID, int classID) {
    AwakeFromLoadQueue::Item item;
    item.instanceID = instanceID;
    item.classID = classID;
    return item;
  }

  static std::vector<int> AwokenIDs() {
    std::vector<int> ids;
    for (const auto& entry : AwakeLog()) ids.push_back(entry.first);
    return ids;
  }

  std::vector<Object*> m_Objects;
};

}  // namespace

// The bucket is chosen by the exact class id. The recorder derives from EditorExtension yet falls
// in the asset bucket, and GameObject and Component share the scene bucket.
TEST_F(AwakeQueueTest, BucketsFollowTheExactClassID) {
  EXPECT_EQ(AwakeFromLoadQueue::BucketForClassID(114), AwakeFromLoadQueue::kScriptBucket);
  EXPECT_EQ(AwakeFromLoadQueue::BucketForClassID(156), AwakeFromLoadQueue::kClass156Bucket);
  EXPECT_EQ(AwakeFromLoadQueue::BucketForClassID(54), AwakeFromLoadQueue::kRigidbodyBucket);
  EXPECT_EQ(AwakeFromLoadQueue::BucketForClassID(ClassID(GameObject)), AwakeFromLoadQueue::kSceneBucket);
  EXPECT_EQ(AwakeFromLoadQueue::BucketForClassID(ClassID(Component)), AwakeFromLoadQueue::kSceneBucket);
  EXPECT_EQ(AwakeFromLoadQueue::BucketForClassID(ClassID(TextAsset)), AwakeFromLoadQueue::kAssetBucket);
  EXPECT_EQ(AwakeFromLoadQueue::BucketForClassID(43), AwakeFromLoadQueue::kAssetBucket);
  EXPECT_EQ(AwakeFromLoadQueue::BucketForClassID(CLASS_AwakeRecorderTestObject), AwakeFromLoadQueue::kAssetBucket);

  AwakeFromLoadQueue queue;
  Korvo::GameObject* gameObject = static_cast<Korvo::GameObject*>(Object::CreateInstance(ClassID(GameObject)));
  m_Objects.push_back(gameObject);
  int payload = 0;
  // Add takes the class from the object and stores the payload pointer and byte with the item.
  // Add(nullptr) still queues an item with instance id 0 in the asset bucket.
  queue.Add(gameObject, &payload, 7);
  queue.Add(nullptr);
  ASSERT_EQ(queue.GetBucket(AwakeFromLoadQueue::kSceneBucket).size(), 1u);
  EXPECT_EQ(queue.GetBucket(AwakeFromLoadQueue::kSceneBucket)[0].instanceID, gameObject->GetInstanceID());
  EXPECT_EQ(queue.GetBucket(AwakeFromLoadQueue::kSceneBucket)[0].payload, &payload);
  EXPECT_EQ(queue.GetBucket(AwakeFromLoadQueue::kSceneBucket)[0].payloadByte, 7);
  ASSERT_EQ(queue.GetBucket(AwakeFromLoadQueue::kAssetBucket).size(), 1u);
  EXPECT_EQ(queue.GetBucket(AwakeFromLoadQueue::kAssetBucket)[0].instanceID, 0);
}

// A script behaviour, a rigid body, a mesh and a game object, added in that
// order: the mesh wakes first, then the rigid body, the game object and the
// script behaviour.
TEST_F(AwakeQueueTest, BucketsRunInFixedOrderWhateverTheOrderOfAddition) {
  const int script = NewRecorder(), rigidbody = NewRecorder(), mesh = NewRecorder(), gameObject = NewRecorder(),
            other = NewRecorder();
  AwakeFromLoadQueue queue;
  queue.AddItem(ItemOf(script, 114));
  queue.AddItem(ItemOf(other, 156));
  queue.AddItem(ItemOf(rigidbody, 54));
  queue.AddItem(ItemOf(mesh, 43));
  queue.AddItem(ItemOf(gameObject, ClassID(GameObject)));
  // All five objects are recorders, so only each item's class id picks its bucket. Whatever the
  // order of addition, the buckets run asset, rigid body, scene, class 156, then script.
  queue.AwakeUnsorted(4);
  EXPECT_EQ(AwokenIDs(), (std::vector<int>{mesh, rigidbody, gameObject, other, script}));
  for (const auto& entry : AwakeLog()) EXPECT_EQ(entry.second, 4);
}

TEST_F(AwakeQueueTest, SortedRunsOrderEachBucketByInstanceIDUnsortedKeepsAddition) {
  const int a = NewRecorder(), b = NewRecorder(), c = NewRecorder();  // run-time ids descend: a > b > c
  AwakeFromLoadQueue queue;
  queue.Reserve(3);
  queue.AddItem(ItemOf(b, 43));
  queue.AddItem(ItemOf(a, 43));
  queue.AddItem(ItemOf(c, 114));
  queue.AddItem(ItemOf(0, 43));            // a null object is skipped
  queue.AddItem(ItemOf(-999998, 43));      // so is an id that names nothing
  // Within a bucket an unsorted run keeps addition order, so b wakes before a. c wakes last
  // because the script bucket runs after the asset bucket. The id 0 and the unknown id wake
  // nothing.
  queue.AwakeUnsorted(3);
  EXPECT_EQ(AwokenIDs(), (std::vector<int>{b, a, c}));

  AwakeLog().clear();
  // A sorted run orders the asset bucket by ascending instance id. The count still holds all five
  // items, skipped ones included, past the Reserve(3) hint.
  queue.AwakeSorted(3);  // the queue keeps its items after a run
  EXPECT_EQ(AwokenIDs(), (std::vector<int>{std::min(a, b), std::max(a, b), c}));
  EXPECT_EQ(queue.GetItemCount(), 5u);
}
