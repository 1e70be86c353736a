// Script behaviours loaded from a bundle: the order of their lifecycle calls,
// the update passes, disabling, enabling and destruction.
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Misc/PreloadLevelOperation.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/PreloadManagerHost.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Threads/Thread.h"
#include "Tests/Mono/MonoTestEnvironment.h"
#include "Tests/Support/ConsoleCapture.h"

namespace {

class LifecycleTest : public ScriptBundleTest {
 protected:
  // "A" runs Lifecycle (with OnEnable), "B" runs AwakeOnly (Awake and a
  // coroutine Start), both loaded with the level.
  void LoadTwoBehaviours(bool enabledA = true, bool activeB = true) {
    const std::string objects = ScriptJSON(kLifecycleScript, "Lifecycle") + ", " + ScriptJSON(kAwakeOnlyScript, "AwakeOnly") +
                                ", " + GameObjectJSON(kA, "A", {{4, kA + 1}, {114, kA + 2}}) + ", " +
                                TransformJSON(kA + 1, kA) + ", " + BehaviourJSON(kA + 2, kA, kLifecycleScript, enabledA) +
                                ", " + GameObjectJSON(kB, "B", {{4, kB + 1}, {114, kB + 2}}, activeB) + ", " +
                                TransformJSON(kB + 1, kB) + ", " + BehaviourJSON(kB + 2, kB, kAwakeOnlyScript);
    const std::string data = Build("lifecycle", objects, {kLifecycleScript, kAwakeOnlyScript});
    ASSERT_EQ(LoadManagers(data), "");
    LoadObjects({kLifecycleScript, kAwakeOnlyScript, kA, kA + 1, kA + 2, kB, kB + 1, kB + 2});
  }
  static constexpr int kLifecycleScript = 200;
  static constexpr int kAwakeOnlyScript = 201;
  static constexpr int kA = 1000;
  static constexpr int kB = 1010;
};

TEST_F(LifecycleTest, LoadedBehavioursAwakeBeforeAnyStartsAndThenRunTheirPassesInOrder) {
  ConsoleCapture console;
  LoadTwoBehaviours();
  // Lifecycle has OnEnable: Awake and OnEnable during the load; AwakeOnly awakes later.
  EXPECT_EQ(TakeRecord(), "ctor A.Awake A.OnEnable");
  Frame();
  EXPECT_EQ(TakeRecord(), "B.Awake A.Start B.Start A.FixedUpdate A.Update A.LateUpdate");
  Frame();
  EXPECT_EQ(TakeRecord(), "A.FixedUpdate A.Update A.LateUpdate");
  EXPECT_EQ(console.Count("Script error"), 0) << console.Text();
  EXPECT_EQ(console.Count("script"), 0) << console.Text();
}

TEST_F(LifecycleTest, StartRunsOnceAcrossDisableAndEnable) {
  LoadTwoBehaviours();
  MonoBehaviour* a = Behaviour(kA + 2);
  ASSERT_NE(a, nullptr);
  TakeRecord();
  // Disabled before its start call ran: the call is cancelled, then scheduled again.
  a->SetEnabled(false);
  a->SetEnabled(true);
  EXPECT_EQ(TakeRecord(), "A.OnDisable A.OnEnable");
  Frame();
  // A's start call now follows B's.
  EXPECT_EQ(TakeRecord(), "B.Awake B.Start A.Start A.FixedUpdate A.Update A.LateUpdate");
  a->SetEnabled(false);
  Frame();
  a->SetEnabled(true);
  Frame();
  EXPECT_EQ(TakeRecord(), "A.OnDisable A.OnEnable A.FixedUpdate A.Update A.LateUpdate");
}

TEST_F(LifecycleTest, ADisabledBehaviourAwakesButOneOnAnInactiveObjectNeverDoes) {
  LoadTwoBehaviours(false, false);
  EXPECT_EQ(TakeRecord(), "ctor");
  Frame();
  EXPECT_EQ(TakeRecord(), "A.Awake");
  // B never awoke: destroying it runs none of its methods.
  DestroyObjectImmediate(Find(kB));
  EXPECT_EQ(TakeRecord(), "");
  Behaviour(kA + 2)->SetEnabled(true);
  EXPECT_EQ(TakeRecord(), "A.OnEnable");
  Frame();
  EXPECT_EQ(TakeRecord(), "A.Start A.FixedUpdate A.Update A.LateUpdate");
}

TEST_F(LifecycleTest, DestructionRunsOnDisableThenOnDestroyOnce) {
  LoadTwoBehaviours();
  Frame();
  TakeRecord();
  DestroyObjectImmediate(Find(kA));
  EXPECT_EQ(TakeRecord(), "A.OnDisable A.OnDestroy");
  Frame();
  EXPECT_EQ(TakeRecord(), "");
}

}  // namespace

namespace {

// The player's way of running the loading thread: attached to the runtime.
class AttachedLoadingThread : public PreloadManagerHost {
 public:
  void AttachLoadingThread() override { AttachThreadToMonoRuntime(); }
  void DetachLoadingThread() override { DetachThreadFromMonoRuntime(); }
};

}  // namespace

TEST_F(LifecycleTest, AnAsynchronousLoadWakesScriptsOnTheMainThreadEvenThoseAFieldFollowed) {
  // A's field names B's probe, later in the level: reading A on the loading
  // thread follows the reference and reads B there too.
  auto probe = [](int pathID, int gameObject, int other) {
    return "{\"class\": \"MonoBehaviour\", \"pathID\": " + std::to_string(pathID) +
           ", \"fields\": {\"m_GameObject\": {\"m_FileID\": 0, \"m_PathID\": " + std::to_string(gameObject) +
           "}, \"m_Enabled\": 1, \"m_Script\": {\"m_FileID\": 0, \"m_PathID\": 202}, \"other\": {\"m_FileID\": 0, "
           "\"m_PathID\": " + std::to_string(other) + "}}}";
  };
  const std::string objects = ScriptJSON(202, "ThreadProbe") + ", " + GameObjectJSON(kA, "A", {{4, kA + 1}, {114, kA + 2}}) +
                              ", " + TransformJSON(kA + 1, kA) + ", " + probe(kA + 2, kA, kB + 2) + ", " +
                              GameObjectJSON(kB, "B", {{4, kB + 1}, {114, kB + 2}}) + ", " + TransformJSON(kB + 1, kB) +
                              ", " + probe(kB + 2, kB, 0);
  const std::string data = Build("threadprobe", objects, {202});
  ASSERT_EQ(LoadManagers(data), "");
  CallTestScriptStatic("ThreadProbe", "RecordMainThread", nullptr);
  AttachedLoadingThread host;
  SetPreloadManagerHost(&host);
  PreloadLevelOperation* operation =
      PreloadLevelOperation::LoadLevel(data + "/mainData", "", 0, PreloadLevelOperation::kLoadAdditive, false);
  for (int frame = 0; frame < 2000 && !operation->IsDone(); ++frame) {
    GetPreloadManager().Update();
    Thread::Sleep(0.002);
  }
  EXPECT_TRUE(operation->IsDone());
  operation->Release();
  ReleasePreloadManager();
  SetPreloadManagerHost(nullptr);
  EXPECT_EQ(TakeRecord(), "A.Awake.main A.OnEnable.main.other:B B.Awake.main B.OnEnable.main");
}
