// The preload manager: operations run on the loading thread in priority
// order, their main-thread step runs while the thread waits, an operation
// that must complete next frame makes the frame wait without deadlock, and
// the queue's reference keeps an operation alive after its caller let go.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/TextAsset.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Tests/Persistent/PersistentTestEnvironment.h"

namespace {

// Records what the operations did, shared between the loading thread and the main thread.
struct Journal {
  Mutex mutex;
  std::string performed;  // operation names in the order performed
  // Operation names in the order their main-thread step ran.
  std::string integrated;
  // Destructor calls, showing when the last reference went.
  int deleted = 0;
  int completions = 0;
  int cleanups = 0;

  // Perform appends from the loading thread and IntegrateMainThread from the main thread, so both
  // strings are changed under the mutex.
  void Append(std::string& to, char name) {
    Mutex::AutoLock lock(mutex);
    to += name;
  }
};

// Without a main-thread step Perform finishes the operation; with one, Perform stops at progress
// 0.9 and IntegrateMainThread finishes it on the main thread.
class RecordingOperation : public PreloadManagerOperation {
 public:
  RecordingOperation(Journal& journal, char name, bool mainThreadStep, bool mustComplete = false)
      : m_Journal(journal), m_Name(name), m_MainThreadStep(mainThreadStep), m_MustComplete(mustComplete) {}

  void Perform() override {
    // Long enough that the main thread is seen waiting for it.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    m_Journal.Append(m_Journal.performed, m_Name);
    if (!m_MainThreadStep) {
      SetProgress(1.0f);
      SetDone();
    } else {
      // Not done yet: the manager must call IntegrateMainThread before the operation counts as
      // done.
      SetProgress(0.9f);
    }
  }
  void IntegrateMainThread() override {
    EXPECT_TRUE(Thread::IsMainThread());
    m_Journal.Append(m_Journal.integrated, m_Name);
    SetProgress(1.0f);
    SetDone();
  }
  bool HasIntegrateMainThread() override { return m_MainThreadStep; }
  bool MustCompleteNextFrame() override { return m_MustComplete; }

 protected:
  // Protected, so an operation goes only through Release when its last reference drops.
  ~RecordingOperation() override { ++m_Journal.deleted; }

 private:
  Journal& m_Journal;
  const char m_Name;
  const bool m_MainThreadStep;
  const bool m_MustComplete;
};

// Called on completion when the behaviour still exists; the object argument is ignored.
void CountCompletion(Object*, void* journal) { ++static_cast<Journal*>(journal)->completions; }
// Called whenever the coroutine callback is disposed of, completed or not.
void CountCleanup(void* journal) { ++static_cast<Journal*>(journal)->cleanups; }

class PreloadManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsurePersistentTestClassesRegistered();
    m_Manager.reset(new PathNamePersistentManager(2));
  }
  void TearDown() override {
    // Each test ends by dropping the preload manager, so GetPreloadManager in the next test makes
    // a new one.
    ReleasePreloadManager();
    DeleteAllObjects();
    m_Manager.reset();
  }

  std::unique_ptr<PathNamePersistentManager> m_Manager;
};

}  // namespace

// Queued as a, b, c with c at priority 5: c runs first, then a and b in queue order, giving "cab".
TEST_F(PreloadManagerTest, OperationsRunByPriorityThenInQueueOrder) {
  Journal journal;
  RecordingOperation* first = new RecordingOperation(journal, 'a', false);
  RecordingOperation* second = new RecordingOperation(journal, 'b', true);
  RecordingOperation* urgent = new RecordingOperation(journal, 'c', false);
  urgent->SetPriority(5);
  // Each operation starts with its caller's reference; queueing adds the queue's.
  for (RecordingOperation* operation : {first, second, urgent}) GetPreloadManager().AddToQueue(operation);
  EXPECT_TRUE(GetPreloadManager().IsLoadingOrQueued());
  RunFramesUntilDone(*first);
  // b is done only once a frame has run its main-thread step.
  RunFramesUntilDone(*second);
  EXPECT_EQ(journal.performed, "cab");
  EXPECT_EQ(journal.integrated, "b");
  EXPECT_FLOAT_EQ(second->GetProgress(), 1.0f);
  // Completing lets the queue's references go; the callers' remain.
  for (RecordingOperation* operation : {first, second, urgent}) RunFramesUntilCompleted(*operation);
  EXPECT_FALSE(GetPreloadManager().IsLoadingOrQueued());
  // These are the last references, so each Release deletes its operation.
  for (RecordingOperation* operation : {first, second, urgent}) operation->Release();
  EXPECT_EQ(journal.deleted, 3);
}

// The watchdog aborts after 200 sleeps of 50 ms, about ten seconds.
TEST_F(PreloadManagerTest, AnOperationThatMustCompleteNextFrameMakesTheFrameWaitWithoutDeadlock) {
  Journal journal;
  std::atomic<bool> returned{false};
  // A deadlock would hang the test: end it with a message instead.
  std::thread watchdog([&returned] {
    for (int i = 0; i < 200 && !returned; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!returned) {
      fprintf(stderr, "PreloadManager::Update did not return: deadlock\n");
      std::abort();
    }
  });
  RecordingOperation* background = new RecordingOperation(journal, 'a', true);
  RecordingOperation* now = new RecordingOperation(journal, 'b', true, true);
  GetPreloadManager().AddToQueue(background);
  GetPreloadManager().AddToQueue(now);
  // One Update that waits for b, queued behind a: both are performed and both main-thread steps
  // run inside this call, giving "ab" twice.
  GetPreloadManager().Update();
  returned = true;
  watchdog.join();
  EXPECT_TRUE(background->IsDone());
  EXPECT_TRUE(now->IsDone());
  EXPECT_EQ(journal.performed, "ab");
  EXPECT_EQ(journal.integrated, "ab");
  EXPECT_FALSE(GetPreloadManager().IsLoadingOrQueued());
  // What the thread finished after the wait's last step completes next frame.
  GetPreloadManager().Update();
  EXPECT_EQ(background->GetReferenceCount(), 1);
  EXPECT_EQ(now->GetReferenceCount(), 1);
  background->Release();
  now->Release();
  EXPECT_EQ(journal.deleted, 2);
}

TEST_F(PreloadManagerTest, AnOperationReleasedEarlyStillRunsAndGoesWithTheQueuesReference) {
  Journal journal;
  Object* behaviour = Object::CreateInstance(ClassID(TextAsset));
  RecordingOperation* operation = new RecordingOperation(journal, 'a', true);
  operation->SetCoroutineCallback(&CountCompletion, behaviour, &journal, &CountCleanup);
  GetPreloadManager().AddToQueue(operation);
  // Two references: the caller's and the queue's.
  EXPECT_EQ(operation->GetReferenceCount(), 2);
  // From here the queue holds the only reference, so the loop below ends when the queue lets go.
  operation->Release();
  for (int frame = 0; frame < 1000 && journal.deleted == 0; ++frame) {
    GetPreloadManager().Update();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(journal.performed, "a");
  EXPECT_EQ(journal.integrated, "a");
  EXPECT_EQ(journal.deleted, 1);
  // The behaviour still exists, so completion and cleanup each run once.
  EXPECT_EQ(journal.completions, 1);
  EXPECT_EQ(journal.cleanups, 1);
  DestroySingleObject(behaviour);
}

TEST_F(PreloadManagerTest, CoroutinesOfGoneBehavioursAndOfStoppedOperationsAreOnlyCleanedUp) {
  Journal journal;
  Object* behaviour = Object::CreateInstance(ClassID(TextAsset));
  RecordingOperation* orphaned = new RecordingOperation(journal, 'a', false);
  orphaned->SetCoroutineCallback(&CountCompletion, behaviour, &journal, &CountCleanup);
  // The behaviour is gone before queueing: the operation still runs, but only cleanup is called.
  DestroySingleObject(behaviour);
  GetPreloadManager().AddToQueue(orphaned);
  RunFramesUntilCompleted(*orphaned);
  EXPECT_EQ(journal.completions, 0);
  EXPECT_EQ(journal.cleanups, 1);

  // Queued when the manager stops: released without completing.
  RecordingOperation* stopped = new RecordingOperation(journal, 'b', false);
  RecordingOperation* blocker = new RecordingOperation(journal, 'c', true);
  // No behaviour at all: only cleanup can be called.
  stopped->SetCoroutineCallback(&CountCompletion, nullptr, &journal, &CountCleanup);
  GetPreloadManager().AddToQueue(blocker);
  GetPreloadManager().AddToQueue(stopped);
  // The thread starts and performs the blocker, which then waits for its
  // main-thread step: only Stop serves it.
  GetPreloadManager().Update();
  while (blocker->GetProgress() < 0.9f) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Stop finishes the blocker's main-thread step and drops the stopped operation unperformed,
  // calling its cleanup but not its completion.
  GetPreloadManager().Stop();
  EXPECT_TRUE(blocker->IsDone());
  EXPECT_FALSE(stopped->IsDone());
  // Only the caller's reference remains after Stop.
  EXPECT_EQ(stopped->GetReferenceCount(), 1);
  EXPECT_EQ(journal.cleanups, 2);
  EXPECT_EQ(journal.completions, 0);
  for (RecordingOperation* operation : {orphaned, stopped, blocker}) operation->Release();
  EXPECT_EQ(journal.deleted, 3);
}

TEST(PreloadManagerBudgetTest, BudgetFollowsTheThreadPriority) {
  // Pairs of thread priority and expected milliseconds; 3 and -1 give the same 4 as priority 1.
  const int expected[][2] = {{0, 2}, {1, 4}, {2, 10}, {4, 50}, {3, 4}, {-1, 4}};
  for (const auto& row : expected) EXPECT_EQ(PreloadManager::IntegrationBudgetMilliseconds(row[0]), row[1]);
}

TEST_F(PreloadManagerTest, DeterministicModeCompletesEverythingQueuedInTheNextFrameStep) {
  Journal journal;
  GetPreloadManager().SetDeterministic(true);
  // Two batches, so the mode also holds for work queued after an earlier frame step.
  for (int batch = 0; batch < 2; ++batch) {
    SCOPED_TRACE(batch);
    RecordingOperation* plain = new RecordingOperation(journal, 'a', false);
    RecordingOperation* stepped = new RecordingOperation(journal, 'b', true);
    GetPreloadManager().AddToQueue(plain);
    GetPreloadManager().AddToQueue(stepped);
    // However long the thread takes, one frame step hands both over and
    // completes them: the queue lets go of its references in that frame.
    GetPreloadManager().Update();
    EXPECT_TRUE(plain->IsDone());
    EXPECT_TRUE(stepped->IsDone());
    EXPECT_FALSE(GetPreloadManager().IsLoadingOrQueued());
    EXPECT_EQ(plain->GetReferenceCount(), 1);
    EXPECT_EQ(stepped->GetReferenceCount(), 1);
    plain->Release();
    stepped->Release();
  }
  // Each batch performs a then b, and only b has a main-thread step.
  EXPECT_EQ(journal.performed, "abab");
  EXPECT_EQ(journal.integrated, "bb");
  EXPECT_EQ(journal.deleted, 4);
  // A frame step with nothing queued waits for nothing.
  GetPreloadManager().Update();
  EXPECT_FALSE(GetPreloadManager().IsLoadingOrQueued());
}

TEST_F(PreloadManagerTest, TheDeterministicSettingCarriesOverToAManagerMadeLater) {
  // Set before a manager exists; the manager made by GetPreloadManager below picks it up.
  SetPreloadManagerDeterministic(true);
  ReleasePreloadManager();
  EXPECT_TRUE(GetPreloadManager().IsDeterministic());
  SetPreloadManagerDeterministic(false);
  EXPECT_FALSE(GetPreloadManager().IsDeterministic());
  ReleasePreloadManager();
  EXPECT_FALSE(GetPreloadManager().IsDeterministic());
}
