// Planar reflections and water in frames of the real korvo-player on the
// simulated clock (Tests/Player/water-frames/*.json, scenes that
// WaterSceneBuilder lays out around the camera at start; the tiled water's
// are described in tiled.json itself): the camera looks
// straight down (or up) with a 60 degree view, so a point x off the axis at
// depth d lands x / (d tan 30) half-heights from the centre of the picture.
// Expected colours come from the shaders' equations and the scene's colours.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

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

// Plays a bundle description for a few frames and reads its last frame.
Png PlayDescription(const std::string& description, const std::string& tag, const std::vector<std::string>& extra = {}) {
  const std::string bundle = TestTemporaryPath("water-" + tag);
  const std::string command = std::string(KORVO_BUNDLE_TOOL) + " --bundle '" + description + "' '" + bundle + "' 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  const std::string shots = TestTemporaryPath("water-shots-" + tag);
  std::vector<std::string> args = {bundle, "--frames", "4", "--fixed-fps", "30", "--screenshot-every", "1", "--out", shots};
  args.insert(args.end(), extra.begin(), extra.end());
  const PlayerProcessRun run = RunPlayerProcess(KORVO_PLAYER, args, "water-" + tag);
  EXPECT_EQ(run.status, 0) << run.All();
  EXPECT_EQ(run.All().find("Exception"), std::string::npos) << run.All();
  EXPECT_EQ(run.All().find("material is null"), std::string::npos) << run.All();
  return ReadPng(shots + "/frame-000003.png");
}

const std::string kWaterFrames = std::string(KORVO_SOURCE_DIR) + "/Tests/Player/water-frames/";

// Plays one of the water bundles of Tests/Player/water-frames.
Png PlayWater(const std::string& scene, const std::vector<std::string>& extra = {}) {
  return PlayDescription(kWaterFrames + scene + ".json", scene + std::to_string(extra.size()), extra);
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

namespace {

// Where a point of the tiles' plane lies against the tiled water scene of
// tiled.json, and what it shows.
enum class TileView { kBackground, kTile, kReflection, kEdge };

// Twenty tiles (the built-in 10 x 10 plane scaled to 0.2 x 0.2) under one
// parent at height 0, centred at x = -1 + 0.4 i, z = -1 + 0.5 j (i < 5,
// j < 4), and a red one-sided quad (the plane scaled to 1 x 1) facing down
// at height 1. The camera 5 above sees the quad's back (culled). The ray
// through a tile's point (x, 0, z) goes on, mirrored, to the quad's image at
// depth 6, where it lies at (6/5) (x, z): red inside the quad's half size
// 0.5, the reflection camera's grey clear colour elsewhere. margin (in
// plane units) marks the points that near an edge as kEdge.
TileView ClassifyTilePoint(float x, float z, float margin) {
  auto near = [&](float value, float edge, float within) { return std::fabs(std::fabs(value) - edge) < within; };
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 5; ++i) {
      const float dx = x - (-1 + 0.4f * float(i)), dz = z - (-1 + 0.5f * float(j));
      if (near(dx, 0.1f, margin) && std::fabs(dz) < 0.1f + margin) return TileView::kEdge;
      if (near(dz, 0.1f, margin) && std::fabs(dx) < 0.1f + margin) return TileView::kEdge;
      if (std::fabs(dx) >= 0.1f || std::fabs(dz) >= 0.1f) continue;
      // The image's edge, in the image's units (6/5 of the plane's).
      const float ix = x * 6 / 5, iz = z * 6 / 5, imageMargin = margin * 6 / 5;
      if ((near(ix, 0.5f, imageMargin) && std::fabs(iz) < 0.5f + imageMargin) ||
          (near(iz, 0.5f, imageMargin) && std::fabs(ix) < 0.5f + imageMargin))
        return TileView::kEdge;
      return std::fabs(ix) < 0.5f && std::fabs(iz) < 0.5f ? TileView::kReflection : TileView::kTile;
    }
  return TileView::kBackground;
}

}  // namespace

// Tiled water described in the bundle (mesh renderers over the built-in
// plane mesh, under a non-uniform scale): every pixel of the last frame
// against the reflection math. The screen's up is +z, its right +x; a
// pixel's centre maps back onto the tiles' plane at depth 5. Pixels within
// three of an edge are left out: the reflection texture has half the
// screen's size, so one texel covers two pixels and its filtering blends
// the colours on each side of an edge over about two.
TEST(WaterFramePlayer, TiledWaterShowsTheQuadsMirrorImageOnTheTilesWhereItProjects) {
  const Png png = PlayWater("tiled");
  ASSERT_TRUE(png.read);
  const float half = png.height * 0.5f;
  const float unitsPerPixel = 5 * kTan30 / half;
  const Colour expected[] = {{0.2f, 0.4f, 0.6f}, {0.5f, 0.5f, 0.5f}, {1, 0, 0}};
  int checked[3] = {0, 0, 0}, wrong = 0;
  std::string firstWrong;
  for (int y = 0; y < png.height; ++y)
    for (int x = 0; x < png.width; ++x) {
      const float wx = (float(x) + 0.5f - png.width * 0.5f) * unitsPerPixel;
      const float wz = (png.height * 0.5f - (float(y) + 0.5f)) * unitsPerPixel;
      const TileView view = ClassifyTilePoint(wx, wz, 3 * unitsPerPixel);
      if (view == TileView::kEdge) continue;
      const int kind = int(view);
      ++checked[kind];
      const auto pixel = png.At(x, y);
      const Colour& c = expected[kind];
      if (std::abs(int(pixel[0]) - Byte(c.r)) > kDisplayTolerance ||
          std::abs(int(pixel[1]) - Byte(c.g)) > kDisplayTolerance ||
          std::abs(int(pixel[2]) - Byte(c.b)) > kDisplayTolerance) {
        if (wrong++ == 0)
          firstWrong = "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") of kind " +
                       std::to_string(kind) + " is " + std::to_string(pixel[0]) + " " + std::to_string(pixel[1]) +
                       " " + std::to_string(pixel[2]);
      }
    }
  EXPECT_EQ(wrong, 0) << firstWrong;
  // Each kind covers enough of the picture to be seen (a tile is about 17
  // pixels wide on a 480-pixel height): the inner parts of the two red
  // tiles, of the other eighteen, and the background.
  EXPECT_GT(checked[int(TileView::kReflection)], 150);
  EXPECT_GT(checked[int(TileView::kTile)], 1500);
  EXPECT_GT(checked[int(TileView::kBackground)], 100000);
}

// The host's lowest quality picks the tiled water's level of detail 201
// (its shader's maximum level set by the script each frame): every tile
// shows the water colour alone, no reflection, with the background between
// them. The description is tiled.json with the quality and the colour
// changed, its shader files named by full path.
TEST(WaterFramePlayer, TiledWaterAtTheLowestQualityShowsItsColourWithoutTheReflection) {
  std::ifstream in(kWaterFrames + "tiled.json");
  nlohmann::ordered_json description = nlohmann::ordered_json::parse(in, nullptr, false);
  ASSERT_FALSE(description.is_discarded());
  const Colour water{0.1f, 0.8f, 0.3f};
  int changed = 0;
  auto adjust = [&](nlohmann::ordered_json& objects) {
    for (auto& object : objects) {
      if (object.contains("shaderFile")) object["shaderFile"] = kWaterFrames + object["shaderFile"].get<std::string>();
      if (!object.contains("fields")) continue;
      auto& fields = object["fields"];
      if (object["class"] == "MonoBehaviour" && fields.contains("quality")) fields["quality"] = 0, ++changed;
      if (object["class"] == "Material" && fields["m_Name"] == "Tiled Water")
        for (auto& colour : fields["m_SavedProperties"]["m_Colors"])
          if (colour["first"]["name"] == "_BaseColor")
            colour["second"] = {{"r", water.r}, {"g", water.g}, {"b", water.b}, {"a", 1}}, ++changed;
    }
  };
  adjust(description["levels"][0]["objects"]);
  adjust(description["defaultResources"]["objects"]);
  ASSERT_EQ(changed, 2);
  description["managed"] = std::string(KORVO_MANAGED_DIR);
  const std::string path = TestTemporaryPath("tiled-low.json");
  std::ofstream(path) << description.dump(1);

  const Png png = PlayDescription(path, "tiled-low");
  ASSERT_TRUE(png.read);
  const float half = png.height * 0.5f;
  const float unitsPerPixel = 5 * kTan30 / half;
  const Colour background{0.2f, 0.4f, 0.6f};
  int checked[2] = {0, 0}, wrong = 0;
  for (int y = 0; y < png.height; ++y)
    for (int x = 0; x < png.width; ++x) {
      const float wx = (float(x) + 0.5f - png.width * 0.5f) * unitsPerPixel;
      const float wz = (png.height * 0.5f - (float(y) + 0.5f)) * unitsPerPixel;
      const TileView view = ClassifyTilePoint(wx, wz, 3 * unitsPerPixel);
      if (view == TileView::kEdge) continue;
      const bool onTile = view != TileView::kBackground;
      ++checked[onTile];
      const Colour& c = onTile ? water : background;
      const auto pixel = png.At(x, y);
      wrong += std::abs(int(pixel[0]) - Byte(c.r)) > kDisplayTolerance ||
               std::abs(int(pixel[1]) - Byte(c.g)) > kDisplayTolerance ||
               std::abs(int(pixel[2]) - Byte(c.b)) > kDisplayTolerance;
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(checked[1], 1500);
  EXPECT_GT(checked[0], 100000);
}
