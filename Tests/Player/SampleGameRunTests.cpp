// The sample bundle's first level is the game's: played by the real
// korvo-player on an iPad 2 (the high-detail paths) at 60 fixed frames a
// second, it starts at the main menu in landscape, the controller signs in
// and builds the menu once, and two runs over fresh preference folders give
// the same frames byte for byte. The sample input script plays the flow
// from the menu through the play screen back to the menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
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

// The play screen's pages lie 3 units before the overlay camera at (0, 0,
// -10) (a page's home is 7 units before the screen's root at the origin),
// whose vertical field of view is 60 degrees: a point (x, y) of a page is
// drawn at the picture's centre plus (x, -y) times half the picture's height
// over 3 tan 30 degrees.
struct PagePoint {
  int x, y;
};
PagePoint OnPicture(const Png& picture, double x, double y) {
  const double perUnit = picture.height / 2.0 / (3.0 * std::tan(30.0 * 3.14159265358979 / 180.0));
  return {static_cast<int>(picture.width / 2.0 + x * perUnit), static_cast<int>(picture.height / 2.0 - y * perUnit)};
}

struct PageButton {
  double x, y, width;
};
constexpr double kButtonHeight = 0.42;
// The pause page's buttons as the generator lays them out (resume, quit,
// options, achievements, leaderboard).
const PageButton kPauseButtons[] = {{0, 1.0, 1.5}, {-0.9, 0.35, 1.5}, {0.9, 0.35, 1.5}, {-0.9, -0.3, 1.5}, {0.9, -0.3, 1.5}};

// The button sprite's atlas is a light frame around (60, 90, 160): a
// quarter of the height below the centre lies inside the frame and below
// the caption. The sprite shader draws the atlas as it is; 6 allows for
// llvmpipe's filtering of the 64-texel atlas.
void ExpectButtonAt(const Png& picture, const PageButton& b, const std::string& what) {
  const PagePoint p = OnPicture(picture, b.x, b.y - kButtonHeight / 4);
  ASSERT_TRUE(p.x >= 0 && p.x < picture.width && p.y >= 0 && p.y < picture.height) << what;
  const unsigned char* c = picture.At(p.x, p.y);
  const int expected[3] = {60, 90, 160};
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(c[k], expected[k], 6) << what << " at (" << p.x << ", " << p.y << "), channel " << k;
}

bool OnAButton(const Png& picture, int x, int y) {
  for (const PageButton& b : kPauseButtons) {
    const PagePoint c = OnPicture(picture, b.x, b.y);
    const double perUnit = picture.height / 2.0 / (3.0 * std::tan(30.0 * 3.14159265358979 / 180.0));
    if (std::abs(x - c.x) <= b.width / 2 * perUnit + 4 && std::abs(y - c.y) <= kButtonHeight / 2 * perUnit + 4)
      return true;
  }
  return false;
}

bool Flat(const Png& picture, int x, int y) {
  for (int dy = -2; dy <= 2; dy += 2)
    for (int dx = -2; dx <= 2; dx += 2) {
      const int nx = std::clamp(x + dx, 0, picture.width - 1), ny = std::clamp(y + dy, 0, picture.height - 1);
      for (int k = 0; k < 3; ++k)
        if (std::abs(picture.At(nx, ny)[k] - picture.At(x, y)[k]) > 4) return false;
    }
  return true;
}

// The flow input (Tests/Player/sample-flow-input.txt, the sample run's earlier script) plays the
// flow from the main menu through the loader to the board (a swap into two
// lines on the planted board) and its play screen (pause, options, back,
// resume, pause, quit) back to the menu, and quits. Two runs over fresh preference folders give the same frames byte
// for byte; the log shows each flow state with its screen and last-screen
// entry and every in-game tap; the pause page's buttons are where the
// layout puts them, and around them the paused picture is the playing one
// shifted by the colour offset (0.095, -0.0254, -0.111) at full strength.
TEST(SampleGameRun, TheSampleInputPlaysFromTheMenuThroughThePlayScreenBackToTheMenu) {
  std::string shots[2];
  PlayerProcessRun runs[2];
  for (int i = 0; i < 2; ++i) {
    shots[i] = TestTemporaryPath("flow-shots-" + std::to_string(i));
    runs[i] = RunPlayerProcess(
        KORVO_PLAYER,
        {KORVO_SAMPLE_BUNDLE, "--frames", "1020", "--fixed-fps", "60", "--device", "iPad2,1", "--seed", "1", "--board",
         std::string(KORVO_SOURCE_DIR) + "/managed/game/tests/board-turns.txt", "--input",
         std::string(KORVO_SOURCE_DIR) + "/Tests/Player/sample-flow-input.txt", "--screenshot-every", "30",
         "--out", shots[i]},
        "flow-" + std::to_string(i));
    ASSERT_EQ(runs[i].status, 0) << runs[i].All();
  }
  const std::string log = runs[0].All();
  EXPECT_EQ(log.find("Exception"), std::string::npos) << log;
  EXPECT_EQ(log.find("Screen flow: not found, skipped: Screens/"), std::string::npos) << log;
  EXPECT_EQ(Count(log, "Screen 2 requested"), 1) << log;
  EXPECT_EQ(Count(log, "Screen 0 requested"), 1) << log;
  EXPECT_EQ(Count(log, "Loading slot ScreenLoader"), 2) << log;
  EXPECT_EQ(Count(log, "Loading slot ScreenMenu"), 1) << "the start-up's menu; the return builds its own";
  EXPECT_EQ(Count(log, "Mode: play ScreenPlay"), 1) << log;
  EXPECT_EQ(Count(log, "Mode: menu"), 1) << log;
  // Leave, neutral view, wait, enter, playing for the game; leave, neutral
  // view, wait, enter for the menu; the last-screen entry already names the
  // screen asked for.
  std::vector<std::string> states;
  const std::regex line("Flow state (\\d), screen (\\d), last screen (\\w+)");
  for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it)
    states.push_back((*it)[1].str() + " " + (*it)[2].str() + " " + (*it)[3].str());
  EXPECT_EQ(states, (std::vector<std::string>{"1 2 ScreenPlay", "2 2 ScreenPlay", "3 2 ScreenPlay", "4 2 ScreenPlay",
                                              "5 2 ScreenPlay", "1 0 ScreenMenu", "2 0 ScreenMenu", "3 0 ScreenMenu",
                                              "4 0 ScreenMenu"}))
      << log;
  std::vector<std::string> taps;
  const std::regex tap("In-game button on page (\\d \\w+)");
  for (auto it = std::sregex_iterator(log.begin(), log.end(), tap); it != std::sregex_iterator(); ++it)
    taps.push_back((*it)[1]);
  EXPECT_EQ(taps, (std::vector<std::string>{"0 Pause", "1 Options", "2 Resume", "1 Resume", "0 Pause", "1 Quit"}))
      << log;

  // The swap on the planted board: two lines of three, the second doubled.
  EXPECT_EQ(Count(log, "Turn: Face Front (1, 1) with Face Front (1, 2)"), 1) << log;
  EXPECT_EQ(Count(log, "Group of 3 at Face Front (1, 1) specials 0 scores 300"), 1) << log;
  EXPECT_EQ(Count(log, "Group of 3 at Face Front (1, 2) specials 0 scores 600"), 1) << log;

  for (int frame = 29; frame < 960; frame += 30) {
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%06d.png", frame);
    const std::string a = ReadWholeFile(shots[0] + name);
    ASSERT_FALSE(a.empty()) << name;
    EXPECT_TRUE(a == ReadWholeFile(shots[1] + name)) << name << " differs between the two runs";
  }

  // Playing (frame 449) the pause button is up; paused (frame 509: the
  // pause at frame 450, the fade at full strength 17 steps later, the page's
  // buttons home after 0.45 s) the pause page; on the options page (frame
  // 569) its back button.
  const Png playing = ReadPng(shots[0] + "/frame-000449.png");
  const Png paused = ReadPng(shots[0] + "/frame-000509.png");
  ASSERT_TRUE(playing.read && paused.read);
  ASSERT_EQ(playing.width, paused.width);
  ExpectButtonAt(playing, {2.0, 1.45, 0.5}, "the pause button");
  for (const PageButton& b : kPauseButtons) ExpectButtonAt(paused, b, "a pause page button");
  ExpectButtonAt(ReadPng(shots[0] + "/frame-000569.png"), {0, -1.35, 1.5}, "the options page's back button");
  // The pause freezes the board; the overlay camera draws the page after the
  // main camera's effect, so only the picture around the buttons is shifted.
  // The camera's dolly still moved in the frame between the two pictures:
  // points by an edge (a neighbour 2 pixels away differs by more than 4)
  // are left out.
  // The effect adds the raised part and subtracts the lowered part in two
  // combiner stages over the frame copied at the device's colour precision:
  // llvmpipe lands within 5 of the formula (24.2, -6.5, -28.3 in bytes).
  const double offset[3] = {0.095 * 255, -0.0254 * 255, -0.111 * 255};
  int compared = 0;
  // Below the HUD's texts and bars (the top 60 rows).
  for (int y = 60; y < paused.height; y += 10)
    for (int x = 5; x < paused.width; x += 10) {
      if (OnAButton(paused, x, y) || !Flat(playing, x, y)) continue;
      ++compared;
      for (int k = 0; k < 3; ++k) {
        const double expected = std::min(255.0, std::max(0.0, playing.At(x, y)[k] + offset[k]));
        ASSERT_NEAR(paused.At(x, y)[k], expected, 6) << "(" << x << ", " << y << ") channel " << k;
      }
    }
  EXPECT_GT(compared, 500);
}

}  // namespace

namespace {

std::vector<std::string> FlowStates(const std::string& log) {
  std::vector<std::string> states;
  const std::regex line("Flow state (\\d), screen (\\d), last screen (\\w+)");
  for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it)
    states.push_back((*it)[1].str() + " " + (*it)[2].str() + " " + (*it)[3].str());
  return states;
}

std::vector<std::string> Matches(const std::string& log, const std::string& pattern) {
  std::vector<std::string> found;
  const std::regex line(pattern);
  for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it)
    found.push_back((*it)[1]);
  return found;
}

// The main camera's neutral view (0, 100, -10) looks at the loader's card,
// 3 x 1 units at (0, 100, 0): 10 units away at a vertical field of view of
// 60 degrees, 160 / (10 tan 30) points a unit. A quarter of its height below
// the centre the card shows the atlas's (60, 90, 160); 2 units beside the
// centre the camera's clear colour, as in the picture's corner.
void ExpectLoaderIn(const Png& picture, const std::string& what) {
  const double perUnit = picture.height / 2.0 / (10.0 * std::tan(30.0 * 3.14159265358979 / 180.0));
  const unsigned char* card = picture.At(picture.width / 2, static_cast<int>(picture.height / 2.0 + 0.25 * perUnit));
  const int expected[3] = {60, 90, 160};
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(card[k], expected[k], 6) << what << ": the loader's card, channel " << k;
  for (int side : {-1, 1}) {
    const unsigned char* beside = picture.At(static_cast<int>(picture.width / 2.0 + side * 2.0 * perUnit), picture.height / 2);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(beside[k], picture.At(2, 2)[k]) << what << ": beside the card, channel " << k;
  }
}

}  // namespace

// The whole flow on the fixture bundle (Tests/Player/flow-game: the sample
// game whose HUD starts at a target of 300 with a level step of 70, and
// whose three-tile first match costs 13 energy) over its planted board:
// menu, classic, play; a turn (one line, which clears the first stage)
// around pause, options, back and resume; three more turns clear the
// round's other stages and bring up its results; continue; a fifth turn
// scores without clearing its stage and empties the energy: game over;
// share (logged out: only the log-in), share (the snapshot's PNG under the
// persistent data path, posted), replay, and in the new game pause and
// quit to the menu. Each run starts from an empty data folder.
TEST(SampleGameRun, TheWholeFlowPlaysARoundsResultsAGameOverAShareAndAReplayBackToTheMenu) {
  const std::string data = TestTemporaryPath("xdg-data");
  const std::string persistent = data + "/korvo/Sample/Documents";
  std::string shots[2];
  PlayerProcessRun runs[2];
  std::string snapshot;
  for (int i = 0; i < 2; ++i) {
    std::filesystem::remove_all(data);
    shots[i] = TestTemporaryPath("whole-flow-shots-" + std::to_string(i));
    runs[i] = RunPlayerProcess(
        KORVO_PLAYER,
        {KORVO_FLOW_BUNDLE, "--frames", "3500", "--fixed-fps", "60", "--device", "iPad2,1", "--seed", "7", "--board",
         std::string(KORVO_SOURCE_DIR) + "/Tests/Player/flow-game/board.txt", "--input",
         std::string(KORVO_SOURCE_DIR) + "/Tests/Player/flow-game/input.txt", "--screenshot-every", "10", "--out",
         shots[i]},
        "whole-flow-" + std::to_string(i));
    ASSERT_EQ(runs[i].status, 0) << runs[i].All();
    if (i == 0) snapshot = ReadWholeFile(persistent + "/score.png");
  }
  const std::string log = runs[0].All();
  EXPECT_EQ(log.find("Exception"), std::string::npos) << log;
  EXPECT_EQ(log.find("Screen flow: not found, skipped: Screens/"), std::string::npos) << log;

  // The game, the replay (asked for as screen 5: the last-screen entry
  // already says the play screen, and the wait's first frame turns the
  // request into 2 and rebuilds the board), the menu.
  EXPECT_EQ(FlowStates(log),
            (std::vector<std::string>{"1 2 ScreenPlay", "2 2 ScreenPlay", "3 2 ScreenPlay", "4 2 ScreenPlay",
                                      "5 2 ScreenPlay", "1 5 ScreenPlay", "2 5 ScreenPlay", "3 5 ScreenPlay",
                                      "4 2 ScreenPlay", "5 2 ScreenPlay", "1 0 ScreenMenu", "2 0 ScreenMenu",
                                      "3 0 ScreenMenu", "4 0 ScreenMenu"}))
      << log;
  EXPECT_EQ(Matches(log, "In-game button on page (\\d \\w+)"),
            (std::vector<std::string>{"0 Pause", "1 Options", "2 Resume", "1 Resume", "4 Resume", "3 Share",
                                      "3 Share", "3 Replay", "0 Pause", "1 Quit"}))
      << log;
  // Five turns of one line each (the second and fourth lines are four
  // long); the first four clear a stage and refill the energy to 13, the
  // fifth leaves it at 13 - 1 - 13.
  EXPECT_EQ(Matches(log, "Turn over: score (\\d+ energy -?\\d+)"),
            (std::vector<std::string>{"300 energy 13", "900 energy 13", "1200 energy 13", "1800 energy 13",
                                      "2100 energy -1"}))
      << log;
  EXPECT_EQ(Count(log, "Sound effect 19 "), 4) << "one stage-cleared sound a cleared stage\n" << log;
  const size_t replay = log.find("Screen 5 requested");
  const size_t waiting = log.find("Flow state 3, screen 5");
  const size_t entered = log.find("Flow state 4, screen 2", waiting);
  ASSERT_NE(replay, std::string::npos) << log;
  ASSERT_NE(entered, std::string::npos) << log;
  const size_t rebuilt = log.find("Loading slot ScreenPlay", waiting);
  EXPECT_LT(rebuilt, entered) << "the replay's board is built in the wait\n" << log;
  EXPECT_EQ(log.find("Loading slot ScreenPlay", rebuilt + 1), std::string::npos) << log;
  EXPECT_EQ(Count(log.substr(replay, entered - replay), "Loading slot ScreenPlay"), 1) << log;

  // The first share only logs in; the second writes the snapshot and posts it.
  const size_t firstShare = log.find("In-game button on page 3 Share");
  const size_t secondShare = log.find("In-game button on page 3 Share", firstShare + 1);
  ASSERT_NE(secondShare, std::string::npos) << log;
  const std::string betweenShares = log.substr(firstShare, secondShare - firstShare);
  EXPECT_NE(betweenShares.find("Facebook: logged in"), std::string::npos) << log;
  EXPECT_EQ(log.find("Facebook: an image went into the outbox"),
            log.find("Facebook: an image went into the outbox (1 posts)", secondShare))
      << log;
  EXPECT_EQ(Count(log, "went into the outbox"), 1) << log;
  // The snapshot: a PNG of the screen (the HUD's texture of Screen.width x
  // Screen.height), and the outbox's copy of it.
  ASSERT_FALSE(snapshot.empty()) << "no score.png in " << persistent;
  const Png image = ReadPng(persistent + "/score.png");
  ASSERT_TRUE(image.read);
  EXPECT_EQ(image.width, 480);
  EXPECT_EQ(image.height, 320);
  std::vector<std::string> copies;
  for (const auto& entry : std::filesystem::directory_iterator(data + "/korvo/Sample/SocialOutbox"))
    copies.push_back(ReadWholeFile(entry.path().string()));
  EXPECT_EQ(copies, std::vector<std::string>{ReadWholeFile(persistent + "/score.png")});

  for (int frame = 9; frame < 3400; frame += 10) {
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%06d.png", frame);
    const std::string a = ReadWholeFile(shots[0] + name);
    ASSERT_FALSE(a.empty()) << name;
    EXPECT_TRUE(a == ReadWholeFile(shots[1] + name)) << name << " differs between the two runs";
  }

  auto shot = [&](int frame) {
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%06d.png", frame);
    return ReadPng(shots[0] + name);
  };
  // The loader in both waits: the game's first (the play tap at frame 120)
  // and the replay's (the tap at 2820, the request a frame later), which
  // shows it from its first frames to its last; a second after the request
  // the new board is on screen.
  ExpectLoaderIn(shot(149), "the first wait");
  for (int frame : {2829, 2849, 2879}) ExpectLoaderIn(shot(frame), "the replay's wait at frame " + std::to_string(frame));
  const Png replayed = shot(2889);
  ASSERT_TRUE(replayed.read);
  EXPECT_NE(replayed.At(2, 2)[2], shot(2879).At(2, 2)[2]) << "the replay's board is up after the wait";
  // The replayed game starts again at score 0, round 1, stage 1: its HUD
  // (the top 60 rows) is the first game's at the same time after its start.
  const Png firstGame = shot(249), secondGame = shot(2949);
  ASSERT_TRUE(firstGame.read && secondGame.read);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < firstGame.width; ++x)
      for (int k = 0; k < 3; ++k)
        ASSERT_EQ(firstGame.At(x, y)[k], secondGame.At(x, y)[k]) << "HUD at (" << x << ", " << y << ")";

  // The parallax under the scripted tilt (frames 1760 to 1810): the filter
  // has settled by frame 1809 and is back at rest by frame 1849. In
  // landscape left, lying face up, the reading's y of 0.2 is the offset
  // v = (0.2, 0); the camera moves by 2.5 v = 0.5 units along x and its
  // window at the near plane (5 units on the first iPads) moves back by as
  // much, so a point at distance d moves by 0.5 (K / 5 - K / d) pixels, K
  // being the picture's half height over tan 30 degrees. K / d is read off
  // the rest picture: the front face's coloured span is 3.8 units (four
  // 0.8-unit tiles, three 0.2-unit gaps) on the large board's cube scaled
  // by 1.2. The tiles still bob a little: 3 pixels allow for it.
  {
    const Png tilted = shot(1809), rest = shot(1849);
    ASSERT_TRUE(tilted.read && rest.read);
    auto span = [](const Png& picture, int y) {
      int first = -1, last = -1;
      for (int x = 100; x < 380; ++x) {
        const unsigned char* c = picture.At(x, y);
        const int high = std::max({c[0], c[1], c[2]}), low = std::min({c[0], c[1], c[2]});
        if (high - low > 120 && high > 150) {
          if (first < 0) first = x;
          last = x;
        }
      }
      return std::make_pair(first, last);
    };
    const double k = rest.height / 2.0 / std::tan(30.0 * 3.14159265358979 / 180.0);
    for (int y : {175, 205}) {
      const auto atRest = span(rest, y), moved = span(tilted, y);
      ASSERT_GT(atRest.first, 0);
      ASSERT_GT(moved.first, 0);
      const double perUnit = (atRest.second - atRest.first) / (3.8 * 1.2);
      const double expected = 0.5 * (k / 5.0 - perUnit);
      EXPECT_NEAR(moved.first - atRest.first, expected, 3) << "the face's left edge, row " << y;
      EXPECT_NEAR(moved.second - atRest.second, expected, 3) << "the face's right edge, row " << y;
    }
  }

  // The round's results (the fourth turn's stage clear at frame 2142; the
  // continue button home 0.45 s later) and the game over's page (the fifth
  // turn ends near frame 2600) with their buttons where the layout puts
  // them.
  const Png results = shot(2199), afterResults = shot(2299);
  ASSERT_TRUE(results.read && afterResults.read);
  ExpectButtonAt(results, {0, -1.4, 1.5}, "the results page's continue button");
  // The results tint the picture with (0, 0.0585, 0.1014): red stays as
  // it is (the pause's offset would add 24), green and blue rise. The round's
  // end swaps the room and clears the light maps under the results page, so
  // the walls after the continue's fade out (frame 2299) are no exact base.
  int tinted = 0;
  for (int y = 70; y < 230; y += 6)
    for (int x : {4, 10, 16, 22, 28, 452, 458, 464, 470}) {
      if (!Flat(afterResults, x, y)) continue;
      ++tinted;
      EXPECT_NEAR(results.At(x, y)[0], afterResults.At(x, y)[0], 6) << "(" << x << ", " << y << ")";
      EXPECT_GT(results.At(x, y)[1], afterResults.At(x, y)[1] + 6) << "(" << x << ", " << y << ")";
      EXPECT_GT(results.At(x, y)[2], afterResults.At(x, y)[2] + 12) << "(" << x << ", " << y << ")";
    }
  EXPECT_GT(tinted, 100);
  const Png over = shot(2689);
  ASSERT_TRUE(over.read);
  for (const PageButton& b : {PageButton{-1.2, -1.35, 1.5}, PageButton{0, -1.35, 1.5}, PageButton{1.2, -1.35, 1.5}})
    ExpectButtonAt(over, b, "a game-over page button");
  // At game over the effect fades in with its own colour offset (the
  // results' colour went with the continue's fade out): the room's side
  // walls, frozen since the dolly ended, are the playing picture shifted by
  // (0.095, -0.0254, -0.111) at full strength.
  const Png before = shot(2559);
  ASSERT_TRUE(before.read);
  const double offset[3] = {0.095 * 255, -0.0254 * 255, -0.111 * 255};
  int compared = 0;
  for (int y = 70; y < 230; y += 6)
    for (int x = 4; x < over.width; x += 6) {
      if ((x > 96 && x < 384) || !Flat(before, x, y)) continue;
      ++compared;
      for (int k = 0; k < 3; ++k) {
        const double expected = std::min(255.0, std::max(0.0, before.At(x, y)[k] + offset[k]));
        ASSERT_NEAR(over.At(x, y)[k], expected, 6) << "(" << x << ", " << y << ") channel " << k;
      }
    }
  EXPECT_GT(compared, 500);
}
