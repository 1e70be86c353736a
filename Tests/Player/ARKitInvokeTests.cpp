// The scripts' AR entries reach the kit behind the installed wrapper.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Platform/ARKit/QCARKorvoPlayer.h"
#include "Platform/ARKit/SimulatedARKit.h"

extern "C" {
int cameraDeviceSetFlashTorchMode(int on);
int cameraDeviceInitCamera(void);
int cameraDeviceStartCamera(void);
int startTracker(void);
int getInitErrorCode(void);
void qcarSetFrameFormat(int format, int enabled);
void updateQCAR(void* imageHeaders, int imageHeaderCount, void* trackables, int bindVideoBackground, int screenOrientation);
int trackableGetId(const char* trackableName);
}

namespace {

// Follows the layout of the image header that updateQCAR fills: the test sets format and data, and
// the call reports reallocate, the buffer sizes and updated.
struct Header {
  int width, height, stride, bufferWidth, bufferHeight, format, reallocate, updated;
  uint8_t* data;
};

// Installs the simulated kit as the player's instance for the test's scope and clears it on exit,
// so the C entries reach no kit after this test.
struct KitInstalled {
  explicit KitInstalled(arkit::SimulatedARKit& kit) { QCARKorvoPlayer::SetInstance(&kit); }
  ~KitInstalled() { QCARKorvoPlayer::SetInstance(nullptr); }
};

TEST(ARKitInvoke, TheEntriesReachTheInstalledKit) {
  arkit::SimulatedARKit kit;
  arkit::Scenario scenario;
  std::string error;
  // A scenario with one target named Board, whose trackable id is expected to be 0 below.
  ASSERT_TRUE(arkit::ParseScenario("target Board\n0 4 0 0 3 -90 0 0\n", scenario, error));
  kit.SetScenario(scenario);
  KitInstalled installed(kit);
  EXPECT_EQ(getInitErrorCode(), 0);
  EXPECT_EQ(cameraDeviceSetFlashTorchMode(1), 1);
  EXPECT_TRUE(kit.IsTorchOn());
  cameraDeviceInitCamera();
  cameraDeviceStartCamera();
  EXPECT_EQ(startTracker(), 1);
  EXPECT_EQ(trackableGetId("Board"), 0);
  // A 5000-character name is expected to give -1 rather than a match or a failure.
  std::string longName(5000, 'B');
  EXPECT_EQ(trackableGetId(longName.c_str()), -1);

  arkit::TrackableState state;
  Header header = {0, 0, 0, 0, 0, arkit::kFormatRGB888, 0, 0, nullptr};
  // Tracking is reported even with no frame format enabled, while the header's updated flag stays
  // 0.
  updateQCAR(&header, 1, &state, 1, 1);
  EXPECT_EQ(state.status, arkit::kTracked);
  EXPECT_EQ(header.updated, 0);  // the format was not asked for
  qcarSetFrameFormat(arkit::kFormatRGB888, 1);
  // The first call with RGB888 enabled only reports the size; the picture arrives on the next
  // call, once data points at a buffer of that size.
  updateQCAR(&header, 1, &state, 1, 1);
  // First the size to allocate, then the picture.
  ASSERT_EQ(header.reallocate, 1);
  EXPECT_EQ(header.bufferWidth, 320);
  EXPECT_EQ(header.bufferHeight, 480);
  // 320 x 480 pixels at 3 bytes each for RGB888 is 460800 bytes.
  std::vector<uint8_t> pixels(320 * 480 * 3);
  header.data = pixels.data();
  updateQCAR(&header, 1, &state, 1, 1);
  EXPECT_EQ(header.reallocate, 0);
  EXPECT_EQ(header.updated, 1);
  // Near the target's centre a light or dark checker cell, grey, not the brown desk.
  const uint8_t* pixel = &pixels[(260 * 320 + 180) * 3];
  EXPECT_TRUE(pixel[0] == 235 || pixel[0] == 110) << int(pixel[0]);
  EXPECT_EQ(pixel[2], pixel[0]);
}

}  // namespace
