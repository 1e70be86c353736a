// Transform hierarchy costs: the world matrices of 100 chains of 100 nodes
// after each root moved, against a plain loop of the same number of 4x4
// multiplies, and one SetLocalPosition on a root with 10,000 descendants.
#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/BaseClasses/BaseClassesRegistration.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/MatrixMultiply.h"
#include "Runtime/Threads/Thread.h"

// Each macro declares the RegisterClass_ function that InitializeSceneClasses calls.
DECLARE_REGISTER_CLASS(EditorExtension)
DECLARE_REGISTER_CLASS(GameObject)
DECLARE_REGISTER_CLASS(Component)
DECLARE_REGISTER_CLASS(Transform)

namespace {

constexpr int kChains = 100;
constexpr int kChainLength = 100;
// The fan-out gives 1 root, 100 children and 100 * 99 grandchildren: 10,000 descendants, 10,001
// nodes.
constexpr int kFanOut = 100;  // root -> 100 children -> 99 grandchildren each

// done keeps registration to one pass, so later benchmarks reuse the registered classes.
// CompleteClassRegistration runs last, after all four classes.
void InitializeSceneClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  Thread::SetMainThread();
  Object::SetMaxClassID(kPlayerMaxClassID);
  RegisterClass_EditorExtension();
  RegisterClass_GameObject();
  RegisterClass_Component();
  RegisterClass_Transform();
  CompleteClassRegistration();
}

// Every node gets the same local transform: translation (0.1, 1, 0), a small rotation about y and
// unit scale. It is parented afterwards, when a parent is given.
Transform* NewTransform(Transform* parent) {
  Korvo::GameObject* gameObject = CreateGameObjectWithComponents("node", "Transform", nullptr);
  Transform* transform = gameObject->QueryComponent<Transform>();
  transform->SetLocalTRS(Vector3f(0.1f, 1.0f, 0.0f), AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.01f),
                         Vector3f(1, 1, 1));
  if (parent) transform->SetParent(parent, 0);
  return transform;
}

// Node i of every chain, chain after chain, roots first.
std::vector<Transform*> MakeChains() {
  std::vector<Transform*> nodes;
  for (int c = 0; c < kChains; ++c) {
    Transform* parent = nullptr;
    // Each new node becomes the parent of the next. Node i of chain c therefore sits at c * 100 +
    // i, and nodes[c * 100] is that chain's root.
    for (int i = 0; i < kChainLength; ++i) nodes.push_back(parent = NewTransform(parent));
  }
  return nodes;
}

void BM_ChainWorldMatricesAfterMovingRoots(benchmark::State& state) {
  InitializeSceneClasses();
  // The static is built once, so every run of this benchmark reuses the same 10,000 transforms.
  static const std::vector<Transform*> nodes = MakeChains();
  Matrix4x4f world;
  float x = 0.0f;
  for (auto _ : state) {
    x += 0.001f;
    // x grows every iteration, so each root really moves and every descendant's world matrix
    // depends on a changed value.
    for (int c = 0; c < kChains; ++c) nodes[c * kChainLength]->SetLocalPosition(Vector3f(x, 0, 0));
    for (Transform* node : nodes) {
      node->CalculateWorldMatrix(world);
      benchmark::DoNotOptimize(world);
    }
  }
  // Each iteration computes 100 * 100 = 10,000 world matrices.
  state.SetItemsProcessed(state.iterations() * kChains * kChainLength);
}
BENCHMARK(BM_ChainWorldMatricesAfterMovingRoots)->Unit(benchmark::kMicrosecond);

// The floor: one parent-times-local product per node, nothing else.
void BM_PlainMatrixMultiplies(benchmark::State& state) {
  std::vector<Matrix4x4f> locals(kChains * kChainLength);
  std::vector<Matrix4x4f> worlds(kChains * kChainLength);
  // The local matrices use the same translation and rotation as the nodes, with no scale.
  for (Matrix4x4f& m : locals) m.SetTR(Vector3f(0.1f, 1.0f, 0.0f), AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.01f));
  for (auto _ : state) {
    for (int c = 0; c < kChains; ++c) {
      const int first = c * kChainLength;
      // The chain's first world matrix is its local one, as a root with no parent has.
      worlds[first] = locals[first];
      // worlds[i] = worlds[i - 1] * locals[i]: 99 multiplies per chain, each needing the previous
      // result.
      for (int i = first + 1; i < first + kChainLength; ++i)
        MultiplyMatrices4x4_VFP(worlds[i - 1].GetPtr(), locals[i].GetPtr(), worlds[i].GetPtr());
    }
    benchmark::DoNotOptimize(worlds.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kChains * kChainLength);
}
BENCHMARK(BM_PlainMatrixMultiplies)->Unit(benchmark::kMicrosecond);

void BM_SetLocalPositionOnRootWith10kDescendants(benchmark::State& state) {
  InitializeSceneClasses();
  static Transform* root = [] {
    Transform* r = NewTransform(nullptr);
    for (int i = 0; i < kFanOut; ++i) {
      Transform* child = NewTransform(r);
      for (int j = 0; j < kFanOut - 1; ++j) NewTransform(child);
    }
    return r;
  }();
  float x = 0.0f;
  for (auto _ : state) {
    x += 0.001f;
    root->SetLocalPosition(Vector3f(x, 0, 0));
  }
  // Items are the 10,000 descendants moved by one root write; the root itself is not counted.
  state.SetItemsProcessed(state.iterations() * kFanOut * kFanOut);
}
BENCHMARK(BM_SetLocalPositionOnRootWith10kDescendants)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
