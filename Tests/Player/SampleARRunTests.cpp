// The sample game's AR kind, played by the real korvo-player on an iPad 2 in
// landscape at 60 fixed frames a second over the planted board, with the
// sample scenario (Tools/BundleBuilder/samples/game/ar-scenario.txt) and
// the kit's generated camera picture: the board's cube stands on the tracked
// target over the picture, is gone while the target is out of sight (the
// picture shows there), and comes back where the target's second pose puts
// it, where two taps swap two of its tiles; pause and quit go back to the
// menu without the picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/ARKit/SimulatedARKit.h"
#include "Tests/Support/PlayerProcess.h"
#include "Tests/Support/PngReader.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tools/RunCheck/TargetProjection.h"

namespace {

using namespace korvo::runcheck;
using Pose = TargetPose;
constexpr int kWidth = kScreenWidth, kHeight = kScreenHeight;

// The sample scenario's two poses (tracked from 0 s and from 6 s; lost from 5 s).
const Pose kFirst = {{0, -0.3, 7.5}, {-70, 0, 0}};
const Pose kSecond = {{1, -0.3, 8}, {-70, 20, 0}};

// Face 0 of a board file: its first six lines of cells.
std::vector<std::string> FaceZero(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> rows;
  std::string line;
  while (rows.size() < 4 && std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::string cells;
    for (char ch : line)
      if (std::isalpha(static_cast<unsigned char>(ch))) cells += ch;
    rows.push_back(cells);
  }
  return rows;
}

// The kit's picture of this frame (rows top first): the desk, with the
// target when a pose is given.
std::vector<uint8_t> Picture(const Pose* pose) {
  std::vector<uint8_t> rgb(kWidth * kHeight * 3);
  const arkit::Pose kit = pose ? pose->Kit() : arkit::Pose();
  arkit::SimulatedARKit::DrawDesk(kWidth, kHeight, pose ? &kit : nullptr, rgb.data());
  return rgb;
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// Each of face 0's tiles shows its fixture colour where the pose puts its
// centre (but under the pause button).
void ExpectFaceZeroAt(const Png& frame, const Pose& pose, const std::vector<std::string>& board, const std::string& what) {
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column) {
      const Pixel p = Project(pose.Apply(TileOnTarget(row, column)));
      ASSERT_TRUE(p.x >= 0 && p.x < frame.width && p.y >= 0 && p.y < frame.height) << what;
      if (UnderPauseButton(p.x, p.y)) continue;
      const unsigned char* c = frame.At(p.x, p.y);
      EXPECT_EQ(ColourLetter(c), board[row][column])
          << what << ": tile (" << row << ", " << column << ") at (" << p.x << ", " << p.y << ") is " << int(c[0]) << " "
          << int(c[1]) << " " << int(c[2]);
    }
}

bool ShowsPicture(const Png& frame, const std::vector<uint8_t>& picture, int x, int y) {
  return korvo::runcheck::ShowsPicture(frame.At(x, y), picture, x, y);
}

TEST(SampleARRun, TheCubeStandsOnTheTrackedTargetOverTheCameraPictureAndGoesWhileItIsLost) {
  const std::string source = KORVO_SOURCE_DIR;
  const std::string board = source + "/managed/game/tests/board-turns.txt";
  const std::string shots = TestTemporaryPath("ar-shots");
  const PlayerProcessRun run = RunPlayerProcess(
      KORVO_PLAYER,
      {KORVO_SAMPLE_BUNDLE, "--frames", "780", "--fixed-fps", "60", "--device", "iPad2,1", "--seed", "1", "--board",
       board, "--input", source + "/Tests/Player/ar-game/input.txt", "--ar-scenario",
       source + "/Tools/BundleBuilder/samples/game/ar-scenario.txt", "--screenshot-every", "30", "--out", shots},
      "ar-game");
  ASSERT_EQ(run.status, 0) << run.All();
  const std::string log = run.All();
  EXPECT_EQ(log.find("Exception"), std::string::npos) << log;
  EXPECT_EQ(log.find("Screen flow: not found, skipped: AR"), std::string::npos) << log;
  EXPECT_EQ(log.find("Screen flow: not found, skipped: Tracker"), std::string::npos) << log;
  EXPECT_EQ(Count(log, "Camera picture on"), 1) << log;
  // Hidden at the handler's start, found, lost at 5 s, found at 6 s.
  const size_t start = log.find("Trackable Target lost");
  const size_t found = log.find("Trackable Target found", start);
  const size_t lost = log.find("Trackable Target lost", found);
  const size_t back = log.find("Trackable Target found", lost);
  ASSERT_NE(back, std::string::npos) << log;
  EXPECT_EQ(Count(log, "Trackable Target "), 4) << log;
  // The taps reach the cube where the second pose puts it.
  const size_t turn = log.find("Turn: Face Front (1, 1) with Face Front (1, 2)");
  ASSERT_NE(turn, std::string::npos) << log;
  EXPECT_GT(turn, back) << log;
  EXPECT_EQ(Count(log, "Group of 3 at Face Front (1, 1) specials 0 scores 300"), 1) << log;
  EXPECT_EQ(Count(log, "Group of 3 at Face Front (1, 2) specials 0 scores 600"), 1) << log;
  // The pause button the AR game moves still pauses, and quit goes back to the menu.
  EXPECT_EQ(Count(log, "In-game button on page 0 Pause"), 1) << log;
  EXPECT_EQ(Count(log, "In-game button on page 1 Quit"), 1) << log;
  EXPECT_NE(log.find("Flow state 4, screen 0", turn), std::string::npos) << log;

  auto shot = [&](int frame) {
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%06d.png", frame);
    return ReadPng(shots + name);
  };
  const std::vector<std::string> face = FaceZero(board);
  ASSERT_EQ(face.size(), 4u);

  // Tracked (frame 239, 4 s): the fixture's face 0 where the first pose puts
  // it, and beside the cube the picture with the target at that pose.
  const Png tracked = shot(239);
  ASSERT_TRUE(tracked.read);
  ASSERT_EQ(tracked.width, kWidth);
  ASSERT_EQ(tracked.height, kHeight);
  ExpectFaceZeroAt(tracked, kFirst, face, "first pose");
  const std::vector<uint8_t> first = Picture(&kFirst);
  for (const Vec beside : {Vec{-2.5, 0, 0}, Vec{2.5, 0, 0}, Vec{0, 0, 2.5}, Vec{-2, 0, -1}}) {
    const Pixel p = Project(kFirst.Apply(beside));
    EXPECT_TRUE(ShowsPicture(tracked, first, p.x, p.y)) << "beside the cube at (" << p.x << ", " << p.y << ")";
  }

  // Lost (frame 329, 5.5 s): below the HUD (its texts above row 40, its bar
  // below row 280) the frame is the bare desk, but for the pause button.
  const Png gone = shot(329);
  ASSERT_TRUE(gone.read);
  const std::vector<uint8_t> desk = Picture(nullptr);
  int differing = 0;
  for (int y = 40; y < 280; ++y)
    for (int x = 0; x < kWidth; ++x) {
      if (UnderPauseButton(x, y)) continue;
      if (!ShowsPicture(gone, desk, x, y)) ++differing;
    }
  EXPECT_EQ(differing, 0) << "pixels that are not the camera picture while the target is lost";
  // The HUD stays: its texts (light on the desk) in the top rows.
  int lit = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (gone.At(x, y)[2] > 200) ++lit;
  EXPECT_GT(lit, 30) << "the HUD's texts";

  // Back (frame 419, 7 s): the face where the second pose puts it; the first
  // pose's tile centres that the moved cube leaves show the new picture.
  const Png again = shot(419);
  ASSERT_TRUE(again.read);
  ExpectFaceZeroAt(again, kSecond, face, "second pose");
  const std::vector<uint8_t> second = Picture(&kSecond);
  int uncovered = 0;
  for (int row = 0; row < 4; ++row) {
    const Pixel p = Project(kFirst.Apply(TileOnTarget(row, 0)));
    if (p.x > Project(kSecond.Apply(TileOnTarget(0, 0))).x - 8) continue;
    ++uncovered;
    EXPECT_TRUE(ShowsPicture(again, second, p.x, p.y)) << "where the cube stood at (" << p.x << ", " << p.y << ")";
  }
  EXPECT_GT(uncovered, 0);

  // Back at the menu (frame 749) the tracker has stopped and the picture is
  // gone: hardly a pixel is the desk's.
  const Png menu = shot(749);
  ASSERT_TRUE(menu.read);
  int desky = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (ShowsPicture(menu, desk, x, y)) ++desky;
  EXPECT_LT(desky, kWidth * kHeight / 100) << "pixels of the camera picture over the menu";
}

}  // namespace
