// Script fields and coroutines against their references, in the same run:
// - reading 10000 behaviours of 20 stored fields each, against reading the
//   same bytes into a native record of the same layout with the same
//   backend (the ratio is the field walk's cost over the plain read);
// - one delayed-call pass that resumes 10000 coroutines yielding null,
//   against 10000 Update calls through the script's compiled entry (the
//   ratio is a resume's cost in Update calls).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "Benchmarks/TestScriptsRuntime.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/DelayedCallManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/EngineClassRegistration.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/File.h"

namespace {

constexpr int kCount = 10000;

// Starts the scripts runtime once and keeps it in a static. If the start fails, the static stays
// null and a later call tries again. It also registers the time and delayed-call managers that the
// coroutine benchmark later reads back through the context.
MonoManager* StartScripts() {
  static MonoManager* manager = nullptr;
  if (manager) return manager;
  manager = StartTestScriptsRuntime("/tmp/script_fields_bench");
  if (!manager) return nullptr;
  TimeManager* time = static_cast<TimeManager*>(Object::CreateInstance(ClassID(TimeManager)));
  DelayedCallManager* calls = static_cast<DelayedCallManager*>(Object::CreateInstance(ClassID(DelayedCallManager)));
  SetManagerPtrInContext(ManagerContext::kTimeManager, time);
  SetManagerPtrInContext(ManagerContext::kDelayedCallManager, calls);
  time->ResetTime();
  return manager;
}

// Returns null when the runtime or the named class is missing; both benchmarks skip on that null.
MonoScript* Script(const char* className) {
  MonoManager* manager = StartScripts();
  MonoClass* klass = manager ? manager->FindClassInImages("KorvoTests", className) : nullptr;
  return klass ? MakeScriptAssetForClass(klass) : nullptr;
}

// The stored layout of a TwentyFields behaviour, as a native record.
struct NativeTwenty {
  // The reading is positional. The field order and the Align calls in Transfer must match the
  // bytes WriteObjectToVector produced, or every later field reads shifted data.
  PPtr<Object> gameObject;
  uint8_t enabled = 0;
  PPtr<Object> script;
  std::string name;
  int32_t a[5] = {};
  float b[5] = {};
  Vector3f c[5];
  uint8_t d[5] = {};

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    transfer.Transfer(gameObject, "m_GameObject");
    transfer.Transfer(enabled, "m_Enabled");
    transfer.Align();
    transfer.Transfer(script, "m_Script");
    transfer.Transfer(name, "m_Name");
    for (int32_t& value : a) transfer.Transfer(value, "a");
    for (float& value : b) transfer.Transfer(value, "b");
    for (Vector3f& value : c) transfer.Transfer(value, "c");
    for (uint8_t& value : d) {
      transfer.Transfer(value, "d");
      transfer.Align();
    }
  }
};

void BM_ReadScriptFieldsAgainstNativeRead(benchmark::State& state) {
  MonoScript* script = Script("TwentyFields");
  if (!script) {
    state.SkipWithError("the scripts could not be loaded");
    return;
  }
  std::vector<MonoBehaviour*> behaviours;
  for (int i = 0; i < kCount; ++i) {
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(Object::CreateInstance(ClassID(MonoBehaviour)));
    behaviour->SetScript(PPtr<MonoScript>(script));
    behaviours.push_back(behaviour);
  }
  std::vector<uint8_t> bytes;
  // One behaviour is written once, and every read in both loops decodes these same bytes.
  WriteObjectToVector(*behaviours[0], &bytes);
  MemoryCacher cache(bytes, bytes.size());
  NativeTwenty native;
  double scriptSeconds = 0;
  double nativeSeconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (MonoBehaviour* behaviour : behaviours) {
      // A new transfer is made per object, each reading the whole cache from offset 0, so the
      // script loop and the native loop read identical input.
      BinaryReadTransfer transfer;
      transfer.SetCache(cache, 0, bytes.size());
      behaviour->TransferRead(transfer);
      transfer.EndReading();
    }
    const auto middle = std::chrono::steady_clock::now();
    for (int i = 0; i < kCount; ++i) {
      BinaryReadTransfer transfer;
      transfer.SetCache(cache, 0, bytes.size());
      native.Transfer(transfer);
      transfer.EndReading();
      // Keeps the native reads from being dropped, since native is not used afterwards.
      benchmark::DoNotOptimize(native);
    }
    const auto end = std::chrono::steady_clock::now();
    // The two halves are timed separately with steady_clock because the framework's own time
    // covers both loops together.
    scriptSeconds += std::chrono::duration<double>(middle - start).count();
    nativeSeconds += std::chrono::duration<double>(end - middle).count();
  }
  const double iterations = double(state.iterations());
  // For example, 0.02 s of script time over 1 iteration gives 0.02 / 1 / 10000 * 1e9 = 2000 ns per
  // object.
  state.counters["script_ns_per_object"] = scriptSeconds / iterations / kCount * 1e9;
  state.counters["native_ns_per_object"] = nativeSeconds / iterations / kCount * 1e9;
  // A value above 1 means the script field walk costs that many times the native read of the same
  // bytes.
  state.counters["ratio"] = scriptSeconds / nativeSeconds;
  for (MonoBehaviour* behaviour : behaviours) DestroySingleObject(behaviour);
}
BENCHMARK(BM_ReadScriptFieldsAgainstNativeRead)->Unit(benchmark::kMillisecond);

void BM_CoroutineResumeAgainstUpdateCall(benchmark::State& state) {
  MonoScript* yielder = Script("NullYielder");
  MonoScript* counter = Script("Counter");
  // The Update entry must exist, because the timed loop calls it directly.
  if (!yielder || !counter || !counter->GetEntries()[MonoScript::kUpdate]) {
    state.SkipWithError("the scripts could not be loaded");
    return;
  }
  Korvo::GameObject* gameObject = CreateGameObjectWithComponents("Yielder", "Transform", nullptr);
  MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(AddComponent(*gameObject, ClassID(MonoBehaviour), yielder));
  Korvo::GameObject* counted = CreateGameObjectWithComponents("Counter", "Transform", nullptr);
  MonoBehaviour* update = static_cast<MonoBehaviour*>(AddComponent(*counted, ClassID(MonoBehaviour), counter));
  MonoMethod* start = behaviour->FindMethod("StartYielding");
  int count = kCount;
  void* arguments[1] = {&count};
  MonoObject* exception = nullptr;
  // Passes kCount as the single int argument of StartYielding. Any exception it raises is not
  // checked.
  mono_runtime_invoke(start, behaviour->GetInstance(), arguments, &exception);
  TimeManager* time = GetTimeManager();
  DelayedCallManager* calls = GetDelayedCallManager();
  const MonoScript::CompiledEntry entry = counter->GetEntries()[MonoScript::kUpdate];
  MonoObject* instance = update->GetInstance();
  double resumeSeconds = 0;
  double updateSeconds = 0;
  for (auto _ : state) {
    // Time advances by one nominal step before each pass, outside the span recorded as resume
    // time.
    time->RequestNominalStep();
    time->Update();
    const auto begin = std::chrono::steady_clock::now();
    // Only this call falls inside the resume span. It runs every delayed call due on this frame.
    calls->Update(DelayedCallManager::kRunDynamicFrameRate);
    const auto middle = std::chrono::steady_clock::now();
    for (int i = 0; i < kCount; ++i) {
      // Calls the compiled Update entry directly on the Counter instance, with the exception slot
      // reused from the start call.
      entry(instance, &exception);
      benchmark::DoNotOptimize(exception);
    }
    const auto end = std::chrono::steady_clock::now();
    resumeSeconds += std::chrono::duration<double>(middle - begin).count();
    updateSeconds += std::chrono::duration<double>(end - middle).count();
  }
  const double iterations = double(state.iterations());
  // This assumes kCount resumes per pass. The coroutines counter below reports how many are still
  // active after the last pass.
  state.counters["resume_ns"] = resumeSeconds / iterations / kCount * 1e9;
  state.counters["update_call_ns"] = updateSeconds / iterations / kCount * 1e9;
  state.counters["ratio"] = resumeSeconds / updateSeconds;
  // A count well below kCount would mean the coroutines finished, and the per-resume figure above
  // would then be off.
  state.counters["coroutines"] = double(behaviour->GetActiveCoroutineCount());
}
BENCHMARK(BM_CoroutineResumeAgainstUpdateCall)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
