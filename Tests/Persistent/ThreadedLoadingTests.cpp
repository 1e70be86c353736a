// Reading on the loading thread and integrating on the main thread: nothing
// read off the main thread is visible before integration, integration wakes
// objects up on the main thread (repaired first), the preallocation window
// gives level objects their ids without overflowing, and the per-frame
// integration only runs while the loading thread waits for it.
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <memory>
#include <thread>

#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Utilities/File.h"
#include "Tests/Persistent/PersistentTestEnvironment.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace {

const int kIntegratedMode = kPostLoadFromFile | kPostLoadFromLoadingThread;

class ThreadedLoadingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsurePersistentTestClassesRegistered();
    m_Manager.reset(new PathNamePersistentManager(2));
  }
  void TearDown() override {
    m_Manager->IntegrateAllThreadedObjects();
    DeleteAllObjects();
    m_Manager.reset();
  }

  // A file of link objects under the given path ids; each refers to the next
  // one (the last to none) and stores its path id as its value.
  std::string WriteLinks(const std::string& name, const std::vector<int>& pathIDs) {
    SerializedFileWriter writer;
    for (size_t i = 0; i < pathIDs.size(); ++i) {
      const int next = i + 1 < pathIDs.size() ? pathIDs[i + 1] : 0;
      EXPECT_TRUE(writer.AddObject(pathIDs[i], CLASS_PersistentLinkObject, CLASS_PersistentLinkObject,
                                   LinkObjectBytes("link", 0, next, pathIDs[i])));
    }
    const std::string path = TestTemporaryPath(name);
    std::string error;
    EXPECT_TRUE(writer.WriteToFile(path, &error)) << error;
    return path;
  }

  // Runs the call on a thread of its own, as the loading thread does.
  template <class Call>
  static void OnLoadingThread(Call call) {
    std::thread thread(call);
    thread.join();
  }

  PersistentLinkObject* Link(int instanceID) { return dynamic_korvo_cast<PersistentLinkObject>(IDToPointer(instanceID)); }

  std::unique_ptr<PathNamePersistentManager> m_Manager;
};

}  // namespace

TEST_F(ThreadedLoadingTest, ObjectsReadOnTheLoadingThreadBecomeVisibleOnlyWhenIntegrated) {
  const std::string path = WriteLinks("shared.assets", {1, 2, 3});
  std::vector<int> pathIDs, ids;
  int result = -1;
  OnLoadingThread([&] { result = m_Manager->LoadFileCompletelyThreaded(path, pathIDs, ids, -1, false); });
  ASSERT_EQ(result, 0);
  ASSERT_EQ(pathIDs, (std::vector<int>{1, 2, 3}));
  ASSERT_EQ(ids.size(), 3u);
  EXPECT_TRUE(m_Manager->HasThreadedObjectsToIntegrate());
  for (size_t i = 0; i < ids.size(); ++i) {
    EXPECT_EQ(IDToPointer(ids[i]), nullptr);
    EXPECT_EQ(ids[i], m_Manager->GetInstanceIDFromPathAndPathID(path, pathIDs[i]));
  }

  // Dereferencing one on the main thread takes it out of the queue; the rest
  // wait for the batch.
  PersistentLinkObject* second = dynamic_korvo_cast<PersistentLinkObject>(InstanceIDToObject(ids[1]));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->lastPostLoadMode, kIntegratedMode);
  EXPECT_EQ(IDToPointer(ids[0]), nullptr);

  m_Manager->IntegrateAllThreadedObjects();
  EXPECT_FALSE(m_Manager->HasThreadedObjectsToIntegrate());
  for (const int id : ids) {
    PersistentLinkObject* link = Link(id);
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->IsPersistent());
    EXPECT_TRUE(link->postLoadThreadedOffMainThread);
    EXPECT_TRUE(link->consistencyCheckedOnMainThread);
    EXPECT_TRUE(link->consistencyCheckedBeforePostLoad);
    EXPECT_EQ(link->lastPostLoadMode, kIntegratedMode);
  }
  EXPECT_EQ(Link(ids[0])->m_Target.GetInstanceID(), ids[1]);

  // Loading again reads nothing: everything is in memory.
  OnLoadingThread([&] { result = m_Manager->LoadFileCompletelyThreaded(path, pathIDs, ids, -1, false); });
  EXPECT_EQ(ids, (std::vector<int>{0, 0, 0}));
  EXPECT_FALSE(m_Manager->HasThreadedObjectsToIntegrate());
}

TEST_F(ThreadedLoadingTest, FilesThatAreEmptyOrMissingLoadNothing) {
  const std::string empty = WriteLinks("empty.assets", {});
  std::vector<int> pathIDs, ids;
  int emptyResult = -1, missingResult = -1;
  OnLoadingThread([&] {
    emptyResult = m_Manager->LoadFileCompletelyThreaded(empty, pathIDs, ids, -1, true);
    missingResult = m_Manager->LoadFileCompletelyThreaded(TestTemporaryPath("missing.assets"), pathIDs, ids, -1, false);
    const int unknown[] = {0, -4, 123456};
    m_Manager->LoadObjectsThreaded(unknown, 3);
    m_Manager->LoadObjectsThreaded(nullptr, 0);
  });
  EXPECT_EQ(emptyResult, 0);
  EXPECT_TRUE(ids.empty());
  EXPECT_EQ(missingResult, 1);
  EXPECT_FALSE(m_Manager->HasThreadedObjectsToIntegrate());
}

TEST_F(ThreadedLoadingTest, ListedPathIDsInAnyOrderReadTheirOwnObjectsOnce) {
  const std::string path = WriteLinks("listed-order.assets", {1, 2, 3, 4, 5, 6, 7, 8});
  // Out of table order, one twice, one the file does not hold.
  std::vector<int> pathIDs{7, 2, 5, 2, 9, 8, 1};
  std::vector<int> ids;
  OnLoadingThread(
      [&] { m_Manager->LoadFileCompletelyThreaded(path, pathIDs, ids, static_cast<int>(pathIDs.size()), false); });
  ASSERT_EQ(ids.size(), pathIDs.size());
  EXPECT_EQ(ids[3], 0) << "a path id listed twice is read once";
  m_Manager->IntegrateAllThreadedObjects();
  EXPECT_FALSE(m_Manager->HasThreadedObjectsToIntegrate());
  for (size_t i = 0; i < pathIDs.size(); ++i) {
    if (i == 3) continue;
    const int id = m_Manager->GetInstanceIDFromPathAndPathID(path, pathIDs[i]);
    EXPECT_EQ(ids[i], id);
    if (pathIDs[i] == 9) {
      EXPECT_EQ(IDToPointer(id), nullptr);
      continue;
    }
    PersistentLinkObject* link = Link(id);
    ASSERT_NE(link, nullptr) << pathIDs[i];
    EXPECT_EQ(link->m_Value, pathIDs[i]);
    EXPECT_EQ(link->lastPostLoadMode, kIntegratedMode);
  }
  std::vector<Object*> links;
  Object::FindObjectsOfClass(CLASS_PersistentLinkObject, &links);
  EXPECT_EQ(links.size(), 5u);
}

TEST_F(ThreadedLoadingTest, LevelObjectsInThePreallocationWindowDoNotBelongToTheirFile) {
  // The largest path id of a hostile file must not wrap the window's end.
  struct Case {
    const char* name;
    std::vector<int> pathIDs;
  } const cases[] = {{"level.level", {1, 2, 5}}, {"huge.level", {1, INT_MAX - 1, INT_MAX}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = WriteLinks(c.name, c.pathIDs);
    const int highestBefore = m_Manager->GetRemapper().GetHighestInstanceID();
    std::vector<int> pathIDs = c.pathIDs, ids;
    int result = -1;
    OnLoadingThread([&] { result = m_Manager->LoadFileCompletelyThreaded(path, pathIDs, ids, 3, true); });
    ASSERT_EQ(result, 0);
    m_Manager->IntegrateAllThreadedObjects();
    for (size_t i = 0; i < ids.size(); ++i) {
      ASSERT_GT(ids[i], highestBefore);
      PersistentLinkObject* link = Link(ids[i]);
      ASSERT_NE(link, nullptr);
      EXPECT_EQ(link->m_Value, c.pathIDs[i]);
      EXPECT_FALSE(link->IsPersistent());
      EXPECT_FALSE(m_Manager->IsObjectAvailable(ids[i]));
      EXPECT_EQ(m_Manager->InstanceIDToPathName(ids[i]), "");
    }
    // References between the level's objects resolve to the window's ids.
    EXPECT_EQ(Link(ids[0])->m_Target.GetInstanceID(), ids[1]);
    EXPECT_GE(m_Manager->GetRemapper().GetHighestInstanceID(), *std::max_element(ids.begin(), ids.end()));
    // Ids handed out later never meet the level's.
    const int later = m_Manager->GetInstanceIDFromPathAndPathID(TestTemporaryPath(std::string("later-") + c.name), 1);
    EXPECT_GT(later, *std::max_element(ids.begin(), ids.end()));
  }
}

TEST_F(ThreadedLoadingTest, FrameIntegrationRunsOnlyWhileTheLoadingThreadWaitsAndKeepsOrder) {
  const std::string path = WriteLinks("frames.assets", {1, 2, 3, 4});
  std::vector<int> pathIDs, ids;
  OnLoadingThread([&] { m_Manager->LoadFileCompletelyThreaded(path, pathIDs, ids, -1, false); });

  // Nobody waits: nothing is integrated, whatever the budget.
  m_Manager->IntegrateThreadedObjects(10.0f);
  EXPECT_EQ(IDToPointer(ids[0]), nullptr);

  std::atomic<bool> waited{false};
  std::thread loading([&] {
    m_Manager->AllowIntegrationAndWait();
    waited = true;
  });
  // A budget of 0 still integrates one ready object per frame, in read order.
  size_t frames = 0;
  size_t integrated = 0;
  while (!waited) {
    m_Manager->IntegrateThreadedObjects(0.0f);
    size_t now = 0;
    while (now < ids.size() && IDToPointer(ids[now])) ++now;
    for (size_t i = now; i < ids.size(); ++i) EXPECT_EQ(IDToPointer(ids[i]), nullptr) << "out of order";
    EXPECT_LE(now, integrated + 1);
    integrated = now;
    ++frames;
    std::this_thread::yield();
  }
  loading.join();
  EXPECT_GE(frames, 4u);
  EXPECT_FALSE(m_Manager->HasThreadedObjectsToIntegrate());
  for (const int id : ids) {
    ASSERT_NE(Link(id), nullptr);
    EXPECT_EQ(Link(id)->lastPostLoadMode, kIntegratedMode);
    EXPECT_TRUE(Link(id)->consistencyCheckedOnMainThread);
  }
}

TEST_F(ThreadedLoadingTest, ReadingOnTheLoadingThreadQueuesOnceAndLoadsListedObjects) {
  const std::string path = WriteLinks("listed.assets", {1, 2, 3});
  const int first = m_Manager->GetInstanceIDFromPathAndPathID(path, 1);
  const int third = m_Manager->GetInstanceIDFromPathAndPathID(path, 3);
  Object* read = nullptr;
  Object* readAgain = nullptr;
  OnLoadingThread([&] {
    read = m_Manager->ReadObjectThreaded(first);
    readAgain = m_Manager->ReadObjectThreaded(first);
    const int listed[] = {first, third, third};
    m_Manager->LoadObjectsThreaded(listed, 3);
  });
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(readAgain, read);
  EXPECT_EQ(IDToPointer(first), nullptr);
  m_Manager->IntegrateAllThreadedObjects();
  EXPECT_EQ(IDToPointer(first), read);
  ASSERT_NE(Link(third), nullptr);
  std::vector<Object*> links;
  Object::FindObjectsOfClass(CLASS_PersistentLinkObject, &links);
  EXPECT_EQ(links.size(), 2u);
}

TEST_F(ThreadedLoadingTest, AnObjectReadWhileAnEarlierOneIsReadIsNotReadAgain) {
  // Link 1 follows its reference to 2 while it is read on the loading
  // thread, before the bulk read reaches 2.
  const std::string path = WriteLinks("followed.assets", {1, 2});
  for (const bool preallocate : {false, true}) {
    SCOPED_TRACE(preallocate ? "preallocated" : "persistent");
    std::vector<int> pathIDs, ids;
    PersistentLinkObject::derefTargetWhenReadThreaded = true;
    OnLoadingThread([&] { m_Manager->LoadFileCompletelyThreaded(path, pathIDs, ids, -1, preallocate); });
    PersistentLinkObject::derefTargetWhenReadThreaded = false;
    ASSERT_EQ(ids.size(), 2u);
    // The followed object waits in the queue like the rest: it is not
    // visible, checked or woken up before the main thread integrates it.
    EXPECT_EQ(IDToPointer(ids[1]), nullptr);
    m_Manager->IntegrateAllThreadedObjects();
    EXPECT_EQ(Object::FindObjectsOfClass(CLASS_PersistentLinkObject, nullptr), 2);
    ASSERT_NE(Link(ids[0]), nullptr);
    ASSERT_NE(Link(ids[1]), nullptr);
    EXPECT_EQ(Link(ids[0])->m_Target.Deref(), Link(ids[1]));
    EXPECT_EQ(Link(ids[1])->m_Value, 2);
    for (const int id : ids) {
      EXPECT_TRUE(Link(id)->consistencyCheckedOnMainThread);
      EXPECT_EQ(Link(id)->lastPostLoadMode, kIntegratedMode);
    }
    DeleteAllObjects();
  }
}

TEST_F(ThreadedLoadingTest, AReferenceBackToAnObjectBeingReadFindsItInsteadOfACopy) {
  // Link 1 is read on the loading thread and follows its reference to 2;
  // reading 2 checks it, which follows 2's reference back to 1 while 1 is
  // still being read (as two scripts referring to each other do).
  SerializedFileWriter writer;
  ASSERT_TRUE(writer.AddObject(1, CLASS_PersistentLinkObject, CLASS_PersistentLinkObject, LinkObjectBytes("a", 0, 2, 1)));
  ASSERT_TRUE(writer.AddObject(2, CLASS_PersistentLinkObject, CLASS_PersistentLinkObject, LinkObjectBytes("b", 0, 1, 2)));
  const std::string path = TestTemporaryPath("cycle.assets");
  std::string error;
  ASSERT_TRUE(writer.WriteToFile(path, &error)) << error;
  std::vector<int> pathIDs, ids;
  PersistentLinkObject::derefTargetWhenReadThreaded = true;
  PersistentLinkObject::derefTargetWhenChecked = true;
  const int producedBefore = PersistentLinkObject::produced;
  OnLoadingThread([&] { m_Manager->LoadFileCompletelyThreaded(path, pathIDs, ids, -1, false); });
  PersistentLinkObject::derefTargetWhenReadThreaded = false;
  PersistentLinkObject::derefTargetWhenChecked = false;
  m_Manager->IntegrateAllThreadedObjects();
  ASSERT_EQ(ids.size(), 2u);
  // One object per id: a second copy of 1 would be made and leak.
  EXPECT_EQ(PersistentLinkObject::produced - producedBefore, 2);
  EXPECT_EQ(Object::FindObjectsOfClass(CLASS_PersistentLinkObject, nullptr), 2);
  ASSERT_NE(Link(ids[0]), nullptr);
  ASSERT_NE(Link(ids[1]), nullptr);
  EXPECT_EQ(Link(ids[0])->m_Target.Deref(), Link(ids[1]));
  EXPECT_EQ(Link(ids[1])->m_Target.Deref(), Link(ids[0]));
  EXPECT_EQ(Link(ids[0])->m_Value, 1);
}

TEST_F(ThreadedLoadingTest, InstanceIDsStopBeforeTheyWouldWrap) {
  const std::string level = WriteLinks("last.level", {1, 2});
  const std::string other = TestTemporaryPath("other.assets");
  struct Case {
    const char* name;
    int highest;         // the counter before the level loads
    int levelResult;     // 1: refused
    bool roomAfterLevel; // whether one more id is handed out after it
  } const cases[] = {
      // The window ends exactly at the highest allowed id (even ids: one
      // below it); the next id would pass it.
      {"window fits", Remapper::kHighestAllowedInstanceID - 7, 0, false},
      // The window's end (2^31 - 2) fits in an int but leaves no room for
      // the step after it: the ids come one by one instead.
      {"window would end at 2^31 - 2", Remapper::kHighestAllowedInstanceID - 5, 0, false},
      // Not even one by one: the level is refused whole.
      {"no room", Remapper::kHighestAllowedInstanceID - 3, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeleteAllObjects();
    m_Manager.reset();
    m_Manager.reset(new PathNamePersistentManager(2));
    m_Manager->GetRemapper().RaiseHighestInstanceID(c.highest);
    std::vector<int> pathIDs = {1, 2}, ids;
    int result = -1;
    ConsoleCapture console;
    OnLoadingThread([&] { result = m_Manager->LoadFileCompletelyThreaded(level, pathIDs, ids, 2, true); });
    EXPECT_EQ(result, c.levelResult);
    m_Manager->IntegrateAllThreadedObjects();
    for (const int id : ids) {
      if (c.levelResult == 1) {
        EXPECT_EQ(id, 0);
      } else {
        EXPECT_GT(id, c.highest);
        EXPECT_LE(id, Remapper::kHighestAllowedInstanceID);
        EXPECT_NE(Link(id), nullptr);
      }
    }
    // Later ids never wrap: none is handed out, and the one report says why.
    for (int pathID = 1; pathID <= 3; ++pathID) {
      const int later = m_Manager->GetInstanceIDFromPathAndPathID(other, pathID);
      EXPECT_GE(later, 0);
      EXPECT_LE(later, Remapper::kHighestAllowedInstanceID);
      if (pathID == 1) {
        EXPECT_EQ(later != 0, c.roomAfterLevel);
      }
    }
    EXPECT_LE(m_Manager->GetRemapper().GetHighestInstanceID(), Remapper::kHighestAllowedInstanceID);
    EXPECT_EQ(console.Count("The instance ids are used up"), 1);
  }
}
