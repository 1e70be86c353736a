// A skinned arm and two particle systems played by the real korvo-player on
// the simulated clock (Tests/Player/skin-particles/bundle.json): the forearm
// is drawn where its turned bone carries it, not where the mesh stores it;
// each particle is a billboard of its size in the colour its animator gives
// a newborn particle, times the texture; two runs give the same frames.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "Tests/Support/PlayerProcess.h"
#include "Tests/Support/PngReader.h"
#include "Tests/Support/TemporaryFolder.h"

namespace {

// The camera sits at the origin looking along +z with the default 60-degree
// vertical field of view.
struct Pixel {
  int x, y;
};
Pixel Project(double x, double y, double z, const Png& png) {
  const double focal = png.height / 2.0 / std::tan(M_PI / 6);
  return {static_cast<int>(std::lround(png.width / 2.0 + x / z * focal)),
          static_cast<int>(std::lround(png.height / 2.0 - y / z * focal))};
}

struct Expected {
  const char* what;
  double x, y, z;
  int r, g, b;
};

// The display keeps 5-6-5 bits a pixel.
bool Near(const unsigned char* p, const Expected& e) {
  return std::abs(p[0] - e.r) <= 9 && std::abs(p[1] - e.g) <= 9 && std::abs(p[2] - e.b) <= 9;
}

std::string BuildBundle() {
  const std::string folder = TestTemporaryPath("skin-particles");
  const std::string command = std::string(KORVO_BUNDLE_TOOL) + " --bundle '" + KORVO_SOURCE_DIR +
                              "/Tests/Player/skin-particles/bundle.json' '" + folder + "' 2>&1";
  return std::system(command.c_str()) == 0 ? folder : std::string();
}

TEST(SkinParticlePlayer, TheArmBendsAtItsBoneAndParticlesAreTexturedBillboards) {
  const std::string bundle = BuildBundle();
  ASSERT_FALSE(bundle.empty());
  std::string shots[2];
  for (int i = 0; i < 2; ++i) {
    shots[i] = TestTemporaryPath("skin-particle-shots-" + std::to_string(i));
    const PlayerProcessRun run = RunPlayerProcess(
        KORVO_PLAYER, {bundle, "--frames", "4", "--fixed-fps", "30", "--screenshot-every", "2", "--out", shots[i]},
        "skin-particles");
    ASSERT_EQ(run.status, 0) << run.All();
    EXPECT_EQ(run.All().find("Exception"), std::string::npos) << run.All();
  }
  for (const char* frame : {"/frame-000001.png", "/frame-000003.png"}) {
    const std::string a = ReadWholeFile(shots[0] + frame);
    EXPECT_FALSE(a.empty()) << frame;
    EXPECT_TRUE(a == ReadWholeFile(shots[1] + frame)) << frame << " differs between the two runs";
  }

  const Png png = ReadPng(shots[0] + "/frame-000003.png");
  ASSERT_TRUE(png.read);
  // The arm's root is at (-1, -0.5, 6); the upper arm (red, bone 0) runs one
  // unit along +x to the elbow, where bone 1 turns the forearm (green) a
  // quarter turn to run up +y. The arm is 0.6 wide. A newborn particle has
  // colour key 0 (200, 150, 100) times the texel (255, 128, 64); a particle of
  // size 0.8 covers 0.4 either side of its centre.
  const Expected points[] = {
      {"upper arm", -0.5, -0.5, 6, 255, 0, 0},
      {"upper arm's edge", -0.9, -0.75, 6, 255, 0, 0},
      {"forearm", 0, 0.2, 6, 0, 255, 0},
      {"forearm's side", 0.2, 0.35, 6, 0, 255, 0},
      {"where the forearm is stored", 0.5, -0.5, 6, 0, 0, 0},
      {"stored forearm's end", 0.9, -0.5, 6, 0, 0, 0},
      {"past the forearm's end", 0, 0.7, 6, 0, 0, 0},
      {"first particle", -1.5, 1.2, 6, 200, 75, 25},
      {"first particle's corner", -1.85, 0.85, 6, 200, 75, 25},
      {"beside the first particle", -1.5 + 0.5, 1.2, 6, 0, 0, 0},
      {"above the first particle", -1.5, 1.2 + 0.5, 6, 0, 0, 0},
      {"second particle", 1.6, 1.0, 6, 200, 75, 25},
      {"beside the second particle", 1.6 - 0.5, 1.0, 6, 0, 0, 0},
  };
  for (const Expected& e : points) {
    const Pixel p = Project(e.x, e.y, e.z, png);
    ASSERT_TRUE(p.x >= 0 && p.x < png.width && p.y >= 0 && p.y < png.height) << e.what;
    const unsigned char* got = png.At(p.x, p.y);
    EXPECT_TRUE(Near(got, e)) << e.what << " at " << p.x << ", " << p.y << ": " << int(got[0]) << ", "
                              << int(got[1]) << ", " << int(got[2]);
  }
}

}  // namespace
