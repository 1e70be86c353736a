// Coroutines of behaviours loaded from a bundle, run through the frame's
// passes in the player loop's order: where each yield resumes, waiting on
// coroutines and operations, stopping, and the release of the records.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/Input/DelayedCallManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Threads/MainThreadReleaseQueue.h"
#include "Tests/Mono/MonoTestEnvironment.h"
#include "Tests/Support/ConsoleCapture.h"

namespace {

class TestOperation : public AsyncOperation {
 public:
  bool IsDone() override { return m_Done; }
  float GetProgress() override { return m_Done ? 1.0f : 0.0f; }
  // What the preload manager does when an operation completes.
  void Complete() {
    m_Done = true;
    InvokeCoroutine();
  }

 private:
  bool m_Done = false;
};

void Log(const char* text) {
  void* arguments[1] = {ManagedString(text)};
  CallTestScriptStatic("Recorder", "Log", arguments);
}

// Collects, lets the runtime's finaliser thread run the finalisers and
// hands their releases to the main thread.
void CollectAndRelease() {
  for (int i = 0; i < 3; ++i) {
    mono_gc_collect(mono_gc_max_generation());
    for (int wait = 0; wait < 2000 && mono_gc_pending_finalizers(); ++wait)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    DrainMainThreadReleases();
  }
}

class CoroutineTest : public ScriptBundleTest {
 protected:
  void TearDown() override {
    // The managed object's share is given back here rather than left to a
    // finaliser the collector may never run before the process ends.
    if (m_Wrapper) {
      MonoObject* wrapper = mono_gchandle_get_target(m_Wrapper);
      MonoMethod* destroy = mono_class_get_method_from_name(mono_object_get_class(wrapper), "InternalDestroy", 0);
      MonoObject* exception = nullptr;
      if (destroy) mono_runtime_invoke(destroy, wrapper, nullptr, &exception);
      mono_gchandle_free(m_Wrapper);
    }
    CallTestScriptStatic("Operations", "Clear", nullptr);
    ScriptBundleTest::TearDown();
    CollectAndRelease();
    if (m_Operation) m_Operation->Release();
  }

  // One game object "A" with one behaviour of the script class.
  MonoBehaviour* Load(const char* className) {
    const std::string objects = ScriptJSON(kScript, className) + ", " +
                                GameObjectJSON(kObject, "A", {{4, kObject + 1}, {114, kObject + 2}}) + ", " +
                                TransformJSON(kObject + 1, kObject) + ", " + BehaviourJSON(kObject + 2, kObject, kScript);
    EXPECT_EQ(LoadManagers(Build(std::string("coroutine-") + className, objects, {kScript})), "");
    LoadObjects({kScript, kObject, kObject + 1, kObject + 2});
    return Behaviour(kObject + 2);
  }

  // A managed operation the scripts yield (Operations.s_Operation).
  TestOperation* ShareOperation() {
    m_Operation = new TestOperation;
    MonoObject* wrapper = CreateScriptingAsyncOperation(m_Operation);
    m_Wrapper = mono_gchandle_new(wrapper, 0);
    void* arguments[1] = {wrapper};
    CallTestScriptStatic("Operations", "Set", arguments);
    return m_Operation;
  }

  // A frame with a mark before each pass: "F<n>", "fixed", "update",
  // "late", "end".
  void MarkedFrame() {
    TimeManager* time = GetTimeManager();
    DelayedCallManager* calls = GetDelayedCallManager();
    ASSERT_NE(time, nullptr);
    ASSERT_NE(calls, nullptr);
    DrainMainThreadReleases();
    time->RequestNominalStep();
    time->Update();
    Log(("F" + std::to_string(++m_Frame)).c_str());
    calls->Update(DelayedCallManager::kRunStartupFrame);
    while (time->StepFixedTime()) {
      Log("fixed");
      GetFixedBehaviourManager()->Update();
      calls->Update(DelayedCallManager::kRunFixedFrameRate);
    }
    Log("update");
    GetBehaviourManager()->Update();
    calls->Update(DelayedCallManager::kRunDynamicFrameRate);
    Log("late");
    GetLateBehaviourManager()->Update();
    calls->Update(DelayedCallManager::kRunDynamicFrameRate);
    Log("end");
    calls->Update(DelayedCallManager::kEndOfFrame);
  }

  static constexpr int kScript = 300;
  static constexpr int kObject = 2000;
  TestOperation* m_Operation = nullptr;
  uint32_t m_Wrapper = 0;
  int m_Frame = 0;
};

TEST_F(CoroutineTest, EveryYieldResumesAtItsPointOfTheFrame) {
  ConsoleCapture console;
  MonoBehaviour* behaviour = Load("YieldEveryKind");
  ASSERT_NE(behaviour, nullptr);
  TestOperation* operation = ShareOperation();
  TakeRecord();
  std::string log;
  for (int i = 0; i < 9; ++i) {
    MarkedFrame();
    log += TakeRecord() + "\n";
  }
  // The frame's time starts at 0.02 s and advances 0.02 s; waiting 0.05 s
  // from frame 3 ends in frame 6.
  EXPECT_EQ(log,
            "F1 start fixed update Update late end\n"                    // Start runs in the first pass
            "F2 fixed update Update null late end\n"                     // null: next frame, after Update
            "F3 fixed update Update seconds0 late end\n"                 // 0 s: like null
            "F4 fixed update Update late end\n"
            "F5 fixed update Update late end\n"
            "F6 fixed update Update seconds late end\n"                  // not before the time has passed
            "F7 fixed fixed update Update late end endofframe child\n"  // next fixed step, then this frame's end
            // the child ends: its waiter goes on at once; a coroutine that
            // ended in its first step is no Coroutine, so yielding it is null
            "F8 fixed update Update child-end child-waited finished late end\n"
            "F9 fixed update Update finished-waited late end\n");
  // The operation completes (in the preload step of a frame): the waiter
  // resumes at once, then the last yield resumes in the next frame.
  operation->Complete();
  EXPECT_EQ(TakeRecord(), "operation");
  MarkedFrame();
  EXPECT_EQ(TakeRecord(), "F10 fixed update Update other late end");
  MarkedFrame();
  EXPECT_EQ(behaviour->GetActiveCoroutineCount(), 0u);
  EXPECT_EQ(console.Count("rror"), 0) << console.Text();
}

TEST_F(CoroutineTest, ASecondWaiterOnACoroutineEndsAndOneOnAnOperationGoesOnNextFrame) {
  ConsoleCapture console;
  MonoBehaviour* behaviour = Load("SecondWaiters");
  ASSERT_NE(behaviour, nullptr);
  TestOperation* operation = ShareOperation();
  TakeRecord();
  MarkedFrame();
  EXPECT_EQ(console.Count("Another coroutine is already waiting for this coroutine!"), 1) << console.Text();
  EXPECT_EQ(console.Count("This asynchronous operation is already being yielded from another coroutine."), 1);
  TakeRecord();
  MarkedFrame();
  EXPECT_EQ(TakeRecord(), "F2 fixed update op-second late end");
  MarkedFrame();
  EXPECT_EQ(TakeRecord(), "F3 fixed update long-end first late end");
  operation->Complete();
  EXPECT_EQ(TakeRecord(), "op-first");
  EXPECT_EQ(behaviour->GetActiveCoroutineCount(), 0u);
}

TEST_F(CoroutineTest, DestroyingABehaviourWhoseCoroutineWaitsOnAnotherFreesBothRecords) {
  CollectAndRelease();
  const int before = Coroutine::GetLiveCount();
  MonoBehaviour* behaviour = Load("ChainedWait");
  ASSERT_NE(behaviour, nullptr);
  MarkedFrame();
  MarkedFrame();
  EXPECT_EQ(Coroutine::GetLiveCount(), before + 2);
  EXPECT_EQ(behaviour->GetActiveCoroutineCount(), 2u);
  const size_t pending = GetDelayedCallManager()->GetPendingCallCount();
  DestroyObjectImmediate(Find(kObject));
  // The inner coroutine's continuation is gone; the outer one had none.
  EXPECT_EQ(GetDelayedCallManager()->GetPendingCallCount(), pending - 1);
  // The outer record is freed at once; the inner one when its managed
  // object is finalised.
  EXPECT_EQ(Coroutine::GetLiveCount(), before + 1);
  CollectAndRelease();
  EXPECT_EQ(Coroutine::GetLiveCount(), before);
  EXPECT_EQ(TakeRecord().find("outer-end"), std::string::npos);
}

TEST_F(CoroutineTest, DestroyingABehaviourThatWaitsOnAnOperationDetachesFromIt) {
  MonoBehaviour* behaviour = Load("OperationWait");
  ASSERT_NE(behaviour, nullptr);
  TestOperation* operation = ShareOperation();
  const int references = operation->GetReferenceCount();
  MarkedFrame();
  EXPECT_TRUE(operation->HasCoroutineCallback());
  EXPECT_EQ(operation->GetReferenceCount(), references + 1);
  DestroyObjectImmediate(Find(kObject));
  EXPECT_FALSE(operation->HasCoroutineCallback());
  EXPECT_EQ(operation->GetReferenceCount(), references);
  operation->Complete();
  EXPECT_EQ(TakeRecord().find("operation-resumed"), std::string::npos);
}

TEST_F(CoroutineTest, DisablingKeepsCoroutinesRunningButDeactivatingStopsThem) {
  MonoBehaviour* behaviour = Load("KeepsRunning");
  ASSERT_NE(behaviour, nullptr);
  Frame();
  TakeRecord();
  behaviour->SetEnabled(false);
  Frame();
  EXPECT_EQ(TakeRecord(), "tick");
  Korvo::GameObject* gameObject = behaviour->GetGameObjectPtr();
  ASSERT_NE(gameObject, nullptr);
  gameObject->Deactivate();
  EXPECT_EQ(behaviour->GetActiveCoroutineCount(), 0u);
  Frame();
  EXPECT_EQ(TakeRecord(), "");
}

TEST_F(CoroutineTest, AnExceptionEndsOnlyThatCoroutine) {
  ConsoleCapture console;
  MonoBehaviour* behaviour = Load("ThrowingCoroutine");
  ASSERT_NE(behaviour, nullptr);
  Frame();
  Frame();
  EXPECT_EQ(console.Count("step failed"), 1) << console.Text();
  EXPECT_EQ(behaviour->GetActiveCoroutineCount(), 0u);
  Frame();
  EXPECT_EQ(console.Count("step failed"), 1);
}

// A coroutine lets go of an operation once it resumed from it: waiting for
// three in a row keeps none of them, and stopping it later (it waits for a
// frame by then) releases its record once.
TEST_F(CoroutineTest, AResumedCoroutineForgetsTheOperationItWaitedFor) {
  CollectAndRelease();
  const int before = Coroutine::GetLiveCount();
  const std::string objects = ScriptJSON(kScript, "SequentialOperationWaits") + ", " +
                              GameObjectJSON(kObject, "A", {{4, kObject + 1}, {114, kObject + 2}}) + ", " +
                              TransformJSON(kObject + 1, kObject) + ", " + BehaviourJSON(kObject + 2, kObject, kScript);
  ASSERT_EQ(LoadManagers(Build("coroutine-sequential", objects, {kScript})), "");
  // The managed operations exist once the scripting manager does.
  TestOperation* operations[3];
  uint32_t handles[3];
  void* wrappers[3];
  for (int i = 0; i < 3; ++i) {
    operations[i] = new TestOperation;
    MonoObject* wrapper = CreateScriptingAsyncOperation(operations[i]);
    ASSERT_NE(wrapper, nullptr);
    handles[i] = mono_gchandle_new(wrapper, 0);
    wrappers[i] = wrapper;
  }
  CallTestScriptStatic("Operations", "SetMany", wrappers);
  LoadObjects({kScript, kObject, kObject + 1, kObject + 2});
  MonoBehaviour* behaviour = Behaviour(kObject + 2);
  ASSERT_NE(behaviour, nullptr);
  const int references = operations[0]->GetReferenceCount();
  ConsoleCapture console;
  MarkedFrame();
  EXPECT_EQ(TakeRecord(), "F1 fixed update late end");
  EXPECT_EQ(console.Text(), "");
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(operations[i]->GetReferenceCount(), references + 1) << "waited for " << i;
    operations[i]->Complete();
    EXPECT_EQ(TakeRecord(), "resumed") << i;
    for (int j = 0; j <= i; ++j) EXPECT_EQ(operations[j]->GetReferenceCount(), references) << "after " << i << ": " << j;
  }
  MarkedFrame();
  EXPECT_EQ(TakeRecord(), "F2 fixed update after-null late end");
  behaviour->GetGameObjectPtr()->Deactivate();
  EXPECT_EQ(behaviour->GetActiveCoroutineCount(), 0u);
  EXPECT_EQ(Coroutine::GetLiveCount(), before);
  MarkedFrame();
  EXPECT_EQ(TakeRecord().find("after-second-null"), std::string::npos);
  for (int i = 0; i < 3; ++i) {
    MonoObject* wrapper = mono_gchandle_get_target(handles[i]);
    MonoMethod* destroy = mono_class_get_method_from_name(mono_object_get_class(wrapper), "InternalDestroy", 0);
    MonoObject* exception = nullptr;
    if (destroy) mono_runtime_invoke(destroy, wrapper, nullptr, &exception);
    mono_gchandle_free(handles[i]);
    DrainMainThreadReleases();
    EXPECT_EQ(operations[i]->GetReferenceCount(), references - 1) << i;
    operations[i]->Release();
  }
}

// Each yield of a finished coroutine continues at once, in a loop rather
// than one nested step per yield.
TEST_F(CoroutineTest, TwoHundredThousandYieldsOfAFinishedCoroutineRunInOneStep) {
  MonoBehaviour* behaviour = Load("FinishedYields");
  ASSERT_NE(behaviour, nullptr);
  for (int frame = 0; frame < 4; ++frame) Frame();
  ASSERT_EQ(TakeRecord(), "finished");
  MonoMethod* yieldIt = behaviour->FindMethod("YieldIt");
  ASSERT_NE(yieldIt, nullptr);
  int count = 200000;
  void* arguments[1] = {&count};
  MonoObject* exception = nullptr;
  mono_runtime_invoke(yieldIt, behaviour->GetInstance(), arguments, &exception);
  EXPECT_EQ(exception, nullptr);
  EXPECT_EQ(TakeRecord(), "yielded 200000");
}

// Finalisers run on the runtime's thread while coroutines end on the main
// thread; every release reaches the main thread once.
TEST_F(CoroutineTest, CollectionsDuringFramesReleaseEveryRecordOnTheMainThread) {
  CollectAndRelease();
  const int before = Coroutine::GetLiveCount();
  MonoBehaviour* behaviour = Load("ManyShort");
  ASSERT_NE(behaviour, nullptr);
  MonoMethod* startMany = behaviour->FindMethod("StartMany");
  ASSERT_NE(startMany, nullptr);
  std::atomic<bool> running{true};
  std::thread collector([&running] {
    mono_thread_attach(mono_get_root_domain());
    while (running.load()) {
      mono_gc_collect(mono_gc_max_generation());
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    mono_thread_detach(mono_thread_current());
  });
  for (int frame = 0; frame < 20; ++frame) {
    int count = 50;
    void* arguments[1] = {&count};
    MonoObject* exception = nullptr;
    mono_runtime_invoke(startMany, behaviour->GetInstance(), arguments, &exception);
    EXPECT_EQ(exception, nullptr);
    Frame();  // drains the releases queued so far
  }
  running.store(false);
  collector.join();
  Frame();
  CollectAndRelease();
  EXPECT_EQ(behaviour->GetActiveCoroutineCount(), 0u);
  EXPECT_EQ(GetQueuedMainThreadReleaseCount(), 0u);
  // 1000 coroutines ran and ended. Conservative stack scanning may keep a few managed objects alive.
  EXPECT_LE(Coroutine::GetLiveCount() - before, 5);
}

}  // namespace
