// The clip stack's internal calls over a managed event: pushes and matrix
// changes rewrite the event's record (the managed event's own fields), and
// the conversions, the matrix and the absolute mouse come back to the
// script. A script reads every field of a record the engine copied in.
#include <gtest/gtest.h>

#include <string>

#include "PlatformDependent/iPhonePlayer/GUIEventHost.h"
#include "Runtime/GUI/GUIClip.h"
#include "Runtime/Mono/GUIScripting.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Tests/Mono/MonoTestEnvironment.h"
#include "Tests/Support/ConsoleCapture.h"

namespace {

class GUIClipBindingTest : public ScriptBundleTest {
 protected:
  void SetUp() override {
    ScriptBundleTest::SetUp();
    ASSERT_EQ(LoadManagers(Build("guiclip", "", {})), "");
  }
};

TEST_F(GUIClipBindingTest, AScriptWalksTheStackOverItsEvent) {
  GUIInputEvent record;
  record.type = GUIInputEvent::kMouseMove;
  record.mousePositionX = 25;
  record.mousePositionY = 15;
  MonoObject* managed = CreateManagedEvent(record);
  ASSERT_NE(managed, nullptr);
  void* arguments[1] = {managed};
  ConsoleCapture console;
  MonoObject* result = CallTestScriptStatic("GUIClipProbe", "Walk", arguments);
  ASSERT_NE(result, nullptr);
  char* utf8 = mono_string_to_utf8(reinterpret_cast<MonoString*>(result));
  const std::string text(utf8);
  mono_free(utf8);
  // Inside (10, 5, 100, 50) scrolled by -2: the mouse (25, 15) is local
  // (17, 10); the local origin is absolute (8, 5); the matrix scale is 2.
  EXPECT_EQ(text, "True 17,10 8 9,6 2 25");
  // After the pop and the matrix the record holds root coordinates scaled.
  EXPECT_FLOAT_EQ(ManagedEventRecord(managed)->mousePositionX, 12.5f);
  EXPECT_FLOAT_EQ(ManagedEventRecord(managed)->mousePositionY, 7.5f);
  EXPECT_EQ(console.Count("GUI Error"), 0);  // balanced
  EXPECT_TRUE(GetGUIClipState().GetStack().empty());
}

TEST_F(GUIClipBindingTest, AManagedEventHoldsTheRecordFieldByField) {
  GUIInputEvent record;
  record.type = GUIInputEvent::kKeyDown;
  record.mousePositionX = 1.5f;
  record.mousePositionY = -2;
  record.deltaX = 3;
  record.deltaY = 4.25f;
  record.button = 1;
  record.modifiers = 65;
  record.pressure = 0.5f;
  record.clickCount = 2;
  record.character = 0x263A;
  record.keyCode = 0xFFFF;  // read back sign-extended
  record.SetCommandName("copy");
  MonoObject* managed = CreateManagedEvent(record);
  ASSERT_NE(managed, nullptr);
  EXPECT_EQ(ManagedEventRecord(managed)->commandName, nullptr);  // the engine's string is not shared
  void* arguments[1] = {managed};
  MonoObject* result = CallTestScriptStatic("GUIClipProbe", "Read", arguments);
  ASSERT_NE(result, nullptr);
  char* utf8 = mono_string_to_utf8(reinterpret_cast<MonoString*>(result));
  EXPECT_STREQ(utf8, "4 1.5,-2 3,4.25 65 9786 -1");
  mono_free(utf8);
}

}  // namespace
