// One frame of the sample scene (the bundle `make run` plays: a textured
// platform, a turning cube, a sphere and a capsule under a directional light
// in fog, and a script's overlay) through the player loop, headless. The
// figures are the whole frame, with the driver's work finished (the
// shell's headless present waits for the rasteriser, as the player's does),
// and the engine's own share of it: the frame's wall time less the time
// spent inside GL's draw calls (the device's draw timers) and less the
// present. Both are printed from the same run beside the 16.7 ms budget of
// 60 frames per second (goal for the engine's share: below 4 ms).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "Benchmarks/BenchmarkPlayerShell.h"
#include "Benchmarks/SameRunRatio.h"
#include "Platform/Shell/GLES.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerState.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Utilities/LogAssert.h"

namespace {

double Seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The benchmarks' headless phone screen, counting its presents (the
// device's statistics keep how long each took) and reading the centre
// pixel of a frame on demand.
class FrameShellHost : public BenchmarkShellHost {
 public:
  void PresentMainSurface() override {
    if (readCentre) glReadPixels(160, 240, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, centre);
    if (PresentColour()) ++presents;
  }
  int presents = 0;
  bool readCentre = false;
  unsigned char centre[4] = {0, 0, 0, 0};
};

FrameShellHost gShell;

// The player started once on the sample bundle, as korvo-player starts it;
// false when a step failed. The engine's reports (the start-up lines, the
// sample's line a frame) are formatted as ever but kept off the table.
bool StartSamplePlayer() {
  static int started = -1;
  if (started >= 0) return started == 1;
  started = 0;
  bool ok = StartBenchmarkPlayer(KORVO_DEMO_BUNDLE, gShell);
  if (ok) {
    // The frame must show the scene: the cube at the centre of the picture
    // is not the camera's background. (A frame is presented as the next
    // one starts.)
    PlayerStep();
    gShell.readCentre = true;
    PlayerStep();
    gShell.readCentre = false;
    const unsigned char* c = gShell.centre;
    ok = !(c[0] == 49 && c[1] == 77 && c[2] == 123) && (c[0] | c[1] | c[2]) != 0;
    if (!ok) std::printf("the sample frame shows no scene (%d, %d, %d)\n", c[0], c[1], c[2]);
    // Start-up's deferred calls and the first uploads are not a steady frame.
    for (int i = 0; i < 10; ++i) PlayerStep();
  }
  started = ok ? 1 : 0;
  return ok;
}

// Runs one frame; whole: its wall time, which holds the present of the
// frame before (the driver finishing it); engine: that less the time inside
// GL's draw calls and the present.
void Frame(double& whole, double& engine, int& drawCalls) {
  gShell.presents = 0;
  const double start = Seconds();
  PlayerStep();
  whole = Seconds() - start;
  const GfxDeviceStats& stats = GetGfxDevice().GetFrameStats();
  engine = whole - double(stats.GetDraw().drawTicks) * 1e-9 - stats.GetPresentSeconds();
  drawCalls = stats.GetDraw().calls;
}

// Times each frame of the sample scene by the engine's own share of it or
// by the whole frame.
void RunSampleFrames(benchmark::State& state, bool engineOnly) {
  if (!StartSamplePlayer()) {
    state.SkipWithError("the sample bundle could not start");
    return;
  }
  int calls = 0;
  for (auto _ : state) {
    double whole = 0, engine = 0;
    Frame(whole, engine, calls);
    state.SetIterationTime(engineOnly ? engine : whole);
  }
  state.counters["draw_calls"] = calls;
  state.counters["presents"] = gShell.presents;
  state.counters["present_ms"] = GetGfxDevice().GetFrameStats().GetPresentSeconds() * 1e3;
}

void BM_SampleFrameEngine(benchmark::State& state) { RunSampleFrames(state, true); }
BENCHMARK(BM_SampleFrameEngine)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_SampleFrameWhole(benchmark::State& state) { RunSampleFrames(state, false); }
BENCHMARK(BM_SampleFrameWhole)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarksWithRatio(argc, argv, [](const TimeKeepingReporter& reporter) {
    double engine = 0, whole = 0;
    if (!reporter.Time("BM_SampleFrameEngine/min_time:1.000/manual_time", engine) ||
        !reporter.Time("BM_SampleFrameWhole/min_time:1.000/manual_time", whole))
      return;
    // The reporter's times are in the benchmarks' unit, milliseconds.
    const double budget = 1000.0 / 60;
    std::printf("sample frame, whole (driver's work finished): %.3f ms per frame beside the %.1f ms budget"
                " (%.1f%% of it); the engine's own work: %.3f ms (%.1f%% of the budget, goal below 4 ms;"
                " engine share of the frame %.2f)\n",
                whole, budget, 100 * whole / budget, engine, 100 * engine / budget, whole > 0 ? engine / whole : 0.0);
  });
}
