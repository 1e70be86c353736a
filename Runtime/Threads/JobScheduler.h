#pragma once
// Runs independent jobs on worker threads and lets the submitter wait for a
// group of them. Without workers every job runs at once on the submitting
// thread. Job functions must not wait for groups (they would spin for ever).
#include <cstddef>

#include "Runtime/Threads/BlockingRingQueue.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"

class JobScheduler {
 public:
  typedef void* (*JobFunction)(void* userData);

  // workers <= 0 runs every job inline. Worker i gets processor hint
  // firstProcessor + i, or -1 when firstProcessor is negative. queueCapacity
  // 0 (the engine's choice) makes the job queue unbounded.
  JobScheduler(int workers, int groups, int firstProcessor, size_t queueCapacity = 0);
  // Stops the workers once the queue has drained and joins them.
  ~JobScheduler();
  JobScheduler(const JobScheduler&) = delete;
  JobScheduler& operator=(const JobScheduler&) = delete;

  // The lowest free group id, or -1 (reported) when all are in use.
  int BeginGroup();
  // Queues function(data); its result goes to *result unless result is null.
  // Returns false, with nothing counted against the group, when the group id
  // is invalid or the job cannot be queued.
  bool SubmitJob(int group, JobFunction function, void* data, void** result);
  // Runs queued jobs on the calling thread, waits until every job submitted
  // to the group has completed and frees the group; an invalid id is reported.
  void WaitForGroup(int group);

  int GetWorkerCount() const { return m_WorkerCount; }

 private:
  struct Group;
  struct Job {
    JobFunction function;  // null: stop request
    void* data;
    void** result;
    Group* group;
  };

  static void* WorkerLoop(void* scheduler);
  bool ProcessOneJob(bool blocking);

  BlockingRingQueue* m_Queue = nullptr;  // owned; null without workers
  Group* m_Groups = nullptr;             // owned
  int m_GroupCount = 0;
  int m_WorkerCount = 0;
  Thread* m_Threads = nullptr;  // owned; null without workers
};

// Creates the global scheduler: one worker fewer than the processors, 4 groups.
void CreateJobScheduler();
// The global scheduler; null before creation and after destruction.
JobScheduler* GetJobScheduler();
void DestroyJobScheduler();
