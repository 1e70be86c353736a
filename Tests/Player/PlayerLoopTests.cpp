// The player loop's order of phases, its frame-rate limit, pausing,
// quitting and the start-up's failures. Everything that starts the player
// runs in a child process.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <cstdlib>
#include <unistd.h>

#include "PlatformDependent/iPhonePlayer/MotionSensors.h"
#include "PlatformDependent/iPhonePlayer/PlatformShell.h"
#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"
#include "Platform/Shell/DeterministicShell.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/DelayedCallManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Misc/EngineFrameHost.h"
#include "Runtime/Misc/PlayerShellHost.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/ExportGenerated/StartupRegistration.h"
#include "Runtime/Misc/PlayerState.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Utilities/File.h"
#include "Tests/Player/PlayerTestEnvironment.h"
#include "Tests/Support/TemporaryFolder.h"

namespace {

// Records every step of the frame that the subsystems' side will fill.
class TraceFrameHost : public EngineFrameHost {
 public:
  // Every override only appends its token, so the trace lists the frame's subsystem calls in the
  // order the loop makes them; "invisible" opens every expected frame.
  void NotifyInvisible(int) override { AddTrace("invisible"); }
  void GarbageCollectRenderBuffersAndTextMeshes() override { AddTrace("collect"); }
  void AudioFixedUpdate() override { AddTrace("audio-fixed"); }
  void AudioUpdate() override { AddTrace("audio"); }
  // One method traces both directions; the pause tests expect exactly one token per actual change.
  void SetAudioPause(bool paused) override { AddTrace(paused ? "audio-pause" : "audio-resume"); }
  void AnimationUpdate() override { AddTrace("animation"); }
  void ProcessGUIInputEvents() override { AddTrace("gui-input"); }
  void UpdateParticleEmitters() override { AddTrace("particles"); }
  void UpdateDirtyRenderers() override { AddTrace("renderers"); }
  void UpdateAllSkinnedMeshes() override { AddTrace("skinning"); }
  // "render" appears only in runs started with a graphics device; the headless expectations lack
  // it.
  void RenderCameras() override { AddTrace("render"); }
};

// userData is a C string naming the pass that ran the call.
void TraceDelayedCall(Object*, void* userData) { AddTrace(static_cast<const char*>(userData)); }

// The test's tracing manager takes the physics slot; delayed calls that
// stay due record each pass of their mode.
void InstallTracing() {
  // Static so the pointer handed to SetEngineFrameHost stays valid for the rest of the process.
  static TraceFrameHost frame;
  SetEngineFrameHost(&frame);
  // Whatever the loop calls on the physics manager now goes to this object.
  Object* manager = Object::CreateInstance(ClassID(PlayerTraceManager));
  SetManagerPtrInContext(ManagerContext::kPhysicsManager, manager);
  static const struct {
    int mode;
    const char* name;
  } kPasses[] = {{DelayedCallManager::kRunStartupFrame, "calls-4"},
                 {DelayedCallManager::kRunFixedFrameRate, "calls-1"},
                 {DelayedCallManager::kRunDynamicFrameRate, "calls-2"},
                 {DelayedCallManager::kEndOfFrame, "calls-32"}};
  // One call per mode, all attached to the manager; the expected traces show calls-4 once at frame
  // start, calls-1 after each fixed step, calls-2 after the behaviours and again after the late
  // behaviours, and calls-32 at the end.
  for (const auto& pass : kPasses)
    CallDelayed(&TraceDelayedCall, PPtr<Object>(manager), 0.0f, const_cast<char*>(pass.name), -1.0f, nullptr,
                pass.mode);
}

// One object, A, carrying the PhaseProbe script, whose updates appear as the behaviours tokens.
std::string PhaseBundle() {
  return WritePlayerBundle("phases", {ScriptJSON(100, "PhaseProbe") + ", " + ScriptedObjectJSON(1000, "A", 100)}, {100});
}

// A platform shell whose clock moves only when told, with preferences in a
// file of the temporary folder.
shell::DeterministicShell& InstallStillClock(const std::string& preferences) {
  // The static is built only on the first call; a later call in the same process reuses that shell
  // and ignores its own preferences path.
  static shell::DeterministicShell* shellInstance = new shell::DeterministicShell(preferences);
  InstallPlatformShell(shellInstance);
  return *shellInstance;
}

// The tokens of one fixed step; "physics-begin-fixed" comes only before the first step of a frame,
// as the three-step expectation shows.
const char* const kFixedSteps =
    "physics-begin-fixed audio-fixed fixed-behaviours animation physics-step calls-1";

}  // namespace

TEST(PlayerLoopTest, FramesRunThePhasesInOrderWithOneBeginForSeveralFixedSteps) {
  EnsurePlayerTestClassesRegistered();
  const std::string bundle = PhaseBundle();
  const ChildRun run = RunInChild([&] {
    shell::DeterministicShell& platform = InstallStillClock(TestTemporaryPath("phases.plist"));
    StartPlayerWithoutGraphics(bundle);
    InstallTracing();
    // Discards what start-up traced, so the expectation begins with the first loop below.
    TakeTrace();
    // First frame after the reset: the fixed clock takes its step at 0.
    PlayerLoop();
    AddTrace("|");
    // Second: a nominal 0.02 s, one fixed step of 0.02 s.
    PlayerLoop();
    AddTrace("|");
    // Third: 0.06 s of real time cover three fixed steps.
    platform.AdvanceSeconds(0.06);
    PlayerLoop();
    AddTrace("|");
    // Time scale 0: no fixed step, a paused physics update instead.
    GetTimeManager()->SetTimeScale(0.0f);
    platform.AdvanceSeconds(0.06);
    PlayerLoop();
  });
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // Every frame begins and ends with these tokens; only the fixed-step part in between differs.
  const std::string head = "invisible collect calls-4 ";
  const std::string tail =
      " physics-after-fixed gui-input behaviours calls-2 animation physics-frame late-behaviours calls-2 audio "
      "particles renderers calls-32";
  const std::string fixed = kFixedSteps;
  const std::string threeFixed = fixed + " audio-fixed fixed-behaviours animation physics-step calls-1 audio-fixed "
                                         "fixed-behaviours animation physics-step calls-1";
  EXPECT_EQ(TraceOf(run.output), head + fixed + tail + " | " + head + fixed + tail + " | " + head + threeFixed + tail +
                                     " | " + head + "physics-paused" + tail);
  // A headless run has no device: nothing renders, and nothing says the device was lost.
  EXPECT_EQ(run.output.find("Skipped rendering frame"), std::string::npos) << run.output;
}

TEST(PlayerLoopTest, WithADeviceFramesRenderAndPresentThePreviousFrameFirstExceptTheFirst) {
  EnsurePlayerTestClassesRegistered();
  const std::string bundle = PhaseBundle();
  const ChildRun run = RunInChild([&] {
    InstallStillClock(TestTemporaryPath("device.plist"));
    StartPlayerWithGraphics(bundle);
    // Tracing is installed after start-up, so start-up's own frame work stays out of the trace.
    InstallTracing();
    PlayerLoop();
    AddTrace("|");
    PlayerLoop();
  });
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::string frame = std::string("invisible collect calls-4 ") + kFixedSteps +
                            " physics-after-fixed gui-input behaviours calls-2 animation physics-frame late-behaviours "
                            "calls-2 audio particles physics-before-skinning renderers skinning render calls-32";
  // The second frame begins with "present": each frame presents the previous one first, and the
  // first has nothing to present.
  EXPECT_EQ(TraceOf(run.output), frame + " | present " + frame) << run.output;
  EXPECT_EQ(run.output.find("Skipped rendering frame"), std::string::npos) << run.output;
}

// The present is where the driver finishes the frame: the statistics keep
// its real time (on a still game clock) through the next frame's reset.
TEST(PlayerLoopTest, TheStatisticsKeepHowLongThePresentTook) {
  EnsurePlayerTestClassesRegistered();
  const std::string bundle =
      WritePlayerBundle("present", {GameObjectJSON(1000, "A", {{4, 1001}}) + ", " + TransformJSON(1001, 1000)});
  const ChildRun run = RunInChild([&] {
    InstallStillClock(TestTemporaryPath("present.plist"));
    StartPlayerWithGraphics(bundle);
    // Replaces the shell host with one whose present sleeps 30 ms, so the measured present time
    // has a known lower bound.
    class SlowPresent : public PlayerShellHost {
     public:
      void PresentMainSurface() override { std::this_thread::sleep_for(std::chrono::milliseconds(30)); }
    };
    // Static so the host outlives this block while it is installed.
    static SlowPresent slow;
    SetPlayerShellHost(&slow);
    PlayerLoop();
    // The first loop has nothing to present; the second presents the first frame and records how
    // long that took.
    PlayerLoop();  // presents the first frame
    const double seconds = GetGfxDevice().GetFrameStats().GetPresentSeconds();
    // The 5-second upper bound rejects unset or nonsense readings while allowing a slow machine.
    AddTrace(seconds >= 0.03 && seconds < 5 ? "present timed" : "present " + std::to_string(seconds));
  });
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(TraceOf(run.output), "present timed") << run.output;
}

TEST(PlayerLoopTest, ALoopStartedInsideALoopIsReportedAndSkipped) {
  EnsurePlayerTestClassesRegistered();
  const ChildRun run = RunInChild([] {
    // Marks the state as already inside a loop; PlayerLoop must return true, log the recursion,
    // and leave the flag as it found it.
    GetPlayerState().inLoop = true;
    AddTrace(PlayerLoop() ? "returned-true" : "returned-false");
    AddTrace(GetPlayerState().inLoop ? "still-in-loop" : "left");
  });
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(TraceOf(run.output), "returned-true still-in-loop");
  EXPECT_NE(run.output.find("PlayerLoop called recursively!"), std::string::npos) << run.output;
}

TEST(PlayerFrameRateTest, TheLimitFollowsVerticalSyncThenTheTargetFrameRate) {
  EnsurePlayerTestClassesRegistered();
  QualitySettings* quality = static_cast<QualitySettings*>(Object::CreateInstance(ClassID(QualitySettings)));
  ASSERT_NE(quality, nullptr);
  // Reset brings the settings to defaults before the cases change vSyncCount.
  quality->Reset();
  SetManagerPtrInContext(ManagerContext::kQualitySettings, quality);
  // With vertical sync the limit is 60 / vSyncCount whatever the target (1 gives 60, 3 gives 20);
  // without it, target -1 gives 1000, 0 gives 0, and 5000 is capped to 1000.
  const struct {
    int vSyncCount;
    int target;
    int limit;
  } cases[] = {
      {1, -1, 60}, {2, -1, 30}, {0, 0, 0}, {0, -1, 1000}, {0, 30, 30}, {0, 5000, 1000}, {1, 30, 60}, {3, -1, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "vSyncCount " << c.vSyncCount << ", target " << c.target);
    // Changes the current quality level's vSyncCount in place, so each case is read through the
    // installed settings.
    quality->GetQualityForIndex(quality->GetCurrentIndex()).vSyncCount = c.vSyncCount;
    SetTargetFrameRate(c.target);
    EXPECT_EQ(GetFrameRateLimit(), c.limit);
  }
  // Clears the context before deleting the object, so the checks below run with no quality
  // settings at all.
  SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
  Object::Delete(quality);
  // Without quality settings only the target counts.
  SetTargetFrameRate(45);
  EXPECT_EQ(GetFrameRateLimit(), 45);
  SetTargetFrameRate(-1);
  EXPECT_EQ(GetFrameRateLimit(), 1000);
}

TEST(PlayerPauseTest, PausingSendsTheMessageOnceSavesPreferencesAndStopsFrames) {
  EnsurePlayerTestClassesRegistered();
  const std::string bundle = WritePlayerBundle(
      "pause", {ScriptJSON(100, "ApplicationProbe") + ", " + ScriptJSON(101, "PhaseProbe") + ", " +
                ScriptedObjectJSON(1000, "A", 100) + ", " + ScriptedObjectJSON(1010, "B", 101)},
      {100, 101});
  const std::string preferences = TestTemporaryPath("pause.plist");
  const ChildRun run = RunInChild([&] {
    InstallStillClock(preferences);
    StartPlayerWithoutGraphics(bundle);
    static TraceFrameHost frame;
    SetEngineFrameHost(&frame);
    PlayerStep();
    AddTrace("|");
    // A value is set before pausing so the save has content; "saved" shows pausing writes the
    // preferences file.
    PlayerPrefs::SetInt("level", 7);
    PlayerPause(true);
    AddTrace(IsFileCreated(preferences) ? "saved" : "not-saved");
    // A second pause while already paused traces nothing further.
    PlayerPause(true);
    // The frame count must not change across a step and an input update made while paused.
    const int frames = GetTimeManager()->GetFrameCount();
    PlayerStep();
    UpdateMotionAndTouches();
    AddTrace(GetTimeManager()->GetFrameCount() == frames ? "no-frame" : "frame-ran");
    AddTrace("|");
    PlayerPause(false);
    // A repeated resume produces only one "audio-resume".
    PlayerPause(false);
    AddTrace("|");
    PlayerStep();
  });
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // No tracing manager or delayed calls are installed in this test, so its frames carry no physics
  // or calls tokens.
  const std::string frame =
      "invisible collect audio-fixed fixed-behaviours animation gui-input behaviours animation late-behaviours audio "
      "particles renderers";
  EXPECT_EQ(TraceOf(run.output),
            "A.enable " + frame + " | audio-pause A.pause true saved no-frame | audio-resume A.pause false | " + frame);
}

TEST(PlayerPauseTest, RunningInBackgroundResumesAPausedPlayer) {
  EnsurePlayerTestClassesRegistered();
  const std::string bundle = WritePlayerBundle(
      "background", {ScriptJSON(100, "ApplicationProbe") + ", " + ScriptedObjectJSON(1000, "A", 100)}, {100});
  const ChildRun run = RunInChild([&] {
    InstallStillClock(TestTemporaryPath("background.plist"));
    StartPlayerWithoutGraphics(bundle);
    static TraceFrameHost frame;
    SetEngineFrameHost(&frame);
    AddTrace("|");
    PlayerPause(true);
    // Turning on running in the background resumes a paused player, tracing the audio resume and
    // "A.pause false".
    SetRunInBackground(true);
    AddTrace(GetPlayerPause() == kPlayerRunning ? "running" : "paused");
    AddTrace(GetRunInBackground() ? "background" : "foreground");
    // Unchanged: nothing happens, even while paused.
    SetPlayerPause(kPlayerPaused);
    SetRunInBackground(true);
    AddTrace(GetPlayerPause() == kPlayerRunning ? "running" : "paused");
    SetRunInBackground(false);
    AddTrace(GetPlayerPause() == kPlayerRunning ? "running" : "paused");
  });
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(TraceOf(run.output),
            "A.enable | audio-pause A.pause true audio-resume A.pause false running background audio-pause A.pause "
            "true paused paused");
}

// No input frame passes while paused, so the samples of the whole pause
// would reach the first frame after it (and stay in memory): resuming drops
// them and keeps the current acceleration.
TEST(PlayerPauseTest, AccelerometerSamplesOfThePauseAreDroppedOnResume) {
  EnsurePlayerTestClassesRegistered();
  const std::string bundle = WritePlayerBundle("samples", {GameObjectJSON(1000, "A", {{4, 1001}}) + ", " + TransformJSON(1001, 1000)});
  const ChildRun run = RunInChild([&] {
    InstallStillClock(TestTemporaryPath("samples.plist"));
    StartPlayerWithoutGraphics(bundle);
    PlayerStep();
    const auto samples = [] { return std::to_string(GetAccelerationEvents().size()); };
    PlayerPause(true);
    // One thousand samples, 1/60 s apart, queued while no input frame consumes them.
    for (int i = 0; i < 1000; ++i) SetAcceleration(0.0f, -1.0f, 0.0f, 1.0 + i / 60.0);
    AddTrace("paused " + samples());
    // Resuming drops the queued samples but keeps y at -1, the last acceleration set.
    PlayerPause(false);
    AddTrace("resumed " + samples() + (GetAcceleration().y == -1.0f ? " kept" : " lost"));
    // After one input update, a fresh sample counts as exactly one.
    UpdateMotionAndTouches();
    SetAcceleration(0.5f, -1.0f, 0.0f, 20.0);
    AddTrace("next " + samples());
  });
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(TraceOf(run.output), "paused 1000 resumed 0 kept next 1") << run.output;
}

TEST(PlayerPauseTest, PausingBeforeTheBuildSettingsAreLoadedChangesNothing) {
  EnsurePlayerTestClassesRegistered();
  const ChildRun run = RunInChild([] {
    // Without build settings loaded, the request is ignored and the player reports running.
    SetPlayerPause(kPlayerPaused);
    AddTrace(GetPlayerPause() == kPlayerRunning ? "running" : "paused");
  });
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(TraceOf(run.output), "running");
}

TEST(PlayerQuitTest, AQuitRequestEndsTheFrameThenShutsDownAndExitsWithZero) {
  EnsurePlayerTestClassesRegistered();
  const std::string bundle = WritePlayerBundle(
      "quit", {ScriptJSON(100, "QuitProbe") + ", " + ScriptedObjectJSON(1000, "Q", 100)}, {100});
  const std::string preferences = TestTemporaryPath("quit.plist");
  const ChildRun run = RunInChild([&] {
    InstallStillClock(preferences);
    StartPlayerWithoutGraphics(bundle);
    PlayerPrefs::SetInt("score", 12);
    // Four steps are allowed, but the process ends inside the second; "never-quit" and a third
    // "update" must not appear.
    for (int frame = 0; frame < 4; ++frame) {
      PlayerStep();
      AddTrace("step-returned");
    }
    AddTrace("never-quit");
  });
  // The first update takes its request back later in the frame; the second
  // one's request stands: its frame finishes, the quit message goes out
  // (taking the request back there changes nothing) and the process ends.
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(TraceOf(run.output), "update 1 late 1 step-returned update 2 late 2 quit") << run.output;
  // The preference set above reached the file, so shutting down on quit wrote the preferences.
  EXPECT_TRUE(IsFileCreated(preferences)) << run.output;
}

// A fresh process for each start-up, as the player has.
class PlayerStartUpTest : public ::testing::Test {
 protected:
  // The threadsafe style runs each death test in a freshly started process; the fast style is
  // restored for later tests.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
  void TearDown() override { GTEST_FLAG_SET(death_test_style, "fast"); }

  static void StartOnStandardError(const std::string& bundle) {
    // Standard output is redirected to standard error, where EXPECT_EXIT matches its pattern.
    dup2(2, 1);
    KorvoStartEngine(bundle.c_str());
    std::fprintf(stderr, "started\n");
    // "started" and exit code 0 are reached only if start-up returns; the failing start-ups are
    // expected to exit with 1 before that.
    std::exit(0);
  }
};

TEST_F(PlayerStartUpTest, AWholeStartUpRunsFramesAndShutsDown) {
  const std::string bundle = WritePlayerBundle(
      "whole", {ScriptJSON(100, "LogProbe") + ", " + ScriptedObjectJSON(1000, "A", 100)}, {100});
  // Shutdown is called twice; the pattern still requires "shut down" afterwards, so a second
  // shutdown is harmless. Presents and the quit message must come before it.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        InstallTestShellHost();
        registerScriptModules();
        KorvoStartEngine(bundle.c_str());
        std::fprintf(stderr, "started: quality %s, level %d, device %s\n", IsPlayerQualityReady() ? "ready" : "not ready",
                     GetLoadedLevel(), PlayerHasGfxDevice() ? "yes" : "no");
        PlayerStep();
        PlayerStep();
        PlayerShutdown();
        PlayerShutdown();
        std::fprintf(stderr, "shut down\n");
        std::exit(0);
      },
      ::testing::ExitedWithCode(0),
      "started: quality ready, level 0, device yes\n(.|\n)*present\n(.|\n)*LogProbe.quit\n(.|\n)*shut down\n");
}

TEST_F(PlayerStartUpTest, AFolderWithoutMainDataEndsStartUpWithExitCodeOne) {
  const std::string folder = TestTemporaryPath("empty-bundle");
  // Only Data/Managed exists, so start-up finds no mainData.
  ASSERT_TRUE(CreateDirectoryRecursive(folder + "/Data/Managed"));
  EXPECT_EXIT(StartOnStandardError(folder), ::testing::ExitedWithCode(1),
              "No mainData file was found, quitting player!\n   engine intialization failed\n");
}

TEST_F(PlayerStartUpTest, MainDataWithoutPlayerSettingsEndsStartUpWithExitCodeOne) {
  // The first slot holds an input manager where the player settings belong.
  const std::string bundle = TestTemporaryPath("no-settings");
  {
    const std::string description = TestTemporaryPath("no-settings.json");
    FILE* file = std::fopen(description.c_str(), "w");
    ASSERT_NE(file, nullptr);
    // One global manager, an input manager, so slot 0 holds no player settings.
    std::fputs(R"({"globalManagers": [{"class": "InputManager"}], "levels": [{"objects": []}]})", file);
    std::fclose(file);
    // The tool's output is discarded so it cannot mix with this test's output.
    const std::string command = std::string(KORVO_BUNDLE_TOOL) + " --bundle '" + description + "' '" + bundle + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  EXPECT_EXIT(StartOnStandardError(bundle), ::testing::ExitedWithCode(1),
              "PlayerInitEngineNoGraphics settings: Could not preload global game manager #0\n"
              "   engine intialization failed\n");
}

TEST_F(PlayerStartUpTest, NoViewFromTheShellEndsStartUpWithExitCodeOne) {
  // Unlike the whole start-up above, no test shell host is installed, and start-up stops at the
  // graphics device.
  const std::string bundle = WritePlayerBundle("no-view", {""});
  EXPECT_EXIT(StartOnStandardError(bundle), ::testing::ExitedWithCode(1), "   gfx device intialization failed\n");
}
