// The shell's run loop, the application's property list, the device and
// the orientation tables.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <thread>

#include "Classes/OrientationTables.h"
#include "Platform/Shell/ApplicationMain.h"
#include "Platform/Shell/Device.h"
#include "Platform/Shell/InfoPlist.h"
#include "Platform/Shell/MainScreen.h"
#include "Platform/Shell/NotificationCenter.h"
#include "Platform/Shell/RunLoop.h"
#include "Tests/Support/TemporaryFolder.h"

namespace {

// A second thread submits 50 calls through PerformAndWait; the atomic counter catches two running
// at once, and the id check catches a call run off the thread that called Run.
TEST(RunLoop, PerformAndWaitRunsOnTheLoopThreadOneAtATime) {
  shell::RunLoop loop;
  const std::thread::id loopThread = std::this_thread::get_id();
  std::atomic<int> inFlight{0};
  int ran = 0;
  bool overlapped = false, elsewhere = false;
  std::thread poster([&] {
    for (int i = 0; i < 50; ++i)
      loop.PerformAndWait([&] {
        overlapped |= ++inFlight > 1;
        elsewhere |= std::this_thread::get_id() != loopThread;
        ++ran;
        --inFlight;
      });
    // Stop is posted only after all 50 waits have returned, so Run returns with every call done.
    loop.Post([&] { loop.Stop(); });
  });
  loop.Run();
  poster.join();
  EXPECT_EQ(ran, 50);
  EXPECT_FALSE(overlapped);
  EXPECT_FALSE(elsewhere);
  // On its own thread a call runs at once.
  bool direct = false;
  // With Run finished, a call made from the loop's own thread must run inline, or the test would
  // hang.
  loop.PerformAndWait([&] { direct = true; });
  EXPECT_TRUE(direct);
}

TEST(RunLoop, ApplicationMainLaunchesThenBecomesActiveThenRuns) {
  struct Delegate : shell::ApplicationDelegate {
    std::vector<std::string> calls;
    shell::RunLoop* loop = nullptr;
    void applicationDidFinishLaunching() override {
      calls.push_back("launch");
      // The Stop posted here lets ApplicationMain return, and the order checked below puts
      // activation before this posted call.
      loop->Post([this] { calls.push_back("posted"), loop->Stop(); });
    }
    void applicationDidBecomeActive() override { calls.push_back("active"); }
  } delegate;
  shell::RunLoop loop;
  delegate.loop = &loop;
  // Launching runs, then activation, then the run loop's calls.
  shell::Application application;
  EXPECT_EQ(shell::ApplicationMain(application, delegate, loop), 0);
  EXPECT_EQ(application.GetDelegate(), &delegate);
  EXPECT_EQ(delegate.calls, (std::vector<std::string>{"launch", "active", "posted"}));
}

TEST(InfoPlist, InterfaceOrientationFromTheBundle) {
  std::string error;
  shell::InfoPlist info;
  // An empty name gives the folder itself, which has no Info.plist yet, so the default orientation
  // applies.
  const std::string folder = TestTemporaryPath("");
  ASSERT_TRUE(info.Load(folder, error)) << "a missing file is no error";
  EXPECT_EQ(info.GetInterfaceOrientation(), "UIInterfaceOrientationPortrait");

  std::ofstream(folder + "/Info.plist")
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
         "<key>UIInterfaceOrientation</key><string>UIInterfaceOrientationLandscapeRight</string>"
         "<key>CFBundleVersion</key><integer>3</integer></dict></plist>\n";
  ASSERT_TRUE(info.Load(folder, error)) << error;
  EXPECT_EQ(info.GetInterfaceOrientation(), "UIInterfaceOrientationLandscapeRight");
  // CFBundleVersion is an integer element, so GetString falls back to the default given.
  EXPECT_EQ(info.GetString("CFBundleVersion", "none"), "none") << "only strings are kept";

  std::ofstream(folder + "/Info.plist") << "not a property list";
  EXPECT_FALSE(info.Load(folder, error));
  EXPECT_EQ(error, folder + "/Info.plist is not a property list dictionary");
  // A failed load drops the landscape value from the previous load.
  EXPECT_EQ(info.GetInterfaceOrientation(), "UIInterfaceOrientationPortrait");
}

// Device and the notification centre are shared across the process, so the test stops generating
// and removes its observer before leaving.
TEST(Device, OrientationNotificationsOnlyWhileGenerated) {
  shell::Device& device = shell::Device::Current();
  int posted = 0;
  const int token = shell::NotificationCenter::Default().AddObserver(shell::kDeviceOrientationDidChangeNotification,
                                                                     [&] { ++posted; });
  device.SetOrientation(3);
  EXPECT_EQ(posted, 0);
  // The orientation set before generating starts is not kept and reads 0.
  EXPECT_EQ(device.GetOrientation(), 0) << "unknown while not generating";
  device.BeginGeneratingDeviceOrientationNotifications();
  device.SetOrientation(4);
  device.SetOrientation(4);
  // The repeated 4 is no turn, and 9 is not taken: posted stays at 1 and the orientation stays 4.
  device.SetOrientation(9);
  EXPECT_EQ(posted, 1) << "only a real turn posts";
  EXPECT_EQ(device.GetOrientation(), 4);
  device.EndGeneratingDeviceOrientationNotifications();
  device.SetOrientation(1);
  shell::NotificationCenter::Default().RemoveObserver(token);

  // Versions compare numerically part by part, so "10.0" beats "3.2" unlike a text order, and a
  // missing part counts as zero.
  EXPECT_GT(shell::CompareVersions("4.3", "3.0"), 0);
  EXPECT_EQ(shell::CompareVersions("3.0", "3"), 0);
  EXPECT_GT(shell::CompareVersions("10.0", "3.2"), 0);
  EXPECT_LT(shell::CompareVersions("2.2.1", "3.0"), 0);
}

TEST(OrientationTables, TransformsBoundsAndMasks) {
  // The bounds follow the main screen set here, 320 x 480 at scale 1; orientation 4 swaps them to
  // 480 x 320.
  shell::MainScreen::Get().Set(shell::Rect{0, 0, 320, 480}, 1.0f);
  EXPECT_EQ(GetOrientationTransform(1), shell::AffineTransform{});
  EXPECT_EQ(GetOrientationTransform(3), shell::AffineTransform::MakeRotation(static_cast<float>(M_PI / 2)));
  EXPECT_EQ(GetOrientationTransform(4), shell::AffineTransform::MakeRotation(-static_cast<float>(M_PI / 2)));
  EXPECT_EQ(GetOrientationTransform(2), shell::AffineTransform::MakeRotation(static_cast<float>(M_PI)));
  EXPECT_EQ(GetOrientationBounds(2).height, 480);
  EXPECT_EQ(GetOrientationBounds(4).width, 480);
  EXPECT_EQ(GetOrientationBounds(4).height, 320);
  struct Case {
    int in, out, mask;
  };
  // Orientations 1 to 4 come back as they are with mask 1 shifted by n-1; 0, 5 and negative values
  // fall back to 1 with mask 1.
  const Case cases[] = {{0, 1, 1}, {1, 1, 1}, {2, 2, 2}, {3, 3, 4}, {4, 4, 8}, {5, 1, 1}, {-7, 1, 1}};
  for (const Case& c : cases) {
    int mask = 0;
    EXPECT_EQ(ToScreenOrientationMask(c.in, &mask), c.out) << c.in;
    EXPECT_EQ(mask, c.mask) << c.in;
  }
  // A null mask pointer is allowed, and the orientation is still returned.
  EXPECT_EQ(ToScreenOrientationMask(3, nullptr), 3);
}

}  // namespace
