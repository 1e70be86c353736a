// The sample bundle's first level is the game's: played by the real
// korvo-player on an iPad 2 (the high-detail paths) at 60 fixed frames a
// second, it starts at the main menu in landscape, the controller signs in
// and builds the menu once, and two runs over fresh preference folders give
// the same frames byte for byte. The sample input script's two taps (the
// classic kind, then play) take the flow through its five states to play
// and build the board; the screens the bundle does not carry yet are logged
// once and skipped.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "Tests/Support/PlayerProcess.h"
#include "Tests/Support/PngReader.h"
#include "Tests/Support/TemporaryFolder.h"

namespace {

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

TEST(SampleGameRun, StartsAtTheMainMenuInLandscapeAndReplaysTheSameFrames) {
  std::string shots[2];
  PlayerProcessRun runs[2];
  for (int i = 0; i < 2; ++i) {
    shots[i] = TestTemporaryPath("game-shots-" + std::to_string(i));
    runs[i] = RunPlayerProcess(KORVO_PLAYER,
                               {KORVO_SAMPLE_BUNDLE, "--frames", "60", "--fixed-fps", "60", "--device", "iPad2,1",
                                "--seed", "7", "--screenshot-every", "30", "--out", shots[i]},
                               "game-" + std::to_string(i));
    ASSERT_EQ(runs[i].status, 0) << runs[i].All();
  }
  const std::string log = runs[0].All();
  EXPECT_EQ(log.find("Exception"), std::string::npos) << log;
  EXPECT_EQ(Count(log, "Loading slot ScreenMenu"), 1) << log;
  EXPECT_EQ(Count(log, "Signing in to Game Center and Facebook"), 1) << log;
  // No flow state runs before a screen is asked for.
  EXPECT_EQ(Count(log, "Flow state "), 0) << log;
  for (const char* frame : {"/frame-000029.png", "/frame-000059.png"}) {
    const std::string a = ReadWholeFile(shots[0] + frame);
    ASSERT_FALSE(a.empty()) << frame;
    EXPECT_TRUE(a == ReadWholeFile(shots[1] + frame)) << frame << " differs between the two runs";
  }
  // Landscape from the first frame on: the picture is wider than high.
  const Png first = ReadPng(shots[0] + "/frame-000029.png");
  ASSERT_TRUE(first.read);
  EXPECT_GT(first.width, first.height);
}

TEST(SampleGameRun, TheSampleInputTakesTheFlowFromTheMenuToPlay) {
  const PlayerProcessRun run = RunPlayerProcess(
      KORVO_PLAYER,
      {KORVO_SAMPLE_BUNDLE, "--frames", "240", "--fixed-fps", "60", "--device", "iPad2,1", "--seed", "1", "--input",
       std::string(KORVO_SOURCE_DIR) + "/Tools/BundleBuilder/samples/game/input.txt"},
      "game-play");
  ASSERT_EQ(run.status, 0) << run.All();
  const std::string log = run.All();
  EXPECT_EQ(log.find("Exception"), std::string::npos) << log;
  EXPECT_EQ(Count(log, "Screen 2 requested"), 1) << log;
  // Leave, neutral view, wait, enter, playing: in order, each once, all for
  // screen 2 with the last-screen entry already on play.
  std::vector<int> states;
  const std::regex line("Flow state (\\d), screen (\\d), last screen (\\w+)");
  for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it) {
    states.push_back(std::stoi((*it)[1]));
    EXPECT_EQ((*it)[2], "2");
    EXPECT_EQ((*it)[3], "ScreenPlay");
  }
  EXPECT_EQ(states, (std::vector<int>{1, 2, 3, 4, 5})) << log;
  EXPECT_EQ(Count(log, "Mode: play ScreenPlay"), 1) << log;
  // The iPad's large board is in the bundle; the loader and play screen are not yet.
  EXPECT_EQ(Count(log, "Screen flow: not found, skipped: Screens/Board"), 0) << log;
  for (const char* missing : {"Screens/Loader", "Screens/Play"})
    EXPECT_EQ(Count(log, std::string("Screen flow: not found, skipped: ") + missing), 1) << missing << "\n" << log;
}

}  // namespace
