#pragma once
// PreloadManager: a queue of background operations (levels, their shared
// assets, unloading unused assets) and one loading thread that performs them
// one at a time, highest priority first (equal priorities in queue order).
// Once a frame the main thread integrates what the thread read, runs the
// operation's main-thread step while the thread waits at the semaphore, and
// completes finished operations (their coroutines, the queue's reference).
//
// Locks: the queue mutex guards the queue, the completed list and the
// running operation; the loading mutex is held by the thread for the whole
// of one operation. The main thread never waits for either while holding the
// queue mutex.
#include <atomic>
#include <memory>
#include <vector>

#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"

class PreloadManagerOperation : public AsyncOperation {
 public:
  bool IsDone() override { return m_Done.load(std::memory_order_acquire); }
  float GetProgress() override { return m_Progress.load(std::memory_order_acquire); }
  int GetPriority() override { return m_Priority.load(std::memory_order_relaxed); }
  void SetPriority(int priority) override { m_Priority.store(priority, std::memory_order_relaxed); }

  // Loading thread.
  virtual void Perform() = 0;
  // Main thread, while the loading thread waits; only when
  // HasIntegrateMainThread.
  virtual void IntegrateMainThread() {}
  virtual bool HasIntegrateMainThread() { return false; }
  // Makes the next frame wait until every operation has finished.
  virtual bool MustCompleteNextFrame() { return false; }

 protected:
  void SetProgress(float progress) { m_Progress.store(progress, std::memory_order_release); }
  void SetDone() { m_Done.store(true, std::memory_order_release); }

 private:
  std::atomic<int> m_Priority{0};
  std::atomic<bool> m_Done{false};
  std::atomic<float> m_Progress{0.0f};
};

class PreloadManager {
 public:
  PreloadManager();
  // Stops the thread and drops what is still queued.
  ~PreloadManager();
  PreloadManager(const PreloadManager&) = delete;
  PreloadManager& operator=(const PreloadManager&) = delete;

  // Retains the operation and queues it. Any thread.
  void AddToQueue(PreloadManagerOperation* operation);
  // The frame step of the player loop: waits for everything when a queued or
  // running operation must complete next frame, else one UpdatePreloading.
  void Update();
  // One main-thread step: starts the thread when work is queued, uploads
  // textures, integrates within the priority's budget, runs a waiting
  // operation's main-thread step and completes finished operations.
  void UpdatePreloading();
  // Blocks the main thread until nothing is queued or running.
  void WaitForAllOperations();
  bool IsLoadingOrQueued();
  // Ends the loading thread; queued operations are released uncompleted.
  void Stop();
  // Deterministic hand-over: each frame step waits for the loading thread to
  // finish everything queued before it and completes it in the same step,
  // so the frame at which a load completes depends only on the sequence of
  // frames, never on wall time or thread timing (fixed-rate replays).
  void SetDeterministic(bool deterministic) { m_Deterministic = deterministic; }
  bool IsDeterministic() const { return m_Deterministic; }

  void SetThreadPriority(int level) { m_Thread.SetPriority(level); }
  int GetThreadPriority() const { return m_Thread.GetPriority(); }
  // Milliseconds of integration per frame for a priority level.
  static int IntegrationBudgetMilliseconds(int level);

 private:
  static void* RunThread(void* self);
  void Run();
  // The next operation (highest priority, first queued); the caller holds
  // the queue mutex and the queue is not empty.
  size_t ChooseNext() const;
  void CompleteFinished();

  Thread m_Thread;
  Semaphore m_IntegrationSemaphore;
  Mutex m_QueueMutex;
  Mutex m_LoadingMutex;
  std::vector<PreloadManagerOperation*> m_Queue;      // m_QueueMutex
  std::vector<PreloadManagerOperation*> m_Completed;  // m_QueueMutex
  PreloadManagerOperation* m_Running = nullptr;       // m_QueueMutex
  std::atomic<PreloadManagerOperation*> m_WaitingForIntegration{nullptr};
  // Asked before the join, so the thread ends while the main thread still
  // serves its main-thread step.
  std::atomic<bool> m_QuitRequested{false};
  bool m_Deterministic = false;  // main thread
};

// Created on the first call; main thread. A manager made later takes the
// deterministic mode last set here.
PreloadManager& GetPreloadManager();
void SetPreloadManagerDeterministic(bool deterministic);
// Stop when the manager exists.
void StopPreloadManager();
// Stops, destroys and forgets the manager when it exists (shutdown).
void ReleasePreloadManager();
