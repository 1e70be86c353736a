/*
 * One lazily created manager owns a priority queue guarded by a mutex and a loading thread that
 * starts when work is queued. The thread performs each operation under the loading mutex and hands
 * any main-thread step over through an atomic pointer and a semaphore. It then moves the operation
 * to the completed list. Each frame the main thread integrates threaded objects within a budget,
 * runs the handed-over step, and finishes completed operations by invoking their coroutines and
 * releasing them. Deterministic mode, or any operation that must complete next frame, makes Update
 * block until all work is done.
 */
#include "Runtime/Misc/PreloadManager.h"

#include "Runtime/Misc/PreloadManagerHost.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/InstalledHost.h"

namespace {

std::unique_ptr<PreloadManager> gPreloadManager;
InstalledHost<PreloadManagerHost> gPreloadManagerHost;

// 512 KiB.
const size_t kLoadingThreadStackSize = 524288;
// Remembered so that a manager created later starts with the same mode.
bool gDeterministic = false;

}  // namespace

PreloadManagerHost& GetPreloadManagerHost() { return gPreloadManagerHost.Get(); }
void SetPreloadManagerHost(PreloadManagerHost* host) { gPreloadManagerHost.Set(host); }

PreloadManager::PreloadManager() = default;

PreloadManager::~PreloadManager() { Stop(); }

// This reference is released in CompleteFinished, or in Stop for operations that never ran.
void PreloadManager::AddToQueue(PreloadManagerOperation* operation) {
  Mutex::AutoLock lock(m_QueueMutex);
  operation->Retain();
  m_Queue.push_back(operation);
}

// Only a strictly higher priority replaces the best, so ties go to the earlier entry; for example,
// priorities {1,3,3} choose index 1. An empty queue answers 0, so callers check for emptiness
// first.
size_t PreloadManager::ChooseNext() const {
  size_t best = 0;
  for (size_t i = 1; i < m_Queue.size(); ++i)
    if (m_Queue[i]->GetPriority() > m_Queue[best]->GetPriority()) best = i;
  return best;
}

void* PreloadManager::RunThread(void* self) {
  static_cast<PreloadManager*>(self)->Run();
  return nullptr;
}

// m_Running is set in the same locked step that removes the operation from the queue, so
// IsLoadingOrQueued never sees the operation in neither place.
void PreloadManager::Run() {
  GetPreloadManagerHost().AttachLoadingThread();
  while (!m_QuitRequested.load(std::memory_order_acquire) && !m_Thread.IsQuitSignaled()) {
    PreloadManagerOperation* operation;
    {
      Mutex::AutoLock lock(m_QueueMutex);
      if (m_Queue.empty()) {
        operation = nullptr;
      } else {
        const size_t next = ChooseNext();
        operation = m_Queue[next];
        m_Queue.erase(m_Queue.begin() + next);
        m_Running = operation;
      }
    }
    if (!operation) {
      Thread::Sleep(0.1);
      continue;
    }
    // Held through Perform and any integration wait, so IsLoadingOrQueued's TryLock fails the
    // whole time.
    Mutex::AutoLock loading(m_LoadingMutex);
    operation->Perform();
    if (operation->HasIntegrateMainThread()) {
      // The thread publishes the operation, then blocks until UpdatePreloading has run its
      // main-thread step and signalled.
      m_WaitingForIntegration.store(operation, std::memory_order_release);
      m_IntegrationSemaphore.WaitForSignal();
    }
    // The operation moves to the completed list and m_Running clears under one lock, before the
    // loading mutex is released at the end of the iteration.
    Mutex::AutoLock lock(m_QueueMutex);
    m_Completed.push_back(operation);
    m_Running = nullptr;
  }
  GetPreloadManagerHost().DetachLoadingThread();
}

int PreloadManager::IntegrationBudgetMilliseconds(int level) {
  switch (level) {
    case Thread::kLowPriority: return 2;
    case Thread::kBelowNormalPriority: return 4;
    case Thread::kNormalPriority: return 10;
    case Thread::kHighPriority: return 50;
    default: return 4;
  }
}

// The thread is started lazily, only when work is queued and no quit is pending.
void PreloadManager::UpdatePreloading() {
  if (!m_Thread.IsRunning() && !m_QuitRequested.load(std::memory_order_acquire)) {
    bool queued;
    {
      Mutex::AutoLock lock(m_QueueMutex);
      queued = !m_Queue.empty();
    }
    if (queued) {
      GetPreloadManagerHost().RecordDomainForLoadingThread();
      m_Thread.SetPriority(Thread::kBelowNormalPriority);
      m_Thread.Run(&PreloadManager::RunThread, this, kLoadingThreadStackSize);
    }
  }
  GetPreloadManagerHost().UploadPendingTextures();
  if (PersistentManager* manager = GetPersistentManager())
    manager->IntegrateThreadedObjects(IntegrationBudgetMilliseconds(m_Thread.GetPriority()) / 1000.0f);
  // The exchange takes the handed-over operation exactly once, so its main-thread step cannot run
  // twice.
  if (PreloadManagerOperation* waiting = m_WaitingForIntegration.exchange(nullptr, std::memory_order_acq_rel)) {
    waiting->IntegrateMainThread();
    m_IntegrationSemaphore.Signal();
  }
  CompleteFinished();
}

// The list is swapped out under the lock, and the coroutines and releases then run without the
// queue mutex held.
void PreloadManager::CompleteFinished() {
  std::vector<PreloadManagerOperation*> completed;
  {
    Mutex::AutoLock lock(m_QueueMutex);
    completed.swap(m_Completed);
  }
  for (PreloadManagerOperation* operation : completed) {
    operation->InvokeCoroutine();
    operation->Release();
  }
}

// Blocks the frame when any queued or running operation must complete next frame.
void PreloadManager::Update() {
  bool mustComplete = false;
  {
    Mutex::AutoLock lock(m_QueueMutex);
    for (PreloadManagerOperation* operation : m_Queue) mustComplete = mustComplete || operation->MustCompleteNextFrame();
    if (m_Running) mustComplete = mustComplete || m_Running->MustCompleteNextFrame();
  }
  // Waited for outside the queue mutex: the loading thread needs it to hand
  // each finished operation over.
  if (m_Deterministic) {
    if (IsLoadingOrQueued()) WaitForAllOperations();
    // The thread put everything it finished in the completed list before it
    // let go of the operation, so nothing is left over for a later frame.
    UpdatePreloading();
    return;
  }
  if (mustComplete)
    WaitForAllOperations();
  else
    UpdatePreloading();
}

// A failed TryLock means the loading thread is inside an operation.
bool PreloadManager::IsLoadingOrQueued() {
  if (!m_LoadingMutex.TryLock()) return true;
  m_LoadingMutex.Unlock();
  Mutex::AutoLock lock(m_QueueMutex);
  return m_Running != nullptr || !m_Queue.empty();
}

// Sleeps only while nothing is waiting to be integrated, so integration runs back to back when
// objects are ready.
void PreloadManager::WaitForAllOperations() {
  while (IsLoadingOrQueued()) {
    UpdatePreloading();
    PersistentManager* manager = GetPersistentManager();
    if (!manager || !manager->HasThreadedObjectsToIntegrate()) Thread::Sleep(0.02);
  }
}

// The quit flag is cleared after the thread exits, so a later UpdatePreloading can start a new
// thread. Completed operations are finished normally, while queued ones are dropped unperformed,
// with their coroutines cleaned.
void PreloadManager::Stop() {
  m_QuitRequested.store(true, std::memory_order_release);
  // Serve the thread's main-thread steps until it has seen the request.
  while (m_Thread.IsRunning()) {
    UpdatePreloading();
    Thread::Sleep(0.01);
  }
  m_Thread.WaitForExit(true);
  m_QuitRequested.store(false, std::memory_order_release);
  CompleteFinished();
  std::vector<PreloadManagerOperation*> queued;
  {
    Mutex::AutoLock lock(m_QueueMutex);
    queued.swap(m_Queue);
  }
  for (PreloadManagerOperation* operation : queued) {
    operation->CleanCoroutine();
    operation->Release();
  }
}

// Created on first use with the remembered deterministic mode.
PreloadManager& GetPreloadManager() {
  if (!gPreloadManager) {
    gPreloadManager.reset(new PreloadManager());
    gPreloadManager->SetDeterministic(gDeterministic);
  }
  return *gPreloadManager;
}

void SetPreloadManagerDeterministic(bool deterministic) {
  gDeterministic = deterministic;
  if (gPreloadManager) gPreloadManager->SetDeterministic(deterministic);
}

// Does nothing before the manager exists.
void StopPreloadManager() {
  if (gPreloadManager) gPreloadManager->Stop();
}

// Destroying the manager runs Stop through its destructor.
void ReleasePreloadManager() { gPreloadManager.reset(); }
