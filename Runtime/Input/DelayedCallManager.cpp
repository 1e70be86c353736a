/*
 * Keeps pending callbacks in a multiset ordered by due time, with nodes taken from a shared memory
 * pool. CallDelayed inserts records, the cancel functions remove matching records, and Update
 * walks the due records from the earliest. A chain of Pass records holds the next record of each
 * running pass, possibly nested, and Remove advances that record so erasing never leaves a pass
 * holding a dead iterator. The pass counter m_CallSerial marks records inserted during the current
 * pass, and Update skips them.
 */
#include "Runtime/Input/DelayedCallManager.h"

#include <cmath>
#include <new>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/ObjectSerialize.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/MemoryPool.h"

IMPLEMENT_CLASS(DelayedCallManager)
IMPLEMENT_OBJECT_SERIALIZE(DelayedCallManager)

namespace {

constexpr size_t kNodesPerBubble = 256;

}  // namespace

template <class T>
T* DelayedCallManager::NodeAllocator<T>::allocate(size_t n) {
  // Only single-node requests use the pool; arrays go to the heap.
  if (n != 1) return static_cast<T*>(::operator new(n * sizeof(T)));
  // Rebound copies share one pool through the shared pointer, so it is sized for whichever node
  // type asks first.
  if (!*pool) pool->reset(new MemoryPool(false, "mempoolalloc", sizeof(T), sizeof(T) * kNodesPerBubble));
  // A larger node type than the pool was sized for falls back to the heap.
  if ((*pool)->GetBlockSize() < sizeof(T)) return static_cast<T*>(::operator new(sizeof(T)));
  void* block = (*pool)->Allocate();
  if (!block) throw std::bad_alloc();
  return static_cast<T*>(block);
}

template <class T>
void DelayedCallManager::NodeAllocator<T>::deallocate(T* p, size_t n) {
  // The same tests as allocate decide where the block came from; no pool means it was never used.
  if (n != 1 || !*pool || (*pool)->GetBlockSize() < sizeof(T))
    ::operator delete(p);
  else
    (*pool)->Deallocate(p);
}

DelayedCallManager::DelayedCallManager(BaseAllocator* allocator, ObjectCreationMode mode)
    : GlobalGameManager(allocator, mode) {}

// Pending user data would otherwise be left with no clean-up.
DelayedCallManager::~DelayedCallManager() { ClearAllCalls(); }

void DelayedCallManager::CallDelayed(DelayedCall* callback, PPtr<Object> object, float delay, void* userData,
                                     float repeatRate, CleanupUserData* cleanup, int mode) {
  if (!std::isfinite(delay)) {
    WarningString("A delayed call was given a delay that is not a finite number; it runs as a delay of 0.");
    delay = 0.0f;
  }
  if (std::isnan(repeatRate)) {
    WarningString("A delayed call was given a repeat rate that is not a number; it does not repeat.");
    repeatRate = 0.0f;
  }
  const TimeManager* time = GetTimeManager();
  const double now = time ? time->GetCurTime() : 0.0;
  Callback record;
  // A delay of 0 becomes now - 1, so the call is already due at the next pass: at now 10 it gets
  // time 9, and a delay of 2 gives 12.
  record.time = static_cast<float>((delay == 0.0f ? -1.0 : static_cast<double>(delay)) + now);
  // Without the wait flag the frame is -1, which every frame count passes.
  record.frame = (mode & kWaitForNextFrame) ? (time ? time->GetFrameCount() : 0) + 1 : -1;
  record.repeatRate = repeatRate;
  record.repeat = repeatRate != 0.0f;
  record.userData = userData;
  record.call = callback;
  record.cleanup = cleanup;
  record.object = object;
  record.mode = mode;
  // Update bumps m_CallSerial before its walk, so this stamp differs from the next pass but equals
  // the stamp of a pass that is running now.
  record.timeStamp = m_CallSerial;
  m_CallObjects.insert(record);
}

void DelayedCallManager::Remove(Container::iterator it, bool cleanup) {
  // Advance before erasing: erase invalidates only this iterator, and a pass holding it would
  // otherwise resume from freed memory.
  for (Pass* pass = m_Passes; pass; pass = pass->outer)
    if (pass->next == it) ++pass->next;
  CleanupUserData* const cleanupFunction = it->cleanup;
  void* const userData = it->userData;
  m_CallObjects.erase(it);
  if (cleanup && cleanupFunction && userData) cleanupFunction(userData);
}

template <class Match>
void DelayedCallManager::RemoveMatching(Match match) {
  // Clean-ups run after the walk: one that schedules or cancels calls
  // cannot pull a record out from under it.
  std::vector<std::pair<CleanupUserData*, void*>> cleanups;
  for (auto it = m_CallObjects.begin(); it != m_CallObjects.end();) {
    // Step past the record before Remove erases it.
    auto current = it++;
    if (!match(*current)) continue;
    if (current->cleanup && current->userData) cleanups.emplace_back(current->cleanup, current->userData);
    Remove(current, false);
  }
  for (const auto& cleanup : cleanups) cleanup.first(cleanup.second);
}

void DelayedCallManager::CancelCallDelayed(PPtr<Object> object, DelayedCall* callback,
                                           ShouldCancelCall* shouldCancel, void* cancelData) {
  RemoveMatching([&](const Callback& record) {
    return record.object == object && record.call == callback &&
           (!shouldCancel || shouldCancel(record.userData, cancelData));
  });
}

void DelayedCallManager::CancelCallDelayedEither(PPtr<Object> object, DelayedCall* callbackA,
                                                 DelayedCall* callbackB) {
  RemoveMatching([&](const Callback& record) {
    return record.object == object && (record.call == callbackA || record.call == callbackB);
  });
}

void DelayedCallManager::CancelAllCallDelayed(PPtr<Object> object) {
  RemoveMatching([&](const Callback& record) { return record.object == object; });
}

void DelayedCallManager::ClearAllCalls() {
  // Clean-ups run on a detached copy: one that schedules or cancels calls
  // cannot disturb the walk.
  Container calls(m_CallObjects.get_allocator());
  // Swapping leaves the member empty and keeps the pool, since the local copy shares the
  // allocator's pool.
  calls.swap(m_CallObjects);
  // End iterators of a swapped set are reset explicitly so any running pass stops at once.
  for (Pass* pass = m_Passes; pass; pass = pass->outer) pass->next = m_CallObjects.end();
  for (const Callback& record : calls)
    if (record.cleanup && record.userData) record.cleanup(record.userData);
}

void DelayedCallManager::Update(int modeMask) {
  const TimeManager* time = GetTimeManager();
  const float now = time ? static_cast<float>(time->GetCurTime()) : 0.0f;
  const int frame = time ? time->GetFrameCount() : 0;
  // Records inserted from here until the next pass carry this serial and are skipped below.
  ++m_CallSerial;

  Pass pass{m_CallObjects.end(), m_Passes};
  m_Passes = &pass;
  auto it = m_CallObjects.begin();
  // The set is sorted by time, so the first record not yet due ends the pass, leaving non-matching
  // and waiting records in place.
  while (it != m_CallObjects.end() && it->time <= now) {
    // Stored in the pass so that Remove, here or from a callback, can move it on.
    pass.next = std::next(it);
    const Callback& record = *it;
    if ((record.mode & modeMask) && record.timeStamp != m_CallSerial && record.frame <= frame) {
      Object* object = record.object.Deref();
      if (!object) {
        Remove(it, true);
      } else if (!record.repeat) {
        // Copied before Remove, which erases the node the reference points into.
        const Callback call = record;
        Remove(it, false);
        call.call(object, call.userData);
        if (call.cleanup && call.userData) call.cleanup(call.userData);
      } else {
        // The new record is inserted before the old one is removed, and its user data passes to
        // it, so no clean-up runs.
        Callback next = record;
        next.time += next.repeatRate;
        if (next.mode & kWaitForNextFrame) next.frame = frame + 1;
        m_CallObjects.insert(next);
        Remove(it, false);
        next.call(object, next.userData);
      }
    }
    // Resume from pass.next, which already accounts for any removals the callback made.
    it = pass.next;
  }
  // Pops this pass off the chain so outer passes see only themselves.
  m_Passes = pass.outer;
}

DelayedCallManager* GetDelayedCallManager() {
  return static_cast<DelayedCallManager*>(GetManagerFromContext(ManagerContext::kDelayedCallManager));
}

void CallDelayed(DelayedCallManager::DelayedCall* callback, PPtr<Object> object, float delay, void* userData,
                 float repeatRate, DelayedCallManager::CleanupUserData* cleanup, int mode) {
  if (DelayedCallManager* manager = GetDelayedCallManager()) {
    manager->CallDelayed(callback, object, delay, userData, repeatRate, cleanup, mode);
  } else if (cleanup && userData) {
    cleanup(userData);
  }
}

void CancelCallDelayed(PPtr<Object> object, DelayedCallManager::DelayedCall* callback,
                       DelayedCallManager::ShouldCancelCall* shouldCancel, void* cancelData) {
  // Without a manager there is nothing to cancel.
  if (DelayedCallManager* manager = GetDelayedCallManager())
    manager->CancelCallDelayed(object, callback, shouldCancel, cancelData);
}

void CancelCallDelayedEither(PPtr<Object> object, DelayedCallManager::DelayedCall* callbackA,
                             DelayedCallManager::DelayedCall* callbackB) {
  if (DelayedCallManager* manager = GetDelayedCallManager())
    manager->CancelCallDelayedEither(object, callbackA, callbackB);
}

void CancelAllCallDelayed(PPtr<Object> object) {
  if (DelayedCallManager* manager = GetDelayedCallManager()) manager->CancelAllCallDelayed(object);
}
