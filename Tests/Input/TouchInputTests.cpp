// Touch input: the phases scripts see frame by frame, slot allocation, the
// stale-touch check, time deltas, and the mouse that the touches emulate.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "PlatformDependent/iPhonePlayer/GUIEventHost.h"
#include "PlatformDependent/iPhonePlayer/InputShellHost.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "Runtime/Input/InputManager.h"
#include "Tests/Input/InputTestEnvironment.h"
#include "Tests/Support/ConsoleCapture.h"

namespace {

const char* const kPhaseNames[] = {"began", "moved", "stationary", "ended", "cancelled"};

shell::TouchPhase PhaseNamed(const std::string& name) {
  for (int i = 0; i < 5; ++i)
    if (name == kPhaseNames[i]) return static_cast<shell::TouchPhase>(i);
  ADD_FAILURE() << "no phase " << name;
  return shell::TouchPhase::kCancelled;
}

// The GUI events the emulation queues, as "down0 up1 drag1 move0".
class RecordingGUIEvents : public GUIEventHost {
 public:
  void QueueEvent(const GUIInputEvent& event) override {
    static const char* const types[] = {"down", "up", "move", "drag"};
    std::ostringstream text;
    text << (event.type >= 0 && event.type < 4 ? types[event.type] : "other") << event.button;
    record += (record.empty() ? "" : " ") + text.str();
    events.push_back(event);
  }
  std::string Take() {
    std::string taken;
    taken.swap(record);
    events.clear();
    return taken;
  }
  std::string record;
  std::vector<GUIInputEvent> events;
};

class TouchInputTest : public InputManagerFixture {
 protected:
  void SetUp() override {
    InputManagerFixture::SetUp();
    SetGUIEventHost(&m_GUI);
    InitializeTouchInput();
    ResetTouchMouseEmulationForTests();
  }
  void TearDown() override {
    ShutdownTouchInput();
    SetGUIEventHost(nullptr);
    InputManagerFixture::TearDown();
  }

  // One platform event of one finger; allTouches holds the fingers still
  // down and this one. A finger's touch object lives from began to the
  // event after its end, as the platform keeps it.
  void Touch(int finger, shell::TouchPhase phase, float x, float y, std::optional<double> time = std::nullopt) {
    std::unique_ptr<shell::Touch>& touch = m_Fingers[finger];
    if (!touch || phase == shell::TouchPhase::kBegan) {
      if (touch) m_Gone.push_back(std::move(touch));
      touch = std::make_unique<shell::Touch>();
      touch->x = x;
      touch->y = y;
    }
    touch->previousX = touch->x;
    touch->previousY = touch->y;
    touch->x = x;
    touch->y = y;
    touch->phase = phase;
    touch->timestamp = time ? *time : (m_Clock += 0.001);
    shell::TouchSet all;
    for (const auto& f : m_Fingers) {
      if (!f.second) continue;
      const bool over = f.second->phase == shell::TouchPhase::kEnded || f.second->phase == shell::TouchPhase::kCancelled;
      if (!over || f.first == finger) all.push_back(f.second.get());
    }
    ProcessTouches({touch.get()}, all);
  }
  // The player's frame: the tick, then what scripts read during the loop,
  // then the end of the frame.
  std::string Frame() {
    AgeTouchPhases();
    std::string seen = Seen();
    m_Input->InputEndFrame();
    return seen;
  }
  static std::string Seen() {
    std::ostringstream text;
    const uint32_t count = GetTouchCount();
    for (uint32_t i = 0; i < count; ++i) {
      ScriptTouch touch;
      EXPECT_TRUE(GetTouch(i, touch));
      text << (i ? "; " : "") << touch.id << " " << kPhaseNames[touch.phase] << " " << touch.positionDelta.x << ","
           << touch.positionDelta.y;
    }
    ScriptTouch past;
    EXPECT_FALSE(GetTouch(count, past));
    return text.str();
  }

  RecordingGUIEvents m_GUI;
  std::map<int, std::unique_ptr<shell::Touch>> m_Fingers;
  std::vector<std::unique_ptr<shell::Touch>> m_Gone;
  double m_Clock = 10.0;
};

// Each case: per frame, the events before its tick ("finger phase x y",
// separated by "|") and what scripts see during that frame.
struct PhaseCase {
  const char* name;
  std::vector<std::pair<const char*, const char*>> frames;
};

TEST_F(TouchInputTest, ScriptsSeeEachPhaseForTheFramesItLasts) {
  const PhaseCase cases[] = {
      {"begin and end between two ticks",
       {{"0 began 10 10|0 ended 10 10", "0 began 0,0"}, {"", "0 ended 0,0"}, {"", ""}}},
      {"moves between two ticks are summed (y points up on screen)",
       {{"0 began 10 10", "0 began 0,0"},
        {"0 moved 12 10|0 moved 15 14", "0 moved 5,-4"},
        {"", "0 stationary 0,0"},
        {"", "0 stationary 0,0"},
        {"0 ended 15 14", "0 ended 0,0"},
        {"", ""}}},
      {"a began is not replaced by a move in its frame",
       {{"0 began 10 10|0 moved 11 10", "0 began 1,0"}, {"", "0 stationary 0,0"}}},
      {"stationary after moved stays moved; moved after stationary is moved",
       {{"0 began 10 10", "0 began 0,0"},
        {"0 moved 11 10|0 stationary 11 10", "0 moved 1,0"},
        {"0 stationary 11 10|0 moved 13 10", "0 moved 2,0"},
        {"0 cancelled 13 10", "0 cancelled 0,0"},
        {"", ""}}},
      {"fingers take the lowest free slot; an ended slot is free at the next event",
       {{"0 began 10 10|1 began 20 20", "0 began 0,0; 1 began 0,0"},
        {"0 ended 10 10", "0 ended 0,0; 1 stationary 0,0"},
        {"2 began 30 30", "0 began 0,0; 1 stationary 0,0"}}},
  };
  for (const PhaseCase& c : cases) {
    SCOPED_TRACE(c.name);
    InitializeTouchInput();
    m_Fingers.clear();
    int frame = 0;
    for (const auto& f : c.frames) {
      std::istringstream events(f.first);
      std::string event;
      while (std::getline(events, event, '|')) {
        std::istringstream words(event);
        int finger = 0;
        std::string phase;
        float x = 0, y = 0;
        words >> finger >> phase >> x >> y;
        Touch(finger, PhaseNamed(phase), x, y);
      }
      EXPECT_EQ(Frame(), f.second) << "frame " << frame;
      ++frame;
    }
  }
}

// A touch that began always ends where scripts see it: a stale one shows
// cancelled for one frame, then is gone.
TEST_F(TouchInputTest, AStaleTouchIsCancelledAndReported) {
  Touch(0, shell::TouchPhase::kBegan, 10, 10);
  Touch(1, shell::TouchPhase::kBegan, 50, 50);
  EXPECT_EQ(Frame(), "0 began 0,0; 1 began 0,0");
  EXPECT_EQ(GetActiveTouchCount(), 2u);

  // The platform forgets finger 0 without ending it.
  ConsoleCapture console;
  shell::Touch* moved = m_Fingers[1].get();
  moved->previousX = moved->x;
  moved->previousY = moved->y;
  moved->x = 52;
  moved->phase = shell::TouchPhase::kMoved;
  ProcessTouches({moved}, {moved});
  EXPECT_EQ(console.Count("Stale touch detected!"), 1) << console.Text();
  EXPECT_NE(console.Text().find("PlatformDependent/iPhonePlayer/iPhoneInputImpl Line: 235"), std::string::npos)
      << console.Text();
  EXPECT_EQ(GetTouchSlot(0).phase, 4);
  EXPECT_EQ(GetActiveTouchCount(), 1u);
  EXPECT_EQ(Frame(), "0 cancelled 0,0; 1 moved 2,0");
  EXPECT_EQ(Frame(), "1 stationary 0,0");
  // Reported once: the cancelled slot is not checked again.
  ProcessTouches({}, {moved});
  EXPECT_EQ(console.Count("Stale touch detected!"), 1);
  // An empty full set makes every down touch stale.
  ProcessTouches({}, {});
  EXPECT_EQ(console.Count("Stale touch detected!"), 2);
  EXPECT_EQ(GetActiveTouchCount(), 0u);
  EXPECT_EQ(Frame(), "1 cancelled 0,0");
  EXPECT_EQ(Frame(), "");

  // Gone in the same input frame in which it began: the began shows, then
  // the cancel.
  Touch(2, shell::TouchPhase::kBegan, 70, 70);
  ProcessTouches({}, {});
  EXPECT_EQ(console.Count("Stale touch detected!"), 3);
  EXPECT_EQ(Frame(), "0 began 0,0");  // the first free slot
  EXPECT_EQ(Frame(), "0 cancelled 0,0");
  EXPECT_EQ(Frame(), "");
}

TEST_F(TouchInputTest, TouchesBeyondTheSixteenSlotsAreIgnoredUntilOneFrees) {
  for (int finger = 0; finger < 17; ++finger) Touch(finger, shell::TouchPhase::kBegan, 10.0f + finger, 10);
  Frame();
  EXPECT_EQ(GetTouchCount(), 16u);
  EXPECT_EQ(GetActiveTouchCount(), 16u);
  for (int i = 0; i < kMaxTouchCount; ++i) EXPECT_EQ(GetTouchSlot(i).touch, m_Fingers[i].get()) << i;

  Touch(3, shell::TouchPhase::kEnded, 13, 10);
  Frame();
  // The seventeenth finger's next event finds slot 3 free.
  Touch(16, shell::TouchPhase::kMoved, 30, 10);
  EXPECT_EQ(GetTouchSlot(3).touch, m_Fingers[16].get());
  EXPECT_EQ(GetTouchSlot(3).phase, 1);
  EXPECT_EQ(GetTouchSlot(3).id, 3);
  Frame();
  EXPECT_EQ(GetTouchCount(), 16u);
}

TEST_F(TouchInputTest, TimeDeltasAddUpAndNeverGoNegative) {
  Touch(0, shell::TouchPhase::kBegan, 10, 10, 5.0);
  Frame();
  Touch(0, shell::TouchPhase::kMoved, 11, 10, 5.25);
  Touch(0, shell::TouchPhase::kMoved, 12, 10, 5.5);
  Frame();
  ScriptTouch touch;
  ASSERT_TRUE(GetTouch(0, touch));
  EXPECT_FLOAT_EQ(touch.timeDelta, 0.5f);
  // Held still: stationary, no movement, the last time delta kept.
  Frame();
  ASSERT_TRUE(GetTouch(0, touch));
  EXPECT_EQ(touch.phase, 2);
  EXPECT_FLOAT_EQ(touch.timeDelta, 0.5f);
  // A clock that goes backwards adds nothing.
  Touch(0, shell::TouchPhase::kMoved, 13, 10, 4.0);
  Frame();
  ASSERT_TRUE(GetTouch(0, touch));
  EXPECT_FLOAT_EQ(touch.timeDelta, 0.0f);
  EXPECT_FLOAT_EQ(GetTouchSlot(0).timestamp, 4.0f);
  Touch(0, shell::TouchPhase::kMoved, 14, 10, -3.0);
  EXPECT_GE(GetTouchSlot(0).timeDelta, 0.0f);
  EXPECT_EQ(GetTouchSlot(0).timestamp, 0.0f);
}

TEST_F(TouchInputTest, PositionsArePixelsFromTheBottomLeft) {
  // A view with twice as many pixels as points.
  class RetinaHost : public InputShellHost {
   public:
    float GetScreenScale() override { return 2.0f; }
  } retina;
  SetInputShellHost(&retina);
  Touch(0, shell::TouchPhase::kBegan, 10, 20);
  Frame();
  SetInputShellHost(nullptr);
  ScriptTouch touch;
  ASSERT_TRUE(GetTouch(0, touch));
  EXPECT_EQ(touch.position.x, 20.0f);
  EXPECT_EQ(touch.position.y, 480.0f - 40.0f);
  EXPECT_EQ(touch.tapCount, 1);
}

TEST_F(TouchInputTest, TwoFingersHoldTwoMouseButtonsAtTheirMidpoint) {
  Touch(0, shell::TouchPhase::kBegan, 100, 100);
  Touch(1, shell::TouchPhase::kBegan, 200, 300);
  AgeTouchPhases();
  EXPECT_TRUE(m_Input->GetMouseButton(0));
  EXPECT_TRUE(m_Input->GetMouseButtonDown(1));
  EXPECT_FALSE(m_Input->GetMouseButton(2));
  EXPECT_TRUE(m_Input->GetButton("Fire1"));
  EXPECT_TRUE(m_Input->GetButton("Fire2"));
  EXPECT_FALSE(m_Input->GetButton("Fire3"));
  EXPECT_EQ(m_Input->GetMousePosition().x, 150.0f);
  EXPECT_EQ(m_Input->GetMousePosition().y, 480.0f - 200.0f);
  EXPECT_EQ(m_Input->GetMouseDelta().x, 150.0f);
  // The move is a drag with the right button; then both buttons go down.
  EXPECT_EQ(m_GUI.record, "drag1 down0 down1");
  ASSERT_EQ(m_GUI.events.size(), 3u);
  EXPECT_EQ(m_GUI.events[1].mousePositionX, 150.0f);
  EXPECT_EQ(m_GUI.events[1].mousePositionY, 200.0f);  // the GUI's top-left origin
  EXPECT_EQ(m_GUI.events[1].pressure, 1.0f);
  EXPECT_EQ(m_GUI.events[1].clickCount, 1);
  m_GUI.Take();
  m_Input->InputEndFrame();

  // Held still: nothing new.
  Frame();
  EXPECT_EQ(m_GUI.Take(), "");
  EXPECT_TRUE(m_Input->GetMouseButton(1));
  EXPECT_FALSE(m_Input->GetMouseButtonDown(1));

  // Both lift between two ticks: released in the next tick.
  Touch(0, shell::TouchPhase::kEnded, 100, 100);
  Touch(1, shell::TouchPhase::kEnded, 200, 300);
  AgeTouchPhases();
  EXPECT_FALSE(m_Input->GetMouseButton(0));
  EXPECT_TRUE(m_Input->GetMouseButtonUp(0));
  EXPECT_TRUE(m_Input->GetMouseButtonUp(1));
  EXPECT_EQ(m_GUI.Take(), "up0 up1");
  m_Input->InputEndFrame();

  // No touches: the mouse stays where it was.
  Frame();
  EXPECT_EQ(GetTouchCount(), 0u);
  EXPECT_EQ(m_Input->GetMousePosition().x, 150.0f);
  EXPECT_EQ(m_Input->GetMousePosition().y, 280.0f);
  EXPECT_EQ(m_Input->GetMouseDelta().x, 0.0f);
  EXPECT_EQ(m_GUI.Take(), "");
}

TEST_F(TouchInputTest, OneFingerMovingDragsWithTheLeftButton) {
  Touch(0, shell::TouchPhase::kBegan, 10, 10);
  Frame();
  m_GUI.Take();
  Touch(0, shell::TouchPhase::kMoved, 20, 10);
  Frame();
  EXPECT_EQ(m_GUI.Take(), "drag0");
  EXPECT_EQ(m_Input->GetMousePosition().x, 20.0f);
}

TEST_F(TouchInputTest, OrientationNotificationsStartOnFirstQueryAndStopAtShutdown) {
  InputShellHost& host = GetInputShellHost();
  host.SetNeutralDeviceOrientation(3);
  EXPECT_FALSE(host.IsGeneratingDeviceOrientationNotifications());
  EXPECT_EQ(GetDeviceOrientation(), 3);
  EXPECT_TRUE(host.IsGeneratingDeviceOrientationNotifications());
  ShutdownTouchInput();
  EXPECT_FALSE(host.IsGeneratingDeviceOrientationNotifications());
  host.SetNeutralDeviceOrientation(0);
}

}  // namespace
