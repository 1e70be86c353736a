// The sample bundle played by the real korvo-player on the simulated clock:
// the game time of its first frames (the clock moves exactly one frame step
// before every frame), and a frame-rate cap below the simulated rate, which
// the clock meets by itself: two capped runs give the same frames and log,
// and take no longer than a run without the cap.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "Tests/Support/PlayerProcess.h"
#include "Tests/Support/TemporaryFolder.h"

namespace {

struct LoggedFrame {
  int frame;
  double time, delta;
};

// The sample logger's lines: "Logger frame N time T delta D".
std::vector<LoggedFrame> LoggedFrames(const std::string& log) {
  std::vector<LoggedFrame> frames;
  const std::regex line("Logger frame ([0-9]+) time ([0-9.]+) delta ([0-9.]+)");
  for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it)
    frames.push_back({std::stoi((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3])});
  return frames;
}

int Replace(std::string& text, const std::string& what, const std::string& with) {
  int count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
    ++count;
  }
  return count;
}

// The sample bundle with its logger capping the frame rate (written by
// korvo-bundle from the sample's own description); empty on failure.
std::string CappedSampleBundle(int targetFrameRate) {
  std::ifstream in(std::string(KORVO_SOURCE_DIR) + "/Tools/BundleBuilder/samples/game/demo.json");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string resources = std::string(KORVO_SOURCE_DIR) + "/Tools/BundleBuilder/resources/";
  if (Replace(text, "\"../../resources/", "\"" + resources) == 0) return "";
  if (Replace(text, "\"managed\": \"managed\"", "\"managed\": \"" + std::string(KORVO_MANAGED_DIR) + "\"") != 1)
    return "";
  const std::string logger = "\"m_Enabled\": 1, \"m_Script\": {\"m_FileID\": 0, \"m_PathID\": 90}";
  if (Replace(text, logger, logger + ", \"targetFrameRate\": " + std::to_string(targetFrameRate)) != 1) return "";
  const std::string description = TestTemporaryPath("capped.json");
  const std::string folder = TestTemporaryPath("capped");
  std::ofstream(description) << text;
  // Shader texts the description names beside itself come along.
  const std::filesystem::path sample = std::string(KORVO_SOURCE_DIR) + "/Tools/BundleBuilder/samples/game";
  for (const auto& entry : std::filesystem::directory_iterator(sample))
    if (entry.path().extension() == ".shader")
      std::filesystem::copy_file(entry.path(), std::filesystem::path(description).parent_path() / entry.path().filename(),
                                 std::filesystem::copy_options::overwrite_existing);
  const std::string command = std::string(KORVO_BUNDLE_TOOL) + " --bundle '" + description + "' '" + folder + "'";
  // The tool copies the scripting API and the sample's scripts along.
  return std::system(command.c_str()) == 0 ? folder : "";
}

// After the first level: a first frame at 0, the nominal step of 0.02 s,
// then exactly 1/N a frame.
TEST(SampleRunTiming, TheFirstFramesFollowTheSimulatedClock) {
  for (int fps : {50, 60}) {
    SCOPED_TRACE(fps);
    const PlayerProcessRun run =
        RunPlayerProcess(KORVO_PLAYER, {KORVO_DEMO_BUNDLE, "--frames", "6", "--fixed-fps", std::to_string(fps)},
                         "first-frames");
    ASSERT_EQ(run.status, 0) << run.All();
    const std::vector<LoggedFrame> frames = LoggedFrames(run.err);
    ASSERT_GE(frames.size(), 5u) << run.err;
    const double step = 1.0 / fps;
    const double times[5] = {0, 0.02, 0.02 + step, 0.02 + 2 * step, 0.02 + 3 * step};
    const double deltas[5] = {0.02, 0.02, step, step, step};
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(frames[i].frame, i + 1);
      // The log shows six decimals.
      EXPECT_NEAR(frames[i].time, times[i], 1.5e-6) << "frame " << i + 1;
      EXPECT_NEAR(frames[i].delta, deltas[i], 1.5e-6) << "frame " << i + 1;
    }
  }
}

TEST(SampleRunTiming, ACappedFrameRateReplaysTheSameRunWithoutWaiting) {
  const std::string capped = CappedSampleBundle(30);
  ASSERT_FALSE(capped.empty());
  const auto play = [](const std::string& bundle, const std::string& name, double& seconds) {
    const std::string out = TestTemporaryPath(name);
    const auto start = std::chrono::steady_clock::now();
    PlayerProcessRun run = RunPlayerProcess(
        KORVO_PLAYER, {bundle, "--frames", "600", "--fixed-fps", "60", "--screenshot-every", "100", "--out", out},
        name);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return run;
  };
  double free = 0, first = 0, second = 0;
  const PlayerProcessRun uncapped = play(KORVO_DEMO_BUNDLE, "uncapped", free);
  const PlayerProcessRun a = play(capped, "capped-a", first);
  const PlayerProcessRun b = play(capped, "capped-b", second);
  for (const PlayerProcessRun* run : {&uncapped, &a, &b}) ASSERT_EQ(run->status, 0) << run->All();
  // Only the executable's address may differ between two runs, and in the
  // sanitized build the leak checker's closing count of the managed runtime's
  // own suppressed blocks, which its collector's timing decides.
  const std::regex address("0x[0-9a-f]+");
  const auto comparable = [&address](const std::string& err) {
    std::string text = err.substr(0, err.find("Suppressions used:"));
    return std::regex_replace(text, address, "ADDR");
  };
  EXPECT_EQ(a.out, b.out);
  EXPECT_EQ(comparable(a.err), comparable(b.err));
  const std::vector<LoggedFrame> frames = LoggedFrames(a.err);
  ASSERT_GE(frames.size(), 600u);
  // The clock, not a wait, meets the cap: the game still moves 1/60 s a frame.
  EXPECT_NEAR(frames[599].delta, 1.0 / 60, 1.5e-6);
  for (int shot = 99; shot < 600; shot += 100) {
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%06d.png", shot);
    const std::string one = ReadWholeFile(TestTemporaryPath("capped-a") + name);
    EXPECT_GT(one.size(), 8u) << name;
    EXPECT_EQ(one, ReadWholeFile(TestTemporaryPath("capped-b") + name)) << name;
  }
  // About the time of the same run without the cap (a loaded machine may
  // stretch any run; a limiter that sleeps in real time takes minutes).
  EXPECT_LT(first, 2.0 * free + 3.0) << "uncapped " << free << " s";
  EXPECT_LT(second, 2.0 * free + 3.0) << "uncapped " << free << " s";
}

}  // namespace
