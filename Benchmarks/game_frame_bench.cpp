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

#include "Benchmarks/BenchmarkPlayerShell.h"
#include "Benchmarks/SameRunRatio.h"
#include "Platform/Shell/GLES.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerState.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Utilities/LogAssert.h"

namespace {

BenchmarkShellHost gShell;

// The tests' FrameBench methods.
struct Bench {
  MonoMethod* ready = nullptr;
  MonoMethod* prepare = nullptr;
  MonoMethod* toggle = nullptr;
};
Bench gBench;

int Switch(bool on) {
  mono_bool flag = on;
  void* args[] = {&flag};
  return CallStaticForInt(gBench.toggle, args);
}

// The player started once on the game tests' bundle (its test runner told
// to run nothing) and stepped until the cube is built and play runs.
bool StartBoard() {
  static int started = -1;
  if (started >= 0) return started == 1;
  started = 0;
  setenv("KORVO_TEST_FILTER", "none of the tests: the benchmark drives the board", 1);
  if (!StartBenchmarkPlayer(KORVO_GAME_TEST_BUNDLE, gShell)) return false;
  MonoClass* klass = GameTestsClass("FrameBench");
  if (!klass) return false;
  gBench.ready = mono_class_get_method_from_name(klass, "Ready", 0);
  gBench.prepare = mono_class_get_method_from_name(klass, "Prepare", 0);
  gBench.toggle = mono_class_get_method_from_name(klass, "Switch", 1);
  if (!gBench.ready || !gBench.prepare || !gBench.toggle) return false;
  for (int frame = 0; frame < 120 && CallStaticForInt(gBench.ready) != 1; ++frame) PlayerStep();
  if (CallStaticForInt(gBench.ready) != 1 || CallStaticForInt(gBench.prepare) <= 0) return false;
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
