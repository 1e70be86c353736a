// 10k delayed calls that all come due in one frame, against calling the
// same 10k functions directly. Both run in this one binary, so the ratio of
// the two figures is the pass's overhead per call (ordering, the mode and
// frame tests, looking the target object up, removing the record).
#include <benchmark/benchmark.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/DelayedCallManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/BaseClasses/BaseClassesRegistration.h"
#include "Runtime/Input/InputClassRegistration.h"
#include "Runtime/Threads/Thread.h"

namespace {

constexpr int kCalls = 10000;

struct Managers {
  Managers() {
    Thread::SetMainThread();
    Object::SetMaxClassID(kPlayerMaxClassID);
    RegisterBaseClasses();
    RegisterInputClasses();
    CompleteClassRegistration();
    time = static_cast<TimeManager*>(Object::CreateInstance(ClassID(TimeManager)));
    calls = static_cast<DelayedCallManager*>(Object::CreateInstance(ClassID(DelayedCallManager)));
    SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    SetManagerPtrInContext(ManagerContext::kDelayedCallManager, calls);
    time->ResetTime();
    target = Object::CreateInstance(ClassID(GameObject));
  }
  TimeManager* time;
  DelayedCallManager* calls;
  Object* target;
};

Managers& GetManagers() {
  static Managers managers;
  return managers;
}

// What each call does: a little work the compiler cannot drop.
void Work(Object* object, void* userData) {
  int* counter = static_cast<int*>(userData);
  *counter += object ? 1 : 2;
  benchmark::DoNotOptimize(*counter);
}

// The reference: the same callback, through a function pointer, 10k times.
void BM_DirectCalls10k(benchmark::State& state) {
  Managers& m = GetManagers();
  int counter = 0;
  DelayedCallManager::DelayedCall* volatile call = Work;
  for (auto _ : state) {
    for (int i = 0; i < kCalls; ++i) call(m.target, &counter);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCalls);
}

// One pass running 10k due calls (scheduling them is outside the timing).
void BM_DelayedCallPass10k(benchmark::State& state) {
  Managers& m = GetManagers();
  int counter = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < kCalls; ++i) m.calls->CallDelayed(Work, PPtr<Object>(m.target), 0.0f, &counter, 0.0f, nullptr, 2);
    m.calls->Update(1);  // a pass of another mode: the calls are no longer new
    state.ResumeTiming();
    m.calls->Update(2);
  }
  if (m.calls->GetPendingCallCount() != 0) state.SkipWithError("calls left over");
  state.SetItemsProcessed(state.iterations() * kCalls);
}

// Scheduling 10k calls and running them in one pass.
void BM_DelayedCallScheduleAndPass10k(benchmark::State& state) {
  Managers& m = GetManagers();
  int counter = 0;
  for (auto _ : state) {
    for (int i = 0; i < kCalls; ++i) m.calls->CallDelayed(Work, PPtr<Object>(m.target), 0.0f, &counter, 0.0f, nullptr, 2);
    m.calls->Update(1);
    m.calls->Update(2);
  }
  state.SetItemsProcessed(state.iterations() * kCalls);
}

BENCHMARK(BM_DirectCalls10k)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DelayedCallPass10k)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DelayedCallScheduleAndPass10k)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
