/*
 * Exercises a job scheduler in which callers open a group with BeginGroup, hand it jobs with
 * SubmitJob and block in WaitForGroup until every accepted job of that group has run. Each test
 * builds its own scheduler except the last, which checks the global one from CreateJobScheduler.
 * The fixture routes console output into a string, so reports about bad group ids and exhausted
 * groups can be matched word for word. Blocker jobs park the only worker on a semaphore, so the
 * tests decide which jobs stay queued and which thread ends up running them.
 */
#include "Runtime/Threads/JobScheduler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/Threads/ProcessorCount.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

namespace {

// Collects every console write made during a test. SetUp clears it, so each test sees only its own
// reports.
std::string gReports;
void CaptureReports(const char* text) { gReports += text; }

// Swaps in CaptureReports for the length of each test and restores the previous sink afterwards,
// so these reports do not spill into other suites' output.
class JobSchedulerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gReports.clear();
    m_Previous = SetConsoleSink(&CaptureReports);
  }
  void TearDown() override { SetConsoleSink(m_Previous); }
  // This is a substring match, so other output may come before or after the report.
  bool Reported(const char* message) const { return gReports.find(message) != std::string::npos; }

 private:
  ConsoleSink m_Previous = nullptr;
};

// Carries an integer in the pointer argument and returns its square the same way, so 7 gives 49.
// No memory is dereferenced.
void* Square(void* data) {
  const intptr_t n = reinterpret_cast<intptr_t>(data);
  return reinterpret_cast<void*>(n * n);
}

struct Record {
  int input = 0;
  int output = 0;  // written by the job, read after the wait without atomics
  // Holds the thread that executed the job; tests compare it with the caller using pthread_equal.
  ThreadID ranOn{};
};

// Returns its own argument so the test can check that the result slot received the job's return
// value.
void* Fill(void* data) {
  Record* r = static_cast<Record*>(data);
  r->output = r->input * 3;
  r->ranOn = Thread::GetCurrentThreadID();
  return data;
}

TEST_F(JobSchedulerTest, WithoutWorkersJobsRunAtOnceOnTheCaller) {
  // One processor gives 0 workers; a failed processor query (count 0) gives -1.
  for (const int workers : {0, -1}) {
    SCOPED_TRACE(workers);
    JobScheduler scheduler(workers, 4, -1);
    const int group = scheduler.BeginGroup();
    // The first group handed out is id 0.
    ASSERT_EQ(group, 0);
    Record record;
    record.input = 5;
    void* result = nullptr;
    // The output is already 15 when SubmitJob returns, which shows the job ran inside the call on
    // this thread.
    EXPECT_TRUE(scheduler.SubmitJob(group, &Fill, &record, &result));
    EXPECT_EQ(record.output, 15);
    EXPECT_EQ(result, &record);
    EXPECT_TRUE(pthread_equal(record.ranOn, Thread::GetCurrentThreadID()));
    // The group id is not examined without workers.
    EXPECT_TRUE(scheduler.SubmitJob(-1, &Square, reinterpret_cast<void*>(7), &result));
    EXPECT_EQ(reinterpret_cast<intptr_t>(result), 49);
    scheduler.WaitForGroup(group);
    EXPECT_EQ(scheduler.BeginGroup(), 0) << "waiting frees the group";
    // Even the submission to group -1 produces no report when there are no workers.
    EXPECT_EQ(gReports, "");
  }
}

TEST_F(JobSchedulerTest, AFifthOpenGroupIsRefused) {
  JobScheduler scheduler(1, 4, -1);
  // This scheduler hands out ids 0 to 3. The fifth BeginGroup returns -1 and logs that the groups
  // are exhausted.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(scheduler.BeginGroup(), i);
  EXPECT_EQ(scheduler.BeginGroup(), -1);
  EXPECT_TRUE(Reported("JobScheduler: too many job groups\n \n(Filename: Runtime/Threads/JobScheduler Line: 205)"))
      << gReports;
  // A group that never received jobs is released by the wait at once. Id 2 is then the only free
  // slot, so it is reused.
  scheduler.WaitForGroup(2);  // a group with no jobs is free again at once
  EXPECT_EQ(scheduler.BeginGroup(), 2);
}

TEST_F(JobSchedulerTest, InvalidGroupIdsAreReported) {
  JobScheduler scheduler(1, 4, -1);
  // Neither -1 nor 4 is in the range 0 to 3, so each submission returns false and logs a report.
  EXPECT_FALSE(scheduler.SubmitJob(-1, &Square, nullptr, nullptr));
  EXPECT_FALSE(scheduler.SubmitJob(4, &Square, nullptr, nullptr));
  scheduler.WaitForGroup(-1);
  size_t count = 0;
  // Restarts the search one character past each hit, counting every occurrence.
  for (size_t at = gReports.find("Invalid job group ID"); at != std::string::npos;
       at = gReports.find("Invalid job group ID", at + 1))
    ++count;
  EXPECT_EQ(count, 3u) << gReports;
  // Two submissions, then the wait: each with its own line.
  const std::string invalid = "Invalid job group ID\n \n(Filename: Runtime/Threads/JobScheduler Line: ";
  // The two refused submissions report from one place in the scheduler and the wait from another,
  // so the last location differs. The match stops before the final report's blank-line separator.
  const std::string expected = invalid + "166)\n\n" + invalid + "166)\n\n" + invalid + "213)";
  EXPECT_TRUE(Reported(expected.c_str())) << gReports;
}

TEST_F(JobSchedulerTest, EveryResultIsVisibleAfterWaitForGroup) {
  // Uses at least two workers even on small machines, so jobs really run alongside the submitting
  // thread.
  const int workers = GetProcessorCount() > 2 ? GetProcessorCount() - 1 : 2;
  JobScheduler scheduler(workers, 4, -1);
  constexpr int kJobs = 1000;
  std::vector<Record> records(kJobs);
  std::vector<void*> results(kJobs, nullptr);
  const int group = scheduler.BeginGroup();
  for (int i = 0; i < kJobs; ++i) {
    records[i].input = i;
    // Every fourth job drops its result.
    ASSERT_TRUE(scheduler.SubmitJob(group, &Fill, &records[i], i % 4 == 0 ? nullptr : &results[i]));
  }
  // The plain, non-atomic reads below must see every job's writes, so WaitForGroup has to
  // synchronise with the workers.
  scheduler.WaitForGroup(group);
  for (int i = 0; i < kJobs; ++i) {
    ASSERT_EQ(records[i].output, i * 3) << i;
    ASSERT_EQ(results[i], i % 4 == 0 ? nullptr : &records[i]) << i;
  }
  EXPECT_EQ(gReports, "");
}

// One job parks the only worker until released, so the tests below control
// what stays in the queue.
struct Blocker {
  Semaphore started;
  Semaphore release;
};

// Signals that a worker has taken the job, then holds that worker until release is signalled.
void* Block(void* data) {
  Blocker* b = static_cast<Blocker*>(data);
  b->started.Signal();
  b->release.WaitForSignal();
  return nullptr;
}

TEST_F(JobSchedulerTest, TheWaitingThreadRunsQueuedJobsItself) {
  JobScheduler scheduler(1, 4, -1);
  Blocker blocker;
  const int parked = scheduler.BeginGroup();
  ASSERT_TRUE(scheduler.SubmitJob(parked, &Block, &blocker, nullptr));
  // From here on the only worker is stuck in Block, so every later submission stays in the queue.
  blocker.started.WaitForSignal();

  const int group = scheduler.BeginGroup();
  Record records[5];
  for (Record& r : records) ASSERT_TRUE(scheduler.SubmitJob(group, &Fill, &r, nullptr));
  scheduler.WaitForGroup(group);  // the worker is busy: only this thread can run them
  // Every record ran on the waiting thread, so WaitForGroup runs its group's queued jobs itself
  // rather than only sleeping.
  for (Record& r : records) EXPECT_TRUE(pthread_equal(r.ranOn, Thread::GetCurrentThreadID()));

  blocker.release.Signal();
  // Frees the worker and waits for the parked group, so no job is still running when the test
  // ends.
  scheduler.WaitForGroup(parked);
}

TEST_F(JobSchedulerTest, AJobThatCannotBeQueuedIsNotWaitedFor) {
  // Queue room for one job: with the worker parked, the second job fills it
  // and the third cannot be pushed.
  JobScheduler scheduler(1, 4, -1, 1);
  Blocker blocker;
  const int group = scheduler.BeginGroup();
  ASSERT_TRUE(scheduler.SubmitJob(group, &Block, &blocker, nullptr));
  blocker.started.WaitForSignal();
  Record queued, refused;
  queued.input = 4;
  refused.input = 5;
  ASSERT_TRUE(scheduler.SubmitJob(group, &Fill, &queued, nullptr));
  // The single queue slot is taken, so SubmitJob refuses the job and returns false.
  EXPECT_FALSE(scheduler.SubmitJob(group, &Fill, &refused, nullptr));
  blocker.release.Signal();

  // Watchdog: a refused job still counted as submitted would make the wait spin for ever.
  std::atomic<bool> done{false};
  Thread watchdog;
  // Polls the flag about 5000 times, one millisecond apart. If the wait still has not finished, it
  // ends the whole process, so a hang fails instead of stalling the run.
  watchdog.Run([](void* flag) -> void* {
    for (int i = 0; i < 5000 && !static_cast<std::atomic<bool>*>(flag)->load(); ++i) Thread::Sleep(0.001);
    if (!static_cast<std::atomic<bool>*>(flag)->load()) {
      std::fputs("WaitForGroup did not return: a refused job was counted\n", stderr);
      std::_Exit(1);
    }
    return nullptr;
  }, &done);
  scheduler.WaitForGroup(group);
  done.store(true);
  watchdog.WaitForExit(false);

  EXPECT_EQ(queued.output, 12) << "the queued job ran before the wait returned";
  EXPECT_EQ(refused.output, 0) << "the refused job never runs";
}

TEST_F(JobSchedulerTest, GlobalSchedulerUsesOneWorkerFewerThanProcessors) {
  // No global scheduler exists before CreateJobScheduler, and DestroyJobScheduler must return the
  // getter to null.
  EXPECT_EQ(GetJobScheduler(), nullptr);
  CreateJobScheduler();
  ASSERT_NE(GetJobScheduler(), nullptr);
  EXPECT_EQ(GetJobScheduler()->GetWorkerCount(), GetProcessorCount() - 1);
  JobScheduler& scheduler = *GetJobScheduler();
  int groups = 0;
  while (scheduler.BeginGroup() >= 0) ++groups;
  EXPECT_EQ(groups, 4);
  DestroyJobScheduler();
  EXPECT_EQ(GetJobScheduler(), nullptr);
}

}  // namespace
