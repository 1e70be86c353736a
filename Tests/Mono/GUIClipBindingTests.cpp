// The clip stack's internal calls over a managed event: pushes and matrix
// changes rewrite the event's native record, and the conversions, the
// matrix and the absolute mouse come back to the script.
#include <gtest/gtest.h>

#include <string>

#include "PlatformDependent/iPhonePlayer/GUIEventHost.h"
#include "Runtime/GUI/GUIClip.h"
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
  GUIInputEvent* pointer = &record;
  void* arguments[1] = {&pointer};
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
  EXPECT_FLOAT_EQ(record.mousePositionX, 12.5f);
  EXPECT_FLOAT_EQ(record.mousePositionY, 7.5f);
  EXPECT_EQ(console.Count("GUI Error"), 0);  // balanced
  EXPECT_TRUE(GetGUIClipState().GetStack().empty());
}

}  // namespace
