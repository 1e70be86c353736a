// State 10 of the cube's turn machine (the re-examination after a refill)
// in its worst case, every tile of the cube in the recolour group, against
// its bare walks: one match test per tile (96) on a board where nothing
// matches, in the same run. The board is the game tests' scene, played by
// the player headless; the benchmark calls the tests' BoardBench between
// frames. A board of one colour (every test finds two rings) is timed too,
// beside its own bare walks.
// Goal: the worst case below 1 ms.
#include <benchmark/benchmark.h>

#include <chrono>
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

double Seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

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

// The tests' BoardBench methods.
struct Bench {
  MonoMethod* ready = nullptr;
  MonoMethod* prepare = nullptr;
  MonoMethod* reexamine = nullptr;
  MonoMethod* bareWalks = nullptr;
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

void Prepare(bool oneColour) {
  mono_bool flag = oneColour;
  void* args[] = {&flag};
  Call(gBench.prepare, args);
}

// The player started once on the game tests' bundle (its test runner told
// to run nothing) and stepped until the cube is built.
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
      klass = mono_class_from_name(image, "KorvoEngineTests", "BoardBench");
  if (!klass) return false;
  gBench.ready = mono_class_get_method_from_name(klass, "Ready", 0);
  gBench.prepare = mono_class_get_method_from_name(klass, "Prepare", 1);
  gBench.reexamine = mono_class_get_method_from_name(klass, "Reexamine", 0);
  gBench.bareWalks = mono_class_get_method_from_name(klass, "BareWalks", 0);
  if (!gBench.ready || !gBench.prepare || !gBench.reexamine || !gBench.bareWalks) return false;
  for (int frame = 0; frame < 120 && Call(gBench.ready) != 1; ++frame) PlayerStep();
  // The intro's re-rolls run once the set-up is 0.3 s old: past them.
  for (int frame = 0; frame < 30; ++frame) PlayerStep();
  started = Call(gBench.ready) == 1 ? 1 : 0;
  return started == 1;
}

void BM_ReexamineEveryTile(benchmark::State& state, bool oneColour) {
  if (!StartBoard()) {
    state.SkipWithError("the game tests' board could not start");
    return;
  }
  int groups = 0;
  for (auto _ : state) {
    Prepare(oneColour);
    const double start = Seconds();
    groups = Call(gBench.reexamine);
    state.SetIterationTime(Seconds() - start);
  }
  state.counters["groups"] = groups;
}

void BM_ReexamineEveryTileClean(benchmark::State& state) { BM_ReexamineEveryTile(state, false); }
BENCHMARK(BM_ReexamineEveryTileClean)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ReexamineEveryTileOneColour(benchmark::State& state) { BM_ReexamineEveryTile(state, true); }
BENCHMARK(BM_ReexamineEveryTileOneColour)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_BareWalks(benchmark::State& state, bool oneColour) {
  if (!StartBoard()) {
    state.SkipWithError("the game tests' board could not start");
    return;
  }
  Prepare(oneColour);
  int found = 0;
  for (auto _ : state) found = Call(gBench.bareWalks);
  state.counters["matches"] = found;
}

void BM_BareWalksClean(benchmark::State& state) { BM_BareWalks(state, false); }
BENCHMARK(BM_BareWalksClean)->Unit(benchmark::kMicrosecond);

void BM_BareWalksOneColour(benchmark::State& state) { BM_BareWalks(state, true); }
BENCHMARK(BM_BareWalksOneColour)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarksWithRatio(argc, argv, [](const TimeKeepingReporter& reporter) {
    double clean = 0, oneColour = 0, bare = 0, bareOneColour = 0;
    if (!reporter.Time("BM_ReexamineEveryTileClean/manual_time", clean) ||
        !reporter.Time("BM_ReexamineEveryTileOneColour/manual_time", oneColour) ||
        !reporter.Time("BM_BareWalksClean", bare) || !reporter.Time("BM_BareWalksOneColour", bareOneColour))
      return;
    // The reporter's times are in the benchmarks' unit, microseconds.
    std::printf("state 10 with every tile in the recolour group: %.1f us beside its 96 bare walks %.1f us"
                " (ratio %.2f; goal below 1000 us); on a one-colour board %.1f us beside its bare walks %.1f us"
                " (ratio %.2f)\n",
                clean, bare, bare > 0 ? clean / bare : 0.0, oneColour, bareOneColour,
                bareOneColour > 0 ? oneColour / bareOneColour : 0.0);
  });
}
