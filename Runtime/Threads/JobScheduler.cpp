/*
 * Runs jobs on worker threads that pop them from one shared ring queue, tracking them in a fixed
 * set of groups whose submitted and completed counts, kept under each group's mutex, tell
 * WaitForGroup when a group is done. Callers take a group with BeginGroup, submit into it and
 * release it with WaitForGroup. A job with a null function is a stop request; destruction queues
 * one per worker. With no workers SubmitJob runs each job on the calling thread.
 */
#include "Runtime/Threads/JobScheduler.h"

#include <sched.h>

#include "Runtime/Threads/ProcessorCount.h"
#include "Runtime/Utilities/LogAssert.h"

struct JobScheduler::Group {
  Mutex mutex;
  int submitted = 0;
  int completed = 0;
  bool free = true;
};

namespace {
JobScheduler* gJobScheduler = nullptr;
constexpr int kGlobalGroupCount = 4;

// The engine's fixed source name and line for each report.
void ReportJobSchedulerError(const char* message, int line) {
  ReportLogMessage(message, 0, "Runtime/Threads/JobScheduler", line, kError);
}
}  // namespace

// Negative group counts become 0; with zero or fewer workers no threads or queue exist. Worker i
// is given processor firstProcessor + i, or -1 when firstProcessor is negative.
JobScheduler::JobScheduler(int workers, int groups, int firstProcessor, size_t queueCapacity)
    : m_Groups(new Group[groups > 0 ? groups : 0]), m_GroupCount(groups > 0 ? groups : 0), m_WorkerCount(workers) {
  if (m_WorkerCount <= 0) return;
  m_Threads = new Thread[m_WorkerCount];
  m_Queue = new BlockingRingQueue(sizeof(Job), queueCapacity);
  for (int i = 0; i < m_WorkerCount; ++i)
    m_Threads[i].Run(&JobScheduler::WorkerLoop, this, 0, firstProcessor < 0 ? -1 : firstProcessor + i);
}

JobScheduler::~JobScheduler() {
  if (m_WorkerCount > 0) {
    const Job stop = {nullptr, nullptr, nullptr, m_GroupCount > 0 ? &m_Groups[0] : nullptr};
    for (int i = 0; i < m_WorkerCount; ++i) m_Queue->Push(&stop, true);
    while (m_Queue->GetCount() > 0) Thread::Sleep(0.001);
    for (int i = 0; i < m_WorkerCount; ++i) m_Threads[i].WaitForExit(true);
    delete[] m_Threads;
    delete m_Queue;
  }
  delete[] m_Groups;
}

int JobScheduler::BeginGroup() {
  for (int i = 0; i < m_GroupCount; ++i) {
    Group& group = m_Groups[i];
    Mutex::AutoLock lock(group.mutex);
    if (group.free) {
      group.submitted = 0;
      group.completed = 0;
      group.free = false;
      return i;
    }
  }
  ReportJobSchedulerError("JobScheduler: too many job groups", 205);
  return -1;
}

bool JobScheduler::SubmitJob(int groupID, JobFunction function, void* data, void** result) {
  if (m_WorkerCount <= 0) {
    void* value = function(data);
    if (result) *result = value;
    return true;
  }
  // The unsigned compare also rejects negative IDs such as the -1 of a failed BeginGroup.
  if (static_cast<unsigned>(groupID) >= static_cast<unsigned>(m_GroupCount)) {
    ReportJobSchedulerError("Invalid job group ID", 166);
    return false;
  }
  Group& group = m_Groups[groupID];
  // Only real jobs count toward the group; a null function is queued as a stop request.
  if (function) {
    Mutex::AutoLock lock(group.mutex);
    ++group.submitted;
  }
  const Job job = {function, data, result, &group};
  // Never blocks: a full bounded queue makes the submission fail.
  if (m_Queue->Push(&job, false)) return true;
  // A job that never runs must not be waited for.
  if (function) {
    Mutex::AutoLock lock(group.mutex);
    --group.submitted;
  }
  return false;
}

bool JobScheduler::ProcessOneJob(bool blocking) {
  Job job;
  if (!m_Queue->Pop(&job, blocking)) return false;
  if (!job.function) {
    // Stop requests belong to the workers; a helping thread hands it back.
    if (!blocking) m_Queue->Push(&job, true);
    return false;
  }
  void* value = job.function(job.data);
  // The result is published by the group mutex: whoever sees the completed
  // count rise under it also sees the result.
  if (job.result) *job.result = value;
  if (job.group) {
    Mutex::AutoLock lock(job.group->mutex);
    ++job.group->completed;
  }
  return true;
}

void* JobScheduler::WorkerLoop(void* scheduler) {
  JobScheduler* self = static_cast<JobScheduler*>(scheduler);
  // A blocking pop only returns with a job, so the loop ends only at a stop request.
  while (self->ProcessOneJob(true)) {
  }
  return nullptr;
}

void JobScheduler::WaitForGroup(int groupID) {
  if (static_cast<unsigned>(groupID) >= static_cast<unsigned>(m_GroupCount)) {
    ReportJobSchedulerError("Invalid job group ID", 213);
    return;
  }
  Group& group = m_Groups[groupID];
  if (m_WorkerCount > 0) {
    // Helps by running queued jobs of any group until the queue is empty.
    while (ProcessOneJob(false)) {
    }
    int submitted;
    {
      Mutex::AutoLock lock(group.mutex);
      submitted = group.submitted;
    }
    // The rest is already running on workers: spin, letting them have the processor.
    for (;;) {
      {
        Mutex::AutoLock lock(group.mutex);
        // Compared with the count read once above, so jobs submitted later are not waited for.
        if (group.completed >= submitted) break;
      }
      sched_yield();
    }
  }
  Mutex::AutoLock lock(group.mutex);
  group.free = true;
}

// One processor is left to the calling thread; a single-processor machine gets no workers and runs
// jobs inline.
void CreateJobScheduler() { gJobScheduler = new JobScheduler(GetProcessorCount() - 1, kGlobalGroupCount, -1); }

JobScheduler* GetJobScheduler() { return gJobScheduler; }

void DestroyJobScheduler() {
  delete gJobScheduler;
  gJobScheduler = nullptr;
}
