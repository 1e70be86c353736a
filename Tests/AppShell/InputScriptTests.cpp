// The input script: what parses, what is refused with its line, and how the
// events of each frame reach their targets.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "Platform/Shell/Device.h"
#include "Platform/Shell/InputScript.h"
#include "Tests/Support/TemporaryFolder.h"

namespace {

TEST(InputScript, ParsesEveryKind) {
  // Covers comment-only and blank lines, runs of spaces, trailing comments, a CRLF line ending,
  // and a finger that ends and begins again in the same frame.
  const char* text =
      "# a comment line\n"
      "\n"
      "0 touch 0 began 10 20.5   # trailing comment\n"
      "0 accel 0 -1 0.25\n"
      "2 gyro 0.1 0.2 0.3\n"
      "2 location 52.5 13.4 34 5 10\n"
      "3 text hello # world\n"
      "3 touch 0 moved 12 22\r\n"
      "3 touch 0 stationary 12 22\n"
      "4 touch 0 ended 12 22\n"
      "4 touch 0 began 1 1\n"
      "4 touch 0 cancelled 1 1\n"
      "5 pause\n5 resume\n5 background\n5 foreground\n5 memorywarning\n6 orientation 3\n7 quit\n";
  shell::InputScript script;
  std::string error;
  ASSERT_TRUE(script.Parse(text, "play.txt", error)) << error;
  const auto& events = script.GetEvents();
  // One event for each line that is not a comment or blank.
  ASSERT_EQ(events.size(), 17u);
  EXPECT_EQ(events[0].kind, shell::InputEventKind::kTouch);
  EXPECT_EQ(events[0].line, 3);
  EXPECT_EQ(events[0].phase, shell::TouchPhase::kBegan);
  // Finger and phase have their own fields, so values[0] and values[1] are the touch's x and y.
  EXPECT_EQ(events[0].values[1], 20.5);
  EXPECT_EQ(events[1].values[1], -1.0);
  EXPECT_EQ(events[3].kind, shell::InputEventKind::kLocation);
  EXPECT_EQ(events[3].values[4], 10.0);
  EXPECT_EQ(events[4].text, "hello # world") << "a text runs to the end of its line";
  // The event after the CRLF line still parses, so the carriage return does not upset the line
  // that follows.
  EXPECT_EQ(events[6].phase, shell::TouchPhase::kStationary);
  EXPECT_EQ(events[14].kind, shell::InputEventKind::kMemoryWarning);
  EXPECT_EQ(events[15].kind, shell::InputEventKind::kOrientation);
  // The orientation's number is stored in the finger field.
  EXPECT_EQ(events[15].finger, 3);
  EXPECT_EQ(events[16].kind, shell::InputEventKind::kQuit);
  EXPECT_EQ(events[16].frame, 7);
}

TEST(InputScript, MalformedLinesNameTheirLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Frames must be non-negative integers small enough to hold, and they may repeat but never go
  // back. Each finger's down state is tracked across lines. nan and inf are refused as numbers,
  // and each kind checks how many arguments it has.
  const Case cases[] = {
      {"x touch 0 began 1 1\n", "Input script s.txt:1: frame 'x' is not a frame number"},
      {"-1 pause\n", "Input script s.txt:1: frame '-1' is not a frame number"},
      {"3\n", "Input script s.txt:1: an event kind is missing after the frame"},
      {"1 jump\n", "Input script s.txt:1: unknown event kind 'jump'"},
      {"2 pause\n1 resume\n", "Input script s.txt:2: frame 1 comes after frame 2"},
      {"0 touch 0 began 1\n", "Input script s.txt:1: touch takes <finger> <phase> <x> <y>"},
      {"0 touch -2 began 1 1\n", "Input script s.txt:1: finger '-2' is not a non-negative integer"},
      {"0 touch 0 pressed 1 1\n",
       "Input script s.txt:1: phase 'pressed' is not one of began, moved, stationary, ended, cancelled"},
      {"0 touch 0 began 1 y\n", "Input script s.txt:1: 'y' is not a number"},
      {"0 touch 0 moved 1 1\n", "Input script s.txt:1: finger 0 is not down"},
      {"0 touch 0 began 1 1\n0 touch 0 began 1 1\n", "Input script s.txt:2: finger 0 began while it is down"},
      {"0 touch 0 began 1 1\n0 touch 0 ended 1 1\n0 touch 0 ended 1 1\n", "Input script s.txt:3: finger 0 is not down"},
      {"0 accel 1 2\n", "Input script s.txt:1: accel takes 3 numbers"},
      {"0 gyro 1 2 nan\n", "Input script s.txt:1: 'nan' is not a number"},
      {"0 location 1 2 3 4 inf\n", "Input script s.txt:1: 'inf' is not a number"},
      {"0 quit now\n", "Input script s.txt:1: quit takes no arguments"},
      {"0 orientation 5\n", "Input script s.txt:1: orientation takes one of 1, 2, 3, 4"},
      {"0 orientation\n", "Input script s.txt:1: orientation takes one of 1, 2, 3, 4"},
      {"99999999999999 pause\n", "Input script s.txt:1: frame '99999999999999' is not a frame number"},
  };
  for (const Case& c : cases) {
    shell::InputScript script;
    std::string error;
    EXPECT_FALSE(script.Parse(c.text, "s.txt", error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
    // A failed parse keeps none of the events that parsed before the bad line.
    EXPECT_TRUE(script.GetEvents().empty());
  }
}

TEST(InputScript, LoadNamesTheFile) {
  const std::string path = TestTemporaryPath("script.txt");
  // The temporary stream is flushed and closed at the end of this statement, before Load reads the
  // file.
  std::ofstream(path) << "0 pause\n0 bogus\n";
  shell::InputScript script;
  std::string error;
  EXPECT_FALSE(script.Load(path, error));
  EXPECT_EQ(error, "Input script " + path + ":2: unknown event kind 'bogus'");
  // The error from a missing file replaces the earlier one and names the missing path.
  EXPECT_FALSE(script.Load(TestTemporaryPath("missing.txt"), error));
  EXPECT_EQ(error, "Input script " + TestTemporaryPath("missing.txt") + ": cannot be read");
}

TEST(InputScript, PlaysEachFrameBeforeItStarts) {
  shell::InputScript script;
  std::string error;
  ASSERT_TRUE(script.Parse("0 touch 4 began 10 20\n0 accel 0 0 -1\n2 touch 4 moved 11 21\n2 gyro 1 2 3\n"
                           "2 touch 4 ended 11 21\n3 pause\n",
                           "s", error))
      << error;
  shell::InputScriptPlayer player(script);
  // Timestamps come from this clock at delivery time, not from the script, so changing it between
  // frames changes the stamps.
  double now = 0.5;
  std::vector<shell::Touch> touches;
  std::vector<size_t> allCounts;
  std::vector<shell::AccelerometerSample> samples;
  std::vector<shell::InputEventKind> others;
  player.SetTargets(shell::InputTargets{
      [&] { return now; },
      [&](shell::TouchPhase phase, const shell::TouchSet& set, const shell::TouchEvent& event) {
        // Each touch change is delivered on its own, with a set of one.
        ASSERT_EQ(set.size(), 1u);
        EXPECT_EQ(set[0]->phase, phase);
        touches.push_back(*set[0]);
        allCounts.push_back(event.allTouches.size());
      },
      [&](const shell::AccelerometerSample& sample) { samples.push_back(sample); },
      [&](const shell::InputEvent& event) { others.push_back(event.kind); },
      [&](const shell::InputEvent& event) { others.push_back(event.kind); }});

  // Frame 0 has a touch and an accel sample, so 2 events.
  EXPECT_EQ(player.DeliverFrame(0), 2);
  ASSERT_EQ(samples.size(), 1u);
  EXPECT_EQ(samples[0].z, -1.0);
  EXPECT_EQ(samples[0].timestamp, 0.5);
  now = 1.0;
  EXPECT_EQ(player.DeliverFrame(1), 0);
  // Frame 2 has three events: a move, a gyro and an end. The gyro counts too, but it is not a
  // touch.
  EXPECT_EQ(player.DeliverFrame(2), 3);
  ASSERT_EQ(touches.size(), 3u);
  // The moved touch carries the finger's previous position (10) from its began event.
  EXPECT_EQ(touches[1].previousX, 10);
  EXPECT_EQ(touches[1].x, 11);
  EXPECT_EQ(touches[1].timestamp, 1.0);
  // allTouches holds one touch each time, even for the ended touch.
  EXPECT_EQ(allCounts, (std::vector<size_t>{1, 1, 1}));
  EXPECT_FALSE(player.IsFinished());
  // A frame skipped over still gets its events, in order.
  EXPECT_EQ(player.DeliverFrame(10), 1);
  EXPECT_EQ(others, (std::vector<shell::InputEventKind>{shell::InputEventKind::kGyro, shell::InputEventKind::kPause}));
  // Finished once the last event, the pause in frame 3, has been delivered.
  EXPECT_TRUE(player.IsFinished());
}

TEST(InputScript, ApplicationEventsReachTheDelegateAndTheDevice) {
  struct Delegate : shell::ApplicationDelegate {
    std::vector<std::string> calls;
    void applicationDidBecomeActive() override { calls.push_back("active"); }
    void applicationWillResignActive() override { calls.push_back("resign"); }
    void applicationDidEnterBackground() override { calls.push_back("background"); }
    void applicationWillEnterForeground() override { calls.push_back("foreground"); }
    void applicationDidReceiveMemoryWarning() override { calls.push_back("memory"); }
    void applicationWillTerminate() override { calls.push_back("terminate"); }
  } delegate;
  shell::Application application;
  application.SetDelegate(&delegate);
  int exitStatus = -1;
  application.SetExitHandler([&](int status) { exitStatus = status; });
  shell::InputScript script;
  std::string error;
  ASSERT_TRUE(script.Parse("0 pause\n0 resume\n0 background\n0 foreground\n0 memorywarning\n0 orientation 2\n0 quit\n",
                           "s", error));
  for (const shell::InputEvent& event : script.GetEvents()) shell::DeliverApplicationEvent(application, event);
  // pause maps to resign, resume to active and quit to terminate, while orientation makes no
  // delegate call, so six calls come from seven events.
  EXPECT_EQ(delegate.calls,
            (std::vector<std::string>{"resign", "active", "background", "foreground", "memory", "terminate"}));
  // quit also calls the exit handler with status 0.
  EXPECT_EQ(exitStatus, 0);
  EXPECT_EQ(shell::Device::Current().GetPhysicalOrientation(), 2);
  // The current device is shared between tests, so its orientation is set back to 1 afterwards.
  shell::Device::Current().SetOrientation(1);
}

}  // namespace
