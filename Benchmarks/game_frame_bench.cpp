// One frame of play: the player's whole step with the game's scripts of a
// frame of play (the board and its 96 tiles, the HUD, the tilt camera, the
// cube's rotator) switched on, against the same frame with those scripts
// switched off, in the same run. The scene is the game tests' board, played
// by the player headless; the benchmark calls the tests' FrameBench to add
// the camera and rotation scripts and to switch the scripts.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "Benchmarks/SameRunRatio.h"
#include "Platform/Shell/GLContext.h"
#include "Platform/Shell/GLDisplay.h"
#include "Platform/Shell/GLES.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerHosts.h"
#include "Runtime/Misc/PlayerShellHost.h"
#include "Runtime/Misc/PlayerState.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace {

// The phone's screen as a headless OpenGL ES 1.1 context.
class BenchShellHost : public PlayerShellHost {
 public:
  bool CreateGLView(void*& window, int& width, int& height, int& api) override {
    window = nullptr;
    width = 320;
    height = 480;
    api = 0;
    if (!shell::IsDisplayOpen() && !shell::OpenDisplay(shell::DisplayMode::kHeadless, width, height, 1.0f))
      return false;
    m_Context = shell::GLContext::Create(1);
    if (!m_Context || !shell::GLContext::SetCurrentContext(m_Context.get())) return false;
    api = m_Context->GetAPI();
    glGenFramebuffersOES(1, &m_Framebuffer);
    glGenRenderbuffersOES(2, m_Renderbuffers);
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, m_Framebuffer);
    glBindRenderbufferOES(GL_RENDERBUFFER_OES, m_Renderbuffers[0]);
    shell::GLLayer layer;
    layer.width = static_cast<float>(width);
    layer.height = static_cast<float>(height);
    layer.colorFormat = shell::DrawableColorFormat::kRGB565;
    if (!m_Context->RenderbufferStorageFromDrawable(layer)) return false;
    glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES,
                                 m_Renderbuffers[0]);
    glBindRenderbufferOES(GL_RENDERBUFFER_OES, m_Renderbuffers[1]);
    glRenderbufferStorageOES(GL_RENDERBUFFER_OES, GL_DEPTH_COMPONENT24_OES, width, height);
    glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES,
                                 m_Renderbuffers[1]);
    return glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES) == GL_FRAMEBUFFER_COMPLETE_OES;
  }
  void PresentMainSurface() override {
    glBindRenderbufferOES(GL_RENDERBUFFER_OES, m_Renderbuffers[0]);
    m_Context->PresentRenderbuffer();
  }

 private:
  std::unique_ptr<shell::GLContext> m_Context;
  GLuint m_Framebuffer = 0, m_Renderbuffers[2] = {0, 0};
};

BenchShellHost gShell;

// The tests' FrameBench methods.
struct Bench {
  MonoMethod* ready = nullptr;
  MonoMethod* prepare = nullptr;
  MonoMethod* toggle = nullptr;
};
Bench gBench;

// Calls a static method; the result unboxed as an int (a bool as 0 or 1);
// -1 when it threw.
int Call(MonoMethod* method, void** args = nullptr) {
  MonoObject* exception = nullptr;
  MonoObject* result = mono_runtime_invoke(method, nullptr, args, &exception);
  if (exception || !result) return -1;
  MonoClass* type = mono_object_get_class(result);
  if (type == mono_get_boolean_class()) return *static_cast<mono_bool*>(mono_object_unbox(result)) ? 1 : 0;
  return *static_cast<int*>(mono_object_unbox(result));
}

int Switch(bool on) {
  mono_bool flag = on;
  void* args[] = {&flag};
  return Call(gBench.toggle, args);
}

// The player started once on the game tests' bundle (its test runner told
// to run nothing) and stepped until the cube is built and play runs.
bool StartBoard() {
  static int started = -1;
  if (started >= 0) return started == 1;
  started = 0;
  SetConsoleSink([](const char*) {});
  setenv("KORVO_TEST_FILTER", "none of the tests: the benchmark drives the board", 1);
  const std::string bundle = KORVO_GAME_TEST_BUNDLE;
  const std::string data = AppendPathName(bundle, "Data");
  const std::string managed = AppendPathName(data, "Managed");
  InstallPlayerHosts();
  SetPlayerShellHost(&gShell);
  if (!InitializeMonoRuntime({managed}, managed) || !PlayerInitEngineNoGraphics(data, bundle) ||
      !PlayerInitializeGfxDevice() || !PlayerInitEngineGraphics())
    return false;
  PlayerLoadFirstLevel();
  GetPlayerState().qualityReady = true;
  SetTargetFrameRate(0);
  MonoClass* klass = nullptr;
  for (MonoImage* image : GetMonoManager()->GetLoadedImages())
    if (image && std::string(mono_image_get_name(image)) == "KorvoGameTests")
      klass = mono_class_from_name(image, "KorvoEngineTests", "FrameBench");
  if (!klass) return false;
  gBench.ready = mono_class_get_method_from_name(klass, "Ready", 0);
  gBench.prepare = mono_class_get_method_from_name(klass, "Prepare", 0);
  gBench.toggle = mono_class_get_method_from_name(klass, "Switch", 1);
  if (!gBench.ready || !gBench.prepare || !gBench.toggle) return false;
  for (int frame = 0; frame < 120 && Call(gBench.ready) != 1; ++frame) PlayerStep();
  if (Call(gBench.ready) != 1 || Call(gBench.prepare) <= 0) return false;
  // Past the set-up of the added scripts and the intro's re-rolls.
  for (int frame = 0; frame < 30; ++frame) PlayerStep();
  started = 1;
  return true;
}

void BM_Frame(benchmark::State& state, bool scripts) {
  if (!StartBoard()) {
    state.SkipWithError("the game tests' board could not start");
    return;
  }
  state.counters["scripts"] = Switch(scripts);
  for (auto _ : state) PlayerStep();
  Switch(true);
}

void BM_FrameWithScripts(benchmark::State& state) { BM_Frame(state, true); }
BENCHMARK(BM_FrameWithScripts)->Unit(benchmark::kMicrosecond);

void BM_FrameWithoutScripts(benchmark::State& state) { BM_Frame(state, false); }
BENCHMARK(BM_FrameWithoutScripts)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarksWithRatio(argc, argv, [](const TimeKeepingReporter& reporter) {
    double with = 0, without = 0;
    if (!reporter.Time("BM_FrameWithScripts", with) || !reporter.Time("BM_FrameWithoutScripts", without)) return;
    std::printf("a frame of play: %.1f us with the game's scripts beside %.1f us with them off"
                " (ratio %.2f; the scripts' share %.1f us)\n",
                with, without, without > 0 ? with / without : 0.0, with - without);
  });
}
