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

double Seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

BenchmarkShellHost gShell;

// The tests' BoardBench methods.
struct Bench {
  MonoMethod* ready = nullptr;
  MonoMethod* prepare = nullptr;
  MonoMethod* reexamine = nullptr;
  MonoMethod* bareWalks = nullptr;
};
Bench gBench;

void Prepare(bool oneColour) {
  mono_bool flag = oneColour;
  void* args[] = {&flag};
  CallStaticForInt(gBench.prepare, args);
}

// The player started once on the game tests' bundle (its test runner told
// to run nothing) and stepped until the cube is built.
bool StartBoard() {
  static int started = -1;
  if (started >= 0) return started == 1;
  started = 0;
  setenv("KORVO_TEST_FILTER", "none of the tests: the benchmark drives the board", 1);
  if (!StartBenchmarkPlayer(KORVO_GAME_TEST_BUNDLE, gShell)) return false;
  MonoClass* klass = GameTestsClass("BoardBench");
  if (!klass) return false;
  gBench.ready = mono_class_get_method_from_name(klass, "Ready", 0);
  gBench.prepare = mono_class_get_method_from_name(klass, "Prepare", 1);
  gBench.reexamine = mono_class_get_method_from_name(klass, "Reexamine", 0);
  gBench.bareWalks = mono_class_get_method_from_name(klass, "BareWalks", 0);
  if (!gBench.ready || !gBench.prepare || !gBench.reexamine || !gBench.bareWalks) return false;
  for (int frame = 0; frame < 120 && CallStaticForInt(gBench.ready) != 1; ++frame) PlayerStep();
  // The intro's re-rolls run once the set-up is 0.3 s old: past them.
  for (int frame = 0; frame < 30; ++frame) PlayerStep();
  started = CallStaticForInt(gBench.ready) == 1 ? 1 : 0;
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
    groups = CallStaticForInt(gBench.reexamine);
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
  for (auto _ : state) found = CallStaticForInt(gBench.bareWalks);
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
