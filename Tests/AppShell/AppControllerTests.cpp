// The application controller's sequences, followed call by call through
// recording seams: launching, the frame, the accelerometer watchdog,
// activity, termination, the view's creation and orientation changes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "Classes/AppController.h"
#include "Classes/EAGLView.h"
#include "Classes/EngineShellBindings.h"
#include "Classes/KorvoViewController.h"
#include "Platform/Shell/DeterministicShell.h"
#include "Platform/Shell/Device.h"
#include "Platform/Shell/InfoPlist.h"
#include "Platform/Shell/MainScreen.h"
#include "Platform/Shell/TouchTracker.h"
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/PlatformShell.h"
#include "PlatformDependent/iPhonePlayer/PlayerPause.h"
#include "PlatformDependent/iPhonePlayer/iPhoneVideo.h"
#include "Runtime/Utilities/File.h"
#include "Tests/AppShell/ShellFakes.h"
#include "Tests/Support/TemporaryFolder.h"

namespace {

// Puts the shared device back to its start state. Notifications are ended until the device reports
// them off, which undoes any number of begin calls; then orientation 1 and system version 4.3 are
// restored.
void ResetDevice() {
  shell::Device& device = shell::Device::Current();
  while (device.IsGeneratingDeviceOrientationNotifications()) device.EndGeneratingDeviceOrientationNotifications();
  device.SetOrientation(1);
  device.SetSystemVersion("4.3");
}

// The recording engine, surface and kit append to one CallLog, so the tests see the order of calls
// across all three.
class AppControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetDevice();
    // The orientation tables keep the bounds of their first use: always the same screen.
    shell::MainScreen::Get().Set(shell::Rect{0, 0, 320, 480}, 1.0f);
    // A fresh Info.plist drops keys an earlier test set, such as the interface orientation.
    shell::MainBundleInfo() = shell::InfoPlist{};
    // The accelerometer is a shared singleton; clearing its delegate first lets a test see the
    // controller register itself.
    shell::Accelerometer::Shared().SetDelegate(nullptr);
    // The exit handler only records the status, so termination does not end the test process.
    application.SetExitHandler([this](int status) { exitStatus = status; });
    // The pacing-thread starter stores the thread body instead of running it, so a test can check
    // it was started while frames are driven by hand.
    controller = std::make_unique<AppController>(AppController::Services{
        engine, surface, application, runLoop, clock, "/games/Game.app",
        [this](std::function<void()> body) { pacingBody = std::move(body); }});
  }
  void TearDown() override {
    // The delegate is cleared before the controller is destroyed, so the shared accelerometer
    // never points at a freed controller.
    shell::Accelerometer::Shared().SetDelegate(nullptr);
    controller.reset();
    ResetDevice();
  }

  // The view as the engine's start-up makes it; the log starts afresh.
  void CreateView() {
    void* window = nullptr;
    int width = 0, height = 0, api = 0;
    ASSERT_TRUE(controller->CreateGLView(window, width, height, api));
    log.clear();
  }
  // The view shows `shown`, as if it had been turned there before.
  void ShowOrientation(int shown) {
    engine.requestedOrientation = shown;
    controller->CheckOrientationChange();
    log.clear();
  }

  CallLog log;
  RecordingEngine engine{log};
  RecordingSurface surface{log};
  RecordingKit kit{log};
  shell::Application application;
  shell::RunLoop runLoop;
  shell::SimulatedClock clock{60};
  std::function<void()> pacingBody;
  // Stays -1 unless the exit handler runs.
  int exitStatus = -1;
  std::unique_ptr<AppController> controller;
};

// Launching reads the interface orientation name from Info.plist and starts the engine with the
// bundle path. It then runs two frames, each updating motion and touches before a step, and its
// stdout trace comes first.
TEST_F(AppControllerTest, LaunchingStartsTheEngineAndProducesTwoFrames) {
  shell::MainBundleInfo().SetString("UIInterfaceOrientation", "UIInterfaceOrientationLandscapeLeft");
  testing::internal::CaptureStdout();
  controller->applicationDidFinishLaunching();
  const std::string out = testing::internal::GetCapturedStdout();

  EXPECT_EQ(out.find("-> applicationDidFinishLaunching()\n"), 0u) << out;
  EXPECT_TRUE(shell::Device::Current().IsGeneratingDeviceOrientationNotifications());
  const CallLog expected = {"QCARInit UIInterfaceOrientationLandscapeLeft",
                            "KorvoStartEngine /games/Game.app",
                            "QueryFramebufferExtensions",
                            "InitKeyboard",
                            "UpdateMotionAndTouches",
                            "PlayerStep",
                            "UpdateMotionAndTouches",
                            "PlayerStep"};
  EXPECT_EQ(log, expected);
  // System version 4.3, set by ResetDevice, counts as 3.0 or later.
  EXPECT_TRUE(controller->IsOS30());
  EXPECT_TRUE(static_cast<bool>(pacingBody)) << "the pacing thread is always started";
  EXPECT_EQ(shell::Accelerometer::Shared().GetDelegate(), controller.get());
  EXPECT_DOUBLE_EQ(shell::Accelerometer::Shared().GetUpdateInterval(), 1.0 / 60.0);
  // The frame index counts the two launch frames.
  EXPECT_EQ(controller->GetFrameIndex(), 2);
}

// Without the Info.plist key the portrait name is passed, and system version 2.2.1 leaves IsOS30
// false.
TEST_F(AppControllerTest, InterfaceOrientationNameDefaultsToPortraitAndOldSystemsClearTheFlag) {
  shell::Device::Current().SetSystemVersion("2.2.1");
  controller->applicationDidFinishLaunching();
  EXPECT_EQ(log.front(), "QCARInit UIInterfaceOrientationPortrait");
  EXPECT_FALSE(controller->IsOS30());
}

// Frames count from 0, and while no sample has come, frame 0 and every ninetieth frame after it
// print a line and register the controller again.
TEST_F(AppControllerTest, WatchdogReRegistersEveryNinetyFramesUntilASampleArrives) {
  testing::internal::CaptureStdout();
  controller->Repaint();
  EXPECT_EQ(shell::Accelerometer::Shared().GetDelegate(), controller.get());
  // Frames 1 to 89 print nothing, so the captured output holds one line.
  for (int i = 1; i < 90; ++i) controller->Repaint();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
  EXPECT_NE(out.find("-> force accelerometer registration"), std::string::npos);

  testing::internal::CaptureStdout();
  controller->Repaint();  // frame 90
  controller->Repaint();
  out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "-> force accelerometer registration\n");

  // A sample: never again, even when samples stop.
  shell::Accelerometer::Shared().Deliver(shell::AccelerometerSample{0.5, -1.0, 0.25, 2.5});
  // The sample's first three values appear with two decimals and the fourth with three.
  EXPECT_EQ(log.back(), "SetAcceleration 0.50 -1.00 0.25 2.500");
  testing::internal::CaptureStdout();
  for (int i = 0; i < 300; ++i) controller->Repaint();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

  // The delegate taken away: registration resumes at the next due frame.
  shell::Accelerometer::Shared().SetDelegate(nullptr);
  testing::internal::CaptureStdout();
  // After 92 frames and 300 quiet ones, these 90 frames run from 392 to 481 and include frame 450,
  // so exactly one registration line is printed.
  for (int i = 0; i < 90; ++i) controller->Repaint();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "-> force accelerometer registration\n");
  EXPECT_EQ(shell::Accelerometer::Shared().GetDelegate(), controller.get());
}

// At launch the application is already active, so the first did-become-active only prints. A
// resign sends both pause calls and presents the last frame once, and the next activation
// unpauses.
TEST_F(AppControllerTest, BecomingActiveAtLaunchResumesNothing) {
  CreateView();
  testing::internal::CaptureStdout();
  controller->applicationDidBecomeActive();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "-> applicationDidBecomeActive()\n");
  EXPECT_TRUE(log.empty());

  testing::internal::CaptureStdout();
  controller->applicationWillResignActive();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "-> applicationDidResignActive()\n");
  EXPECT_EQ(CountCalls(log, "QCARPause true"), 1);
  EXPECT_EQ(CountCalls(log, "PlayerPause true"), 1);
  EXPECT_EQ(CountCalls(log, "PresentRenderbuffer"), 1) << "the last frame is shown once";
  EXPECT_TRUE(controller->IsResigned());

  log.clear();
  testing::internal::CaptureStdout();
  controller->applicationDidBecomeActive();
  testing::internal::GetCapturedStdout();
  // Unpausing sends the same two calls with false, in the same order.
  EXPECT_EQ(log, (CallLog{"QCARPause false", "PlayerPause false"}));
  EXPECT_FALSE(controller->IsResigned());
}

// The background, foreground and memory-warning callbacks only print their trace; termination goes
// through the application's delegate.
TEST_F(AppControllerTest, LifecycleTexts) {
  struct Case {
    std::function<void(AppController&)> call;
    const char* text;
  };
  const Case cases[] = {
      {[](AppController& c) { c.applicationDidEnterBackground(); }, "-> applicationDidEnterBackground()\n"},
      {[](AppController& c) { c.applicationWillEnterForeground(); }, "-> applicationWillEnterForeground()\n"},
      {[](AppController& c) { c.applicationDidReceiveMemoryWarning(); }, "WARNING -> applicationDidReceiveMemoryWarning()\n"},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStdout();
    c.call(*controller);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.text);
  }
  EXPECT_TRUE(log.empty()) << "these only print";

  testing::internal::CaptureStdout();
  application.SetDelegate(controller.get());
  // Terminate calls the delegate's will-terminate, which destroys and then shuts down, and the
  // exit handler records status 0.
  application.Terminate();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "-> applicationWillTerminate()\n");
  EXPECT_EQ(log, (CallLog{"QCARDestroy", "PlayerShutdown"}));
  EXPECT_EQ(exitStatus, 0);
  // A frame announced after termination runs nothing.
  log.clear();
  // After termination a frame adds nothing to the log.
  controller->Repaint();
  EXPECT_TRUE(log.empty());
}

// With only API 1 supported, the context is made for API 1. The context is made current, the
// surface built, and the viewport set to the 320x480 screen from SetUp.
TEST_F(AppControllerTest, CreateGLViewMakesWindowContextAndSurface) {
  engine.supportedAPI = 1;
  void* window = nullptr;
  int width = 0, height = 0, api = 0;
  ASSERT_TRUE(controller->CreateGLView(window, width, height, api));
  const CallLog expected = {"CreateContext 1",
                            "MakeContextCurrent",
                            "InitSurfaceRecord",
                            "CreateSurfaceColorBuffer",
                            "SetSurfaceSampleCount 0",
                            "CreateSurfaceDepthAndMSAABuffers",
                            "BindColorRenderbuffer",
                            "CheckGLError",
                            "QCARLoadTracker",
                            "QCARNotifyCreated 320x480",
                            "Viewport 320x480"};
  EXPECT_EQ(log, expected) << "API 2 is not tried where it is not supported";
  // The out parameters mirror the controller's window, the surface size and the API.
  EXPECT_EQ(window, controller->GetWindow());
  EXPECT_EQ(width, 320);
  EXPECT_EQ(height, 480);
  EXPECT_EQ(api, 1);
  EXPECT_TRUE(controller->IsGLViewCreated());
  EXPECT_TRUE(controller->GetWindow()->IsKeyAndVisible());
  EAGLView* view = controller->GetGLView();
  ASSERT_NE(view, nullptr);
  // The view is backed by an opaque, non-retained RGBA8 layer, and the surface follows that
  // format.
  EXPECT_STREQ(EAGLView::layerClass(), "CAEAGLLayer");
  EXPECT_TRUE(view->IsMultipleTouchEnabled());
  EXPECT_TRUE(view->IsExclusiveTouch());
  EXPECT_TRUE(view->GetLayer()->opaque);
  EXPECT_FALSE(view->GetLayer()->retainedBacking);
  EXPECT_EQ(view->GetLayer()->colorFormat, shell::DrawableColorFormat::kRGBA8);
  EXPECT_TRUE(surface.rgba8);
  EXPECT_FALSE(controller->GetRootViewController()->GetWantsFullScreenLayout()) << "set only once launched";

  // The context is made once: a second view reuses it.
  log.clear();
  // The second call makes no CreateContext, because the first context is reused.
  ASSERT_TRUE(controller->CreateGLView(window, width, height, api));
  EXPECT_EQ(CountCalls(log, "CreateContext 1"), 0);
}

// Each failure stops the sequence where it occurs. A context that cannot be created ends after
// CreateContext; one that cannot be made current is dropped before anything else is built.
TEST_F(AppControllerTest, CreateGLViewFailures) {
  void* window = nullptr;
  int width = 0, height = 0, api = 0;
  surface.canCreate = false;
  EXPECT_FALSE(controller->CreateGLView(window, width, height, api));
  EXPECT_EQ(log, (CallLog{"CreateContext 1"}));

  log.clear();
  surface.canCreate = true;
  surface.canMakeCurrent = false;
  EXPECT_FALSE(controller->CreateGLView(window, width, height, api));
  EXPECT_EQ(log, (CallLog{"CreateContext 1", "MakeContextCurrent", "DropContext"}));
  // A failed creation leaves the view flagged as not created.
  EXPECT_FALSE(controller->IsGLViewCreated());
}

// A fresh controller per case reads the screen scale set just before it, so with scale 1.5 and
// target resolution 0 the 320x480 screen becomes 480x720. The screen goes back to scale 1
// afterwards for later tests.
TEST_F(AppControllerTest, SurfaceSizeFollowsTheTargetResolution) {
  struct Case {
    int targetResolution;
    float screenScale;
    int width, height;
    float shellScale;
  };
  // Only target resolutions 0 and 2 take the screen's scale.
  const Case cases[] = {{0, 2.0f, 640, 960, 2.0f}, {2, 2.0f, 640, 960, 2.0f}, {1, 2.0f, 320, 480, 1.0f},
                        {3, 2.0f, 320, 480, 1.0f}, {0, 1.5f, 480, 720, 1.5f}};
  for (const Case& c : cases) {
    shell::MainScreen::Get().Set(shell::Rect{0, 0, 320, 480}, c.screenScale);
    AppController fresh(AppController::Services{engine, surface, application, runLoop, clock, "/b",
                                                [](std::function<void()>) {}});
    engine.targetResolution = c.targetResolution;
    void* window = nullptr;
    int width = 0, height = 0, api = 0;
    ASSERT_TRUE(fresh.CreateGLView(window, width, height, api));
    EXPECT_EQ(width, c.width) << c.targetResolution;
    EXPECT_EQ(height, c.height) << c.targetResolution;
    EXPECT_FLOAT_EQ(fresh.GetScreenScale(), c.shellScale) << c.targetResolution;
  }
  shell::MainScreen::Get().Set(shell::Rect{0, 0, 320, 480}, 1.0f);
}

// With another context current, presenting first makes the view's context current and restores the
// other one last. The failed present prints a message that begins with its source location.
TEST_F(AppControllerTest, PresentPrintsAFailureAndRestoresAnotherContext) {
  CreateView();
  surface.current = false;  // another context is current
  surface.presentSucceeds = false;
  testing::internal::CaptureStdout();
  controller->PresentMainSurface();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.find("failed to present renderbuffer (Classes/AppController.cpp:"), 0u) << out;
  const CallLog expected = {"MakeContextCurrent",    "ResolveAndDiscardSurface", "BindColorRenderbuffer",
                            "CheckGLError",          "PresentRenderbuffer",      "UpdateSurfaceSampleCount",
                            "RestoreContext"};
  EXPECT_EQ(log, expected);
}

// Portrait to landscape in one frame: the engine steps and rendering is finished before the
// keyboard is told. Then the surface is rebuilt at 480x320, the player steps twice more, and the
// result is presented once before the keyboard's did-rotate.
TEST_F(AppControllerTest, PortraitToLandscapeRebuildsTheSurfaceStepsTwiceAndPresentsOnce) {
  CreateView();
  engine.requestedOrientation = 3;
  controller->Repaint();
  const CallLog expected = {"UpdateMotionAndTouches",
                            "PlayerStep",
                            "FinishRendering",
                            "KeyboardWillRotate",
                            "RequestScreenOrientation 3",
                            "DestroySurfaceBuffers",
                            "CreateSurfaceColorBuffer",
                            "SetSurfaceSampleCount 0",
                            "CreateSurfaceDepthAndMSAABuffers",
                            "BindColorRenderbuffer",
                            "CheckGLError",
                            "QCARLoadTracker",
                            "QCARNotifyCreated 480x320",
                            "PlayerStep",
                            "PlayerStep",
                            "FinishRendering",
                            "ResolveAndDiscardSurface",
                            "BindColorRenderbuffer",
                            "CheckGLError",
                            "PresentRenderbuffer",
                            "UpdateSurfaceSampleCount",
                            "KeyboardDidRotate"};
  EXPECT_EQ(log, expected);
  shell::UIView* view = controller->GetRootViewController()->GetView();
  // The root view is turned a quarter turn and its bounds are swapped; the status bar and the
  // shell orientation follow.
  EXPECT_EQ(view->GetTransform(), shell::AffineTransform::MakeRotation(static_cast<float>(M_PI / 2)));
  const shell::Rect bounds = view->GetBounds();
  EXPECT_EQ(bounds.width, 480);
  EXPECT_EQ(bounds.height, 320);
  EXPECT_EQ(application.GetStatusBarOrientation(), 3);
  EXPECT_EQ(controller->GetShellOrientation(), 3);

  // Nothing is pending any more.
  log.clear();
  // Once applied, the orientation is no longer pending, so the next frame is a plain update and
  // step.
  controller->Repaint();
  EXPECT_EQ(log, (CallLog{"UpdateMotionAndTouches", "PlayerStep"}));
}

// Turns within one family keep the surface size, so only the view's rotation changes: 1 to 2 is a
// half turn, and 3 to 4 is a quarter turn the other way. There is no rebuild, no extra step and no
// present.
TEST_F(AppControllerTest, TurnsWithinPortraitOrLandscapeOnlyRotate) {
  struct Case {
    int from, to;
    float angle;
  };
  const Case cases[] = {{1, 2, static_cast<float>(M_PI)}, {3, 4, -static_cast<float>(M_PI / 2)}};
  for (const Case& c : cases) {
    // CreateView and ShowOrientation clear the log on each pass, so each case starts from its own
    // orientation.
    CreateView();
    ShowOrientation(c.from);
    engine.requestedOrientation = c.to;
    controller->Repaint();
    const CallLog expected = {"UpdateMotionAndTouches", "PlayerStep",  "FinishRendering", "KeyboardWillRotate",
                              "RequestScreenOrientation " + std::to_string(c.to), "KeyboardDidRotate"};
    EXPECT_EQ(log, expected) << c.from << " to " << c.to;
    EXPECT_EQ(controller->GetRootViewController()->GetView()->GetTransform(),
              shell::AffineTransform::MakeRotation(c.angle));
    EXPECT_EQ(application.GetStatusBarOrientation(), c.to);
    EXPECT_EQ(controller->GetShellOrientation(), c.to);
  }
}

// With requested orientation 5 and OS autorotation on, turning the device to 3 lets the framework
// rotate. The controller's did-rotate then tells the engine once and rebuilds the surface for the
// move out of portrait.
TEST_F(AppControllerTest, AutomaticWithOSAutorotationLetsTheFrameworkRotate) {
  engine.useOSAutorotation = true;
  engine.requestedOrientation = 5;
  engine.allowedMask = 1 | 4;  // portrait and landscape left
  CreateView();
  shell::Device::Current().BeginGeneratingDeviceOrientationNotifications();
  shell::Device::Current().SetOrientation(3);
  // The framework rotated: the controller's did-rotate told the screen
  // manager and rebuilt the surface for the crossing.
  EXPECT_EQ(controller->GetShellOrientation(), 3);
  EXPECT_EQ(engine.orientationsShown, (std::vector<int>{3}));
  EXPECT_EQ(CountCalls(log, "DestroySurfaceBuffers"), 1);
  EXPECT_EQ(application.GetStatusBarOrientation(), 3);

  log.clear();
  controller->Repaint();
  EXPECT_EQ(log, (CallLog{"UpdateMotionAndTouches", "PlayerStep"}))
      << "the pending autorotation is what the view shows";

  // An orientation whose bit is off is refused and not remembered.
  shell::Device::Current().SetOrientation(4);
  // The refused turn leaves both the shell orientation and the pending autorotation at 3.
  EXPECT_EQ(controller->GetShellOrientation(), 3);
  EXPECT_EQ(controller->GetPendingAutorotation(), 3);
}

// With OS autorotation off, the framework's turn is refused and only remembered as pending;
// nothing is logged until the next frame applies it.
TEST_F(AppControllerTest, AutomaticWithOSAutorotationOffTurnsTheViewOnTheNextFrame) {
  engine.useOSAutorotation = false;
  engine.requestedOrientation = 5;
  CreateView();
  EXPECT_TRUE(controller->IsOSAutorotationOff());
  shell::Device::Current().BeginGeneratingDeviceOrientationNotifications();
  shell::Device::Current().SetOrientation(4);
  EXPECT_EQ(controller->GetShellOrientation(), 1) << "the framework is refused";
  EXPECT_EQ(controller->GetPendingAutorotation(), 4);
  EXPECT_TRUE(log.empty());

  // That frame turns the view from portrait to landscape: one rebuild, the normal step plus two
  // more, and one present.
  controller->Repaint();
  EXPECT_EQ(controller->GetShellOrientation(), 4);
  EXPECT_EQ(CountCalls(log, "DestroySurfaceBuffers"), 1);
  EXPECT_EQ(CountCalls(log, "PlayerStep"), 3);
  EXPECT_EQ(CountCalls(log, "PresentRenderbuffer"), 1);

  // Back within landscape: no rebuild, no extra steps.
  log.clear();
  shell::Device::Current().SetOrientation(3);
  controller->Repaint();
  EXPECT_EQ(controller->GetShellOrientation(), 3);
  EXPECT_EQ(CountCalls(log, "DestroySurfaceBuffers"), 0);
  EXPECT_EQ(CountCalls(log, "PlayerStep"), 1);

  // While a movie plays the framework may rotate after all.
  controller->SetMoviePlayingFlag(true);
  EXPECT_TRUE(controller->GetRootViewController()->shouldAutorotateToInterfaceOrientation(1));
}

// With nothing from the device yet, nothing is pending: the query returns false, sets its out
// value to 0, and a frame stays plain.
TEST_F(AppControllerTest, AutomaticBeforeAnyQuestionChangesNothing) {
  engine.useOSAutorotation = true;  // nothing primes the pending autorotation
  engine.requestedOrientation = 5;
  CreateView();
  int pending = -1;
  EXPECT_FALSE(controller->GetPendingOrientationChange(pending));
  EXPECT_EQ(pending, 0);
  controller->Repaint();
  EXPECT_EQ(log, (CallLog{"UpdateMotionAndTouches", "PlayerStep"}));
}

// With a fixed requested orientation only that orientation is accepted. After the switch to 1, the
// unknown value 7 is answered as portrait, and these questions never set a pending autorotation.
TEST_F(AppControllerTest, AutorotationQuestionWithAFixedOrientation) {
  CreateView();
  engine.requestedOrientation = 3;
  KorvoViewController* vc = controller->GetRootViewController();
  EXPECT_TRUE(vc->shouldAutorotateToInterfaceOrientation(3));
  EXPECT_FALSE(vc->shouldAutorotateToInterfaceOrientation(4));
  engine.requestedOrientation = 1;
  // Unknown interface orientations count as portrait.
  EXPECT_TRUE(vc->shouldAutorotateToInterfaceOrientation(7));
  EXPECT_EQ(controller->GetPendingAutorotation(), 0);
}

// The tracker keeps one Touch object per finger and fills `event` with the live touches. Every
// delivery reaches the engine through ProcessTouches with that full set.
TEST_F(AppControllerTest, TouchesReachTheEngineWithAllTouches) {
  CreateView();
  shell::TouchTracker tracker;
  shell::TouchEvent event;
  // Finger 0 begins at (10, 20); finger 1 at (30, 40) brings the event to two touches.
  const shell::Touch* first = tracker.Update(0, shell::TouchPhase::kBegan, 10, 20, 1.0, event);
  controller->GetWindow()->DeliverTouches(shell::TouchPhase::kBegan, {first}, event);
  const shell::Touch* second = tracker.Update(1, shell::TouchPhase::kBegan, 30, 40, 1.5, event);
  controller->GetWindow()->DeliverTouches(shell::TouchPhase::kBegan, {second}, event);
  EXPECT_EQ(engine.lastAllTouchesCount, 2u);
  const shell::Touch* moved = tracker.Update(0, shell::TouchPhase::kMoved, 15, 25, 2.0, event);
  EXPECT_EQ(moved, first) << "one object per finger";
  controller->GetWindow()->DeliverTouches(shell::TouchPhase::kMoved, {moved}, event);
  const shell::Touch* ended = tracker.Update(0, shell::TouchPhase::kEnded, 15, 25, 2.5, event);
  controller->GetWindow()->DeliverTouches(shell::TouchPhase::kEnded, {ended}, event);
  EXPECT_EQ(engine.lastAllTouchesCount, 2u) << "an ending touch is still in its own event";

  ASSERT_EQ(engine.touchesSeen.size(), 4u);
  EXPECT_EQ(CountCalls(log, "ProcessTouches"), 4);
  // The third delivery is finger 0's move: it keeps its previous position (10, 20), its new one
  // (15, 25), one tap, and the move's timestamp.
  const shell::Touch& m = engine.touchesSeen[2];
  EXPECT_EQ(m.phase, shell::TouchPhase::kMoved);
  EXPECT_EQ(m.previousX, 10);
  EXPECT_EQ(m.previousY, 20);
  EXPECT_EQ(m.x, 15);
  EXPECT_EQ(m.tapCount, 1);
  EXPECT_EQ(m.timestamp, 2.0);
  EXPECT_EQ(engine.touchesSeen[3].phase, shell::TouchPhase::kEnded);
  // Misfits are refused: a second began, a move of a finger that is up.
  EXPECT_EQ(tracker.Update(1, shell::TouchPhase::kBegan, 0, 0, 3.0, event), nullptr);
  EXPECT_EQ(tracker.Update(0, shell::TouchPhase::kMoved, 0, 0, 3.0, event), nullptr);
}

// The engine's movie step as the player's binding has it.
class MovieEngine : public RecordingEngine {
 public:
  using RecordingEngine::RecordingEngine;
  // Each Repaint's movie step advances the movie contexts, so the test needs no other driver.
  void UpdateMoviePlayback() override { UpdateMoviePlayerContexts(); }
};

// Movies start, finish and resume the player on the shell's frames alone
// (no one calls a context's Update): a movie started 0.3 s after the last
// one finished waits 0.55 s, and the shell's movie flag is up while the
// movie view is shown.
TEST_F(AppControllerTest, MoviesStartAndFinishOnTheShellsFrames) {
  // The deterministic shell makes GetTimeSinceStartup follow AdvanceSeconds, so waits are exact.
  shell::DeterministicShell platform;
  InstallPlatformShell(&platform);
  GetTimeSinceStartup();  // the clock's origin
  platform.AdvanceSeconds(1.0);  // well past the last finish (none yet: time 0)
  // The pause host records the player's pause level: 2 while a movie plays and 0 after it.
  PlayerPauseHost pause;
  SetPlayerPauseHost(&pause);
  MovieEngine movieEngine{log};
  AppController shell(AppController::Services{movieEngine, surface, application, runLoop, clock, "/games/Game.app",
                                              [](std::function<void()>) {}});
  // The installed hosts route movie calls to this controller; they are removed in reverse order at
  // the end, so later tests see none.
  InstallAppShellHosts(&shell);
  // Each frame is 10 ms of shell time followed by one Repaint.
  const auto frame = [&] {
    platform.AdvanceSeconds(0.01);
    shell.Repaint();
  };
  // A file without a movie header plays for 0 s.
  const std::string movie = TestTemporaryPath("instant.mov");
  // Both movie contexts below play this same file from the temporary folder.
  ASSERT_TRUE(WriteBytesToFile("no header", 9, movie));

  MoviePlayerContext first;
  first.InitAndPlay(movie, {}, 0, 0, false);
  EXPECT_EQ(pause.GetPlayerPause(), 2);
  // At most five frames run until the first movie ends, so a movie that never ends fails the
  // ASSERT instead of looping.
  for (int i = 0; i < 5 && MoviePlayerContext::isPlaying(); ++i) frame();
  ASSERT_FALSE(MoviePlayerContext::isPlaying());
  EXPECT_EQ(pause.GetPlayerPause(), 0);

  // Moves the clock so that exactly 0.3 s has passed since the first movie finished, whatever time
  // the frames above used.
  platform.AdvanceSeconds(0.3 - (GetTimeSinceStartup() - MoviePlayerContext::GetLastFinishTime()));
  MoviePlayerContext second;
  const double asked = GetTimeSinceStartup();
  second.InitAndPlay(movie, {}, 0, 0, false);
  // While the second movie waits, it counts as playing and the player stays paused; the 2 s bound
  // ends the loop if it never starts.
  while (!second.GetMoviePlayer() && GetTimeSinceStartup() - asked < 2) {
    EXPECT_TRUE(MoviePlayerContext::isPlaying());
    EXPECT_EQ(pause.GetPlayerPause(), 2);
    frame();
  }
  const double waited = GetTimeSinceStartup() - asked;
  // Frames of 10 ms: the first at or after 0.55 s starts it.
  EXPECT_GE(waited, 0.55 - 1e-6);
  EXPECT_LT(waited, 0.56 + 1e-6);
  for (int i = 0; i < 5 && MoviePlayerContext::isPlaying(); ++i) frame();
  EXPECT_FALSE(MoviePlayerContext::isPlaying());
  EXPECT_EQ(pause.GetPlayerPause(), 0);

  // This context raises the controller's movie flag when it starts and lowers it when it finishes.
  MoviePlayerContext_OS_3_2 presented;
  platform.AdvanceSeconds(1.0);
  presented.InitAndPlay(movie, {}, 0, 0, false);
  EXPECT_TRUE(shell.IsMoviePlaying());
  for (int i = 0; i < 5 && MoviePlayerContext::isPlaying(); ++i) frame();
  EXPECT_FALSE(MoviePlayerContext::isPlaying());
  EXPECT_FALSE(shell.IsMoviePlaying());

  InstallAppShellHosts(nullptr);
  SetPlayerPauseHost(nullptr);
  InstallPlatformShell(nullptr);
}

}  // namespace
