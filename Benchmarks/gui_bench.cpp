// A GUI frame of 10 laid-out scripts of 50 buttons each (5 queued events and
// the repaint: every script runs a layout pass and its event pass for each,
// 120 managed GUI passes) against as many calls of an empty managed method
// through the same invocation path, in the same run: the ratio is what the
// GUI's passes cost over the bare calls.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "Benchmarks/TestScriptsRuntime.h"
#include "PlatformDependent/iPhonePlayer/GUIEventHost.h"
#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/GUI/GUIManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"

namespace {

constexpr int kScripts = 10;
constexpr int kEvents = 5;
constexpr int kPassesPerFrame = kScripts * (kEvents + 1) * 2;

struct GUIScene {
  std::vector<MonoBehaviour*> behaviours;
  MonoMethod* empty = nullptr;
};

GUIScene* MakeScene() {
  static GUIScene scene;
  if (!scene.behaviours.empty()) return &scene;
  MonoManager* manager = StartTestScriptsRuntime("/tmp/gui_bench");
  if (!manager) return nullptr;
  MonoClass* buttons = manager->FindClassInImages("KorvoTests", "GUIButtons");
  MonoScript* script = buttons ? MakeScriptAssetForClass(buttons) : nullptr;
  if (!script) return nullptr;
  scene.empty = mono_class_get_method_from_name(buttons, "Empty", 0);
  CreateGUIManager();
  for (int i = 0; i < kScripts; ++i) {
    Korvo::GameObject* gameObject = CreateGameObjectWithComponents("Buttons", "Transform", nullptr);
    scene.behaviours.push_back(
        static_cast<MonoBehaviour*>(AddComponent(*gameObject, ClassID(MonoBehaviour), script)));
  }
  GetGUIManager()->Repaint();  // the start calls and the first layouts
  return &scene;
}

void Frame() {
  GUIManager& gui = *GetGUIManager();
  for (int i = 0; i < kEvents; ++i) {
    GUIInputEvent event;
    event.type = GUIInputEvent::kMouseMove;
    event.mousePositionX = 10.0f * i;
    event.mousePositionY = 20.0f;
    gui.QueueEvent(event);
  }
  gui.ProcessQueuedEvents();
  gui.Repaint();
}

void BM_GUIFrameAgainstEmptyCalls(benchmark::State& state) {
  GUIScene* scene = MakeScene();
  if (!scene || !scene->empty) {
    state.SkipWithError("the GUI scene could not be made");
    return;
  }
  std::vector<MonoObject*> instances;
  for (MonoBehaviour* behaviour : scene->behaviours) instances.push_back(behaviour->GetInstance());
  double frameSeconds = 0;
  double callSeconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    Frame();
    const auto middle = std::chrono::steady_clock::now();
    for (int pass = 0; pass < kPassesPerFrame; ++pass) {
      MonoObject* exception = nullptr;
      mono_runtime_invoke(scene->empty, instances[pass % kScripts], nullptr, &exception);
      benchmark::DoNotOptimize(exception);
    }
    const auto end = std::chrono::steady_clock::now();
    frameSeconds += std::chrono::duration<double>(middle - start).count();
    callSeconds += std::chrono::duration<double>(end - middle).count();
  }
  const double iterations = double(state.iterations());
  state.counters["frame_us"] = frameSeconds / iterations * 1e6;
  state.counters["empty_calls_us"] = callSeconds / iterations * 1e6;
  state.counters["ratio"] = frameSeconds / callSeconds;
}
BENCHMARK(BM_GUIFrameAgainstEmptyCalls)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
