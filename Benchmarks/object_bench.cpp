// The object model's hot paths against plain loops over the same data:
// component lookup by class id on game objects with five components, and
// message delivery to 10k game objects.
#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/BaseClasses/BaseClassesRegistration.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"

using Korvo::Component;
using Korvo::GameObject;

// Benchmark-only classes in the ids no engine class uses.
enum BenchClassID : int {
  // The ids are 182 to 186 and 195.
  CLASS_BenchComponentA = 182,
  CLASS_BenchComponentB = 183,
  CLASS_BenchComponentC = 184,
  CLASS_BenchComponentD = 185,
  CLASS_BenchReceiver = 186,
  CLASS_BenchAbstract = 195,
};

namespace {
// Every mask handled by OnTransformChanged is added here, so both the dispatched and the
// direct-call loops have a visible effect.
int gReceived = 0;
}

// Every benchmark component derives from this class, so a query by its id can match any of the
// five components on a game object.
class BenchAbstract : public Component {
  REGISTER_DERIVED_ABSTRACT_CLASS(BenchAbstract, Component)
 public:
  BenchAbstract(BaseAllocator* allocator, ObjectCreationMode mode) : Component(allocator, mode) {}
};

// The macro produces a concrete component class that has only the allocator-and-mode constructor.
#define KORVO_BENCH_COMPONENT(Name)                                                             \
  class Name : public BenchAbstract {                                                           \
    REGISTER_DERIVED_CLASS(Name, BenchAbstract)                                                 \
   public:                                                                                      \
    Name(BaseAllocator* allocator, ObjectCreationMode mode) : BenchAbstract(allocator, mode) {} \
  };
KORVO_BENCH_COMPONENT(BenchComponentA)
KORVO_BENCH_COMPONENT(BenchComponentB)
KORVO_BENCH_COMPONENT(BenchComponentC)
KORVO_BENCH_COMPONENT(BenchComponentD)

class BenchReceiver : public BenchAbstract {
  REGISTER_DERIVED_CLASS(BenchReceiver, BenchAbstract)
 public:
  BenchReceiver(BaseAllocator* allocator, ObjectCreationMode mode) : BenchAbstract(allocator, mode) {}
  // OnTransformChanged is registered as the handler for kTransformChanged. This class is the one
  // given IMPLEMENT_CLASS_HAS_INIT below.
  static void InitializeClass() { REGISTER_MESSAGE(BenchReceiver, kTransformChanged, OnTransformChanged); }
  static void CleanupClass() {}
  // noinline makes the direct-call reference pay for a real call, just as a dispatched message
  // does.
  __attribute__((noinline)) void OnTransformChanged(int mask) { gReceived += mask; }
};

IMPLEMENT_CLASS(BenchAbstract)
IMPLEMENT_CLASS(BenchComponentA)
IMPLEMENT_CLASS(BenchComponentB)
IMPLEMENT_CLASS(BenchComponentC)
IMPLEMENT_CLASS(BenchComponentD)
IMPLEMENT_CLASS_HAS_INIT(BenchReceiver)
DECLARE_REGISTER_CLASS(GameObject)
DECLARE_REGISTER_CLASS(Component)

namespace {

constexpr int kLookupGameObjects = 1000;
constexpr int kMessageGameObjects = 10000;

// The engine's start-up order for the classes the benchmark needs.
void InitializeRegistry() {
  // The static flag makes registration run once per process, even though every benchmark builds
  // its own Scene.
  static bool done = false;
  if (done) return;
  done = true;
  // The maximum class id is set first. Then each class is registered after its base (GameObject,
  // Component, BenchAbstract, then the leaves), and registration is completed last.
  Object::SetMaxClassID(kPlayerMaxClassID);
  RegisterClass_GameObject();
  RegisterClass_Component();
  RegisterClass_BenchAbstract();
  RegisterClass_BenchComponentA();
  RegisterClass_BenchComponentB();
  RegisterClass_BenchComponentC();
  RegisterClass_BenchComponentD();
  RegisterClass_BenchReceiver();
  CompleteClassRegistration();
}

// Game objects of five components (A, B, C, D, receiver) and the same data
// as plain arrays.
struct Scene {
  // Each entry mirrors one game object, holding the same five class ids and components in the same
  // order.
  struct PlainEntry {
    int classIDs[5];
    Component* components[5];
  };
  std::vector<GameObject*> gameObjects;
  std::vector<PlainEntry> plain;
  std::vector<BenchReceiver*> receivers;

  explicit Scene(int count) {
    InitializeRegistry();
    const int classes[5] = {ClassID(BenchComponentA), ClassID(BenchComponentB), ClassID(BenchComponentC),
                            ClassID(BenchComponentD), ClassID(BenchReceiver)};
    for (int i = 0; i < count; ++i) {
      GameObject* gameObject = static_cast<GameObject*>(Object::CreateInstance(ClassID(GameObject)));
      // The game object is reset before its components are added and activated only after all five
      // are attached.
      gameObject->Reset();
      PlainEntry entry;
      for (int c = 0; c < 5; ++c) {
        Component* component = static_cast<Component*>(Object::CreateInstance(classes[c]));
        gameObject->AddComponentInternal(component);
        entry.classIDs[c] = classes[c];
        entry.components[c] = component;
      }
      gameObject->Activate();
      gameObjects.push_back(gameObject);
      plain.push_back(entry);
      // Index 4 is the receiver because classes[4] is ClassID(BenchReceiver).
      receivers.push_back(static_cast<BenchReceiver*>(entry.components[4]));
    }
  }
  // This repeatedly detaches and destroys the component at index 0 until none remain, and only
  // then destroys the game object.
  ~Scene() {
    for (GameObject* gameObject : gameObjects) {
      while (gameObject->GetComponentCount() > 0) {
        Component* component = gameObject->GetComponentAtIndex(0);
        gameObject->RemoveComponentAtIndex(0);
        DestroySingleObject(component);
      }
      DestroySingleObject(gameObject);
    }
  }
};

// The last component by its exact class: five derived-from bit tests each.
void BM_QueryComponentByClassID(benchmark::State& state) {
  // The Scene is built and torn down outside the timed loop, so creating the 1000 game objects is
  // not measured.
  Scene scene(kLookupGameObjects);
  for (auto _ : state)
    for (GameObject* gameObject : scene.gameObjects)
      benchmark::DoNotOptimize(QueryComponentByClassID(*gameObject, ClassID(BenchReceiver)));
  state.SetItemsProcessed(state.iterations() * kLookupGameObjects);
}
BENCHMARK(BM_QueryComponentByClassID);

// The first component derived from an abstract base: one bit test.
void BM_QueryComponentByAbstractBase(benchmark::State& state) {
  Scene scene(kLookupGameObjects);
  for (auto _ : state)
    for (GameObject* gameObject : scene.gameObjects)
      benchmark::DoNotOptimize(QueryComponentByClassID(*gameObject, ClassID(BenchAbstract)));
  state.SetItemsProcessed(state.iterations() * kLookupGameObjects);
}
BENCHMARK(BM_QueryComponentByAbstractBase);

// Reference: an exact class-id compare over the same five entries.
void BM_PlainLookupLoop(benchmark::State& state) {
  Scene scene(kLookupGameObjects);
  for (auto _ : state) {
    for (const Scene::PlainEntry& entry : scene.plain) {
      Component* found = nullptr;
      // The receiver sits at index 4, so every entry takes five compares before it is found.
      for (int c = 0; c < 5 && !found; ++c)
        if (entry.classIDs[c] == ClassID(BenchReceiver)) found = entry.components[c];
      benchmark::DoNotOptimize(found);
    }
  }
  state.SetItemsProcessed(state.iterations() * kLookupGameObjects);
}
BENCHMARK(BM_PlainLookupLoop);

// One receiver among five components per game object.
void BM_SendMessageAny(benchmark::State& state) {
  Scene scene(kMessageGameObjects);
  // Each delivery carries mask 1, so gReceived grows by one per game object on every iteration.
  MessageData data;
  data.SetData(1);
  for (auto _ : state)
    for (GameObject* gameObject : scene.gameObjects) gameObject->SendMessageAny(kTransformChanged, data);
  benchmark::DoNotOptimize(gReceived);
  state.SetItemsProcessed(state.iterations() * kMessageGameObjects);
}
BENCHMARK(BM_SendMessageAny);

// Reference: calling the receivers' method directly.
void BM_PlainMessageLoop(benchmark::State& state) {
  Scene scene(kMessageGameObjects);
  for (auto _ : state)
    for (BenchReceiver* receiver : scene.receivers) receiver->OnTransformChanged(1);
  benchmark::DoNotOptimize(gReceived);
  state.SetItemsProcessed(state.iterations() * kMessageGameObjects);
}
BENCHMARK(BM_PlainMessageLoop);

}  // namespace

// This file uses the plain benchmark main, so no ratios are printed here, unlike the other
// benchmark files.
BENCHMARK_MAIN();
