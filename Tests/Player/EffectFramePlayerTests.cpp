// Camera effects in frames of the real korvo-player on the simulated clock
// (Tests/Player/effect-frames/bundle.json): a camera over a flat background
// that switches colour at one frame, with the depth occlusion effect this
// device cannot run (it leaves the plain frame) and the frame accumulation
// effect after it, whose frames follow the blend equation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "Tests/Support/PlayerProcess.h"
#include "Tests/Support/PngReader.h"
#include "Tests/Support/TemporaryFolder.h"

namespace {

// The display keeps 5-6-5 bits a pixel.
constexpr int kDisplayTolerance = 9;

int Byte(float value) { return int(std::lround(value * 255.0f)); }

std::string Frame(const std::string& folder, int index) {
  char name[32];
  std::snprintf(name, sizeof(name), "/frame-%06d.png", index);
  return folder + name;
}

TEST(EffectFramePlayer, AfterAColourSwitchTheAccumulationFollowsTheBlendEquation) {
  const std::string bundle = TestTemporaryPath("effect-frames");
  const std::string command = std::string(KORVO_BUNDLE_TOOL) + " --bundle '" + KORVO_SOURCE_DIR +
                              "/Tests/Player/effect-frames/bundle.json' '" + bundle + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const std::string shots = TestTemporaryPath("effect-frame-shots");
  const int frames = 16;
  const PlayerProcessRun run = RunPlayerProcess(
      KORVO_PLAYER,
      {bundle, "--frames", std::to_string(frames), "--fixed-fps", "30", "--screenshot-every", "1", "--out", shots},
      "effect-frames");
  ASSERT_EQ(run.status, 0) << run.All();
  EXPECT_EQ(run.All().find("Exception"), std::string::npos) << run.All();

  // The bundle's colours and blend amount 0.75: the new frame weighs 0.25.
  const float before[3] = {0.1f, 0.8f, 0.2f}, after[3] = {0.9f, 0.1f, 0.7f};
  const float w = 0.25f;
  auto centre = [&](int index, int channel) {
    const Png png = ReadPng(Frame(shots, index));
    EXPECT_TRUE(png.read) << index;
    return png.read ? int(png.At(png.width / 2, png.height / 2)[channel]) : -1000;
  };
  // The first frame is the plain background: the occlusion effect is off and
  // a new accumulation starts from a copy of the image.
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(centre(0, c), Byte(before[c]), kDisplayTolerance) << c;
  int first = -1;
  for (int i = 1; i < frames && first < 0; ++i)
    if (std::abs(centre(i, 0) - centre(0, 0)) > kDisplayTolerance) first = i;
  ASSERT_GT(first, 0) << "the switch never shows";
  // The accumulation texture keeps 8 bits: a' = round(w × new + (1 - w) × a).
  float stored[3] = {float(Byte(before[0])), float(Byte(before[1])), float(Byte(before[2]))};
  for (int n = 1; first + n - 1 < frames && n <= 6; ++n) {
    for (int c = 0; c < 3; ++c) {
      stored[c] = std::round(w * Byte(after[c]) + (1 - w) * stored[c]);
      const float closed = Byte(before[c]) + (Byte(after[c]) - Byte(before[c])) * (1 - std::pow(1 - w, float(n)));
      EXPECT_NEAR(stored[c], closed, n);
      EXPECT_NEAR(centre(first + n - 1, c), stored[c], kDisplayTolerance) << "frame " << n << " channel " << c;
    }
  }
}

}  // namespace
