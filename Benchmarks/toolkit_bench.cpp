// The sprite toolkit's animation step with 500 running moves, each restarted
// once a frame with its own target (the popups' habit) and then stepped,
// against 500 plain transform position writes from C# over the same objects,
// in the same run; 100 frames an iteration.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "Benchmarks/SameRunRatio.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Misc/EngineClassRegistration.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Utilities/File.h"

namespace {

// kAnimations is passed once to the script's Setup as its count. kFrames is passed to each call of
// a frame loop.
constexpr int kAnimations = 500;
constexpr int kFrames = 100;
const char* const kAnimateName = "BM_ToolkitStep500Restarted";
const char* const kWriteName = "BM_PlainPositionWrites500";

// The shape of an unmanaged thunk for a static managed method taking one int: Mono's thunks add
// the exception out-parameter as the last argument.
typedef int (*FrameLoop)(int frames, MonoObject** exception);

struct Loops {
  FrameLoop animate = nullptr;
  FrameLoop write = nullptr;
};

// The runtime with the API, the plug-in assembly and the bench scripts, and
// the 500 objects; null loops when something is missing.
Loops& GetLoops() {
  static Loops loops;
  // tried makes set-up run at most once. After a failure, later calls return the same null loops
  // without retrying, so both benchmarks skip.
  static bool tried = false;
  if (tried) return loops;
  tried = true;
  InitializeEngineClasses();
  if (!InitializeMonoRuntime({KORVO_MANAGED_DIR}, KORVO_MANAGED_DIR)) return loops;
  const std::string base = "/tmp/toolkit_bench";
  CreateDirectoryRecursive(base + "/Managed");
  // These three assemblies are copied into the Managed folder under base. SetBaseFolder then
  // points the engine at that folder before the manager loads the assemblies.
  for (const char* file : {"KorvoEngine.dll", "Assembly-CSharp-firstpass.dll", "KorvoToolkitBench.dll"}) {
    std::string bytes;
    ReadStringFromFile(&bytes, std::string(KORVO_MANAGED_DIR) + "/" + file);
    WriteBytesToFile(bytes.data(), int(bytes.size()), base + "/Managed/" + file);
  }
  SetBaseFolder(base);
  MonoManager* manager = static_cast<MonoManager*>(Object::CreateInstance(ClassID(MonoManager)));
  manager->SetAssemblyNames({"KorvoEngine.dll", "KorvoEditor.dll", "Assembly-CSharp-firstpass.dll", "KorvoToolkitBench.dll"});
  manager->Reset();
  // Reset comes before PostLoad here, and only then is the class looked up in the loaded images.
  manager->PostLoad(0);
  MonoClass* klass = manager->FindClassInImages("KorvoBench", "ToolkitBench");
  // Each method is found by name with exactly one parameter. If any of the three is missing, the
  // loops stay null.
  MonoMethod* setup = klass ? mono_class_get_method_from_name(klass, "Setup", 1) : nullptr;
  MonoMethod* animate = klass ? mono_class_get_method_from_name(klass, "AnimateFrames", 1) : nullptr;
  MonoMethod* write = klass ? mono_class_get_method_from_name(klass, "WriteFrames", 1) : nullptr;
  if (!setup || !animate || !write) return loops;
  MonoObject* exception = nullptr;
  int count = kAnimations;
  // mono_runtime_invoke takes a pointer to each value-type argument, so count is passed by
  // address.
  void* args[] = {&count};
  mono_runtime_invoke(setup, nullptr, args, &exception);
  // If Setup raised, the 500 objects may not exist, so neither loop is exposed.
  if (exception) return loops;
  loops.animate = reinterpret_cast<FrameLoop>(mono_method_get_unmanaged_thunk(animate));
  loops.write = reinterpret_cast<FrameLoop>(mono_method_get_unmanaged_thunk(write));
  return loops;
}

void Run(benchmark::State& state, FrameLoop loop) {
  if (!loop) {
    state.SkipWithError("the bench scripts could not be loaded");
    return;
  }
  for (auto _ : state) {
    MonoObject* exception = nullptr;
    // One call runs all 100 frames. An exception stops the benchmark at the first iteration that
    // raised it.
    benchmark::DoNotOptimize(loop(kFrames, &exception));
    if (exception) {
      state.SkipWithError("the bench script raised");
      return;
    }
  }
}

// Both benchmarks share the one GetLoops result. Whichever runs first pays for the set-up, and it
// does so before its timed loop.
void BM_ToolkitStep500Restarted(benchmark::State& state) { Run(state, GetLoops().animate); }
BENCHMARK(BM_ToolkitStep500Restarted)->Unit(benchmark::kMillisecond);

void BM_PlainPositionWrites500(benchmark::State& state) { Run(state, GetLoops().write); }
BENCHMARK(BM_PlainPositionWrites500)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarksWithRatio(argc, argv, [](const TimeKeepingReporter& times) {
    double animate = 0, write = 0;
    // write <= 0 guards the division, and a missing time skips the line entirely.
    if (!times.Time(kAnimateName, animate) || !times.Time(kWriteName, write) || write <= 0.0) return;
    std::printf("toolkit step / plain writes, %d animations, %d frames: %.2fx (%.3f ms against %.3f ms)\n", kAnimations,
                kFrames, animate / write, animate, write);
  });
}
