// korvo-player run as a process on bundles the project's tools write: the
// start-up texts, a run of N frames, start-up failures, replays that give
// the same log and frames, a script's quit, and the command line's exits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>
#include <vector>

#include "Tests/Support/PlayerProcess.h"
#include "Tests/Support/PngReader.h"
#include "Tests/Support/TemporaryFolder.h"

namespace {

using PlayerRun = PlayerProcessRun;

// The replay test relies on a file that was never written reading back as empty, as its check on
// frame-000004.png shows.
std::string ReadFile(const std::string& path) { return ReadWholeFile(path); }

// Runs the player with args; its preferences stay in the test's folder.
PlayerRun RunPlayer(const std::vector<std::string>& args, const std::string& name) {
  return RunPlayerProcess(KORVO_PLAYER, args, name);
}

// Counts matches that do not overlap, because each search resumes just past the last match; for
// example, "aa" in "aaaa" counts 2, and in "aaa" it counts 1.
int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// The temporary ofstream is flushed and closed at the end of its statement, so the file is
// complete before the path goes to the player.
std::string WriteScript(const std::string& name, const std::string& text) {
  const std::string path = TestTemporaryPath(name);
  std::ofstream(path) << text;
  return path;
}

// The launch text must open stdout, since find must return 0, and each lifecycle line must appear
// exactly once in a six-frame run at a fixed 60 fps.
TEST(PlayerProcess, RunsTheSampleBundleForNFrames) {
  const PlayerRun run = RunPlayer({KORVO_DEMO_BUNDLE, "--frames", "6", "--fixed-fps", "60"}, "sample");
  EXPECT_EQ(run.status, 0) << run.All();
  // The module address changes from run to run, so only its hex form is matched.
  EXPECT_TRUE(std::regex_search(run.err, std::regex("-> registered mono modules 0x[0-9a-f]+\n"))) << run.err;
  EXPECT_EQ(run.out.find("-> applicationDidFinishLaunching()\n"), 0u) << run.out;
  EXPECT_EQ(Count(run.out, "-> force accelerometer registration\n"), 1);
  EXPECT_EQ(Count(run.out, "-> applicationDidBecomeActive()\n"), 1);
  EXPECT_EQ(Count(run.out, "-> applicationWillTerminate()\n"), 1);
  // The behaviour ran one update per frame, then heard the quit.
  const std::string all = run.All();
  // Counted over both streams together, one line per frame.
  EXPECT_EQ(Count(all, "Logger frame "), 6) << all;
  EXPECT_NE(all.find("Logger quits after 6 frames"), std::string::npos) << all;
}

// The bundle has a Data/Managed folder but no main data file; start-up gets as far as the launch
// call, since stdout begins with it, then exits with 1 and never reaches the terminate callback.
TEST(PlayerProcess, WithoutMainDataStartUpFails) {
  const std::string bundle = TestTemporaryPath("no-main-data");
  ASSERT_EQ(std::system(("mkdir -p '" + bundle + "/Data/Managed'").c_str()), 0);
  const PlayerRun run = RunPlayer({bundle, "--frames", "3"}, "nomain");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.All().find("No mainData file was found, quitting player!\n"), std::string::npos) << run.All();
  EXPECT_EQ(run.out.find("-> applicationDidFinishLaunching()"), 0u);
  EXPECT_EQ(Count(run.All(), "-> applicationWillTerminate()"), 0);
}

TEST(PlayerProcess, FixedFrameRateReplaysGiveTheSameLogAndFrames) {
  // Each line holds a frame number and then an event: finger 0 goes down, moves and lifts at
  // frames 2 to 4, and a pause at 5 followed by a resume at 6 is checked below through the
  // resign-active line and "Logger paused after".
  const std::string script = WriteScript("replay.txt",
                                         "0 accel 0 -1 0\n"
                                         "2 touch 0 began 100 200\n"
                                         "3 touch 0 moved 110 190\n"
                                         "4 touch 0 ended 110 190\n"
                                         "5 pause\n"
                                         "6 resume\n"
                                         "7 orientation 3\n"
                                         "8 memorywarning\n");
  // The two runs use the same script, frame rate, frame count and screenshot step, so their logs
  // and frames must match.
  std::vector<PlayerRun> runs;
  std::vector<std::string> shots;
  for (int i = 0; i < 2; ++i) {
    const std::string out = TestTemporaryPath("replay-shots-" + std::to_string(i));
    runs.push_back(RunPlayer({KORVO_DEMO_BUNDLE, "--frames", "12", "--fixed-fps", "30", "--input", script,
                              "--screenshot-every", "4", "--out", out},
                             "replay"));
    shots.push_back(out);
  }
  for (const PlayerRun& run : runs) ASSERT_EQ(run.status, 0) << run.All();
  // Only the executable's address may differ between two runs.
  const std::regex address("0x[0-9a-f]+");
  // stdout is compared whole, while stderr is compared only after every hex address is masked.
  EXPECT_EQ(runs[0].out, runs[1].out);
  EXPECT_EQ(std::regex_replace(runs[0].err, address, "ADDR"), std::regex_replace(runs[1].err, address, "ADDR"));
  EXPECT_NE(runs[0].out.find("-> applicationDidResignActive()"), std::string::npos);
  EXPECT_NE(runs[0].out.find("WARNING -> applicationDidReceiveMemoryWarning()"), std::string::npos);
  EXPECT_NE(runs[0].All().find("Logger paused after"), std::string::npos) << runs[0].All();
  // Names count frames from zero: with a screenshot every 4 frames over 12 frames, the 4th, 8th
  // and 12th frames are written as 3, 7 and 11.
  for (const char* frame : {"frame-000003.png", "frame-000007.png", "frame-000011.png"}) {
    const std::string a = ReadFile(shots[0] + "/" + frame), b = ReadFile(shots[1] + "/" + frame);
    EXPECT_GT(a.size(), 8u) << frame;
    // The first eight bytes must be the PNG file signature.
    EXPECT_EQ(a.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0) << frame;
    EXPECT_EQ(a, b) << frame;
  }
  EXPECT_TRUE(ReadFile(shots[0] + "/frame-000004.png").empty()) << "only every 4th frame";
  // The sample's camera clears to its background colour (0.19, 0.3, 0.47)
  // on the default 16-bit display buffer: each channel is quantised to 5, 6
  // and 5 bits and read back widened to 8. The top of the frame shows only
  // that background above the scene.
  const Png shot = ReadPng(shots[0] + "/frame-000003.png");
  ASSERT_TRUE(shot.read);
  ASSERT_GT(shot.width * shot.height, 0);
  const float colour[3] = {0.19f, 0.3f, 0.47f};
  const float levels[3] = {31.0f, 63.0f, 31.0f};
  int expected[3];
  for (int c = 0; c < 3; ++c)
    expected[c] = static_cast<int>(std::lround(std::lround(colour[c] * levels[c]) * 255.0f / levels[c]));
  int wrong = 0;
  // Only the top eighth of the rows is checked, and each channel of every pixel there may be off
  // by at most 1.
  for (int y = 0; y < shot.height / 8; ++y)
    for (int x = 0; x < shot.width; ++x)
      for (int c = 0; c < 3; ++c) wrong += std::abs(shot.At(x, y)[c] - expected[c]) > 1;
  EXPECT_EQ(wrong, 0);
}

// No --frames is given, so the script's quit at frame 3 is what ends the run, and it must still
// exit with 0 and terminate once.
TEST(PlayerProcess, AScriptsQuitExitsWithZero) {
  const std::string script = WriteScript("quit.txt", "3 quit\n");
  const PlayerRun run = RunPlayer({KORVO_DEMO_BUNDLE, "--fixed-fps", "60", "--input", script}, "quit");
  EXPECT_EQ(run.status, 0) << run.All();
  EXPECT_EQ(Count(run.out, "-> applicationWillTerminate()\n"), 1);
  EXPECT_NE(run.All().find("Logger quits after 3 frames"), std::string::npos) << run.All();
}

TEST(PlayerProcess, CommandLineAndScriptErrors) {
  const std::string bad = WriteScript("bad.txt", "0 pause\n1 touch 0 moved 1 1\n");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string text;
  };
  const Case cases[] = {
      {{"--help"}, 0, "usage: korvo-player BUNDLE [options]"},
      {{KORVO_DEMO_BUNDLE, "--turbo"}, 2, "korvo-player: unknown option --turbo (--help lists the options)\n"},
      {{TestTemporaryPath("no-such-bundle")}, 2, "korvo-player: the bundle folder "},
      {{}, 2, "korvo-player: no bundle folder given"},
      {{KORVO_DEMO_BUNDLE, "--input", bad}, 2, "Input script " + bad + ":2: finger 0 is not down\n"},
  };
  for (const Case& c : cases) {
    const PlayerRun run = RunPlayer(c.args, "args");
    EXPECT_EQ(run.status, c.status) << c.text;
    EXPECT_NE(run.All().find(c.text), std::string::npos) << run.All();
    // An exit with 2 must leave exactly one newline-ended line on stderr and nothing on stdout, so
    // each of these is rejected before launch.
    if (c.status == 2) {
      EXPECT_EQ(Count(run.err, "\n"), 1) << "one line: " << run.err;
      EXPECT_EQ(run.out, "") << "nothing started";
    }
  }
}

}  // namespace
