// Planar reflections and water in frames of the real korvo-player on the
// simulated clock (Tests/Player/water-frames/*.json, scenes that
// WaterSceneBuilder lays out around the camera at start): the camera looks
// straight down (or up) with a 60 degree view, so a point x off the axis at
// depth d lands x / (d tan 30) half-heights from the centre of the picture.
// Expected colours come from the shaders' equations and the scene's colours.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "Tests/Support/PlayerProcess.h"
#include "Tests/Support/PngReader.h"
#include "Tests/Support/TemporaryFolder.h"

namespace {

// The display keeps 5-6-5 bits a pixel.
constexpr int kDisplayTolerance = 9;

int Byte(float value) { return int(std::lround(value * 255.0f)); }

struct Colour {
  float r, g, b;
};

// Plays a water bundle for a few frames and reads its last frame.
Png PlayWater(const std::string& scene, const std::vector<std::string>& extra = {}) {
  const std::string bundle = TestTemporaryPath("water-" + scene + std::to_string(extra.size()));
  const std::string command = std::string(KORVO_BUNDLE_TOOL) + " --bundle '" + KORVO_SOURCE_DIR +
                              "/Tests/Player/water-frames/" + scene + ".json' '" + bundle + "' 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  const std::string shots = TestTemporaryPath("water-shots-" + scene + std::to_string(extra.size()));
  std::vector<std::string> args = {bundle, "--frames", "4", "--fixed-fps", "30", "--screenshot-every", "1", "--out", shots};
  args.insert(args.end(), extra.begin(), extra.end());
  const PlayerProcessRun run = RunPlayerProcess(KORVO_PLAYER, args, "water-" + scene);
  EXPECT_EQ(run.status, 0) << run.All();
  EXPECT_EQ(run.All().find("Exception"), std::string::npos) << run.All();
  EXPECT_EQ(run.All().find("material is null"), std::string::npos) << run.All();
  return ReadPng(shots + "/frame-000003.png");
}

struct Probe {
  const char* where;
  float offset;  // half-heights from the centre, along x
  Colour expected;
};

void ExpectAlongTheRow(const Png& png, const std::vector<Probe>& probes) {
  ASSERT_TRUE(png.read);
  const int cx = png.width / 2, cy = png.height / 2;
  const float half = png.height * 0.5f;
  for (const Probe& p : probes)
    for (int sign : {-1, 1}) {
      const int x = cx + sign * int(std::lround(p.offset * half));
      const auto pixel = png.At(x, cy);
      EXPECT_NEAR(int(pixel[0]), Byte(p.expected.r), kDisplayTolerance) << p.where;
      EXPECT_NEAR(int(pixel[1]), Byte(p.expected.g), kDisplayTolerance) << p.where;
      EXPECT_NEAR(int(pixel[2]), Byte(p.expected.b), kDisplayTolerance) << p.where;
    }
}

const float kTan30 = std::tan(30.0f * 3.14159265f / 180.0f);
float Out(float x, float depth) { return x / (depth * kTan30); }

// A red one-sided quad (half size 0.5) faces down at height 1 over a mirror
// (half size 1) at 0 tinted (1, 1, 0.5); the camera is 5 above the mirror.
// It sees the quad's back, culled; the mirror shows the quad's front where
// its mirror image (depth 6) projects, the mirror camera's clear colour
// beside it, and the camera's own clear colour around the mirror.
TEST(WaterFramePlayer, TheMirrorShowsTheFrontOfAQuadSeenFromBehindWhereItsImageProjects) {
  const float image = Out(0.5f, 6), mirror = Out(1, 5);
  const Colour background{0.2f, 0.4f, 0.6f};
  ExpectAlongTheRow(PlayWater("mirror"),
                    {{"inside the quad's image", 0, {1, 0, 0}},
                     {"near the image's edge", image * 0.8f, {1, 0, 0}},
                     {"the mirror beside the image", (image + mirror) / 2, {0.2f, 0.4f, 0.3f}},
                     {"around the mirror", mirror * 1.2f, background}});
}

// On a first-generation tablet the mirror renders nothing: the whole
// surface shows its material alone, the texture's default white tinted
// (1, 1, 0.5), with no image of the quad.
TEST(WaterFramePlayer, OnTheFirstTabletTheMirrorShowsItsMaterialWithoutAReflection) {
  const float image = Out(0.5f, 6), mirror = Out(1, 5);
  ExpectAlongTheRow(PlayWater("mirror", {"--device", "iPad1,1"}),
                    {{"where the image would be", 0, {1, 1, 0.5f}},
                     {"the mirror beside it", (image + mirror) / 2, {1, 1, 0.5f}},
                     {"around the mirror", mirror * 1.2f, {0.2f, 0.4f, 0.6f}}});
}

// Refractive water at 0 over a red floor (half size 0.5) at -1: the water
// lays half its reflection (nothing above it: the clear colour) over its
// refraction (the floor where it projects at depth 6, the clear colour
// elsewhere), under white wave layers.
TEST(WaterFramePlayer, RefractiveWaterShowsTheFloorBelowItInsideTheProjectedRefraction) {
  const float floor = Out(0.5f, 6), water = Out(1, 5);
  const Colour background{0.2f, 0.4f, 0.6f};
  const Colour mixed{(1 + 0.2f) / 2, (0 + 0.4f) / 2, (0 + 0.6f) / 2};
  ExpectAlongTheRow(PlayWater("refractive"), {{"over the floor", 0, mixed},
                                              {"near the floor's edge", floor * 0.8f, mixed},
                                              {"water beside the floor", (floor + water) / 2, background},
                                              {"around the water", water * 1.2f, background}});
}

// Seen from 3 below, the reflective water's underside shows its underwater
// colour U (level of detail 50); the tint effect then multiplies the whole
// picture by U twice: U x U x U on the water, background x U x U around it.
TEST(WaterFramePlayer, TheReflectiveWaterSeenFromBelowShowsTheTintEquation) {
  const float water = Out(1, 3);
  const Colour u{0.8f, 0.9f, 1.0f}, background{0.5f, 0.6f, 0.7f};
  ExpectAlongTheRow(PlayWater("underwater"),
                    {{"the water's underside", 0, {u.r * u.r * u.r, u.g * u.g * u.g, u.b * u.b * u.b}},
                     {"near the water's edge", water * 0.8f, {u.r * u.r * u.r, u.g * u.g * u.g, u.b * u.b * u.b}},
                     {"around the water", water * 1.2f,
                      {background.r * u.r * u.r, background.g * u.g * u.g, background.b * u.b * u.b}}});
}

}  // namespace
