// The sample bundle played by the real korvo-player on the simulated clock:
// two runs give byte-identical frames, the frame holds the scene (not only
// the camera's background) and the script's overlay, and the turning cube
// and the particles are the only things that change from one frame to the next. Where the cube lies on screen is
// computed here from the sample's camera and cube placement.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "Tests/Support/PlayerProcess.h"
#include "Tests/Support/PngReader.h"
#include "Tests/Support/TemporaryFolder.h"

namespace {

// The sample scene (Tools/BundleBuilder/samples/game/demo.json): the camera
// at (0, 3, -8) pitched 25 degrees down with the default 60-degree vertical
// field of view; the cube's centre at (0, 0, -0.6), scaled 1.4; the sphere's
// at (-1.5, -0.2, 2).
const double kPitch = 25.0 * M_PI / 180.0;
const double kCamera[3] = {0, 3, -8};
const double kCube[3] = {0, 0, -0.6};
const double kCubeRadius = 1.4 * std::sqrt(3.0) / 2;  // its bounding sphere
const double kSphere[3] = {-1.5, -0.2, 2};
// The "Sparks" particle system: emitted around (-1.3, 2.1, 0), drifting up;
// every particle stays within this sphere.
const double kSparks[3] = {-1.3, 2.4, 0};
const double kSparksRadius = 1.1;

struct ScreenPoint {
  double x, y, depth;
};

// Top-left origin, as the PNG's rows run.
ScreenPoint Project(const double p[3], int width, int height) {
  const double d[3] = {p[0] - kCamera[0], p[1] - kCamera[1], p[2] - kCamera[2]};
  const double up = d[1] * std::cos(kPitch) + d[2] * std::sin(kPitch);
  const double forward = -d[1] * std::sin(kPitch) + d[2] * std::cos(kPitch);
  const double focal = height / 2.0 / std::tan(M_PI / 6);
  return {width / 2.0 + d[0] / forward * focal, height / 2.0 - up / forward * focal, forward};
}

bool SameRGB(const unsigned char* a, const unsigned char* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

TEST(SampleSceneRun, FixedClockRunsDrawTheSameTurningScene) {
  std::string shots[2];
  for (int i = 0; i < 2; ++i) {
    shots[i] = TestTemporaryPath("sample-shots-" + std::to_string(i));
    const PlayerProcessRun run = RunPlayerProcess(
        KORVO_PLAYER, {KORVO_DEMO_BUNDLE, "--frames", "10", "--fixed-fps", "10", "--screenshot-every", "5", "--out",
                       shots[i]},
        "sample-scene");
    ASSERT_EQ(run.status, 0) << run.All();
    EXPECT_EQ(run.All().find("Exception"), std::string::npos) << run.All();
  }
  for (const char* frame : {"/frame-000004.png", "/frame-000009.png"}) {
    const std::string a = ReadWholeFile(shots[0] + frame);
    EXPECT_FALSE(a.empty()) << frame;
    EXPECT_TRUE(a == ReadWholeFile(shots[1] + frame)) << frame << " differs between the two runs";
  }

  const Png first = ReadPng(shots[0] + "/frame-000004.png"), later = ReadPng(shots[0] + "/frame-000009.png");
  ASSERT_TRUE(first.read && later.read);
  ASSERT_EQ(first.width, later.width);
  ASSERT_EQ(first.height, later.height);
  const int w = first.width, h = first.height;
  // The top row is background only; the objects' centres are not.
  const unsigned char* background = first.At(0, 0);
  for (const double* centre : {kCube, kSphere}) {
    const ScreenPoint p = Project(centre, w, h);
    ASSERT_TRUE(p.x >= 0 && p.x < w && p.y >= 0 && p.y < h);
    EXPECT_FALSE(SameRGB(first.At(int(p.x), int(p.y)), background)) << p.x << ", " << p.y;
  }
  // Half a second later the cube has turned: pixels inside its outline
  // change, nothing outside it does.
  const ScreenPoint cube = Project(kCube, w, h);
  const double radius = 1.15 * kCubeRadius * (h / 2.0 / std::tan(M_PI / 6)) /
                            std::sqrt(cube.depth * cube.depth - kCubeRadius * kCubeRadius) +
                        2;
  const ScreenPoint sparks = Project(kSparks, w, h);
  const double sparksRadius = kSparksRadius * (h / 2.0 / std::tan(M_PI / 6)) / sparks.depth + 2;
  int changedInside = 0, changedOutside = 0, changedSparks = 0, scene = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool changed = !SameRGB(first.At(x, y), later.At(x, y));
      const bool inside = std::hypot(x + 0.5 - cube.x, y + 0.5 - cube.y) < radius;
      if (std::hypot(x + 0.5 - sparks.x, y + 0.5 - sparks.y) < sparksRadius)
        changedSparks += changed;
      else
        (inside ? changedInside : changedOutside) += changed;
      scene += !SameRGB(first.At(x, y), background);
    }
  EXPECT_GT(changedInside, 200);
  EXPECT_EQ(changedOutside, 0);
  EXPECT_GT(changedSparks, 20) << "the particles move";
  EXPECT_GT(scene, w * h / 5) << "the scene covers a good part of the frame";

  // The overlay along the bottom (Scripts/Overlay.cs): its panel over the
  // background blends 0.55 of (0.05, 0.08, 0.15) over the camera's clear
  // colour, its frame is opaque (0.95, 0.8, 0.35). The display buffer holds
  // 5, 6 and 5 bits a channel: a step is up to 8.2 of 255.
  const double clear[3] = {0.19, 0.3, 0.47}, fill[3] = {0.05, 0.08, 0.15}, line[3] = {0.95, 0.8, 0.35};
  const double levels[3] = {31, 63, 31};
  const int panelX = w / 2, panelY = int(h * (1 - 0.1));
  const int frameX = int(0.06 * w), frameY = panelY;
  bool frameSeen = false;
  for (int c = 0; c < 3; ++c) {
    const double stored = std::round(clear[c] * levels[c]) / levels[c];
    EXPECT_NEAR(background[c], stored * 255, 1) << c;
    EXPECT_NEAR(first.At(panelX, panelY)[c], (0.55 * fill[c] + 0.45 * stored) * 255, 9) << "panel " << c;
  }
  for (int x = frameX - 1; x <= frameX + 1; ++x) {
    const unsigned char* p = first.At(x, frameY);
    bool near = true;
    for (int c = 0; c < 3; ++c) near = near && std::fabs(p[c] - line[c] * 255) <= 9;
    frameSeen = frameSeen || near;
  }
  EXPECT_TRUE(frameSeen) << "the panel's left edge near x = " << frameX;
}

}  // namespace
