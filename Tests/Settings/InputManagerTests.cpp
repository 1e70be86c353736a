/*
 * Tests the two-way table between key codes and key names, and the input manager's list of axes.
 * The manager tests build stored byte images with StoredBytes, read them through ReadFromBytes and
 * compare what WriteToBytes gives back. Because the comparison is byte for byte, field order,
 * padding and the key-name form of buttons are all checked. The last test feeds oversized axis
 * counts and counts the corruption reports printed to the console.
 */
#include <gtest/gtest.h>

#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyNames.h"
#include "Tests/Settings/SettingsTestHelpers.h"

namespace {

TEST(KeyNamesTests, NamesAndCodesMapBothWays) {
  // One pair sits at each edge of every named range. For example, world keys run from 160 to 255
  // as "world 0" to "world 95", and joystick N button B is 350 + (N - 1) * 20 + B, so joystick 9
  // button 19 is 350 + 160 + 19 = 529.
  const std::pair<int, const char*> cases[] = {
      {8, "backspace"},
      {32, "space"},
      {33, "!"},
      {48, "0"},
      {64, "@"},
      {91, "["},
      {96, "`"},
      {97, "a"},
      {122, "z"},
      {127, "delete"},
      {160, "world 0"},
      {255, "world 95"},
      {256, "[0]"},
      {266, "[.]"},
      {271, "enter"},
      {272, "equals"},
      {273, "up"},
      {281, "page down"},
      {282, "f1"},
      {296, "f15"},
      {300, "numlock"},
      {306, "left ctrl"},
      {313, "alt gr"},
      {322, "undo"},
      {323, "mouse 0"},
      {329, "mouse 6"},
      {330, "joystick button 0"},
      {349, "joystick button 19"},
      {350, "joystick 1 button 0"},
      {529, "joystick 9 button 19"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.first, StringToKey(c.second)) << c.second;
    EXPECT_EQ(c.second, KeyToString(c.first)) << c.first;
  }
  int named = 0;
  // Counts every code below kKeyCodeCount that has a name. The total of 438 fails if a name is
  // added or dropped anywhere in the table, even where no pair above covers it.
  for (int code = 0; code < kKeyCodeCount; ++code) named += KeyToString(code).empty() ? 0 : 1;
  EXPECT_EQ(438, named);
}

TEST(KeyNamesTests, UnknownNamesAndCodesGiveNothing) {
  // Lookups are exact and case sensitive. A miss gives code 0, and an unnamed code gives "", both
  // inside the range (37, 65) and outside it (-1, and 530, one past joystick 9 button 19).
  EXPECT_EQ(0, StringToKey("Space"));
  EXPECT_EQ(0, StringToKey(""));
  EXPECT_EQ(0, StringToKey("A"));
  EXPECT_EQ("", KeyToString(0));
  EXPECT_EQ("", KeyToString(37));
  EXPECT_EQ("", KeyToString(65));
  EXPECT_EQ("", KeyToString(530));
  EXPECT_EQ("", KeyToString(-1));
}

TEST(InputManagerTests, ANewManagerHasTheSeventeenDefaultAxes) {
  ManagerPtr<InputManager> manager = MakeManager<InputManager>();
  const std::vector<InputAxis>& axes = manager->GetAxes();
  // The last six axes reuse the names of the first six, so several axes share a name; axis 12, the
  // second "Vertical", is a joystick axis.
  ASSERT_EQ(17u, axes.size());
  const char* const names[] = {"Horizontal",
                               "Vertical",
                               "Fire1",
                               "Fire2",
                               "Fire3",
                               "Jump",
                               "Mouse X",
                               "Mouse Y",
                               "Mouse ScrollWheel",
                               "Window Shake X",
                               "Window Shake Y",
                               "Horizontal",
                               "Vertical",
                               "Fire1",
                               "Fire2",
                               "Fire3",
                               "Jump"};
  for (size_t i = 0; i < axes.size(); ++i) EXPECT_EQ(names[i], axes[i].m_Name) << i;

  const InputAxis& horizontal = axes[0];
  EXPECT_EQ(InputAxis::kKeyOrMouseButton, horizontal.type);
  EXPECT_EQ(275, horizontal.positiveButton);
  EXPECT_EQ(276, horizontal.negativeButton);
  EXPECT_EQ(StringToKey("d"), horizontal.altPositiveButton);
  EXPECT_EQ(StringToKey("a"), horizontal.altNegativeButton);
  EXPECT_EQ(3.0f, horizontal.gravity);
  EXPECT_EQ(3.0f, horizontal.sensitivity);
  EXPECT_TRUE(horizontal.snap);

  const InputAxis& fire1 = axes[2];
  EXPECT_EQ(306, fire1.positiveButton);
  EXPECT_EQ(0, fire1.negativeButton);
  EXPECT_EQ(kMouseButtonKeyCode, fire1.altPositiveButton);
  EXPECT_EQ(1000.0f, fire1.gravity);

  EXPECT_EQ(InputAxis::kMouseMovement, axes[8].type);
  EXPECT_EQ(2, axes[8].axis);
  EXPECT_EQ(0.0f, axes[8].dead);
  EXPECT_EQ(InputAxis::kWindowMovement, axes[10].type);

  const InputAxis& joystickVertical = axes[12];
  EXPECT_EQ(InputAxis::kJoystickAxis, joystickVertical.type);
  EXPECT_EQ(0.19f, joystickVertical.dead);
  EXPECT_EQ(1.0f, joystickVertical.sensitivity);
  EXPECT_TRUE(joystickVertical.invert);
  EXPECT_EQ(1, joystickVertical.axis);
  EXPECT_EQ(StringToKey("joystick button 3"), axes[16].positiveButton);
  EXPECT_EQ(0.001f, axes[16].dead);
}

// The stored image of one axis.
void AppendStoredAxis(StoredBytes& bytes, const char* name, const char* negative, const char* positive,
                      const char* altNegative, const char* altPositive) {
  // Seven strings: the name, two descriptive names left empty, then the negative, positive, alt
  // negative and alt positive buttons as key names.
  bytes.String(name).String("").String("").String(negative).String(positive).String(altNegative).String(altPositive);
  // Then gravity, dead zone and sensitivity, snap on and invert off, padding after the two bools,
  // and type, axis and joystick number all 0.
  bytes.Float(3.0f).Float(0.001f).Float(3.0f).Bool(true).Bool(false).Align().Int32(0).Int32(0).Int32(0);
}

TEST(InputManagerTests, ButtonsAreStoredByKeyName) {
  ManagerPtr<InputManager> manager = MakeManager<InputManager>();
  StoredBytes stored;
  stored.Int32(1);
  // An unknown or capitalised name reads as no key.
  AppendStoredAxis(stored, "Steer", "left", "right", "Q", "no such key");
  // "left" and "right" become 276 and 275. "Q" misses because names are lowercase, "no such key"
  // misses outright, and both give 0.
  ASSERT_TRUE(ReadFromBytes(*manager, stored.Bytes()));
  ASSERT_EQ(1u, manager->GetAxes().size());
  const InputAxis& axis = manager->GetAxes()[0];
  EXPECT_EQ("Steer", axis.m_Name);
  EXPECT_EQ(276, axis.negativeButton);
  EXPECT_EQ(275, axis.positiveButton);
  EXPECT_EQ(0, axis.altNegativeButton);
  EXPECT_EQ(0, axis.altPositiveButton);
  EXPECT_TRUE(axis.snap);
  // Written back, codes without a name are stored as "".
  StoredBytes written;
  written.Int32(1);
  AppendStoredAxis(written, "Steer", "left", "right", "", "");
  // The lost alt buttons come back as empty strings, and the whole image, padding included, must
  // match.
  EXPECT_EQ(written.Bytes(), WriteToBytes(*manager));
}

TEST(InputManagerTests, ResetBringsBackTheDefaultAxes) {
  ManagerPtr<InputManager> manager = MakeManager<InputManager>();
  StoredBytes stored;
  stored.Int32(0);
  // A stored count of 0 empties the list; Reset refills it with all 17 defaults.
  ASSERT_TRUE(ReadFromBytes(*manager, stored.Bytes()));
  EXPECT_TRUE(manager->GetAxes().empty());
  manager->Reset();
  EXPECT_EQ(17u, manager->GetAxes().size());
}

// A stored axis takes at least 54 bytes (seven strings' lengths, three
// floats, two bools, three integers), so a count is held against that, never
// against one byte per axis: a 1 MiB stream cannot make a million axes.
TEST(InputManagerTests, AnAxisCountIsCheckedAgainstTheSmallestStoredAxis) {
  struct Case {
    int32_t count;
    size_t bytesAfter;
    size_t axes;
    int reports;
  };
  // 56 zero bytes form exactly one axis: seven empty strings (28 bytes), three floats (12), two
  // bools padded to 4, and three integers (12). Claiming 56 axes in those 56 bytes fails because
  // 56 * 54 exceeds 56. Two axes need 108 bytes, so 107 is one short, and 65536 axes in 65536
  // bytes fail the same way.
  const Case cases[] = {{1, 56, 1, 0}, {56, 56, 0, 1}, {2, 107, 0, 1}, {1 << 16, 1 << 16, 0, 1}};
  for (const Case& c : cases) {
    ManagerPtr<InputManager> manager = MakeManager<InputManager>();
    StoredBytes stored;
    stored.Int32(c.count);
    for (size_t i = 0; i < c.bytesAfter; ++i) stored.Bool(false);
    ConsoleCapture capture;
    // The return value is not checked; each case is judged by the axes left and the reports
    // captured.
    ReadFromBytes(*manager, stored.Bytes());
    EXPECT_EQ(c.axes, manager->GetAxes().size()) << c.count;
    EXPECT_EQ(c.reports, capture.Count("is corrupted!")) << c.count << capture.Text();
  }
}

}  // namespace
