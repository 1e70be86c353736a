// Building and sorting the render queue of 10k visible renderers (render
// objects from the visible list, the pass lists of both queues, their
// sorts), against std::sort of the same sort keys held flat in one array,
// in the same run. The ratio is printed after the table.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "Benchmarks/BenchmarkDevice.h"
#include "Benchmarks/SameRunRatio.h"
#include "External/pixwright/Library/ChannelBindingSet.h"
#include "External/pixwright/Library/ShaderBuilder.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/VertexLitRenderLoop.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderHosts.h"
#include "Runtime/Shaders/ShadersClassRegistration.h"
#include "Tests/GLSupport/GLESTestContext.h"
#include "Tests/Support/TestStartUp.h"

// Registers RegisterShadersClasses through the test class registration; GetWorld creates Shader
// and Material instances further down.
KORVO_TEST_CLASS_REGISTRATION(RegisterShadersClasses);

namespace {

// The benchmark names and the printed line both say 10k. If this count changes, those labels no
// longer describe the run.
constexpr int kRenderers = 10000;
// With i % 4 choosing the queue tag in GetWorld, the 16 materials split into 8 Geometry, 4
// AlphaTest (i = 2, 6, 10, 14) and 4 Transparent (i = 3, 7, 11, 15).
constexpr int kMaterials = 16;
// main looks up the reporter's times by these strings, so they must match the registered function
// names. If a function is renamed and these are not, the ratio line is silently not printed.
const char* const kQueueName = "BM_BuildAndSortRenderQueue10k";
const char* const kSortName = "BM_StdSortSameKeys10k";

// Every instance reports layer 0, one material and identity transforms. Its material and the
// bounds that GetWorld puts on its scene node are the only things that differ between renderers.
class BenchRenderer : public BaseRenderer {
 public:
  explicit BenchRenderer(Material* material) : BaseRenderer(kRendererMesh), m_Material(material) {}
  void Render(int, const ChannelBindingSet&) override {}
  void GetPositionAndRotation(Vector3f& p, Quaternionf& r) const override {
    p = Vector3f(0, 0, 0);
    r = Quaternionf(0, 0, 0, 1);
  }
  void GetLocalAABB(AABB& out) const override { out = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)); }
  int GetLayer() const override { return 0; }
  int GetMaterialCount() const override { return 1; }
  PPtr<Material> GetMaterial(int) const override { return PPtr<Material>(m_Material); }
  Matrix4x4f GetTransformWorldMatrix() const override { return Matrix4x4f::identity; }
  Matrix4x4f GetTransformWorldToLocalNoScale() const override { return Matrix4x4f::identity; }

 private:
  // The renderer does not own this pointer. The materials are created in GetWorld and are not
  // destroyed by this code.
  Material* m_Material;
};

// The keys the two orders compare, flat: queue, first pass, batch key,
// material index, material id, pass, sort distance, object index.
struct FlatKey {
  int queue;
  // First passes store 0 and later passes store 1, so the ascending tuple compare puts first
  // passes ahead of the rest within a queue.
  int notFirst;
  int batchKey;
  int materialIndex;
  int materialID;
  int pass;
  // For opaque entries this holds -sortDistance and for transparent ones sortDistance, so an
  // ascending compare orders opaque entries by falling distance and transparent ones by rising
  // distance.
  float distance;
  // This is the last tie-breaker in the compare.
  int index;
};

// A single static World is built on first use and shared by both benchmarks.
struct World {
  std::vector<std::unique_ptr<BenchRenderer>> renderers;
  // visible holds pointers into slots, so slots must not be resized after those pointers are
  // taken, or they dangle.
  std::vector<SceneSlot> slots;
  std::vector<SceneSlot*> visible;
  RenderLoop loop;
  // When this is empty, setup failed; both benchmarks use that as their skip test.
  std::vector<FlatKey> keys;
  bool ready = false;
};

World& GetWorld() {
  static World world;
  if (world.ready) return world;
  // ready is set before the device starts, so a failed start is not retried. Later calls get the
  // same world with empty keys.
  world.ready = true;
  EnsureGfxTestClassesRegistered();
  if (!StartBenchmarkDevice()) return world;
  Pixwright::Initialize();
  InstallShaderLibraryHosts();
  std::vector<Material*> materials;
  for (int i = 0; i < kMaterials; ++i) {
    Shader* shader = static_cast<Shader*>(Object::CreateInstance(ClassID(Shader)));
    shader->Reset();
    // For example, i = 7 gives 7 % 4 = 3, which is Transparent; i = 6 gives AlphaTest; i = 4 gives
    // Geometry.
    const char* queue = i % 4 == 3 ? "Transparent" : i % 4 == 2 ? "AlphaTest" : "Geometry";
    shader->SetScript(std::string("Shader \"Bench\" { SubShader { Tags { \"Queue\" = \"") + queue +
                      "\" } Pass { Color (1, 1, 1, 1) } } }");
    materials.push_back(Material::CreateMaterial(shader, 0));
  }
  uint32_t seed = 12345;
  // A linear congruential step with a fixed seed, so every run builds the same world. The shift
  // drops the low bits, which repeat with short periods in this kind of generator.
  auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
  // Sized up front so that &slots[i] stays valid while visible collects the pointers.
  world.slots.resize(kRenderers);
  for (int i = 0; i < kRenderers; ++i) {
    // Each renderer draws from next() in a fixed order: material, then x, y and z. Changing that
    // order changes the whole world.
    world.renderers.emplace_back(new BenchRenderer(materials[next() % kMaterials]));
    SceneNode& node = world.renderers.back()->GetSceneNode();
    node.renderer = world.renderers.back().get();
    // x and y fall in -100..99 and z in 0..999. For example, next() % 200 = 150 gives x = 50.
    node.bounds = AABB(Vector3f(float(next() % 200) - 100, float(next() % 200) - 100, float(next() % 1000)),
                       Vector3f(0.5f, 0.5f, 0.5f));
    world.slots[size_t(i)].node = &node;
    world.visible.push_back(&world.slots[size_t(i)]);
  }
  world.loop.cameraPosition = Vector3f(0, 0, 0);
  // The flat keys of the opaque pass list in its build order.
  world.loop.AddRenderObjects(world.visible);
  VertexLitRenderLoop& vertexLit = *world.loop.vertexLit;
  vertexLit.BuildPassList(world.loop, world.loop.opaqueObjects);
  for (const RenderPassEntry& entry : vertexLit.GetPassList()) {
    const RenderObject& o = world.loop.opaqueObjects[size_t(entry.objectIndex)];
    world.keys.push_back(FlatKey{o.queue, entry.firstPass ? 0 : 1, o.staticBatchKey, o.materialIndex,
                                 o.material->GetInstanceID(), entry.passIndex, -o.sortDistance, entry.objectIndex});
  }
  // Transparent objects get no pass-list entry here. They take pass 0 with notFirst 0, and their
  // index continues from the current key count, so it starts right after the last opaque entry.
  for (const RenderObject& o : world.loop.transparentObjects)
    world.keys.push_back(FlatKey{o.queue, 0, o.staticBatchKey, o.materialIndex, o.material->GetInstanceID(), 0,
                                 o.sortDistance, int(world.keys.size())});
  return world;
}

void BM_BuildAndSortRenderQueue10k(benchmark::State& state) {
  World& world = GetWorld();
  if (world.keys.empty()) {
    state.SkipWithError("no OpenGL ES context");
    return;
  }
  RenderLoop& loop = world.loop;
  VertexLitRenderLoop& vertexLit = *loop.vertexLit;
  for (auto _ : state) {
    // Both lists are cleared so that every iteration rebuilds from the same visible list, starting
    // from the empty lists that setup began with.
    loop.opaqueObjects.clear();
    loop.transparentObjects.clear();
    loop.AddRenderObjects(world.visible);
    vertexLit.BuildPassList(loop, loop.opaqueObjects);
    // The opaque list is sorted with true and the transparent list with false. Each sorted list is
    // passed to DoNotOptimize before the next BuildPassList call.
    vertexLit.SortPassList(true);
    benchmark::DoNotOptimize(vertexLit.GetPassList().data());
    vertexLit.BuildPassList(loop, loop.transparentObjects);
    vertexLit.SortPassList(false);
    benchmark::DoNotOptimize(vertexLit.GetPassList().data());
  }
}

void BM_StdSortSameKeys10k(benchmark::State& state) {
  World& world = GetWorld();
  if (world.keys.empty()) {
    state.SkipWithError("no OpenGL ES context");
    return;
  }
  // The buffer is reserved once. assign then restores the unsorted keys on each iteration, so
  // every sort gets the same input, and the copy is counted inside the timed loop.
  std::vector<FlatKey> work;
  work.reserve(world.keys.size());
  for (auto _ : state) {
    work.assign(world.keys.begin(), world.keys.end());
    std::sort(work.begin(), work.end(), [](const FlatKey& a, const FlatKey& b) {
      // std::tie compares the tuples field by field in FlatKey's order, and a later field is only
      // reached when all earlier fields are equal.
      return std::tie(a.queue, a.notFirst, a.batchKey, a.materialIndex, a.materialID, a.pass, a.distance, a.index) <
             std::tie(b.queue, b.notFirst, b.batchKey, b.materialIndex, b.materialID, b.pass, b.distance, b.index);
    });
    benchmark::DoNotOptimize(work.data());
  }
}

BENCHMARK(BM_BuildAndSortRenderQueue10k)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StdSortSameKeys10k)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarksWithRatio(argc, argv, [](const TimeKeepingReporter& reporter) {
    double queue = 0, sort = 0;
    // The ratio is printed only when both times were reported and the sort time is positive, which
    // rules out a division by zero.
    if (reporter.Time(kQueueName, queue) && reporter.Time(kSortName, sort) && sort > 0)
      std::printf("render queue of 10k renderers built and sorted: %.1f us, std::sort of the same keys %.1f us: "
                  "ratio %.2fx\n",
                  queue, sort, queue / sort);
  });
}
