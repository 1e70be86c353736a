// The update pass over 10000 script behaviours against calling the same
// managed method 10000 times through its unmanaged thunk, in the same run:
// the pass's own cost (list walk, activity test, start check, exception
// check) is the ratio's excess over 1 (goal: at most 1.5).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "Benchmarks/TestScriptsRuntime.h"
#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Misc/EngineClassRegistration.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Utilities/File.h"

namespace {

constexpr int kBehaviours = 10000;

struct ScriptScene {
  std::vector<MonoBehaviour*> behaviours;
  MonoScript::CompiledEntry update = nullptr;
};

// The engine classes, the runtime, the two assemblies and 10000 game objects
// each running the Counter script; null when something is missing.
ScriptScene* MakeScene() {
  static ScriptScene scene;
  if (!scene.behaviours.empty()) return &scene;
  MonoManager* manager = StartTestScriptsRuntime("/tmp/script_update_bench");
  if (!manager) return nullptr;
  MonoClass* counter = manager->FindClassInImages("KorvoTests", "Counter");
  MonoScript* script = counter ? MakeScriptAssetForClass(counter) : nullptr;
  if (!script) return nullptr;
  scene.update = script->GetEntries()[MonoScript::kUpdate];
  for (int i = 0; i < kBehaviours; ++i) {
    Korvo::GameObject* gameObject = CreateGameObjectWithComponents("Counter", "Transform", nullptr);
    scene.behaviours.push_back(
        static_cast<MonoBehaviour*>(AddComponent(*gameObject, ClassID(MonoBehaviour), script)));
  }
  GetBehaviourManager()->Update();  // runs the start calls once
  return &scene;
}

void BM_UpdatePassAgainstThunkCalls(benchmark::State& state) {
  ScriptScene* scene = MakeScene();
  if (!scene || !scene->update) {
    state.SkipWithError("the script scene could not be made");
    return;
  }
  std::vector<MonoObject*> instances;
  for (MonoBehaviour* behaviour : scene->behaviours) instances.push_back(behaviour->GetInstance());
  double passSeconds = 0;
  double thunkSeconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    GetBehaviourManager()->Update();
    const auto middle = std::chrono::steady_clock::now();
    for (MonoObject* instance : instances) {
      MonoObject* exception = nullptr;
      scene->update(instance, &exception);
      benchmark::DoNotOptimize(exception);
    }
    const auto end = std::chrono::steady_clock::now();
    passSeconds += std::chrono::duration<double>(middle - start).count();
    thunkSeconds += std::chrono::duration<double>(end - middle).count();
  }
  const double iterations = double(state.iterations());
  state.counters["pass_ns_per_behaviour"] = passSeconds / iterations / kBehaviours * 1e9;
  state.counters["thunk_ns_per_call"] = thunkSeconds / iterations / kBehaviours * 1e9;
  state.counters["ratio"] = passSeconds / thunkSeconds;
}
BENCHMARK(BM_UpdatePassAgainstThunkCalls)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
