#pragma once
// DelayedCallManager: the global manager (slot 9) that runs callbacks for
// objects at a later time. It stores no fields of its own.
//
// A call names an object, a callback, user data, a due time on the time
// manager's active clock, an optional repeat rate and a mode mask saying at
// which points of the frame it may run. The player loop runs a pass at each
// such point with that point's bit. A pass runs the due calls in time order
// (calls with equal times in the order they were scheduled), never a call
// scheduled during the same pass. A call whose object no longer exists is
// dropped, with its clean-up, when a pass would run it. User data belongs to
// the caller until the clean-up runs: after the last run of a call, or when
// the call is removed without running. Records come from a node pool, so a
// pass never allocates from the heap. Main thread; callbacks may schedule
// and cancel calls during a pass.
#include <memory>
#include <set>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"

class MemoryPool;

class DelayedCallManager : public GlobalGameManager {
  REGISTER_DERIVED_CLASS(DelayedCallManager, GlobalGameManager)
  DECLARE_OBJECT_SERIALIZE(DelayedCallManager)

 public:
  typedef void DelayedCall(Object* object, void* userData);
  typedef void CleanupUserData(void* userData);
  // Compare (record's user data, compare data) for the selective cancel.
  typedef bool ShouldCancelCall(void* userData, void* cancelData);

  // Points of the frame a call may run at; kWaitForNextFrame is a condition:
  // not before the frame after the one that scheduled the call.
  enum {
    kRunFixedFrameRate = 1,
    kRunDynamicFrameRate = 2,
    kRunStartupFrame = 4,
    kWaitForNextFrame = 8,
    kAfterLoadingCompleted = 16,
    kEndOfFrame = 32,
  };

  DelayedCallManager(BaseAllocator* allocator, ObjectCreationMode mode);
  // Runs every pending call's clean-up.
  ~DelayedCallManager() override;

  // One pass over the due calls that share a bit with modeMask.
  virtual void Update(int modeMask);

  // See the free functions below.
  void CallDelayed(DelayedCall* callback, PPtr<Object> object, float delay, void* userData, float repeatRate,
                   CleanupUserData* cleanup, int mode);
  void CancelCallDelayed(PPtr<Object> object, DelayedCall* callback, ShouldCancelCall* shouldCancel,
                         void* cancelData);
  void CancelCallDelayedEither(PPtr<Object> object, DelayedCall* callbackA, DelayedCall* callbackB);
  void CancelAllCallDelayed(PPtr<Object> object);
  // Runs every record's clean-up, then forgets all records.
  void ClearAllCalls();

  size_t GetPendingCallCount() const { return m_CallObjects.size(); }

 private:
  struct Callback {
    float time;
    int frame;
    float repeatRate;
    bool repeat;
    void* userData;
    DelayedCall* call;
    CleanupUserData* cleanup;
    PPtr<Object> object;
    int mode;
    int timeStamp;  // the pass counter at insertion
  };
  struct EarlierTime {
    bool operator()(const Callback& a, const Callback& b) const { return a.time < b.time; }
  };

  // Hands out the container's nodes from one pool (made at the first node,
  // when the node size is known).
  template <class T>
  struct NodeAllocator {
    using value_type = T;
    std::shared_ptr<std::unique_ptr<MemoryPool>> pool;

    NodeAllocator() : pool(std::make_shared<std::unique_ptr<MemoryPool>>()) {}
    // Copied, never moved: a moved-from container keeps its pool.
    NodeAllocator(const NodeAllocator&) = default;
    NodeAllocator& operator=(const NodeAllocator&) = default;
    template <class U>
    NodeAllocator(const NodeAllocator<U>& other) : pool(other.pool) {}
    T* allocate(size_t n);
    void deallocate(T* p, size_t n);
    template <class U>
    bool operator==(const NodeAllocator<U>& other) const { return pool == other.pool; }
    template <class U>
    bool operator!=(const NodeAllocator<U>& other) const { return pool != other.pool; }
  };

  using Container = std::multiset<Callback, EarlierTime, NodeAllocator<Callback>>;

  // A running pass: the record it visits next. A callback may run a pass
  // again (a level load inside a script call), so the passes form a chain
  // from the innermost out, and a removal keeps every one of them valid.
  struct Pass {
    Container::iterator next;
    Pass* outer;
  };

  // Removes the record (advancing any running pass's next record past it),
  // running its clean-up when cleanup is set.
  void Remove(Container::iterator it, bool cleanup);
  template <class Match>
  void RemoveMatching(Match match);

  Container m_CallObjects;
  Pass* m_Passes = nullptr;
  int m_CallSerial = 0;
};

// The manager of slot 9; null before the global managers are loaded.
DelayedCallManager* GetDelayedCallManager();

// Schedules callback (object, userData) delay seconds from now (a delay of 0
// is due at once), then every repeatRate seconds when that is not 0 (a
// negative rate keeps the call due after every run). A delay that is not a
// finite number runs as 0, and a repeat rate that is not a number as no
// repeat, each with a warning: the calls are kept in time order, which such
// a time would break for every other call. Without a delayed-call
// manager nothing is scheduled and the clean-up runs at once.
void CallDelayed(DelayedCallManager::DelayedCall* callback, PPtr<Object> object, float delay = -1.0f,
                 void* userData = nullptr, float repeatRate = 0.0f,
                 DelayedCallManager::CleanupUserData* cleanup = nullptr,
                 int mode = DelayedCallManager::kRunDynamicFrameRate | DelayedCallManager::kRunFixedFrameRate);
// Removes the object's calls with this callback; with shouldCancel only those
// for which it answers true. Each removal runs the clean-up.
void CancelCallDelayed(PPtr<Object> object, DelayedCallManager::DelayedCall* callback,
                       DelayedCallManager::ShouldCancelCall* shouldCancel = nullptr, void* cancelData = nullptr);
void CancelCallDelayedEither(PPtr<Object> object, DelayedCallManager::DelayedCall* callbackA,
                             DelayedCallManager::DelayedCall* callbackB);
void CancelAllCallDelayed(PPtr<Object> object);

template <class TransferFunction>
void DelayedCallManager::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
}
