// Cloning cost: a 100-object prefab (50 game objects with their transforms,
// a root with 7 children of 6 children each) cloned 1000 times, against
// memcpy of the same serialized bytes (object by object) 1000 times in the
// same run. The ratio of the two is printed after the table.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Benchmarks/SameRunRatio.h"
#include "Runtime/BaseClasses/BaseClassesRegistration.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/CloneObject.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Threads/Thread.h"

namespace {

// Each timed iteration clones the prefab this many times, and the memcpy side copies the prefab's
// bytes the same number of times, so the two times compare like for like.
constexpr int kClones = 1000;
// One root, 7 children and 7 x 6 = 42 grandchildren make 50 game objects, each with a Transform,
// hence the 100 objects.
constexpr int kChildren = 7;
constexpr int kGrandchildren = 6;
// These strings must equal the registered function names, because main looks the times up by name.
const char* const kCloneName = "BM_Clone100ObjectPrefab1000Times";
const char* const kMemcpyName = "BM_Memcpy100ObjectPrefabBytes1000Times";

// The static flag keeps class registration to a single run per process.
void InitializeSceneClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  Thread::SetMainThread();
  Object::SetMaxClassID(kPlayerMaxClassID);
  RegisterBaseClasses();
  CompleteClassRegistration();
}

// A null parent makes a root; otherwise the new Transform is attached under the parent's
// Transform.
Korvo::GameObject* NewNode(Korvo::GameObject* parent, float x) {
  Korvo::GameObject* gameObject = CreateGameObjectWithComponents("node", "Transform", nullptr);
  Transform* transform = gameObject->QueryComponent<Transform>();
  transform->SetLocalPosition(Vector3f(x, 1.0f, 0.0f));
  if (parent) transform->SetParent(parent->QueryComponent<Transform>(), 0);
  return gameObject;
}

// Built lazily on first use and kept for the whole process, so building the hierarchy is never
// inside a timed loop.
Korvo::GameObject& Prefab() {
  static Korvo::GameObject* root = [] {
    InitializeSceneClasses();
    Korvo::GameObject* r = NewNode(nullptr, 0.0f);
    for (int i = 0; i < kChildren; ++i) {
      Korvo::GameObject* child = NewNode(r, float(i));
      for (int j = 0; j < kGrandchildren; ++j) NewNode(child, float(j));
    }
    return r;
  }();
  return *root;
}

// The serialized bytes of every object of the prefab.
const std::vector<std::vector<uint8_t>>& PrefabBytes() {
  // Serializes every object found under the root's Transform, one byte vector per object; the
  // vector's size is the object count used in the counter and the printout.
  static const std::vector<std::vector<uint8_t>> bytes = [] {
    std::vector<Object*> objects;
    CollectHierarchyObjects(*Prefab().QueryComponent<Transform>(), objects);
    std::vector<std::vector<uint8_t>> all(objects.size());
    for (size_t i = 0; i < objects.size(); ++i) WriteObjectToVector(*objects[i], &all[i]);
    return all;
  }();
  return bytes;
}

void BM_Clone100ObjectPrefab1000Times(benchmark::State& state) {
  Korvo::GameObject& prefab = Prefab();
  std::vector<Object*> copies;
  // Reserving up front keeps reallocation of the list out of the timed cloning.
  copies.reserve(kClones);
  for (auto _ : state) {
    for (int i = 0; i < kClones; ++i) copies.push_back(CloneObject(prefab));
    // Destroying the copies is untimed, so only cloning is measured, and each iteration starts
    // from the prefab alone.
    state.PauseTiming();
    for (Object* copy : copies) DestroyObjectImmediate(copy);
    copies.clear();
    state.ResumeTiming();
  }
  // kIsRate turns the total clones times objects into objects per second.
  state.counters["objects"] = benchmark::Counter(double(state.iterations()) * kClones * PrefabBytes().size(),
                                                 benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Clone100ObjectPrefab1000Times)->Unit(benchmark::kMillisecond);

void BM_Memcpy100ObjectPrefabBytes1000Times(benchmark::State& state) {
  const std::vector<std::vector<uint8_t>>& sources = PrefabBytes();
  std::vector<std::vector<uint8_t>> targets;
  size_t total = 0;
  for (const std::vector<uint8_t>& source : sources) {
    // Targets are sized once, outside the loop, to match each source.
    targets.emplace_back(source.size());
    total += source.size();
  }
  for (auto _ : state) {
    for (int i = 0; i < kClones; ++i) {
      for (size_t o = 0; o < sources.size(); ++o) std::memcpy(targets[o].data(), sources[o].data(), sources[o].size());
      // Stops the copies from being dropped as dead stores.
      benchmark::ClobberMemory();
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kClones * int64_t(total));
  state.counters["prefab_bytes"] = double(total);
}
BENCHMARK(BM_Memcpy100ObjectPrefabBytes1000Times)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarksWithRatio(argc, argv, [](const TimeKeepingReporter& times) {
    double clone = 0, copy = 0;
    // Prints nothing if either time is missing or the copy time is zero; e.g. 30 ms against 0.5 ms
    // prints 60.0x.
    if (!times.Time(kCloneName, clone) || !times.Time(kMemcpyName, copy) || copy <= 0.0) return;
    std::printf("clone / memcpy of the same bytes: %.1fx (%.3f ms against %.4f ms for %d clones of %zu objects)\n",
                clone / copy, clone, copy, kClones, PrefabBytes().size());
  });
}
