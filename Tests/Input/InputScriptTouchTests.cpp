// An input script played through the shell into the touch input and the
// accelerometer, checked frame by frame as scripts would read it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Platform/Shell/InputScript.h"
#include "PlatformDependent/iPhonePlayer/MotionSensors.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "Runtime/Input/InputManager.h"
#include "Tests/Input/InputTestEnvironment.h"
#include "Tests/Support/ConsoleCapture.h"

namespace {

// Indexed by touch.phase in Play, so the order must follow the phase values GetTouch reports; a
// phase of 2, for example, prints as "stationary" in the expected lines.
const char* const kPhaseNames[] = {"began", "moved", "stationary", "ended", "cancelled"};

class InputScriptTouchTest : public InputManagerFixture {
 protected:
  // The accelerometer and the touch mouse emulation are reset after the base SetUp has made the
  // input manager, so the "accel" and "mouse" columns of the first frame hold nothing left from an
  // earlier test.
  void SetUp() override {
    InputManagerFixture::SetUp();
    ResetAccelerometerForTests();
    InitializeTouchInput();
    ResetTouchMouseEmulationForTests();
  }
  void TearDown() override {
    // Touch input is shut down while the input manager still exists; the base TearDown destroys
    // the input manager afterwards.
    ShutdownTouchInput();
    InputManagerFixture::TearDown();
  }

  // Plays the script into the engine's entries as the view and the
  // accelerometer delegate do, one Repaint per frame: the frame's events,
  // the tick, then what scripts read during the player loop.
  std::vector<std::string> Play(const std::string& text, int frames) {
    shell::InputScript script;
    std::string error;
    EXPECT_TRUE(script.Parse(text, "touches.txt", error)) << error;
    shell::InputScriptPlayer player(script);
    // The player reads this clock through targets.now, and the loop adds 1/60 s after each frame,
    // so frame n runs at 100 + n/60 s.
    double clock = 100.0;
    shell::InputTargets targets;
    targets.now = [&clock] { return clock; };
    // The phase argument is not used: ProcessTouches gets the touches that changed and the event's
    // full set, and works out the phases itself.
    targets.touches = [](shell::TouchPhase, const shell::TouchSet& touches, const shell::TouchEvent& event) {
      ProcessTouches(touches, event.allTouches);
    };
    targets.accelerate = [](const shell::AccelerometerSample& sample) {
      SetAcceleration(float(sample.x), float(sample.y), float(sample.z), sample.timestamp);
    };
    player.SetTargets(targets);
    std::vector<std::string> seen;
    // Per frame: the script's lines for that frame, AgeTouchPhases, a read of what scripts would
    // see, then InputEndFrame and the clock step. Reading before InputEndFrame is what lets a
    // touch that began and ended at once be seen.
    for (int frame = 0; frame < frames; ++frame) {
      player.DeliverFrame(frame);
      AgeTouchPhases();
      std::ostringstream line;
      const uint32_t count = GetTouchCount();
      for (uint32_t i = 0; i < count; ++i) {
        ScriptTouch touch;
        EXPECT_TRUE(GetTouch(i, touch));
        // positionDelta is the motion within the frame. Touch 0 goes from 110,100 to 130,120 in
        // frame 2, and the expected line shows 20,-20, so y is reported with the opposite sign.
        line << (i ? "; " : "") << touch.id << " " << kPhaseNames[touch.phase] << " " << touch.positionDelta.x
             << "," << touch.positionDelta.y;
      }
      // Button 0 follows the first touch and button 1 the second, so a lifted second finger shows
      // as "0-".
      line << " | mouse " << (m_Input->GetMouseButton(0) ? "0" : "-") << (m_Input->GetMouseButton(1) ? "1" : "-")
           << " | accel " << GetAccelerationEvents().size();
      seen.push_back(line.str());
      m_Input->InputEndFrame();
      clock += 1.0 / 60.0;
    }
    // The script's last line is for frame 6, so eight frames are enough for the player to report
    // that it is finished.
    EXPECT_TRUE(player.IsFinished());
    return seen;
  }
};

TEST_F(InputScriptTouchTest, TouchesAndSamplesOfTheScriptReachScriptsFrameByFrame) {
  ConsoleCapture console;
  const std::vector<std::string> seen = Play(
      "# two fingers, a quick tap and a cancel\n"
      "0 touch 0 began 100 100\n"
      "0 touch 0 moved 110 100\n"
      "1 touch 1 began 200 200\n"
      "1 accel 0.0 0.0 -1.0\n"
      "1 accel 0.1 0.0 -1.0\n"
      "1 accel 0.2 0.0 -1.0\n"
      "2 touch 0 moved 120 110\n"
      "2 touch 0 moved 130 120\n"
      "3 touch 1 ended 200 200\n"
      "3 accel 0.3 0.0 -1.0\n"
      "4 touch 2 began 50 50\n"
      "4 touch 2 ended 50 50\n"
      "6 touch 0 cancelled 130 120\n",
      8);
  // Frame 0: touch 0 began and moved, so it stays "began" with the summed delta 10,0. Frame 3
  // shows one sample because the first sample of a new frame starts a new list. Script touch 2
  // shows up as id 1, and its began and ended from the same frame are shown over frames 4 and 5.
  const std::vector<std::string> expected = {
      "0 began 10,0 | mouse 0- | accel 0",
      "0 stationary 0,0; 1 began 0,0 | mouse 01 | accel 3",
      "0 moved 20,-20; 1 stationary 0,0 | mouse 01 | accel 3",
      "0 stationary 0,0; 1 ended 0,0 | mouse 0- | accel 1",
      "0 stationary 0,0; 1 began 0,0 | mouse 01 | accel 1",
      "0 stationary 0,0; 1 ended 0,0 | mouse 0- | accel 1",
      "0 cancelled 0,0 | mouse -- | accel 1",
      " | mouse -- | accel 1",
  };
  EXPECT_EQ(seen, expected);
  // A touch that is never closed would print this warning, so a count of zero shows that every
  // touch was ended or cancelled.
  EXPECT_EQ(console.Count("Stale touch detected!"), 0) << console.Text();
}

}  // namespace
