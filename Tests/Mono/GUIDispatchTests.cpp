// Script behaviours with a GUI method in the GUI manager's passes: they join
// when they enter the update passes, get the events by depth with a
// control-id list of their own, stop the walk by using an event and leave
// when destroyed, even from inside their own pass.
#include <gtest/gtest.h>

#include <string>

#include "PlatformDependent/iPhonePlayer/GUIEventHost.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/GUI/GUIManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Tests/Mono/MonoTestEnvironment.h"
#include "Tests/Support/ConsoleCapture.h"

namespace {

class GUIDispatchTest : public ScriptBundleTest {
 protected:
  void SetUp() override {
    ScriptBundleTest::SetUp();
    CreateGUIManager();
    const std::string objects = ScriptJSON(kScript, "GUIRecorder") + ", " +
                                GameObjectJSON(kA, "A", {{4, kA + 1}, {114, kA + 2}}) + ", " + TransformJSON(kA + 1, kA) +
                                ", " + BehaviourJSON(kA + 2, kA, kScript) + ", " +
                                GameObjectJSON(kB, "B", {{4, kB + 1}, {114, kB + 2}}) + ", " + TransformJSON(kB + 1, kB) +
                                ", " + BehaviourJSON(kB + 2, kB, kScript);
    ASSERT_EQ(LoadManagers(Build("guidispatch", objects, {kScript})), "");
    LoadObjects({kScript, kA, kA + 1, kA + 2, kB, kB + 1, kB + 2});
    Frame();
    TakeRecord();
  }
  void TearDown() override {
    ScriptBundleTest::TearDown();
    DestroyGUIManager();
  }

  // Sets a public field of a behaviour's script instance.
  static void SetField(MonoBehaviour* behaviour, const char* name, void* value) {
    MonoObject* instance = behaviour->GetInstance();
    ASSERT_NE(instance, nullptr);
    MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(instance), name);
    ASSERT_NE(field, nullptr) << name;
    mono_field_set_value(instance, field, value);
  }
  void Set(int pathID, const char* name, int value) { SetField(Behaviour(pathID), name, &value); }
  void SetBool(int pathID, const char* name, bool value) {
    mono_bool flag = value;
    SetField(Behaviour(pathID), name, &flag);
  }

  std::string Deliver(int type) {
    GUIInputEvent event;
    event.type = type;
    event.mousePositionX = 5;
    event.mousePositionY = 5;
    GetGUIManager()->QueueEvent(event);
    GetGUIManager()->ProcessQueuedEvents();
    return TakeRecord();
  }
  std::string Repaint() {
    GetGUIManager()->Repaint();
    return TakeRecord();
  }

  static constexpr int kScript = 300;
  static constexpr int kA = 1100;
  static constexpr int kB = 1110;
};

TEST_F(GUIDispatchTest, InputGoesFrontFirstAndTheRepaintBackFirst) {
  ConsoleCapture console;
  Set(kA + 2, "depth", 5);
  Set(kB + 2, "depth", -2);
  // The first layout pass learns the depths; from then on B (-2) is in front.
  Repaint();
  EXPECT_EQ(Deliver(GUIInputEvent::kMouseDown), "A:8 B:8 B:0 A:0");
  EXPECT_EQ(Repaint(), "A:8 B:8 A:7 B:7");
  Set(kA + 2, "depth", -9);
  Repaint();
  EXPECT_EQ(Deliver(GUIInputEvent::kMouseDown), "A:8 B:8 A:0 B:0");
  EXPECT_EQ(console.Count("rror"), 0) << console.Text();
}

TEST_F(GUIDispatchTest, TheFirstScriptToUseAnEventStopsTheWalk) {
  Set(kA + 2, "depth", 1);
  Set(kB + 2, "depth", 2);
  Repaint();
  Set(kA + 2, "useType", GUIInputEvent::kMouseUp);
  EXPECT_EQ(Deliver(GUIInputEvent::kMouseUp), "A:8 B:8 A:1");
  // The repaint reaches everyone whatever they use.
  Set(kA + 2, "useType", GUIInputEvent::kRepaint);
  EXPECT_EQ(Repaint(), "A:8 B:8 B:7 A:7");
}

TEST_F(GUIDispatchTest, ADestroyedBehaviourLeavesTheGUIAlsoFromInsideItsOwnPass) {
  ConsoleCapture console;
  Set(kA + 2, "depth", 1);
  Set(kB + 2, "depth", 2);
  Repaint();
  DestroyObjectImmediate(Find(kB));
  EXPECT_EQ(Deliver(GUIInputEvent::kMouseDown), "A:8 A:0");
  SetBool(kA + 2, "destroyItself", true);
  EXPECT_EQ(Deliver(GUIInputEvent::kMouseDown), "A:8 A:0");
  EXPECT_EQ(Repaint(), "");
  EXPECT_EQ(console.Count("rror"), 0) << console.Text();
}

}  // namespace

namespace {

class GUILayoutDispatchTest : public ScriptBundleTest {
 protected:
  void SetUp() override {
    ScriptBundleTest::SetUp();
    CreateGUIManager();
    const std::string objects = ScriptJSON(kScript, "GUIButtons") + ", " +
                                GameObjectJSON(kA, "A", {{4, kA + 1}, {114, kA + 2}}) + ", " + TransformJSON(kA + 1, kA) +
                                ", " + BehaviourJSON(kA + 2, kA, kScript);
    ASSERT_EQ(LoadManagers(Build("guilayout", objects, {kScript})), "");
    LoadObjects({kScript, kA, kA + 1, kA + 2});
  }
  void TearDown() override {
    ScriptBundleTest::TearDown();
    DestroyGUIManager();
  }
  static constexpr int kScript = 301;
  static constexpr int kA = 1200;
};

// Fifty laid-out buttons: every event's pass finds the places its layout
// pass made, from the first repaint on.
TEST_F(GUILayoutDispatchTest, EveryPassFindsItsLayout) {
  ConsoleCapture console;
  GUIManager& gui = *GetGUIManager();
  gui.Repaint();
  for (int i = 0; i < 3; ++i) {
    GUIInputEvent event;
    event.type = GUIInputEvent::kMouseMove;
    event.mousePositionX = 10.0f * i;
    gui.QueueEvent(event);
  }
  gui.ProcessQueuedEvents();
  gui.Repaint();
  EXPECT_EQ(console.Count("Exception"), 0) << console.Text();
}

}  // namespace
