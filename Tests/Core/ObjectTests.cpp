/*
 * Tests object instance ids, the id-to-object map and the references built on it, with the
 * persistent store and the scripting runtime replaced by recording hosts. ObjectTest installs a
 * FakePersistentManager, whose static lists say which positive ids can be loaded and record read
 * requests and forgotten ids. TearDown checks that the number of live objects is back to what
 * SetUp counted. Tests that depend on exact counter values run their body in a child process and
 * report through its exit code. ImmediatePtr and PPtr load objects on demand through the host, and
 * the last test drives managed wrapper handles through FakeRuntime.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "Runtime/BaseClasses/ManagedObjectHost.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/PersistentObjectHost.h"
#include "Runtime/Threads/Mutex.h"
#include "Tests/Core/BaseClassesTestClasses.h"
#include "Tests/Core/BaseClassesTestEnvironment.h"

using Korvo::GameObject;

namespace {

// A stand-in persistent manager: positive ids listed in loadable are
// produced on demand as game objects with that id.
struct FakePersistentManager : PersistentObjectHost {
  // These static lists are shared by all instances and cleared in ObjectTest::SetUp. They hold the
  // loadable ids, the ids ReadObject was asked for, and the ids passed to MakeObjectUnpersistent.
  static std::vector<int> loadable;
  static std::vector<int> readRequests;
  static std::vector<int> forgotten;

  // Records every request, then creates a GameObject with the requested id if that id is listed as
  // loadable; otherwise returns null.
  Object* ReadObject(int instanceID) override {
    readRequests.push_back(instanceID);
    for (int id : loadable)
      if (id == instanceID) return Object::CreateInstance(ClassID(GameObject), instanceID);
    return nullptr;
  }
  bool IsInstanceIDLoadable(int instanceID) override {
    for (int id : loadable)
      if (id == instanceID) return true;
    return false;
  }
  // Records the id given up by a destroyed persistent object.
  void MakeObjectUnpersistent(int instanceID) override { forgotten.push_back(instanceID); }
};
std::vector<int> FakePersistentManager::loadable;
std::vector<int> FakePersistentManager::readRequests;
std::vector<int> FakePersistentManager::forgotten;

class ObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureTestClassesRegistered();
    FakePersistentManager::loadable.clear();
    FakePersistentManager::readRequests.clear();
    FakePersistentManager::forgotten.clear();
    SetPersistentObjectHost(&m_PersistentHost);
    // With a null output, FindObjectsOfClass returns the number of live objects, and TearDown
    // compares against this baseline.
    m_LiveObjects = Object::FindObjectsOfClass(ClassID(Object), nullptr);
  }
  void TearDown() override {
    // The host is uninstalled here because it is a fixture member and goes away with the fixture.
    SetPersistentObjectHost(nullptr);
    EXPECT_EQ(Object::FindObjectsOfClass(ClassID(Object), nullptr), m_LiveObjects) << "objects leaked";
  }

 private:
  FakePersistentManager m_PersistentHost;
  int m_LiveObjects = 0;
};

// Instance ids depend on everything created before in the process, so these
// run in a fresh copy of the test program.
class ObjectFreshProcessTest : public ObjectTest {
 protected:
  void SetUp() override {
    // This is set before the base SetUp so that it applies to this test's EXPECT_EXIT.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ObjectTest::SetUp();
  }
};

// Returns the id a new GameObject received. The object is destroyed at once, but its id is not
// handed out again.
int CreateAndDestroy() {
  Object* object = Object::CreateInstance(ClassID(GameObject));
  const int id = object->GetInstanceID();
  DestroySingleObject(object);
  return id;
}

TEST_F(ObjectFreshProcessTest, RuntimeIdsCountDownFromMinus12AndJumpAfterTheGlobalManagers) {
  // The counter starts at -12 and steps by -2. Reserving the startup range moves it to -10002, and
  // a second reserve leaves it alone, so the next id is -10004. All checks fold into the exit
  // code, the only result the child reports.
  EXPECT_EXIT(
      {
        const int first = CreateAndDestroy();
        const int second = CreateAndDestroy();
        ReserveStartupInstanceIDRange();
        const int afterManagers = CreateAndDestroy();
        ReserveStartupInstanceIDRange();  // already below: no jump back
        const int next = CreateAndDestroy();
        std::exit(first == -12 && second == -14 && afterManagers == -10002 && next == -10004 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(ObjectFreshProcessTest, ReservingTheRangeKeepsACounterThatIsAlreadyPastIt) {
  // 5000 ids starting at -12 and stepping by -2 end at -12 - 2 * 4999 = -10010. That is already
  // past the reserved range, so reserving keeps the counter and the next id is -10012.
  EXPECT_EXIT(
      {
        int last = 0;
        for (int i = 0; i < 5000; ++i) last = CreateAndDestroy();  // -12 ... -10010
        ReserveStartupInstanceIDRange();
        std::exit(last == -10010 && CreateAndDestroy() == -10012 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(ObjectTest, IdsAreEvenNegativeAndNeverReused) {
  // This test runs in the shared process, so it checks only relative facts: ids are even and
  // negative, and the next id is 2 lower even though the first object was destroyed.
  Object* a = Object::CreateInstance(ClassID(GameObject));
  const int firstID = a->GetInstanceID();
  DestroySingleObject(a);
  Object* b = Object::CreateInstance(ClassID(GameObject));
  EXPECT_LT(firstID, 0);
  EXPECT_EQ(firstID % 2, 0);
  EXPECT_EQ(b->GetInstanceID(), firstID - 2);
  DestroySingleObject(b);
}

TEST_F(ObjectTest, DestroyingRemovesTheIdFromTheMap) {
  Object* object = Object::CreateInstance(ClassID(GameObject));
  const int id = object->GetInstanceID();
  // Both lookups find the object while it is live. After destruction, IDToPointer shows that the
  // map entry is gone.
  EXPECT_EQ(IDToPointer(id), object);
  EXPECT_EQ(InstanceIDToObject(id), object);
  DestroySingleObject(object);
  EXPECT_EQ(IDToPointer(id), nullptr);
  // A destroyed run-time object stays gone: the persistent manager is not asked.
  EXPECT_EQ(InstanceIDToObject(id), nullptr);
  EXPECT_TRUE(FakePersistentManager::readRequests.empty());
}

TEST_F(ObjectTest, LookupsOfZeroAndNegativeIdsNeverAskThePersistentManager) {
  EXPECT_EQ(InstanceIDToObject(0), nullptr);
  EXPECT_EQ(ReadObjectByInstanceID(-6), nullptr);
  EXPECT_EQ(ReadObjectByInstanceID(0), nullptr);
  EXPECT_FALSE(IsObjectAvailable(0));
  EXPECT_TRUE(FakePersistentManager::readRequests.empty());
  // A positive id is passed to the host exactly once. 40 is not loadable, so the answer is null.
  EXPECT_EQ(ReadObjectByInstanceID(40), nullptr);
  EXPECT_EQ(FakePersistentManager::readRequests, std::vector<int>{40});
}

TEST_F(ObjectTest, CreationModesDecideWhetherAGivenIdEntersTheMap) {
  // In this mode the object gets id 5002 but stays out of the map until RegisterInstanceID enters
  // it.
  Object* loaderObject = Object::CreateInstance(ClassID(GameObject), 5002, nullptr, kCreateObjectFromNonMainThread);
  ASSERT_NE(loaderObject, nullptr);
  EXPECT_EQ(loaderObject->GetInstanceID(), 5002);
  EXPECT_EQ(IDToPointer(5002), nullptr);
  Object::RegisterInstanceID(loaderObject);
  EXPECT_EQ(IDToPointer(5002), loaderObject);

  // While the caller holds the map lock, the NoLock mode still enters objects into the map. This
  // works both with a given id and with id 0, which draws a fresh negative id.
  Object::LockObjectMap();
  Object* locked = Object::CreateInstance(ClassID(GameObject), 5004, nullptr, kCreateObjectDefaultNoLock);
  Object* fresh = Object::CreateInstance(ClassID(GameObject), 0, nullptr, kCreateObjectDefaultNoLock);
  Object::UnlockObjectMap();
  EXPECT_EQ(IDToPointer(5004), locked);
  EXPECT_EQ(IDToPointer(fresh->GetInstanceID()), fresh);
  EXPECT_LT(fresh->GetInstanceID(), 0);

  // FilterLoadedInstanceIDs zeroes the ids already in the map (5002 and 5004) and leaves 5006,
  // which no object holds. The trailing 0 is not checked.
  int ids[] = {5002, 5006, 5004, 0};
  Object::FilterLoadedInstanceIDs(ids, 4);
  EXPECT_EQ(ids[0], 0);
  EXPECT_EQ(ids[1], 5006);
  EXPECT_EQ(ids[2], 0);

  DestroySingleObject(loaderObject);
  DestroySingleObject(locked);
  DestroySingleObject(fresh);
}

TEST_F(ObjectTest, AnObjectNeverEnteredLeavesTheMapEntryOfItsIdAlone) {
  Object* entered = Object::CreateInstance(ClassID(GameObject), 5010);
  // The second object with the same id never enters the map, so destroying it must not remove the
  // entry that still names the first one.
  Object* stray = Object::CreateInstance(ClassID(GameObject), 5010, nullptr, kCreateObjectFromNonMainThread);
  DestroySingleObject(stray);
  EXPECT_EQ(IDToPointer(5010), entered);
  DestroySingleObject(entered);
}

TEST_F(ObjectTest, PersistentObjectsForgetTheirFileIdentityWhenDestroyed) {
  Object* object = Object::CreateInstance(ClassID(GameObject), 5020);
  // Destroying a persistent object reports its id to the host's MakeObjectUnpersistent. The
  // transient object destroyed afterwards adds nothing to the list.
  object->SetIsPersistent(true);
  EXPECT_TRUE(object->IsPersistent());
  DestroySingleObject(object);
  EXPECT_EQ(FakePersistentManager::forgotten, std::vector<int>{5020});
  Object* transient = Object::CreateInstance(ClassID(GameObject));
  DestroySingleObject(transient);
  EXPECT_EQ(FakePersistentManager::forgotten.size(), 1u);
}

TEST_F(ObjectTest, ImmediatePtrResolvesAnUnresolvedIdOnFirstUse) {
  FakePersistentManager::loadable = {6002};
  ImmediatePtr<GameObject> reference;
  reference.SetInstanceID(6002);
  // An unresolved reference stores the id with its low bit set, 6002 | 1 = 6003, which tells it
  // apart from the object pointer stored once it is resolved.
  EXPECT_EQ(reference.GetRawWord(), static_cast<uintptr_t>(6002 | 1));
  EXPECT_FALSE(reference.IsResolved());
  EXPECT_EQ(reference.GetInstanceID(), 6002);
  EXPECT_TRUE(FakePersistentManager::readRequests.empty()) << "GetInstanceID must not resolve";

  // The first Resolve asks the host, which builds the object, and then replaces the word with the
  // object pointer. After that the id is read from the object, and a second Resolve does not read
  // again.
  GameObject* loaded = reference.Resolve();
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetInstanceID(), 6002);
  EXPECT_TRUE(reference.IsResolved());
  EXPECT_EQ(reference.GetRawWord(), reinterpret_cast<uintptr_t>(loaded));
  EXPECT_EQ(reference.GetInstanceID(), 6002);
  EXPECT_EQ(reference.Resolve(), loaded);
  EXPECT_EQ(FakePersistentManager::readRequests, std::vector<int>{6002}) << "loaded once";
  DestroySingleObject(loaded);
}

TEST_F(ObjectTest, ImmediatePtrToAnObjectInMemoryAndToNothing) {
  GameObject* gameObject = NewTestObject<GameObject>();
  ImmediatePtr<GameObject> byID;
  byID.SetInstanceID(gameObject->GetInstanceID());  // a negative id keeps its sign
  EXPECT_EQ(byID.GetInstanceID(), gameObject->GetInstanceID());
  // The negative id is found in the map without asking the host.
  EXPECT_EQ(byID.Resolve(), gameObject);

  ImmediatePtr<GameObject> unloadable;
  unloadable.SetInstanceID(6004);
  // An id the host cannot load resolves to null and clears the reference, so its id then reads 0.
  EXPECT_EQ(unloadable.Resolve(), nullptr);
  EXPECT_EQ(unloadable.GetRawWord(), 0u);
  EXPECT_EQ(unloadable.GetInstanceID(), 0);

  ImmediatePtr<GameObject> null;
  // Id 0 stores a zero word, the null reference.
  null.SetInstanceID(0);
  EXPECT_EQ(null.GetRawWord(), 0u);
  EXPECT_EQ(null.Resolve(), nullptr);
  DestroySingleObject(gameObject);
}

TEST_F(ObjectTest, PPtrDereferencesThroughTheMapAndLoadsOnDemand) {
  FakePersistentManager::loadable = {6010};
  GameObject* gameObject = NewTestObject<GameObject>();
  PPtr<GameObject> inMemory(gameObject);
  EXPECT_EQ(inMemory.GetInstanceID(), gameObject->GetInstanceID());
  EXPECT_EQ(inMemory.Deref(), gameObject);
  PPtr<GameObject> onDisk(6010);
  // Converting to a raw pointer loads 6010 through the host on demand.
  GameObject* loaded = onDisk;
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(onDisk->GetInstanceID(), 6010);
  // 6010 is now in memory, while 6012 is neither loaded nor loadable.
  EXPECT_TRUE(IsObjectAvailable(6010));
  EXPECT_FALSE(IsObjectAvailable(6012));
  EXPECT_EQ(PPtr<GameObject>().Deref(), nullptr);
  DestroySingleObject(gameObject);
  // The reference holds only the id, so after destruction the map lookup fails and Deref yields
  // null.
  EXPECT_EQ(inMemory.Deref(), nullptr);
  DestroySingleObject(loaded);
}

// An id from a file or a script may name an object of another class: the
// typed references read it as null (a base class still finds it).
TEST_F(ObjectTest, ReferencesToAnObjectOfAnotherClassReadAsNull) {
  RecordingComponent* component = NewTestObject<RecordingComponent>();
  const int id = component->GetInstanceID();
  EXPECT_EQ(PPtr<GameObject>(id).Deref(), nullptr);
  EXPECT_EQ(PPtr<SiblingComponent>(id).Deref(), nullptr);
  EXPECT_EQ(PPtr<TestAbstractComponent>(id).Deref(), component);
  EXPECT_EQ(PPtr<Object>(id).Deref(), component);
  ImmediatePtr<GameObject> wrong;
  wrong.SetInstanceID(id);
  EXPECT_EQ(wrong.Resolve(), nullptr);
  // ImmediatePtr applies the same class check when it resolves: GameObject fails, while Component
  // accepts the RecordingComponent.
  ImmediatePtr<Korvo::Component> right;
  right.SetInstanceID(id);
  EXPECT_EQ(right.Resolve(), component);
  DestroySingleObject(component);
}

TEST_F(ObjectTest, FlagsKeepTheirOwnBits) {
  GameObject* gameObject = NewTestObject<GameObject>();
  // Hide flags keep four bits, so 0x1F reads back as 0xF.
  gameObject->SetHideFlags(0x1F);
  EXPECT_EQ(gameObject->GetHideFlags(), 0xF);
  gameObject->SetIsPersistent(true);
  // The collection mark keeps eight bits, so 0x1A5 reads back as 0xA5. Setting it leaves the hide
  // flags and the persistence bit untouched.
  gameObject->SetCollectionMark(0x1A5);
  EXPECT_EQ(gameObject->GetCollectionMark(), 0xA5);
  EXPECT_EQ(gameObject->GetHideFlags(), 0xF);
  EXPECT_TRUE(gameObject->IsPersistent());
  gameObject->SetIsPersistent(false);
  // ClearState resets the hide flags to 0 but keeps the collection mark.
  gameObject->ClearState();
  EXPECT_EQ(gameObject->GetHideFlags(), 0);
  EXPECT_EQ(gameObject->GetCollectionMark(), 0xA5);
  DestroySingleObject(gameObject);
}

TEST_F(ObjectTest, FindObjectsOfClassCountsDerivedObjectsSortedById) {
  GameObject* a = NewTestObject<GameObject>();
  SiblingComponent* component = NewTestObject<SiblingComponent>();
  GameObject* b = NewTestObject<GameObject>();
  std::vector<Object*> found;
  // Other GameObjects may be alive in the shared process, hence "at least two". The list must be
  // sorted by ascending id and must not contain the component.
  EXPECT_GE(Object::FindObjectsOfClass(ClassID(GameObject), &found, true), 2);
  ASSERT_GE(found.size(), 2u);
  for (size_t i = 1; i < found.size(); ++i) EXPECT_LT(found[i - 1]->GetInstanceID(), found[i]->GetInstanceID());
  EXPECT_EQ(std::count(found.begin(), found.end(), component), 0);
  std::vector<int> components;
  // The test expects exactly one object of the abstract component class to be alive here, so the
  // id list holds only its id.
  Object::FindObjectIDsOfClass(ClassID(TestAbstractComponent), &components, true);
  EXPECT_EQ(components, std::vector<int>{component->GetInstanceID()});
  DestroySingleObject(a);
  DestroySingleObject(b);
  DestroySingleObject(component);
}

// A stand-in scripting runtime whose handles name wrappers in a table.
struct FakeRuntime : ManagedObjectHost {
  static std::vector<MonoObject*> handles;  // handle - 1 -> target (null: freed or collected)
  static std::vector<bool> weak;
  static int cleared;
  // Handles are 1-based positions in the table, so 0 is never issued and can mean no handle. weak
  // records which kind each handle is.
  static uint32_t Make(MonoObject* wrapper, bool isWeak) {
    handles.push_back(wrapper);
    weak.push_back(isWeak);
    return static_cast<uint32_t>(handles.size());
  }
  static MonoObject* Target(uint32_t handle) { return handles[handle - 1]; }

  uint32_t CreateStrongHandle(MonoObject* wrapper) override { return Make(wrapper, false); }
  uint32_t CreateWeakHandle(MonoObject* wrapper) override { return Make(wrapper, true); }
  MonoObject* GetHandleTarget(uint32_t handle) override { return Target(handle); }
  // Freeing only nulls the slot, so a handle number is never reused and a freed handle's target
  // reads as null.
  void FreeHandle(uint32_t handle) override { handles[handle - 1] = nullptr; }
  // Counts calls so the test can check when the cached wrapper is dropped.
  void ClearCachedObject(MonoObject*) override { ++cleared; }
};
std::vector<MonoObject*> FakeRuntime::handles;
std::vector<bool> FakeRuntime::weak;
int FakeRuntime::cleared = 0;

TEST_F(ObjectTest, ManagedWrapperBindingThroughStrongAndWeakHandles) {
  // The static tables are reset here because they persist across tests. wrapperStorage supplies a
  // distinct address for the wrapper.
  FakeRuntime runtime;
  SetManagedObjectHost(&runtime);
  FakeRuntime::handles.clear();
  FakeRuntime::weak.clear();
  FakeRuntime::cleared = 0;
  int wrapperStorage = 0;
  MonoObject* wrapper = reinterpret_cast<MonoObject*>(&wrapperStorage);

  GameObject* gameObject = NewTestObject<GameObject>();
  // Binding a wrapper creates a nonzero strong handle whose target is the wrapper.
  Object::SetManagedObject(gameObject, wrapper);
  const uint32_t strong = gameObject->GetManagedHandle();
  EXPECT_NE(strong, 0u);
  EXPECT_EQ(gameObject->GetManagedWrapper(), wrapper);

  // Making the reference weak frees the strong handle, takes a weak one and clears the cached
  // wrapper once. GetManagedWrapper reads null while the reference is weak.
  Object::MakeManagedReferenceWeak(gameObject);
  EXPECT_EQ(gameObject->GetManagedWrapper(), nullptr);
  EXPECT_EQ(FakeRuntime::Target(strong), nullptr) << "the strong handle is freed";
  EXPECT_TRUE(FakeRuntime::weak[gameObject->GetManagedHandle() - 1]);
  EXPECT_EQ(FakeRuntime::cleared, 1);

  // Going back to strong succeeds while the weak target is alive and issues a strong handle again.
  EXPECT_TRUE(Object::MakeManagedReferenceStrong(gameObject));
  EXPECT_EQ(gameObject->GetManagedWrapper(), wrapper);
  EXPECT_FALSE(FakeRuntime::weak[gameObject->GetManagedHandle() - 1]);

  // Collected while weak: no rebinding.
  Object::MakeManagedReferenceWeak(gameObject);
  // Nulling the weak slot mimics the runtime collecting the wrapper. Strengthening then fails and
  // the stored handle is reset to 0.
  FakeRuntime::handles[gameObject->GetManagedHandle() - 1] = nullptr;
  EXPECT_FALSE(Object::MakeManagedReferenceStrong(gameObject));
  EXPECT_EQ(gameObject->GetManagedHandle(), 0u);

  // Destruction unbinds a bound wrapper.
  Object::SetManagedObject(gameObject, wrapper);
  const uint32_t last = gameObject->GetManagedHandle();
  const int clearedBefore = FakeRuntime::cleared;
  // Destruction frees the current handle and clears the cached wrapper one more time.
  DestroySingleObject(gameObject);
  EXPECT_EQ(FakeRuntime::Target(last), nullptr);
  EXPECT_EQ(FakeRuntime::cleared, clearedBefore + 1);
  // The host is uninstalled so later tests do not reach this local runtime after it goes out of
  // scope.
  SetManagedObjectHost(nullptr);
}

}  // namespace
