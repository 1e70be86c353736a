// Delayed calls: when a pass runs a call (due time, mode, insertion pass,
// frame condition), their order, repetition, cancelling and clean-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/DelayedCallManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Tests/Input/InputTestEnvironment.h"
#include "Tests/Support/ConsoleCapture.h"

namespace {

using DCM = DelayedCallManager;

// What the callbacks and clean-ups saw, in order.
std::vector<std::string>& Events() {
  static std::vector<std::string> events;
  return events;
}

// User data: a label, and what the callback does besides recording.
struct Call {
  std::string label;
  std::function<void(Object*)> action;
};

void Record(Object* object, void* userData) {
  Call* call = static_cast<Call*>(userData);
  Events().push_back(call->label);
  if (call->action) call->action(object);
}

void RecordCleanup(void* userData) { Events().push_back("cleanup " + static_cast<Call*>(userData)->label); }

void Other(Object*, void*) { Events().push_back("other"); }

class DelayedCallTest : public ManagerFixture {
 protected:
  void SetUp() override {
    ManagerFixture::SetUp();
    Events().clear();
    m_Target = Object::CreateInstance(ClassID(GameObject));
    ASSERT_NE(m_Target, nullptr);
    // Steady running at about one second of game time.
    m_Time->Update();
    m_Time->Update();
    for (int i = 0; i < 10; ++i) Frame(0.1);
  }
  void TearDown() override {
    m_Calls->ClearAllCalls();
    DestroySingleObject(m_Target);
    ManagerFixture::TearDown();
  }
  Call* NewCall(const std::string& label, std::function<void(Object*)> action = nullptr) {
    m_CallData.push_back(std::make_unique<Call>(Call{label, std::move(action)}));
    return m_CallData.back().get();
  }
  void Schedule(Call* call, float delay, int mode = DCM::kRunDynamicFrameRate, float repeatRate = 0.0f) {
    CallDelayed(Record, PPtr<Object>(m_Target), delay, call, repeatRate, RecordCleanup, mode);
  }
  std::vector<std::string> TakeEvents() {
    std::vector<std::string> taken;
    taken.swap(Events());
    return taken;
  }

  Object* m_Target = nullptr;
  std::vector<std::unique_ptr<Call>> m_CallData;
};

using Strings = std::vector<std::string>;

// A call scheduled during a pass waits for a later pass, even when due.
TEST_F(DelayedCallTest, CallsScheduledDuringAPassWaitForTheNext) {
  Call* inner = NewCall("inner");
  Schedule(NewCall("outer", [&](Object*) { Schedule(inner, 0.0f); }), 0.0f);
  m_Calls->Update(DCM::kRunDynamicFrameRate);
  EXPECT_EQ(TakeEvents(), Strings({"outer", "cleanup outer"}));
  m_Calls->Update(DCM::kRunFixedFrameRate);  // due, but not its mode
  EXPECT_TRUE(TakeEvents().empty());
  m_Calls->Update(DCM::kRunDynamicFrameRate);  // the second pass of mode 2 in the same frame
  EXPECT_EQ(TakeEvents(), Strings({"inner", "cleanup inner"}));
}

TEST_F(DelayedCallTest, WaitForNextFrameHoldsADueCallForOneFrame) {
  Schedule(NewCall("coroutine"), 0.0f, DCM::kRunDynamicFrameRate | DCM::kWaitForNextFrame);
  m_Calls->Update(DCM::kRunDynamicFrameRate);
  m_Calls->Update(DCM::kRunDynamicFrameRate);
  EXPECT_TRUE(TakeEvents().empty());
  Frame(0.02);
  m_Calls->Update(DCM::kRunStartupFrame);  // a pass of another mode first
  EXPECT_TRUE(TakeEvents().empty());
  m_Calls->Update(DCM::kRunDynamicFrameRate);
  EXPECT_EQ(TakeEvents(), Strings({"coroutine", "cleanup coroutine"}));
}

TEST_F(DelayedCallTest, EqualTimesRunInTheOrderScheduled) {
  for (const char* label : {"a", "b", "c", "d"}) Schedule(NewCall(label), 0.5f);
  Schedule(NewCall("early"), 0.25f);
  m_Calls->Update(DCM::kRunDynamicFrameRate);
  EXPECT_TRUE(TakeEvents().empty());  // not yet due
  Frame(0.3);
  Frame(0.3);
  m_Calls->Update(DCM::kRunDynamicFrameRate);
  EXPECT_EQ(TakeEvents(), Strings({"early", "cleanup early", "a", "cleanup a", "b", "cleanup b", "c", "cleanup c",
                                   "d", "cleanup d"}));
}

// An overdue repeating call catches up one run per pass, not all at once.
TEST_F(DelayedCallTest, OverdueRepeatingCallRunsOncePerPass) {
  Schedule(NewCall("tick"), 0.05f, DCM::kRunDynamicFrameRate, 0.1f);
  Frame(0.2);
  Frame(0.2);  // now 0.35 s past its time
  std::vector<size_t> runsPerPass;
  for (int pass = 0; pass < 6; ++pass) {
    m_Calls->Update(DCM::kRunDynamicFrameRate);
    runsPerPass.push_back(TakeEvents().size());
  }
  EXPECT_EQ(runsPerPass, std::vector<size_t>({1, 1, 1, 1, 0, 0}));
  EXPECT_EQ(m_Calls->GetPendingCallCount(), 1u);
}

TEST_F(DelayedCallTest, CancellingInsideACallbackRemovesLaterCallsOfThePass) {
  Call* victim = NewCall("victim");
  Schedule(NewCall("canceller", [&](Object* target) {
             CancelCallDelayed(PPtr<Object>(target), Record,
                               [](void* userData, void* wanted) { return userData == wanted; }, victim);
           }),
           0.1f);
  Schedule(victim, 0.1f);
  Schedule(NewCall("bystander"), 0.1f);
  Frame(0.2);
  m_Calls->Update(DCM::kRunDynamicFrameRate);
  EXPECT_EQ(TakeEvents(), Strings({"canceller", "cleanup victim", "cleanup canceller", "bystander",
                                   "cleanup bystander"}));
  EXPECT_EQ(m_Calls->GetPendingCallCount(), 0u);
}

TEST_F(DelayedCallTest, ACallbackMayCancelItsOwnRepeatingCall) {
  int runs = 0;
  Call* poll = NewCall("poll", [&](Object* target) {
    if (++runs == 3) CancelCallDelayed(PPtr<Object>(target), Record);
  });
  Schedule(poll, 0.0f, DCM::kRunDynamicFrameRate | DCM::kWaitForNextFrame, -1.0f);
  m_Calls->Update(DCM::kRunDynamicFrameRate);  // the frame that scheduled it
  EXPECT_EQ(runs, 0);
  for (int frame = 1; frame <= 5; ++frame) {
    Frame(0.02);
    m_Calls->Update(DCM::kRunDynamicFrameRate);
    m_Calls->Update(DCM::kRunDynamicFrameRate);  // once per frame only
    EXPECT_EQ(runs, std::min(frame, 3));
  }
  EXPECT_EQ(TakeEvents(), Strings({"poll", "poll", "poll", "cleanup poll"}));
}

TEST_F(DelayedCallTest, ADestroyedTargetDropsItsCallsWithCleanup) {
  Object* doomed = Object::CreateInstance(ClassID(GameObject));
  CallDelayed(Record, PPtr<Object>(doomed), 0.1f, NewCall("never"), 0.0f, RecordCleanup);
  DestroySingleObject(doomed);
  m_Calls->Update(DCM::kRunDynamicFrameRate);  // not due yet: nothing happens
  EXPECT_TRUE(TakeEvents().empty());
  Frame(0.2);
  m_Calls->Update(DCM::kRunFixedFrameRate);
  EXPECT_EQ(TakeEvents(), Strings({"cleanup never"}));
  EXPECT_EQ(m_Calls->GetPendingCallCount(), 0u);
}

TEST_F(DelayedCallTest, CancelVariantsAndClearingRunCleanups) {
  Object* other = Object::CreateInstance(ClassID(GameObject));
  Schedule(NewCall("a"), 1.0f);
  CallDelayed(Other, PPtr<Object>(m_Target), 1.0f, NewCall("b"), 0.0f, RecordCleanup);
  CallDelayed(Record, PPtr<Object>(other), 1.0f, NewCall("c"), 0.0f, RecordCleanup);
  Schedule(NewCall("d"), 1.0f);

  CancelCallDelayedEither(PPtr<Object>(m_Target), Other, nullptr);
  EXPECT_EQ(TakeEvents(), Strings({"cleanup b"}));
  CancelAllCallDelayed(PPtr<Object>(m_Target));
  EXPECT_EQ(TakeEvents(), Strings({"cleanup a", "cleanup d"}));
  m_Calls->ClearAllCalls();
  EXPECT_EQ(TakeEvents(), Strings({"cleanup c"}));
  EXPECT_EQ(m_Calls->GetPendingCallCount(), 0u);
  DestroySingleObject(other);
}

// A negative time scale is refused, so game time keeps moving forward and
// waiting calls still come due.
TEST_F(DelayedCallTest, ARefusedNegativeTimeScaleKeepsCallsComingDue) {
  Schedule(NewCall("wait"), 0.5f);
  {
    ConsoleCapture console;
    m_Time->SetTimeScale(-1.0f);
  }
  Frame(0.3);
  Frame(0.3);
  m_Calls->Update(DCM::kRunDynamicFrameRate);
  EXPECT_EQ(TakeEvents(), Strings({"wait", "cleanup wait"}));
}

// A delay that is not a finite number would break the time order of the
// whole set (NaN compares false with everything) and stop every later call:
// it runs as 0, and a NaN repeat rate as no repeat, with one warning each.
TEST_F(DelayedCallTest, NonFiniteTimesRunAsZeroAndKeepTheOthersComing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  Schedule(NewCall("before"), 0.2f);
  {
    ConsoleCapture console;
    Schedule(NewCall("nan"), nan);
    Schedule(NewCall("inf"), inf);
    Schedule(NewCall("-inf"), -inf);
    Schedule(NewCall("nan rate"), 0.1f, DCM::kRunDynamicFrameRate, nan);
    EXPECT_EQ(console.Count("not a finite number"), 3);
    EXPECT_EQ(console.Count("not a number; it does not repeat"), 1);
  }
  Schedule(NewCall("after"), 0.3f);
  m_Calls->Update(DCM::kRunDynamicFrameRate);
  EXPECT_EQ(TakeEvents(), Strings({"nan", "cleanup nan", "inf", "cleanup inf", "-inf", "cleanup -inf"}));
  Frame(0.5);
  m_Calls->Update(DCM::kRunDynamicFrameRate);
  EXPECT_EQ(TakeEvents(), Strings({"nan rate", "cleanup nan rate", "before", "cleanup before", "after",
                                   "cleanup after"}));
  EXPECT_EQ(m_Calls->GetPendingCallCount(), 0u);
}

// A callback that runs a pass again (a level load inside a script call):
// the inner pass may remove the record the outer one visits next, and the
// outer pass goes on with the records after it.
TEST_F(DelayedCallTest, APassRunFromACallbackKeepsTheOuterPassGoing) {
  Call* second = NewCall("second");
  Schedule(NewCall("first", [&](Object* target) {
             CallDelayed(Record, PPtr<Object>(target), 0.05f, NewCall("level"), 0.0f, RecordCleanup,
                         DCM::kAfterLoadingCompleted);
             CancelCallDelayed(PPtr<Object>(target), Record,
                               [](void* userData, void* wanted) { return userData == wanted; }, second);
             m_Calls->Update(DCM::kAfterLoadingCompleted);
           }),
           0.1f);
  Schedule(second, 0.1f);
  Schedule(NewCall("third"), 0.1f);
  Schedule(NewCall("inner"), 0.1f, DCM::kAfterLoadingCompleted);
  Frame(0.2);
  m_Calls->Update(DCM::kRunDynamicFrameRate);
  EXPECT_EQ(TakeEvents(), Strings({"first", "cleanup second", "inner", "cleanup inner", "cleanup first", "third",
                                   "cleanup third"}));
  EXPECT_EQ(m_Calls->GetPendingCallCount(), 1u);  // "level", scheduled during the inner pass
}

// The managers' destruction runs the pending clean-ups (user data is freed).
TEST_F(DelayedCallTest, DestroyingTheManagerRunsPendingCleanups) {
  Schedule(NewCall("pending"), 5.0f);
  DestroySingleObject(m_Calls);
  m_Calls = static_cast<DCM*>(Object::CreateInstance(ClassID(DelayedCallManager)));
  SetManagerPtrInContext(ManagerContext::kDelayedCallManager, m_Calls);
  EXPECT_EQ(TakeEvents(), Strings({"cleanup pending"}));
}

}  // namespace
