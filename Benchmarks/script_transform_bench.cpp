// 100000 reads and writes of a transform's world position from a script,
// through the scripting API's internal calls, against the same loop calling
// the engine's Transform directly, in the same run. The transform has a
// parent, so both sides go through the hierarchy.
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

constexpr int kMoves = 100000;
const char* const kScriptName = "BM_ScriptTransformPosition100k";
const char* const kNativeName = "BM_NativeTransformPosition100k";

typedef float (*ManagedLoop)(MonoObject* transform, int count, MonoObject** exception);

struct Scene {
  Transform* transform = nullptr;
  MonoObject* wrapper = nullptr;
  ManagedLoop loop = nullptr;
};

// The runtime, the loop's thunk and a child transform under a rotated,
// scaled parent; null fields when something is missing.
Scene& GetScene() {
  static Scene scene;
  if (scene.loop) return scene;
  MonoManager* manager = StartTestScriptsRuntime("/tmp/script_transform_bench");
  MonoClass* klass = manager ? manager->FindClassInImages("KorvoTests", "TransformBench") : nullptr;
  MonoMethod* method = klass ? mono_class_get_method_from_name(klass, "MovePosition", 2) : nullptr;
  if (!method) return scene;
  Korvo::GameObject* parent = CreateGameObjectWithComponents("Parent", "Transform", nullptr);
  Korvo::GameObject* child = CreateGameObjectWithComponents("Child", "Transform", nullptr);
  Transform* parentTransform = parent->QueryComponent<Transform>();
  parentTransform->SetLocalPosition(Vector3f(1, 2, 3));
  parentTransform->SetLocalScale(Vector3f(2, 2, 2));
  scene.transform = child->QueryComponent<Transform>();
  scene.transform->SetParent(parentTransform, true);
  scene.wrapper = ObjectToScriptingObject(scene.transform);
  // A strong handle keeps the wrapper where the thunk's argument points.
  mono_gchandle_new(scene.wrapper, true);
  scene.loop = reinterpret_cast<ManagedLoop>(mono_method_get_unmanaged_thunk(method));
  return scene;
}

float NativeMovePosition(Transform& transform, int count) {
  for (int i = 0; i < count; ++i) {
    Vector3f p = transform.GetPosition();
    p.x += 0.001f;
    transform.SetPosition(p);
  }
  return transform.GetPosition().x;
}

void BM_ScriptTransformPosition100k(benchmark::State& state) {
  Scene& scene = GetScene();
  if (!scene.loop || !scene.wrapper) {
    state.SkipWithError("the script loop could not be found");
    return;
  }
  for (auto _ : state) {
    MonoObject* exception = nullptr;
    benchmark::DoNotOptimize(scene.loop(scene.wrapper, kMoves, &exception));
    if (exception) {
      state.SkipWithError("the script loop raised");
      return;
    }
  }
}
BENCHMARK(BM_ScriptTransformPosition100k)->Unit(benchmark::kMillisecond);

void BM_NativeTransformPosition100k(benchmark::State& state) {
  Scene& scene = GetScene();
  if (!scene.transform) {
    state.SkipWithError("the transform could not be made");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(NativeMovePosition(*scene.transform, kMoves));
}
BENCHMARK(BM_NativeTransformPosition100k)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarksWithRatio(argc, argv, [](const TimeKeepingReporter& times) {
    double script = 0, native = 0;
    if (!times.Time(kScriptName, script) || !times.Time(kNativeName, native) || native <= 0.0) return;
    std::printf("script / direct call, %d position reads and writes: %.2fx (%.3f ms against %.3f ms)\n", kMoves,
                script / native, script, native);
  });
}
