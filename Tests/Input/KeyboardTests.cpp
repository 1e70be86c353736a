// The on-screen keyboard for scripts over the shell's text editors and
// keyboard: showing, switching, Done, the stored text, layout and rotation.
#include <gtest/gtest.h>

#include <algorithm>

#include "Platform/Shell/KeyboardInput.h"
#include "Platform/Shell/Shell.h"
#include "PlatformDependent/iPhonePlayer/PlatformShell.h"
#include "PlatformDependent/iPhonePlayer/iPhoneKeyboard.h"
#include "Tests/Input/InputTestEnvironment.h"

namespace {

class KeyboardTest : public InputManagerFixture {
 protected:
  // The keyboard delegate is destroyed while the screen and input managers still exist.
  void TearDown() override {
    DestroyKeyboardDelegateForTests();
    InputManagerFixture::TearDown();
  }
  // Compared by address: a view counts as shown only while it is attached to the key window.
  static bool InWindow(const shell::View& view) {
    const std::vector<shell::View*>& views = GetPlatformShell().GetApplication().GetKeyWindowViews();
    return std::find(views.begin(), views.end(), &view) != views.end();
  }
  // Uses exact float equality; every layout checked here works out to whole numbers.
  static void ExpectFrame(const shell::View& view, float x, float y, float width, float height) {
    const shell::Rect& frame = view.GetFrame();
    EXPECT_EQ(frame.x, x);
    EXPECT_EQ(frame.y, y);
    EXPECT_EQ(frame.width, width);
    EXPECT_EQ(frame.height, height);
  }
};

TEST_F(KeyboardTest, TypedTextAndReturnCloseTheFieldAndStayReadable) {
  EXPECT_FALSE(IsKeyboardVisible());
  ScriptKeyboard record;
  // As the checks below show, the fourth argument true gives autocorrectionType 0, false gives 1;
  // the fifth chooses the multi-line view, the sixth secure entry, and the seventh here gives
  // keyboardAppearance 1.
  CreateKeyboard(record, "Name: ", 3, true, false, false, true, "your name");
  KeyboardDelegate& delegate = *GetKeyboardDelegate();
  shell::TextField& field = delegate.GetTextField();
  EXPECT_TRUE(field.IsFirstResponder());
  EXPECT_EQ(field.GetText(), "Name: ");
  EXPECT_EQ(field.GetPlaceholder(), "your name");
  EXPECT_EQ(field.GetTraits().keyboardType, 3);
  EXPECT_EQ(field.GetTraits().autocorrectionType, 0);
  EXPECT_EQ(field.GetTraits().keyboardAppearance, 1);
  EXPECT_TRUE(InWindow(delegate.GetFieldToolbar()));
  EXPECT_FALSE(InWindow(delegate.GetTextView()));
  EXPECT_TRUE(IsKeyboardVisible());
  EXPECT_FALSE(IsKeyboardDone());

  // The portrait keyboard is 216 high at the bottom of 480: its top is 264.
  ExpectFrame(delegate.GetFieldToolbar(), 0, 264 - 48, 320, 48);
  // The field sits at its toolbar's origin, 86 narrower than the 320-wide screen.
  ExpectFrame(field, 0, 0, 320 - 86, 30);
  EXPECT_FALSE(delegate.GetFieldToolbar().IsHidden());

  // On the single-line field, FeedText types and then submits. Afterwards the keyboard is done and
  // hidden, the field has let go, and the record holds the initial text with the typed text added.
  ASSERT_TRUE(shell::GetKeyboard().FeedText("Ada"));
  EXPECT_TRUE(IsKeyboardDone());
  EXPECT_FALSE(IsKeyboardVisible());
  EXPECT_FALSE(delegate.IsActive());
  EXPECT_FALSE(field.IsFirstResponder());
  EXPECT_FALSE(InWindow(delegate.GetFieldToolbar()));
  EXPECT_EQ(GetKeyboardText(record), "Name: Ada");
  // Nothing has the keyboard now: the feed types nowhere.
  EXPECT_FALSE(shell::GetKeyboard().FeedText("lost"));
  // The record is destroyed only after its text has been read.
  DestroyKeyboard(record);
}

TEST_F(KeyboardTest, OpeningAMultiLineKeyboardHidesTheFieldFirst) {
  ScriptKeyboard single;
  CreateKeyboard(single, "one", 0, false, false, true, false, "placeholder");
  KeyboardDelegate& delegate = *GetKeyboardDelegate();
  EXPECT_TRUE(delegate.GetTextField().GetTraits().secureTextEntry);
  EXPECT_EQ(delegate.GetTextField().GetTraits().autocorrectionType, 1);

  ScriptKeyboard multi;
  CreateKeyboard(multi, "two", 0, true, true, false, false, "ignored");
  // The second CreateKeyboard reuses the same delegate and switches its input view and toolbar to
  // the text view pair. The field toolbar leaves the window, so the single-line keyboard is closed
  // first.
  EXPECT_EQ(delegate.GetInputView(), &delegate.GetTextView());
  EXPECT_EQ(delegate.GetToolbar(), &delegate.GetViewToolbar());
  EXPECT_FALSE(InWindow(delegate.GetFieldToolbar()));
  EXPECT_TRUE(InWindow(delegate.GetTextView()));
  EXPECT_TRUE(InWindow(delegate.GetViewToolbar()));
  EXPECT_TRUE(delegate.GetTextView().IsFirstResponder());
  EXPECT_FALSE(delegate.GetTextView().IsHidden());
  EXPECT_FALSE(IsKeyboardDone());
  ExpectFrame(delegate.GetViewToolbar(), 0, 264 - 48, 320, 48);
  // The 100-high text view sits directly on the 48-high toolbar: 264 - 48 - 100 = 116.
  ExpectFrame(delegate.GetTextView(), 0, 264 - 148, 320, 100);
  // Only the field shows a placeholder; the view's text came from the script.
  EXPECT_EQ(delegate.GetTextField().GetPlaceholder(), "placeholder");
  EXPECT_EQ(delegate.GetTextView().GetText(), "two");

  // The text view's return key is a new line; Done closes it.
  shell::GetKeyboard().FeedText(" lines");
  // In the text view, Return adds a line break instead of closing, so the text becomes "two
  // lines\nx".
  ASSERT_TRUE(shell::GetKeyboard().PressReturn());
  ASSERT_TRUE(shell::GetKeyboard().TypeText("x"));
  EXPECT_FALSE(IsKeyboardDone());
  // System item 0 of the view toolbar acts as Done.
  ASSERT_TRUE(delegate.GetViewToolbar().TapSystemItem(0));
  EXPECT_TRUE(IsKeyboardDone());
  EXPECT_FALSE(InWindow(delegate.GetTextView()));
  EXPECT_EQ(GetKeyboardText(multi), "two lines\nx");
  // After Done no view has the keyboard, so PressReturn reports false.
  EXPECT_FALSE(shell::GetKeyboard().PressReturn());
}

TEST_F(KeyboardTest, TextSetWhileClosedIsShownByTheNextOpening) {
  ScriptKeyboard record;
  CreateKeyboard(record, "", 0, true, false, false, false, "");
  // Deactivating closes the keyboard but keeps the record, so its text can still be set.
  SetKeyboardActive(record, false);
  EXPECT_TRUE(IsKeyboardDone());
  SetKeyboardText(record, "later");
  KeyboardDelegate& delegate = *GetKeyboardDelegate();
  // Text set while the keyboard is closed goes at once into both the field and the delegate's
  // stored text.
  EXPECT_EQ(delegate.GetTextField().GetText(), "later");
  EXPECT_EQ(delegate.text, "later");
  SetKeyboardActive(record, true);
  EXPECT_EQ(delegate.GetTextField().GetText(), "later");
  EXPECT_FALSE(IsKeyboardDone());
  // The Done button takes the field's text.
  delegate.GetTextField().InsertText("!");
  ASSERT_TRUE(delegate.GetFieldToolbar().TapSystemItem(0));
  EXPECT_EQ(GetKeyboardText(record), "later!");
  // A level load hides whatever is open.
  SetKeyboardActive(record, true);
  // Closes the keyboard that was just reopened, and both done and hidden follow.
  HideKeyboardIfShown();
  EXPECT_TRUE(IsKeyboardDone());
  EXPECT_FALSE(IsKeyboardVisible());
}

TEST_F(KeyboardTest, NotificationsWithoutUserInfoAreIgnoredAndRotationRelaysOut) {
  ScriptKeyboard record;
  CreateKeyboard(record, "", 0, true, true, false, false, "");
  KeyboardDelegate& delegate = *GetKeyboardDelegate();
  // Marker values, so any relayout triggered by the notification would show up.
  shell::Rect moved{0, 1, 2, 3};
  delegate.GetViewToolbar().SetFrame(moved);
  // A did-show notification without user info; the frame keeps the marker values.
  shell::GetKeyboard().PostDidShow(false);
  ExpectFrame(delegate.GetViewToolbar(), 0, 1, 2, 3);

  // Turning to landscape: hidden around the turn, laid out for the new
  // screen after it (a 162-high keyboard at the bottom of 320).
  KeyboardWillRotate();
  EXPECT_TRUE(delegate.GetViewToolbar().IsHidden());
  EXPECT_TRUE(delegate.GetTextView().IsHidden());
  // The screen size changes between the two rotation calls. DidRotate lays out for the new size:
  // the keyboard top is 320 - 162 = 158, so the toolbar y is 158 - 48 = 110 and its width is 480.
  shell::GetKeyboard().SetScreenSize(480, 320);
  KeyboardDidRotate();
  EXPECT_FALSE(delegate.GetViewToolbar().IsHidden());
  EXPECT_TRUE(IsKeyboardVisible());
  ExpectFrame(delegate.GetViewToolbar(), 0, 158 - 48, 480, 48);
  // Portrait size restored for the rest of the test.
  shell::GetKeyboard().SetScreenSize(320, 480);

  // Not visible: rotation changes nothing.
  SetKeyboardActive(record, false);
  KeyboardWillRotate();
  KeyboardDidRotate();
  EXPECT_FALSE(IsKeyboardVisible());
  EXPECT_FALSE(delegate.GetTextView().IsFirstResponder());

  // Orientation 7 reads false even after being set, and 1 was never set.
  SetKeyboardAutorotation(3, true);
  SetKeyboardAutorotation(7, true);
  EXPECT_TRUE(GetKeyboardAutorotation(3));
  EXPECT_FALSE(GetKeyboardAutorotation(1));
  EXPECT_FALSE(GetKeyboardAutorotation(7));
}

}  // namespace
