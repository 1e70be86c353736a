/*
 * Tests the thread wrapper and its companions: start, join and quit signalling, priority levels as
 * the started thread sees them, sleep intervals, main-thread detection, the recursive mutex,
 * per-thread values, the counting semaphore and the processor count. The fixture routes console
 * reports into gReports so a test can assert that nothing was reported. OnOtherThread runs a
 * closure on a new thread and joins it before returning. The priority tests pass Semaphores back
 * and forth so the worker reads its own priority only after the main thread has changed it.
 */
#include "Runtime/Threads/Thread.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <string>

#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/ProcessorCount.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/ThreadSpecificValue.h"
#include "Runtime/Utilities/LogAssert.h"

namespace {

std::string gReports;
void CaptureReports(const char* text) { gReports += text; }

// Captures console reports made on the test's own thread.
class ThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gReports.clear();
    // The previous sink is kept so TearDown can restore it for later tests.
    m_Previous = SetConsoleSink(&CaptureReports);
  }
  void TearDown() override { SetConsoleSink(m_Previous); }

 private:
  ConsoleSink m_Previous = nullptr;
};

// Runs fn on a fresh thread and joins it.
template <class F>
void OnOtherThread(F fn) {
  Thread thread;
  // fn is passed by address. It stays valid because WaitForExit joins before this frame ends.
  thread.Run([](void* f) -> void* {
    (*static_cast<F*>(f))();
    return nullptr;
  }, &fn);
  thread.WaitForExit(false);
}

TEST_F(ThreadTest, RunPassesUserDataAndJoinClearsRunning) {
  int value = 0;
  Thread thread;
  EXPECT_FALSE(thread.IsRunning());
  thread.Run([](void* data) -> void* {
    *static_cast<int*>(data) = 42;
    return nullptr;
  }, &value, 256 * 1024);
  thread.WaitForExit(false);
  EXPECT_FALSE(thread.IsRunning());
  EXPECT_EQ(value, 42);
  EXPECT_EQ(gReports, "");
}

// An entry that returns at once may be gone before Run reads its priority:
// that is no failure to report, whatever the kernel answers.
TEST_F(ThreadTest, AThreadThatEndsAtOnceIsNotReportedAsAFailure) {
  // Many short-lived threads make it likely that the entry returns before Run reads the priority
  // at least once.
  for (int i = 0; i < 3000; ++i) {
    Thread thread;
    thread.Run([](void*) -> void* { return nullptr; }, nullptr);
    thread.WaitForExit(false);
  }
  EXPECT_EQ(gReports, "");
}

TEST_F(ThreadTest, WaitForExitSignalsQuitToAPollingEntry) {
  Thread thread;
  thread.Run([](void* self) -> void* {
    while (!static_cast<Thread*>(self)->IsQuitSignaled()) Thread::Sleep(0.001);
    return nullptr;
  }, &thread);
  EXPECT_TRUE(thread.IsRunning());
  // True sets the quit flag that the entry polls, then joins. With false, this loop would never
  // end. The flag stays set afterwards.
  thread.WaitForExit(true);
  EXPECT_FALSE(thread.IsRunning());
  EXPECT_TRUE(thread.IsQuitSignaled());
  EXPECT_EQ(gReports, "");
}

TEST_F(ThreadTest, WaitForExitOnARecordThatNeverRanDoesNothing) {
  Thread thread;
  // A thread that was never started is not signalled, so the quit flag stays clear.
  thread.WaitForExit(true);
  EXPECT_FALSE(thread.IsQuitSignaled());
  EXPECT_EQ(gReports, "");
}

int CurrentPriority(int* policy) {
  sched_param param;
  pthread_getschedparam(pthread_self(), policy, &param);
  return param.sched_priority;
}

TEST_F(ThreadTest, PriorityLevelsApplyBeforeAndAfterTheStart) {
  struct Steps {
    Semaphore go[2], done;
    int priority[2] = {-100, -100};
    int minimum = -200;
  } steps;
  int policy = 0;
  const int startPriority = CurrentPriority(&policy);  // new threads inherit it
  Thread thread;
  thread.SetPriority(Thread::kBelowNormalPriority);  // applied when the thread starts
  thread.Run([](void* data) -> void* {
    Steps* s = static_cast<Steps*>(data);
    int policy = 0;
    for (int i = 0; i < 2; ++i) {
      s->go[i].WaitForSignal();
      s->priority[i] = CurrentPriority(&policy);
      s->minimum = sched_get_priority_min(policy);
      s->done.Signal();
    }
    return nullptr;
  }, &steps);
  // Each go/done pair lets the worker sample its priority only after the main thread has set it.
  // The main thread continues only after the sample is taken.
  steps.go[0].Signal();
  steps.done.WaitForSignal();
  thread.SetPriority(3);  // not a level: the minimum
  // GetPriority returns the stored 3, not the minimum it maps to.
  EXPECT_EQ(thread.GetPriority(), 3);
  steps.go[1].Signal();
  steps.done.WaitForSignal();
  thread.WaitForExit(false);
  // Below normal lands halfway between the policy minimum and the inherited priority, with integer
  // division rounding toward the minimum. Under time-sharing, both are 0.
  EXPECT_EQ(steps.priority[0], steps.minimum + (startPriority - steps.minimum) / 2);
  EXPECT_EQ(steps.priority[1], steps.minimum);
  EXPECT_EQ(gReports, "");
}

// Under the default time-sharing policy every priority is 0 and the levels
// cannot be told apart; a round-robin policy gives them distinct values.
TEST_F(ThreadTest, PriorityLevelsMapOntoTheRealTimeRange) {
  int savedPolicy = 0;
  sched_param saved = {};
  pthread_getschedparam(pthread_self(), &savedPolicy, &saved);
  const int start = 11;  // odd, so that halving from the minimum differs from halving the start
  sched_param roundRobin = {};
  roundRobin.sched_priority = start;
  // The skip happens before any thread exists, so there is nothing to restore.
  if (pthread_setschedparam(pthread_self(), SCHED_RR, &roundRobin) != 0)
    GTEST_SKIP() << "not allowed to use SCHED_RR here";
  const int minimum = sched_get_priority_min(SCHED_RR);
  const int maximum = sched_get_priority_max(SCHED_RR);

  struct Steps {
    Semaphore go, done;
    std::atomic<bool> quit{false};
    int priority = -1;
  } steps;
  Thread thread;
  thread.SetPriority(Thread::kBelowNormalPriority);  // applied when the thread starts
  thread.Run([](void* data) -> void* {
    Steps* s = static_cast<Steps*>(data);
    for (;;) {
      s->go.WaitForSignal();
      if (s->quit.load()) return nullptr;
      int policy = 0;
      s->priority = CurrentPriority(&policy);
      s->done.Signal();
    }
  }, &steps);
  auto observed = [&steps] {
    steps.go.Signal();
    steps.done.WaitForSignal();
    return steps.priority;
  };
  // Halfway from the minimum to 11: with a minimum of 1, 1 + (11 - 1) / 2 = 6.
  EXPECT_EQ(observed(), minimum + (start - minimum) / 2);
  const struct {
    int level, expected;
  } cases[] = {{Thread::kHighPriority, maximum}, {Thread::kNormalPriority, start}, {3, minimum},
               {Thread::kHighPriority, maximum}, {Thread::kLowPriority, minimum}};
  // High maps to the policy maximum and normal back to the inherited 11. Low and the non-level 3
  // both map to the minimum. The second high shows that a level still applies after a non-level
  // value.
  for (const auto& c : cases) {
    thread.SetPriority(c.level);
    EXPECT_EQ(observed(), c.expected) << "level " << c.level;
  }
  // quit is set before the last signal, so the woken worker returns instead of sampling.
  steps.quit.store(true);
  steps.go.Signal();
  thread.WaitForExit(false);
  pthread_setschedparam(pthread_self(), savedPolicy, &saved);
  EXPECT_EQ(gReports, "");
}

TEST(ThreadSleep, SplitsIntoWholeSecondsAndMicrosecondNanoseconds) {
  const struct {
    double seconds;
    long sec;
    long nsec;
  } cases[] = {{0.2, 0, 200000000}, {1.5, 1, 500000000}, {0.0, 0, 0}, {2.25, 2, 250000000},
               {0.0000015, 0, 1000}, {0.99999999, 1, 0}};
  for (const auto& c : cases) {
    // 1.5 microseconds yields 1000 ns, and 0.99999999 s yields 1 s with nothing left. Only whole
    // microseconds reach tv_nsec, and a full million carries into the seconds.
    const timespec t = Thread::SleepInterval(c.seconds);
    EXPECT_EQ(t.tv_sec, c.sec) << c.seconds;
    EXPECT_EQ(t.tv_nsec, c.nsec) << c.seconds;
  }
}

TEST(ThreadMain, OnlyTheRecordedThreadIsMain) {
  // With the recorded id cleared, no thread counts as main until SetMainThread records the caller.
  Thread::mainThreadId = 0;
  EXPECT_FALSE(Thread::IsMainThread());
  Thread::SetMainThread();
  EXPECT_TRUE(Thread::IsMainThread());
  bool workerIsMain = true;
  OnOtherThread([&] { workerIsMain = Thread::IsMainThread(); });
  EXPECT_FALSE(workerIsMain);
}

TEST(MutexTest, IsRecursiveForTheHolderAndExclusiveForOthers) {
  Mutex mutex;
  mutex.Lock();
  EXPECT_TRUE(mutex.TryLock());
  // Seen from the holding thread, IsLocked is false. Another thread sees it as true.
  EXPECT_FALSE(mutex.IsLocked());
  bool otherTook = true, otherSeesLocked = false;
  OnOtherThread([&] {
    otherSeesLocked = mutex.IsLocked();
    otherTook = mutex.TryLock();
  });
  EXPECT_FALSE(otherTook);
  EXPECT_TRUE(otherSeesLocked);
  // The mutex was locked twice, so one Unlock leaves it held.
  mutex.Unlock();
  OnOtherThread([&] { otherTook = mutex.TryLock(); });
  EXPECT_FALSE(otherTook) << "still held once";
  mutex.Unlock();
  OnOtherThread([&] {
    otherTook = mutex.TryLock();
    if (otherTook) mutex.Unlock();
  });
  EXPECT_TRUE(otherTook);
}

TEST(ThreadSpecificValueTest, EachThreadSeesItsOwnValueAndNullUntilSet) {
  ThreadSpecificValue value;
  int here = 1, there = 2;
  EXPECT_EQ(value.GetValue(), nullptr);
  value.SetValue(&here);
  void* seenBefore = &here;
  void* seenAfter = nullptr;
  OnOtherThread([&] {
    seenBefore = value.GetValue();
    value.SetValue(&there);
    seenAfter = value.GetValue();
  });
  // A new thread starts with null, and its SetValue leaves the main thread's value untouched.
  EXPECT_EQ(seenBefore, nullptr);
  EXPECT_EQ(seenAfter, &there);
  EXPECT_EQ(value.GetValue(), &here);
}

TEST(SemaphoreTest, KeepsCountedSignalsAndWakesAWaiter) {
  Semaphore semaphore;
  semaphore.Signal();
  semaphore.Signal();
  semaphore.WaitForSignal();
  semaphore.WaitForSignal();  // both consumed without blocking

  std::atomic<bool> woke{false};
  Thread waiter;
  struct Args {
    Semaphore* semaphore;
    std::atomic<bool>* woke;
  } args{&semaphore, &woke};
  waiter.Run([](void* data) -> void* {
    Args* a = static_cast<Args*>(data);
    a->semaphore->WaitForSignal();
    a->woke->store(true);
    return nullptr;
  }, &args);
  // The pause gives the waiter time to block, so woke still being false shows the wait did not
  // return without a signal.
  Thread::Sleep(0.005);
  EXPECT_FALSE(woke.load());
  semaphore.Signal();
  waiter.WaitForExit(false);
  EXPECT_TRUE(woke.load());
}

TEST(ProcessorCountTest, CountsAtLeastOneProcessor) { EXPECT_GE(GetProcessorCount(), 1); }

}  // namespace
