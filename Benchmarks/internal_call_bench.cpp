// One internal call, the read of a transform's local position from a
// script, against the same loop reading a property of the same shape whose
// getter makes an empty managed call instead, in the same run: the ratio is
// what crossing into the engine costs beside a managed call.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "Benchmarks/SameRunRatio.h"
#include "Benchmarks/TestScriptsRuntime.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace {

constexpr int kReads = 100000;
const char* const kInternalName = "BM_InternalCallLocalPosition100k";
const char* const kManagedName = "BM_EmptyManagedCall100k";

typedef float (*ManagedLoop)(MonoObject* target, int count, MonoObject** exception);

struct Scene {
  MonoObject* transform = nullptr;
  MonoObject* shape = nullptr;
  ManagedLoop internalLoop = nullptr;
  ManagedLoop managedLoop = nullptr;
};

// The runtime, the two loops' thunks, a transform's wrapper and an instance
// of the same-shaped managed class; null fields when something is missing.
Scene& GetScene() {
  static Scene scene;
  if (scene.internalLoop) return scene;
  MonoManager* manager = StartTestScriptsRuntime("/tmp/internal_call_bench");
  MonoClass* bench = manager ? manager->FindClassInImages("KorvoTests", "InternalCallBench") : nullptr;
  MonoClass* shapeClass = manager ? manager->FindClassInImages("KorvoTests", "EmptyPositionShape") : nullptr;
  MonoMethod* internalMethod = bench ? mono_class_get_method_from_name(bench, "ReadLocalPosition", 2) : nullptr;
  MonoMethod* managedMethod = bench ? mono_class_get_method_from_name(bench, "ReadEmptyShape", 2) : nullptr;
  if (!internalMethod || !managedMethod || !shapeClass) return scene;
  Korvo::GameObject* gameObject = CreateGameObjectWithComponents("Read", "Transform", nullptr);
  Transform* transform = gameObject->QueryComponent<Transform>();
  transform->SetLocalPosition(Vector3f(1, 2, 3));
  scene.transform = ObjectToScriptingObject(transform);
  scene.shape = mono_object_new(mono_domain_get(), shapeClass);
  mono_runtime_object_init(scene.shape);
  // Strong handles keep the objects where the thunks' arguments point.
  mono_gchandle_new(scene.transform, true);
  mono_gchandle_new(scene.shape, true);
  scene.internalLoop = reinterpret_cast<ManagedLoop>(mono_method_get_unmanaged_thunk(internalMethod));
  scene.managedLoop = reinterpret_cast<ManagedLoop>(mono_method_get_unmanaged_thunk(managedMethod));
  return scene;
}

void RunLoop(benchmark::State& state, ManagedLoop loop, MonoObject* target) {
  if (!loop || !target) {
    state.SkipWithError("the script loops could not be found");
    return;
  }
  for (auto _ : state) {
    MonoObject* exception = nullptr;
    benchmark::DoNotOptimize(loop(target, kReads, &exception));
    if (exception) {
      state.SkipWithError("the script loop raised");
      return;
    }
  }
}

void BM_InternalCallLocalPosition100k(benchmark::State& state) {
  Scene& scene = GetScene();
  RunLoop(state, scene.internalLoop, scene.transform);
}
BENCHMARK(BM_InternalCallLocalPosition100k)->Unit(benchmark::kMillisecond);

void BM_EmptyManagedCall100k(benchmark::State& state) {
  Scene& scene = GetScene();
  RunLoop(state, scene.managedLoop, scene.shape);
}
BENCHMARK(BM_EmptyManagedCall100k)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarksWithRatio(argc, argv, [](const TimeKeepingReporter& times) {
    double internal = 0, managed = 0;
    if (!times.Time(kInternalName, internal) || !times.Time(kManagedName, managed) || managed <= 0.0) return;
    std::printf("internal call / empty managed call, %d local position reads: %.2fx (%.3f ms against %.3f ms)\n",
                kReads, internal / managed, internal, managed);
  });
}
