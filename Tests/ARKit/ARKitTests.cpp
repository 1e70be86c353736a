// The AR kit stand-in: the scenario's parser, the tracker following it, the
// camera device's calls and the simulated camera's pictures.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "Platform/ARKit/ARScenario.h"
#include "Platform/ARKit/SimulatedARKit.h"
#include "Tests/Support/TemporaryFolder.h"

namespace {

using arkit::Scenario;
using arkit::SimulatedARKit;

// Lines starting with # and text after # are skipped. The four steps start at 0, 1.5, 4 and 6
// seconds, and the step at 0 carries no pose.
TEST(ARScenario, ReadsNameErrorAndTimedSteps) {
  Scenario scenario;
  std::string error;
  ASSERT_TRUE(arkit::ParseScenario("# the desk\ntarget Board\ninit-error -2\n0 2\n1.5 4 0 0 3 -90 0 0  # found\n4 3 0.5 0 3 -90 10 0\n6 2\n",
                                   scenario, error))
      << error;
  EXPECT_EQ(scenario.trackableName, "Board");
  EXPECT_EQ(scenario.initError, -2);
  ASSERT_EQ(scenario.steps.size(), 4u);
  // Before the first step there is none. After that the latest step at or before the time holds:
  // 1.0 falls in the step at 0, 5 in the step at 4, and 100 in the step at 6.
  EXPECT_EQ(scenario.StepAt(-1), nullptr);
  EXPECT_EQ(scenario.StepAt(1.0)->status, 2);
  EXPECT_FALSE(scenario.StepAt(1.0)->hasPose);
  EXPECT_EQ(scenario.StepAt(1.5)->status, 4);
  EXPECT_FLOAT_EQ(scenario.StepAt(2)->pose.position[2], 3.0f);
  EXPECT_FLOAT_EQ(scenario.StepAt(5)->pose.eulerDegrees[1], 10.0f);
  EXPECT_EQ(scenario.StepAt(100)->status, 2);
}

TEST(ARScenario, RefusesABadLineWithItsNumber) {
  struct Case {
    std::string text;
    const char* error;
  };
  const Case cases[] = {
      {"0 2\n0 5\n", "2: the status is not 0 to 4"},
      {"0 -1\n", "1: the status is not 0 to 4"},
      {"\n\n2 4\n1 4\n", "4: the steps go back in time"},
      {"x 4\n", "1: the time is no number of seconds"},
      {"nan 4\n", "1: the time is no number of seconds"},
      {"0 4 1 2 3\n", "1: a step is SECONDS STATUS, optionally with six pose values"},
      {"0 4 1 2 3 4 5 inf\n", "1: a pose value is no number"},
      {"init-error 3\n", "1: init-error needs one negative code"},
      {"init-error -1\ninit-error -2\n", "2: init-error is given once"},
      {"0 4\ntarget T\n", "2: the target is named once, before the first step"},
      {"target " + std::string(65, 'a') + "\n", "1: the target's name is too long"},
  };
  for (const Case& c : cases) {
    Scenario scenario;
    // Filled with three steps beforehand, so the emptiness checked below shows that a failed parse
    // clears them.
    scenario.steps.resize(3);
    std::string error;
    EXPECT_FALSE(arkit::ParseScenario(c.text, scenario, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
    EXPECT_TRUE(scenario.steps.empty());
  }
  Scenario scenario;
  std::string error;
  // A pose value of 600 digits makes the line too long, and the length check reports it.
  EXPECT_FALSE(arkit::ParseScenario("0 4 " + std::string(600, '1') + "\n", scenario, error));
  EXPECT_EQ(error, "1: the line is longer than 512 characters");
  EXPECT_FALSE(arkit::LoadScenario(TestTemporaryPath("no-such-scenario.txt"), scenario, error));
}

// The kit started as the behaviour scripts start it.
void Start(SimulatedARKit& kit) {
  // Camera init, then camera start, then tracker start.
  kit.InitCamera();
  kit.StartCamera();
  kit.StartTracker();
}

TEST(SimulatedARKit, TracksTheScenarioOnlyWhileTheTrackerAndCameraRun) {
  SimulatedARKit kit;
  Scenario scenario;
  std::string error;
  ASSERT_TRUE(arkit::ParseScenario("0 4 0 0 3 0 90 0\n2 2\n", scenario, error));
  kit.SetScenario(scenario);
  // Updating before anything has started leaves the trackable unknown.
  kit.Update(0.5, 0);
  EXPECT_EQ(kit.GetTrackable().status, arkit::kUnknown);  // nothing started
  Start(kit);
  kit.Update(0.5, 1);
  EXPECT_EQ(kit.GetTrackable().status, arkit::kTracked);
  EXPECT_FLOAT_EQ(kit.GetTrackable().position[2], 3.0f);
  // 90 degrees about y: (0, sin 45, 0, cos 45).
  EXPECT_NEAR(kit.GetTrackable().rotation[1], 0.70710678f, 1e-5f);
  EXPECT_NEAR(kit.GetTrackable().rotation[3], 0.70710678f, 1e-5f);
  // At 2.5 seconds the step at 2 holds, and its status 2 reads back as kNotFound.
  kit.Update(2.5, 2);
  EXPECT_EQ(kit.GetTrackable().status, arkit::kNotFound);
  // With the tracker stopped, updates report unknown again even though the camera still runs.
  kit.StopTracker();
  kit.Update(0.5, 3);
  EXPECT_EQ(kit.GetTrackable().status, arkit::kUnknown);
  // With no target line, the trackable answers to "Target" with id 0, and other names get -1.
  EXPECT_EQ(kit.GetTrackableId("Target"), 0);
  EXPECT_EQ(kit.GetTrackableId("Other"), -1);
}

TEST(SimulatedARKit, AStartUpErrorKeepsTheTrackerStopped) {
  SimulatedARKit kit;
  Scenario scenario;
  std::string error;
  // The init-error line makes StartTracker return 0, and the tracker stays stopped after the
  // camera starts.
  ASSERT_TRUE(arkit::ParseScenario("init-error -3\n0 4 0 0 3 0 0 0\n", scenario, error));
  kit.SetScenario(scenario);
  EXPECT_EQ(kit.GetInitErrorCode(), -3);
  EXPECT_EQ(kit.StartTracker(), 0);
  kit.InitCamera();
  kit.StartCamera();
  kit.Update(1, 1);
  EXPECT_EQ(kit.GetTrackable().status, arkit::kUnknown);
}

TEST(SimulatedARKit, RecordsTorchAndFocusCalls) {
  SimulatedARKit kit;
  // StartCamera before InitCamera returns 0 and is left out of the recorded calls.
  EXPECT_EQ(kit.StartCamera(), 0);  // before init
  kit.InitCamera();
  kit.StartCamera();
  kit.SetFlashTorchMode(true);
  kit.StartAutoFocus();
  kit.SetAutoFocusMode(2);
  // Mode 9 is recorded but returns 0, and the focus mode stays 2.
  EXPECT_EQ(kit.SetAutoFocusMode(9), 0);
  kit.StopAutoFocus();
  kit.SetFlashTorchMode(false);
  // DeinitCamera on a running camera records "deinit" and then "stop", and leaves the camera
  // stopped and the torch off.
  kit.DeinitCamera();
  const std::vector<std::string> expected = {"init", "start", "torch 1", "autofocus start", "focus mode 2",
                                             "focus mode 9", "autofocus stop", "torch 0", "deinit", "stop"};
  EXPECT_EQ(kit.CameraCalls(), expected);
  EXPECT_EQ(kit.GetFocusMode(), 2);
  EXPECT_FALSE(kit.IsTorchOn());
  EXPECT_FALSE(kit.IsCameraStarted());
}

TEST(SimulatedARKit, BoundsPictureSizesAndFormats) {
  // BufferSize is width × height × 3 for RGB888 and × 4 for RGBA8888. Zero, negative and
  // over-large sizes (5000) and unknown formats give 0.
  EXPECT_EQ(SimulatedARKit::BufferSize(320, 480, arkit::kFormatRGB888), 320u * 480u * 3u);
  EXPECT_EQ(SimulatedARKit::BufferSize(320, 480, arkit::kFormatRGBA8888), 320u * 480u * 4u);
  EXPECT_EQ(SimulatedARKit::BufferSize(0, 480, arkit::kFormatRGB888), 0u);
  EXPECT_EQ(SimulatedARKit::BufferSize(5000, 480, arkit::kFormatRGB888), 0u);
  EXPECT_EQ(SimulatedARKit::BufferSize(-4, -4, arkit::kFormatRGB888), 0u);
  EXPECT_EQ(SimulatedARKit::BufferSize(4, 4, 77), 0u);
  SimulatedARKit kit;
  std::vector<uint8_t> small(10);
  // Ten bytes are less than the 4 × 4 × 3 = 48 the picture needs, so the read fails.
  EXPECT_FALSE(kit.ReadPicture(4, 4, arkit::kFormatRGB888, small.data(), small.size()));
  float area[4] = {0, 0, 1, 1};
  // A new button returns 1, the same name again on the same target 0, and an unknown target 0.
  EXPECT_EQ(kit.CreateVirtualButton("Target", "b", area), 1);
  EXPECT_EQ(kit.CreateVirtualButton("Target", "b", area), 0);
  EXPECT_EQ(kit.CreateVirtualButton("Other", "b", area), 0);
  EXPECT_EQ(kit.GetNumVirtualButtons("Target"), 1);
  EXPECT_EQ(kit.IsVirtualButtonEnabled("Target", "b"), 1);
  EXPECT_EQ(kit.SetVirtualButtonEnabled("Target", "b", false), 1);
  EXPECT_EQ(kit.IsVirtualButtonEnabled("Target", "b"), 0);
  EXPECT_EQ(kit.DestroyVirtualButton("Target", "b"), 1);
  EXPECT_EQ(kit.GetNumVirtualButtons("Target"), 0);
}

// Moves the kit to the time and frame, then reads a 320 × 480 RGB picture.
std::vector<uint8_t> Picture(SimulatedARKit& kit, double seconds, int frame) {
  kit.Update(seconds, frame);
  std::vector<uint8_t> rgb(320 * 480 * 3);
  EXPECT_TRUE(kit.ReadPicture(320, 480, arkit::kFormatRGB888, rgb.data(), rgb.size()));
  return rgb;
}

// Row-major RGB offset: column 180, row 260 gives (260 × 320 + 180) × 3 = 250140.
const uint8_t* Pixel(const std::vector<uint8_t>& rgb, int column, int row) { return &rgb[(row * 320 + column) * 3]; }

TEST(SimulatedARKit, GeneratesTheDeskWithTheTargetAtItsPose) {
  Scenario scenario;
  std::string error;
  // The target three units ahead, turned to face the camera; then out of view.
  ASSERT_TRUE(arkit::ParseScenario("0 4 0 0 3 -90 0 0\n1 2\n", scenario, error));
  // Two kits fed the same scenario must produce identical bytes.
  SimulatedARKit first, second;
  first.SetScenario(scenario);
  second.SetScenario(scenario);
  Start(first);
  Start(second);
  const std::vector<uint8_t> seen = Picture(first, 0.5, 1);
  EXPECT_EQ(seen, Picture(second, 0.5, 1));  // the same picture in every run
  // Its side of 1 at distance 3 spans 1/3 x 240 / tan 30 = 138.6 pixels: 20
  // pixels off the centre lie the checker's cells, light and dark by diagonal,
  // 65 pixels out the black frame, 75 out the desk.
  const int light = Pixel(seen, 180, 260)[0];
  // The centre is (160, 240). Pixel (140, 220) lies diagonally opposite (180, 260), so it has the
  // same shade, while (180, 220) has the other shade, so the two shades sum to 235 + 110.
  EXPECT_EQ(Pixel(seen, 140, 220)[0], light);
  EXPECT_EQ(light + Pixel(seen, 180, 220)[0], 235 + 110);
  EXPECT_TRUE(light == 235 || light == 110) << light;
  EXPECT_EQ(Pixel(seen, 180, 260)[2], light);  // grey
  // 65 pixels right of the centre, on the frame.
  EXPECT_EQ(Pixel(seen, 225, 240)[0], 20);
  // 65 pixels below the centre, on the frame.
  EXPECT_EQ(Pixel(seen, 160, 305)[0], 20);
  // 75 pixels right of the centre, past the target, on the desk.
  const uint8_t* desk = Pixel(seen, 235, 240);
  EXPECT_GT(desk[0], desk[2] + 40);  // brown
  // At 1.5 seconds the step at 1 (status 2) holds, so the target is not drawn and the desk shows
  // where the checker was.
  const std::vector<uint8_t> lost = Picture(first, 1.5, 2);
  EXPECT_GT(Pixel(lost, 180, 260)[0], Pixel(lost, 180, 260)[2] + 40);
}

// On a drawing surface wider than high the modes turn sideways and the
// picture keeps its 60-degree field of view over its height: a target 0.5
// right and 0.25 up at distance 3 lies 0.5 / 3 x 160 / tan 30 = 46.2 pixels
// right of the middle of a 480 x 320 picture and 23.1 above it.
TEST(SimulatedARKit, ALandscapeSurfaceTurnsTheModesAndThePicture) {
  Scenario scenario;
  std::string error;
  ASSERT_TRUE(arkit::ParseScenario("0 4 0.5 0.25 3 -90 0 0\n", scenario, error));
  SimulatedARKit kit;
  kit.SetScenario(scenario);
  // A 480 × 320 surface is wider than high, which turns the modes and the picture sideways.
  kit.QCARNotifyCreated(480, 320);
  arkit::VideoMode mode{};
  // Mode 1 is reported as 960 × 640, and the current mode follows the surface's 480 × 320.
  ASSERT_TRUE(kit.GetVideoMode(1, mode));
  EXPECT_EQ(mode.width, 960);
  EXPECT_EQ(mode.height, 640);
  EXPECT_EQ(kit.CurrentVideoMode().width, 480);
  EXPECT_EQ(kit.CurrentVideoMode().height, 320);
  Start(kit);
  kit.Update(0.5, 1);
  std::vector<uint8_t> rgb(480 * 320 * 3);
  ASSERT_TRUE(kit.ReadPicture(480, 320, arkit::kFormatRGB888, rgb.data(), rgb.size()));
  auto at = [&](double column, double row) { return &rgb[(static_cast<int>(row) * 480 + static_cast<int>(column)) * 3]; };
  // 1 / 3 × 160 / tan 30 = 92.4 pixels for a side of 1 at distance 3.
  const double x = 240 + 46.19, y = 160 - 23.09, side = 92.4;  // the target's side in pixels
  // Inside the checker: grey; on the frame (0.45 of the side out): black; past it the desk.
  EXPECT_EQ(at(x + 0.2 * side, y + 0.2 * side)[0], at(x + 0.2 * side, y + 0.2 * side)[2]);
  EXPECT_GE(at(x + 0.2 * side, y + 0.2 * side)[0], 110);
  for (int sign : {-1, 1}) {
    // 0.45 × 92.4 ≈ 41.6 pixels out from the target's centre lies on the frame. 0.56 × 92.4 ≈ 51.7
    // pixels out is past the target, on the desk.
    EXPECT_EQ(at(x + sign * 0.45 * side, y)[0], 20) << sign;
    EXPECT_EQ(at(x, y + sign * 0.45 * side)[0], 20) << sign;
    const uint8_t* desk = at(x + sign * 0.56 * side, y);
    EXPECT_GT(desk[0], desk[2] + 40) << sign;
  }
  float projection[16];
  kit.GetProjection(1, 100, projection);
  // 480 / 320 = 1.5, so the horizontal scale is the vertical one divided by 1.5.
  EXPECT_NEAR(projection[0] * 1.5f, projection[5], 1e-5f);  // the landscape aspect
}

// Writes a 4 × 4 picture in one colour through libpng's simplified API; a row stride of 0 means
// tightly packed rows.
void WritePng(const std::string& path, uint8_t r, uint8_t g, uint8_t b) {
  std::vector<uint8_t> rgb;
  for (int i = 0; i < 16; ++i) rgb.insert(rgb.end(), {r, g, b});
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = 4;
  image.height = 4;
  image.format = PNG_FORMAT_RGB;
  ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr));
}

TEST(SimulatedARKit, ShowsFolderPicturesFrameByFrame) {
  const std::string folder = TestTemporaryPath("ar-camera");
  ::mkdir(folder.c_str(), 0755);
  SimulatedARKit kit;
  std::string error;
  // An empty folder is refused with an error naming the problem.
  EXPECT_FALSE(kit.SetCameraFolder(folder, error));
  EXPECT_NE(error.find("holds no PNG pictures"), std::string::npos);
  // Written out of order so that the frames follow the file names, not the order the files were
  // made.
  WritePng(folder + "/frame-001.png", 0, 0, 255);
  WritePng(folder + "/frame-000.png", 255, 0, 0);
  ASSERT_TRUE(kit.SetCameraFolder(folder, error)) << error;
  // Frame 0 shows the red frame-000 and frame 1 the blue frame-001. Frame 7, past both, keeps
  // showing the last picture.
  EXPECT_EQ(Pixel(Picture(kit, 0, 0), 100, 100)[0], 255);
  EXPECT_EQ(Pixel(Picture(kit, 0, 1), 100, 100)[2], 255);
  EXPECT_EQ(Pixel(Picture(kit, 0, 7), 100, 100)[2], 255);  // the last one holds
}

}  // namespace
