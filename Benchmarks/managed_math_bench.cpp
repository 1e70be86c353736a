// 1M Vector3 operations (add, dot product, normalise) in managed code against
// the same loop over the engine's Vector3f, in the same run; the counter
// "managed/native" is the ratio of the two times.
#include <benchmark/benchmark.h>

#include <chrono>

#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/EngineClassRegistration.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoRuntime.h"

namespace {

constexpr int kOperations = 1000000;

typedef float (*ManagedLoop)(int count, MonoObject** exception);

// The managed loop through its unmanaged thunk; null when something is missing.
ManagedLoop GetManagedLoop() {
  static ManagedLoop loop = nullptr;
  if (loop) return loop;
  InitializeEngineClasses();
  if (!IsMonoRuntimeRunning() && !InitializeMonoRuntime({KORVO_MANAGED_DIR}, KORVO_MANAGED_DIR)) return nullptr;
  MonoAssembly* assembly = mono_domain_assembly_open(mono_domain_get(), KORVO_MANAGED_DIR "/KorvoApiTests.dll");
  MonoClass* klass = assembly ? mono_class_from_name(mono_assembly_get_image(assembly), "KorvoApiTests", "BenchLoops")
                              : nullptr;
  MonoMethod* method = klass ? mono_class_get_method_from_name(klass, "AddDotNormalise", 1) : nullptr;
  if (method) loop = reinterpret_cast<ManagedLoop>(mono_method_get_unmanaged_thunk(method));
  return loop;
}

// The managed UnitVector: zero at a length of at most 1e-5.
Vector3f UnitVector(const Vector3f& v) {
  const float m = Magnitude(v);
  return m > 0.00001f ? v / m : Vector3f::zero;
}

float NativeLoop(int count) {
  Vector3f v(0.5f, 0.25f, 0.125f);
  const Vector3f step(0.001f, -0.002f, 0.003f);
  float sum = 0;
  for (int i = 0; i < count; ++i) {
    v = v + step;
    sum += Dot(v, step);
    v = UnitVector(v);
  }
  return sum + v.x;
}

void BM_ManagedVector3AgainstNative(benchmark::State& state) {
  ManagedLoop managed = GetManagedLoop();
  if (!managed) {
    state.SkipWithError("the managed loop could not be found");
    return;
  }
  double managedSeconds = 0;
  double nativeSeconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    MonoObject* exception = nullptr;
    benchmark::DoNotOptimize(managed(kOperations, &exception));
    const auto middle = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(NativeLoop(kOperations));
    const auto end = std::chrono::steady_clock::now();
    managedSeconds += std::chrono::duration<double>(middle - start).count();
    nativeSeconds += std::chrono::duration<double>(end - middle).count();
  }
  const double runs = double(state.iterations());
  state.counters["managed_ms"] = managedSeconds / runs * 1e3;
  state.counters["native_ms"] = nativeSeconds / runs * 1e3;
  state.counters["managed/native"] = nativeSeconds > 0 ? managedSeconds / nativeSeconds : 0;
}

BENCHMARK(BM_ManagedVector3AgainstNative)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (IsMonoRuntimeRunning()) CleanupMonoRuntime();
  return 0;
}
