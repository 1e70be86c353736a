// The window mode under a virtual X server: a mouse click made with XTest
// reaches the engine as one touch through the shell's view, a frame cleared
// with raw GL is presented into the window and read back through X, the
// player itself runs with --window while being clicked, and the sample game
// is played by clicks from its main menu to a turn on the board.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Classes/AppController.h"
#include "Classes/GlesShellSurface.h"
#include "Classes/PointerTouches.h"
#include "Platform/Shell/GLDisplay.h"
#include "Platform/Shell/GLES.h"
#include "Platform/Shell/MainScreen.h"
#include "Tests/AppShell/ShellFakes.h"

// Last: Xlib's macros would otherwise rename what the headers above declare.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

extern char** environ;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 480;

// The window this process's display shows (the player's must be another).
unsigned long gOwnWindow = 0;

// The mapped top-level window of the size given (the phone's portrait
// screen by default) other than except, or 0.
Window FindPlayerWindow(Display* x11, Window except = 0, int width = kWidth, int height = kHeight) {
  Window root = DefaultRootWindow(x11), parent = 0, *children = nullptr, found = 0;
  unsigned count = 0;
  XQueryTree(x11, root, &root, &parent, &children, &count);
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(x11, children[i], &attributes) && attributes.map_state == IsViewable &&
        attributes.width == width && attributes.height == height && children[i] != except)
      found = children[i];
  }
  if (children) XFree(children);
  return found;
}

// The spawned player's window, waited for up to 30 s (the player starts Mono
// before its window shows: slow on a loaded machine), or 0.
Window WaitForPlayerWindow(Display* x11) {
  Window shown = 0;
  for (int i = 0; i < 6000 && !shown; ++i) {
    shown = FindPlayerWindow(x11, gOwnWindow);
    if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return shown;
}

// Presses and releases button 1 at (x, y) of the window, dragging by 5 points
// on the way, as a user's mouse would.
void Click(Display* x11, Window window, int x, int y) {
  int rootX = 0, rootY = 0;
  Window child = 0;
  XTranslateCoordinates(x11, window, DefaultRootWindow(x11), x, y, &rootX, &rootY, &child);
  XTestFakeMotionEvent(x11, -1, rootX, rootY, CurrentTime);
  XTestFakeButtonEvent(x11, 1, True, CurrentTime);
  XTestFakeMotionEvent(x11, -1, rootX + 5, rootY + 5, CurrentTime);
  XTestFakeButtonEvent(x11, 1, False, CurrentTime);
  XFlush(x11);
}

// Presses and releases button 1 at (x, y) of the window without moving in
// between: a tap (a drag would turn the game's cube).
void Tap(Display* x11, Window window, int x, int y) {
  int rootX = 0, rootY = 0;
  Window child = 0;
  XTranslateCoordinates(x11, window, DefaultRootWindow(x11), x, y, &rootX, &rootY, &child);
  XTestFakeMotionEvent(x11, -1, rootX, rootY, CurrentTime);
  XTestFakeButtonEvent(x11, 1, True, CurrentTime);
  XFlush(x11);
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  XTestFakeButtonEvent(x11, 1, False, CurrentTime);
  XFlush(x11);
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Waits until the log file holds what (at most seconds); says whether it does.
bool WaitForLog(const std::string& path, const std::string& what, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (ReadAll(path).find(what) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return ReadAll(path).find(what) != std::string::npos;
}

TEST(AppShellWindow, AClickIsATouchAndAPresentedFrameReachesTheWindow) {
  ASSERT_TRUE(shell::OpenDisplay(shell::DisplayMode::kWindow, kWidth, kHeight, 1.0f));
  shell::MainScreen::Get().Set(shell::Rect{0, 0, float(shell::GetScreenWidth()), float(shell::GetScreenHeight())},
                               shell::GetScreenScale());
  CallLog log;
  RecordingEngine engine(log);
  shell::Application application;
  shell::RunLoop runLoop;
  shell::SimulatedClock clock(60);
  {
    GlesShellSurface surface;
    AppController controller(AppController::Services{engine, surface, application, runLoop, clock, "/b",
                                                     [](std::function<void()>) {}});
    void* window = nullptr;
    int width = 0, height = 0, api = 0;
    ASSERT_TRUE(controller.CreateGLView(window, width, height, api));
    EXPECT_EQ(width, kWidth);
    EXPECT_EQ(height, kHeight);
    ConnectPointerToTouches(controller, [] { return 4.0; });

    Display* x11 = XOpenDisplay(nullptr);
    ASSERT_NE(x11, nullptr);
    Window shown = 0;
    for (int i = 0; i < 3000 && !shown; ++i) {
      shell::PumpDisplayEvents();
      shown = FindPlayerWindow(x11);
      if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_NE(shown, 0u);
    Click(x11, shown, 100, 200);
    for (int i = 0; i < 6000 && engine.touchesSeen.size() < 3; ++i) {
      shell::PumpDisplayEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(engine.touchesSeen.size(), 3u);
    EXPECT_EQ(engine.touchesSeen[0].phase, shell::TouchPhase::kBegan);
    EXPECT_EQ(engine.touchesSeen[0].x, 100);
    EXPECT_EQ(engine.touchesSeen[0].y, 200);
    EXPECT_EQ(engine.touchesSeen[1].phase, shell::TouchPhase::kMoved);
    EXPECT_EQ(engine.touchesSeen[1].previousX, 100);
    EXPECT_EQ(engine.touchesSeen[1].x, 105);
    EXPECT_EQ(engine.touchesSeen[2].phase, shell::TouchPhase::kEnded);
    EXPECT_EQ(engine.touchesSeen[2].timestamp, 4.0);

    // A frame: the surface cleared with raw GL, presented, read back.
    const GlesSurface& record = surface.GetSurface();
    ASSERT_NE(record.framebuffer, 0u);
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, record.framebuffer);
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(0.25f, 0.5f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned char pixel[4] = {0, 0, 0, 0};
    glReadPixels(kWidth / 2, kHeight / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_NEAR(pixel[0], 64, 1);
    EXPECT_NEAR(pixel[1], 128, 1);
    EXPECT_EQ(pixel[2], 255);
    log.clear();
    controller.PresentSurface();
    EXPECT_EQ(CountCalls(log, "PresentRenderbuffer"), 0) << "the real surface presented";
    XSync(x11, False);
    XImage* image = XGetImage(x11, shown, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    const unsigned long value = XGetPixel(image, kWidth / 2, kHeight / 2);
    const int red = int((value & image->red_mask) >> __builtin_ctzl(image->red_mask));
    const int green = int((value & image->green_mask) >> __builtin_ctzl(image->green_mask));
    const int blue = int((value & image->blue_mask) >> __builtin_ctzl(image->blue_mask));
    EXPECT_NEAR(red, 64, 2);
    EXPECT_NEAR(green, 128, 2);
    EXPECT_NEAR(blue, 255, 2);
    XDestroyImage(image);
    XCloseDisplay(x11);
    shell::SetPointerCallback(nullptr);
    gOwnWindow = shown;
  }
}

// Starts the player with these arguments, its user data under `data` and
// its output (both streams) written to `output`; the child's id, or 0.
pid_t SpawnPlayer(std::vector<std::string> args, const std::string& data, const std::string& output) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "XDG_", 4) != 0) env.push_back(*e);
  env.push_back("XDG_DATA_HOME=" + data);
  env.push_back("XDG_CACHE_HOME=" + data);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(&e[0]);
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t child = 0;
  if (posix_spawn(&child, KORVO_PLAYER, &actions, nullptr, argv.data(), envp.data()) != 0) child = 0;
  posix_spawn_file_actions_destroy(&actions);
  return child;
}

TEST(AppShellWindow, ThePlayerRunsInAWindowAndTakesAClick) {
  const std::string out = "/tmp/korvo_window_" + std::to_string(::getpid());
  const std::string data = out + "-data";
  std::vector<std::string> args{KORVO_PLAYER, KORVO_DEMO_BUNDLE, "--window",        "--frames", "60",
                                "--screenshot-every", "30", "--out", out};
  const pid_t child = SpawnPlayer(args, data, "/dev/null");
  ASSERT_GT(child, 0);

  Display* x11 = XOpenDisplay(nullptr);
  ASSERT_NE(x11, nullptr);
  const Window shown = WaitForPlayerWindow(x11);
  if (shown) Click(x11, shown, 160, 240);
  XCloseDisplay(x11);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_NE(shown, 0u) << "the player's window appeared";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  for (const char* frame : {"/frame-000029.png", "/frame-000059.png"}) {
    struct stat info {};
    EXPECT_EQ(::stat((out + frame).c_str(), &info), 0) << frame;
    EXPECT_GT(info.st_size, 100) << frame;
  }
  ASSERT_EQ(std::system(("rm -rf '" + out + "' '" + data + "'").c_str()), 0);
}

// A point of the game's landscape screen (480 x 320 points): the window
// keeps the phone's portrait size, and the shell hands the pointer's window
// point to the engine as the view's point as it is, so the game's points up
// to 320 across are clicked where they are.
void TapScreen(Display* x11, Window window, int x, int y) { Tap(x11, window, x, y); }

// The sample game in a window on an iPad 2 (landscape, 480 x 320 points),
// played by the mouse on the real clock: on the title page the AR kind, on
// the kind page play; the simulated tracker holds the printed target at the
// sample scenario's second pose all along, and on the planted board of the
// game's tests face 0's tiles (1, 1) and (1, 2), where that pose puts them
// (Tools/RunCheck/TargetProjection.h; the AR player test taps the same
// points), swap into two lines of three.
TEST(AppShellWindow, TheSampleGameIsPlayedByClicksFromItsMenuToATurn) {
  const std::string base = "/tmp/korvo_window_game_" + std::to_string(::getpid());
  const std::string log = base + ".log", data = base + "-data", scenario = base + "-scenario.txt";
  {
    std::ofstream out(scenario);
    out << "target Target\n0 4 1 -0.3 8 -70 20 0\n";
  }
  std::vector<std::string> args{KORVO_PLAYER, KORVO_SAMPLE_BUNDLE, "--window", "--device", "iPad2,1", "--seed", "1",
                                "--board", std::string(KORVO_SOURCE_DIR) + "/managed/game/tests/board-turns.txt",
                                "--ar-scenario", scenario, "--frames", "100000"};
  const pid_t child = SpawnPlayer(args, data, log);
  ASSERT_GT(child, 0);

  Display* x11 = XOpenDisplay(nullptr);
  ASSERT_NE(x11, nullptr);
  const Window shown = WaitForPlayerWindow(x11);
  // Each step waits for what the log shows, then for the page's animations
  // (under half a second of game time, more on a loaded machine, whose
  // frames the player clamps); a menu click that came too early is made
  // again.
  const auto settle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(1200)); };
  const auto tapUntil = [&](int x, int y, const char* shows) {
    for (int attempt = 0; attempt < 5; ++attempt) {
      TapScreen(x11, shown, x, y);
      if (WaitForLog(log, shows, 3)) return true;
    }
    return false;
  };
  bool menu = false, kind = false, playing = false, tracked = false, turned = false;
  if (shown) {
    menu = WaitForLog(log, "Loading slot ScreenMenu", 60);
    settle();
    kind = tapUntil(240, 190, "Kind AR");
    settle();
    playing = tapUntil(240, 69, "Screen 2 requested") && WaitForLog(log, "Flow state 5", 20);
    settle();
    settle();
    tracked = WaitForLog(log, "Trackable Target found", 10);
    settle();
    TapScreen(x11, shown, 253, 142);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    TapScreen(x11, shown, 252, 158);
    turned = WaitForLog(log, "Turn: Face Front (1, 1) with Face Front (1, 2)", 10);
    // The two lines score before the player is stopped.
    WaitForLog(log, "Face Front (1, 2) specials 0 scores 600", 10);
  }
  XCloseDisplay(x11);
  ::kill(child, SIGTERM);
  int status = 0;
  waitpid(child, &status, 0);
  const std::string text = ReadAll(log);
  EXPECT_NE(shown, 0u) << "the player's window appeared\n" << text;
  EXPECT_TRUE(menu) << text;
  EXPECT_TRUE(kind) << "a click chose the AR kind\n" << text;
  EXPECT_TRUE(playing) << "a click on play took the flow to the game\n" << text;
  EXPECT_TRUE(tracked) << "the cube stands on the tracked target\n" << text;
  EXPECT_TRUE(turned) << "two clicks swapped two tiles\n" << text;
  EXPECT_NE(text.find("Group of 3 at Face Front (1, 1) specials 0 scores 300"), std::string::npos) << text;
  EXPECT_EQ(text.find("Exception"), std::string::npos) << text;
  ASSERT_EQ(std::system(("rm -rf '" + log + "' '" + data + "' '" + scenario + "'").c_str()), 0);
}

}  // namespace
