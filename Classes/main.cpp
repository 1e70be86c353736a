// The player's process entry: the command line, the start-up registrations,
// the shell (display, clock, input script), then the application object
// with AppController as its delegate.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "Classes/AppController.h"
#include "Classes/EngineShellBindings.h"
#include "Classes/GlesShellSurface.h"
#include "Classes/PlayerFrameDriver.h"
#include "Classes/PlayerOptions.h"
#include "Classes/PointerTouches.h"
#include "Platform/ARKit/SimulatedARKit.h"
#include "Platform/AudioKit/AudioKit.h"
#include "Platform/PhysicsKit/BulletPhysicsKit.h"
#include "Platform/Shell/ApplicationMain.h"
#include "Platform/Shell/GLDisplay.h"
#include "Platform/Shell/InfoPlist.h"
#include "Platform/Shell/InputScript.h"
#include "Platform/Shell/KeyboardInput.h"
#include "Platform/Shell/LinuxShell.h"
#include "Platform/Shell/LocationManager.h"
#include "Platform/Shell/MainScreen.h"
#include "Platform/Shell/MotionManager.h"
#include "Platform/Social/LocalSocial.h"
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/NativeMessageQueue.h"
#include "PlatformDependent/iPhonePlayer/PlatformShell.h"
#include "Runtime/Export/ScriptRandom.h"
#include "Runtime/ExportGenerated/StartupRegistration.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Network/NetworkScript.h"
#include "Runtime/Utilities/LogAssert.h"

namespace {

// The main screen in points: the phone's portrait screen.
constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 480;
constexpr float kScreenScale = 1.0f;

// A constant of the executable whose address the start-up log shows.
const char kExecutableMarker[] = "korvo-player";

// The engine's command-line hook: the phone passes nothing the engine reads.
void ParseCommandLine(int, char**) {}

// The sensor and keyboard events of the input script, for their stand-ins.
void DeliverSensorEvent(const shell::InputEvent& event) {
  switch (event.kind) {
    case shell::InputEventKind::kGyro:
      shell::FeedGyroscope(event.values[0], event.values[1], event.values[2]);
      break;
    case shell::InputEventKind::kLocation: {
      shell::Location location;
      location.latitude = event.values[0];
      location.longitude = event.values[1];
      location.altitude = event.values[2];
      location.horizontalAccuracy = event.values[3];
      location.verticalAccuracy = event.values[4];
      shell::FeedLocation(location);
      break;
    }
    case shell::InputEventKind::kText:
      shell::GetKeyboard().FeedText(event.text);
      break;
    default:
      break;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Line by line, so the shell's lines and the engine's reports keep their order.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);

  PlayerOptions options;
  std::string error;
  switch (ParsePlayerOptions(argc, argv, options, error)) {
    case PlayerOptionsResult::kHelp:
      std::fputs(PlayerUsage().c_str(), stdout);
      return 0;
    case PlayerOptionsResult::kError:
      std::fprintf(stderr, "korvo-player: %s\n", error.c_str());
      return 2;
    case PlayerOptionsResult::kRun:
      break;
  }
  shell::InputScript script;
  if (!options.inputScript.empty() && !script.Load(options.inputScript, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  NetworkScript netScript;
  if (!options.netScript.empty() && !netScript.Load(options.netScript, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  // The AR kit stand-in, with its simulated camera and scenario.
  static arkit::SimulatedARKit arKit;
  if (!options.arScenario.empty()) {
    arkit::Scenario scenario;
    if (!arkit::LoadScenario(options.arScenario, scenario, error)) {
      std::fprintf(stderr, "korvo-player: %s\n", error.c_str());
      return 2;
    }
    arKit.SetScenario(std::move(scenario));
  }
  if (!options.arCamera.empty() && !arKit.SetCameraFolder(options.arCamera, error)) {
    std::fprintf(stderr, "korvo-player: %s\n", error.c_str());
    return 2;
  }
  QCARKorvoPlayer::SetInstance(&arKit);
  if (!options.outFolder.empty()) ::mkdir(options.outFolder.c_str(), 0755);
  // The main bundle's path is absolute, as the phone's always is.
  if (char* absolute = ::realpath(options.bundlePath.c_str(), nullptr)) {
    options.bundlePath = absolute;
    std::free(absolute);
  }

  // The test aids reach the game scripts through the environment (the
  // names are the scripts' own).
  if (!options.boardFile.empty()) {
    char* board = ::realpath(options.boardFile.c_str(), nullptr);
    if (!board) {
      std::fprintf(stderr, "korvo-player: the board file %s does not exist\n", options.boardFile.c_str());
      return 2;
    }
    ::setenv("KORVO_BOARD", board, 1);
    std::free(board);
  }
  if (options.haveSeed) {
    gScriptRandom.SetSeed(options.seed);
    ::setenv("KORVO_SEED", std::to_string(options.seed).c_str(), 1);
  }

  ParseCommandLine(argc, argv);
  registerScriptModules();
  std::fprintf(stderr, "-> registered mono modules %p\n", static_cast<const void*>(kExecutableMarker));

  // The shell beneath the engine, and the clock every part of it reads.
  shell::LinuxShell platform("Player", options.bundlePath);
  if (!options.deviceMachine.empty()) platform.SetMachineName(options.deviceMachine);
  shell::Application& application = platform.GetApplication();
  application.SetWindowMode(options.window);
  std::unique_ptr<shell::SimulatedClock> simulated;
  shell::RealFrameClock realClock;
  if (options.fixedFps > 0) {
    simulated = std::make_unique<shell::SimulatedClock>(options.fixedFps);
    platform.FollowClock(simulated.get());
    // Loads hand over at frames the simulated clock fixes, not when the
    // loading thread happens to finish, so a replayed run is the same run.
    SetPlayerDeterministicLoading(true);
  }
  InstallPlatformShell(&platform);
  // The audio kit's output: the mix goes to --audio-out as WAV, following
  // the simulated clock under --fixed-fps.
  {
    audiokit::OutputOptions audio;
    audio.wavPath = options.audioOut;
    audio.fixedStepSeconds = options.fixedFps > 0 ? 1.0 / options.fixedFps : 0.0;
    audiokit::SetOutputOptions(audio);
  }
  // The social plug-ins' stand-in: its store in the product's data folder,
  // the catalogue from the bundle, answers through the plug-in message queue.
  static social::LocalSocial socialKit(social::LocalSocial::Services{
      [&platform] { return platform.GetDataFolder(); }, options.bundlePath + "/Data/SocialCatalogue.json",
      [](const std::string& object, const std::string& method, const std::string& argument) {
        KorvoSendMessage(object.c_str(), method.c_str(), argument.c_str());
      },
      [](const std::string& line) { ReportLogMessageString(line, 0, "Platform/Social", 0, kLog); },
      [](const std::string& error) { ReportLogMessageString(error, 0, "Platform/Social", 0, kError); }});
  social::InstallSocial(&socialKit);
  // The physics kit over Bullet, before the engine's classes start it.
  static physkit::BulletPhysicsKit physicsKit;
  InstallPhysicsKit(&physicsKit);
  if (!shell::MainBundleInfo().Load(options.bundlePath, error)) std::fprintf(stderr, "%s\n", error.c_str());

  if (!shell::OpenDisplay(options.window ? shell::DisplayMode::kWindow : shell::DisplayMode::kHeadless, kScreenWidth,
                          kScreenHeight, kScreenScale))
    return 1;
  shell::MainScreen::Get().Set(
      shell::Rect{0, 0, static_cast<float>(shell::GetScreenWidth()), static_cast<float>(shell::GetScreenHeight())},
      shell::GetScreenScale());

  shell::RunLoop& runLoop = shell::RunLoop::Main();
  EngineShellBindings engine;
  GlesShellSurface surface;
  AppController controller(AppController::Services{
      engine, surface, application, runLoop, simulated ? static_cast<shell::FrameClock&>(*simulated) : realClock,
      options.bundlePath, nullptr});
  InstallAppShellHosts(&controller);

  // The input script's events and the window's mouse reach the shell as the
  // phone's would.
  shell::InputScriptPlayer inputPlayer(script);
  inputPlayer.SetTargets(shell::InputTargets{
      [] { return GetTimeSinceStartup(); },
      [&controller](shell::TouchPhase phase, const shell::TouchSet& touches, const shell::TouchEvent& event) {
        if (shell::Window* window = controller.GetWindow()) window->DeliverTouches(phase, touches, event);
      },
      [](const shell::AccelerometerSample& sample) { shell::Accelerometer::Shared().Deliver(sample); },
      DeliverSensorEvent,
      [&application](const shell::InputEvent& event) { shell::DeliverApplicationEvent(application, event); }});
  if (options.window) {
    ConnectPointerToTouches(controller, [] { return GetTimeSinceStartup(); });
    runLoop.SetIdleHandler([] { shell::PumpDisplayEvents(); });
  }

  PlayerFrameDriver driver(application,
                           PlayerFrameDriver::Settings{options.frames, options.screenshotEvery, options.outFolder},
                           options.inputScript.empty() ? nullptr : &inputPlayer, simulated.get(),
                           [&surface](const std::string& path) { return surface.CaptureFrame(path); });
  NetworkScriptPlayer netPlayer(netScript);
  if (!options.netScript.empty()) driver.SetFrameHook([&netPlayer](int frame) { netPlayer.PlayFrame(frame); });
  controller.SetFrameObserver(&driver);

  return shell::ApplicationMain(application, controller, runLoop);
}

// The managed runtime keeps some of its own allocations until the process
// ends; a sanitizer build checks the engine's memory only.
extern "C" const char* __lsan_default_suppressions() { return KORVO_RUNTIME_OWN_LEAK_SUPPRESSIONS; }
