// The input manager's key state, its range check on key codes, and the axes
// over a sequence of frames.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyNames.h"
#include "Tests/Input/InputTestEnvironment.h"
#include "Tests/Support/ConsoleCapture.h"

namespace {

using InputManagerTest = InputManagerFixture;

TEST_F(InputManagerTest, KeyChangesLastOneFrameAndHeldKeysStay) {
  const int space = StringToKey("space");
  m_Input->SetKeyState(space, true);
  EXPECT_TRUE(m_Input->GetKey(space));
  EXPECT_TRUE(m_Input->GetKeyDown(space));
  EXPECT_FALSE(m_Input->GetKeyUp(space));
  m_Input->InputEndFrame();
  EXPECT_TRUE(m_Input->GetKey(space));
  EXPECT_FALSE(m_Input->GetKeyDown(space));
  // Down again while held is no new press.
  m_Input->SetKeyState(space, true);
  EXPECT_FALSE(m_Input->GetKeyDown(space));
  m_Input->SetKeyState(space, false);
  EXPECT_TRUE(m_Input->GetKeyUp(space));
  EXPECT_FALSE(m_Input->GetKey(space));
  m_Input->InputEndFrame();
  EXPECT_FALSE(m_Input->GetKeyUp(space));

  // Pressed and released within one frame still reads held for that frame.
  m_Input->SetKeyState(space, true);
  m_Input->SetKeyState(space, false);
  EXPECT_TRUE(m_Input->GetKey(space));
  EXPECT_TRUE(m_Input->GetKeyDown(space));
  EXPECT_TRUE(m_Input->GetKeyUp(space));
  m_Input->InputEndFrame();
  EXPECT_FALSE(m_Input->GetKey(space));

  m_Input->SetKeyState(space, true);
  m_Input->SetMouseDelta(Vector3f(1, 2, 3));
  m_Input->ResetInputState();
  EXPECT_FALSE(m_Input->GetKey(space));
  EXPECT_EQ(m_Input->GetMouseDelta().y, 0.0f);
}

// Mouse-button calls pass 323 + any button number: outside the 530 codes
// the answer is false, nothing is raised, nothing outside the key arrays is
// read or written (the sanitizer build checks the last part).
TEST_F(InputManagerTest, KeyCodesOutsideTheTableAreNeverHeld) {
  ConsoleCapture console;
  for (int code : {0, -1, -323, int(kKeyCodeCount), kKeyCodeCount + 31, 100000, INT_MIN, INT_MAX}) {
    m_Input->SetKeyState(code, true);
    EXPECT_FALSE(m_Input->GetKey(code)) << code;
    EXPECT_FALSE(m_Input->GetKeyDown(code)) << code;
    EXPECT_FALSE(m_Input->GetKeyUp(code)) << code;
  }
  for (int button : {-323, -324, -1000, 207, 208, 5000, INT_MAX - 323, INT_MAX, INT_MIN}) {
    EXPECT_FALSE(m_Input->GetMouseButton(button)) << button;
    EXPECT_FALSE(m_Input->GetMouseButtonDown(button)) << button;
    EXPECT_FALSE(m_Input->GetMouseButtonUp(button)) << button;
  }
  // The edges of the table are ordinary codes: mouse button 206 is code 529,
  // button -322 code 1.
  m_Input->SetKeyState(529, true);
  EXPECT_TRUE(m_Input->GetMouseButton(206));
  m_Input->SetKeyState(1, true);
  EXPECT_TRUE(m_Input->GetMouseButtonDown(-322));
  // Nothing else was set by the out-of-range writes.
  int held = 0;
  for (int code = 0; code < kKeyCodeCount; ++code) held += m_Input->GetKey(code) ? 1 : 0;
  EXPECT_EQ(held, 2);
  // An axis without a button never fires, whatever was written to code 0.
  EXPECT_FALSE(m_Input->GetButton("Jump"));
  EXPECT_EQ(console.Text(), "");
}

TEST_F(InputManagerTest, JoystickTableAnswersZeroOutsideItsRange) {
  m_Input->SetJoystickAxis(9, 19, 0.5f);
  EXPECT_EQ(m_Input->GetJoystickAxis(9, 19), 0.5f);
  m_Input->SetJoystickAxis(10, 0, 1.0f);
  m_Input->SetJoystickAxis(0, -1, 1.0f);
  for (auto [joystick, axis] : std::vector<std::pair<int, int>>{{10, 0}, {0, 20}, {-1, 0}, {0, -1}})
    EXPECT_EQ(m_Input->GetJoystickAxis(joystick, axis), 0.0f);
}

// One frame of an axis case: keys held during the frame (names), the
// joystick value or mouse movement fed, and the axis value and raw value
// after it.
struct AxisFrame {
  std::vector<const char*> held;
  float feed;
  float value;
  float raw;
};
struct AxisCase {
  const char* name;
  InputAxis axis;
  std::vector<AxisFrame> frames;
};

InputAxis ButtonAxis(bool invert) {
  InputAxis axis("Test");
  axis.positiveButton = StringToKey("right");
  axis.negativeButton = StringToKey("left");
  axis.gravity = 3;
  axis.sensitivity = 3;
  axis.snap = true;
  axis.invert = invert;
  return axis;
}

InputAxis OtherAxis(int type, float dead, float sensitivity, int which) {
  InputAxis axis("Test");
  axis.type = type;
  axis.dead = dead;
  axis.sensitivity = sensitivity;
  axis.axis = which;
  return axis;
}

TEST_F(InputManagerTest, AxesFollowTheirKeysSticksAndMouseFrameByFrame) {
  const AxisCase cases[] = {
      {"held right rises by sensitivity, gravity returns it, snap zeroes a turn",
       ButtonAxis(false),
       {{{"right"}, 0, 0.3f, 1},
        {{"right"}, 0, 0.6f, 1},
        {{"right"}, 0, 0.9f, 1},
        {{"right"}, 0, 1.0f, 1},
        {{"right"}, 0, 1.0f, 1},
        {{}, 0, 0.7f, 0},
        {{}, 0, 0.4f, 0},
        {{}, 0, 0.1f, 0},
        {{}, 0, 0.0f, 0},
        {{}, 0, 0.0f, 0},
        {{"right"}, 0, 0.3f, 1},
        {{"left"}, 0, 0.0f, -1},
        {{"left"}, 0, -0.3f, -1}}},
      {"both directions hold the value",
       ButtonAxis(false),
       {{{"right"}, 0, 0.3f, 1}, {{"right", "left"}, 0, 0.3f, 0}, {{"left", "right"}, 0, 0.3f, 0}}},
      {"an inverted axis reports negated values and smooths on",
       ButtonAxis(true),
       {{{"right"}, 0, -0.3f, -1},
        {{"right"}, 0, -0.6f, -1},
        {{}, 0, -0.3f, 0},
        {{}, 0, 0.0f, 0},
        {{"left"}, 0, 0.3f, 1}}},
      {"without snap a turn passes through zero with gravity's help",
       [] {
         InputAxis axis = ButtonAxis(false);
         axis.snap = false;
         return axis;
       }(),
       {{{"right"}, 0, 0.3f, 1},
        {{"right"}, 0, 0.6f, 1},
        {{"left"}, 0, 0.0f, -1},
        {{"left"}, 0, -0.3f, -1},
        {{"left"}, 0, -0.6f, -1},
        {{"right"}, 0, 0.0f, 1}}},
      {"a stick's dead zone and its ends",
       OtherAxis(InputAxis::kJoystickAxis, 0.19f, 1, 0),
       {{{}, 0.1f, 0.0f, 0.1f},
        {{}, 0.595f, 0.5f, 0.595f},
        {{}, -0.595f, -0.5f, -0.595f},
        {{}, 2.0f, 1.0f, 2.0f},
        {{}, -2.0f, -1.0f, -2.0f}}},
      {"mouse movement scaled by sensitivity",
       OtherAxis(InputAxis::kMouseMovement, 0, 0.1f, 1),
       {{{}, 20, 2.0f, 20}, {{}, -5, -0.5f, -5}}},
  };
  const float dt = 0.1f;
  for (const AxisCase& c : cases) {
    SCOPED_TRACE(c.name);
    m_Input->ResetInputState();
    InputAxis axis = c.axis;
    int frame = 0;
    for (const AxisFrame& f : c.frames) {
      for (const char* key : {"right", "left"}) m_Input->SetKeyState(StringToKey(key), false);
      for (const char* key : f.held) m_Input->SetKeyState(StringToKey(key), true);
      m_Input->SetJoystickAxis(axis.joyNum, axis.axis, f.feed);
      m_Input->SetMouseDelta(Vector3f(0, f.feed, 0));
      axis.Update(*m_Input, dt);
      EXPECT_NEAR(axis.value, f.value, 1e-5f) << "frame " << frame;
      EXPECT_NEAR(axis.rawValue, f.raw, 1e-6f) << "frame " << frame;
      m_Input->InputEndFrame();
      ++frame;
    }
  }
}

// Stored dead zones are brought into [0, 1), so a stick's value is always a
// number: a dead zone of 1 would divide by zero.
TEST_F(InputManagerTest, ConsistencyKeepsStickDeadZonesBelowOne) {
  const struct {
    float stored, checked;
  } cases[] = {{1.0f, std::nextafter(1.0f, 0.0f)}, {7.0f, std::nextafter(1.0f, 0.0f)}, {-0.5f, 0.0f},
               {std::nanf(""), 0.0f}, {0.25f, 0.25f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    m_Input->GetAxes().assign(1, OtherAxis(InputAxis::kJoystickAxis, c.stored, 1, 0));
    m_Input->CheckConsistency();
    InputAxis& axis = m_Input->GetAxes()[0];
    EXPECT_EQ(axis.dead, c.checked);
    for (float feed : {0.5f, 1.0f, -1.0f}) {
      m_Input->SetJoystickAxis(axis.joyNum, axis.axis, feed);
      axis.Update(*m_Input, 0.1f);
      EXPECT_TRUE(std::isfinite(axis.value)) << feed;
      EXPECT_LE(std::fabs(axis.value), 1.0f) << feed;
    }
  }
}

TEST_F(InputManagerTest, ProcessInputUpdatesEveryAxisAndGetButtonCombinesSameNames) {
  // "Jump" is the space bar and, in a second axis, joystick button 3.
  m_Input->SetKeyState(StringToKey("joystick button 3"), true);
  EXPECT_TRUE(m_Input->GetButton("Jump"));
  EXPECT_FALSE(m_Input->GetButton("jump"));
  m_Input->SetKeyState(StringToKey("right"), true);
  m_Input->ProcessInput(0.1f);
  EXPECT_NEAR(m_Input->GetAxis("Horizontal"), 0.3f, 1e-6f);
  EXPECT_EQ(m_Input->GetAxisRaw("Horizontal"), 1.0f);
  EXPECT_EQ(m_Input->GetAxis("No such axis"), 0.0f);
  // Without a time manager the frame has no length.
  m_Input->ProcessInput();
  EXPECT_NEAR(m_Input->GetAxis("Horizontal"), 0.3f, 1e-6f);
  m_Input->CheckConsistency();
  EXPECT_EQ(m_Input->GetAxis("Horizontal"), 0.0f);
  EXPECT_FALSE(m_Input->GetButton("Jump"));
}

}  // namespace
