// Dynamic batching: 1000 mesh renderers of 24, 100 and 300 vertices each
// (position, normal, uv; 300 is the limit of 900 channel-vertices) merged
// into the device's dynamic buffer and drawn, against the same renderers
// drawn one by one from their own buffers (the work batching replaces), in
// the same run. To show where the batch's time goes, the merge alone (the
// same meshes transformed into a plain array by the batcher's routine, no
// GL) is timed beside them. The ratios are printed after the table.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Benchmarks/BenchmarkDevice.h"
#include "Benchmarks/SameRunRatio.h"
#include "External/pixwright/Library/ChannelBindingSet.h"
#include "Platform/Shell/GLES.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Camera/RenderLoops/MeshBatcher.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Misc/EngineClassRegistration.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/GLSupport/GLESTestContext.h"
#include "Tests/Support/TestStartUp.h"

namespace {

const int kObjects = 1000;
const int kStride = 12 + 12 + 8;
const int kVertexCounts[] = {24, 100, 300};

Mesh* SmallMesh(int seed, int vertexCount) {
  Mesh* mesh = static_cast<Mesh*>(Object::CreateInstance(ClassID(Mesh)));
  mesh->Reset();
  mesh->PostLoad(kPostLoadCreated);
  std::vector<Vector3f> positions, normals;
  std::vector<Vector2f> uv;
  std::vector<uint32_t> indices;
  for (int i = 0; i < vertexCount; ++i) {
    positions.push_back(Vector3f(float(i % 20) * 0.01f, float(i / 20) * 0.01f, float(seed) * 0.001f));
    normals.push_back(Vector3f(0, 0, -1));
    uv.push_back(Vector2f(float(i) / float(vertexCount), 0));
  }
  for (int i = 0; i + 2 < vertexCount; i += 3) indices.insert(indices.end(), {uint32_t(i), uint32_t(i + 1), uint32_t(i + 2)});
  mesh->SetVertices(positions.data(), vertexCount);
  mesh->SetNormals(normals.data(), vertexCount);
  mesh->SetUV(uv.data(), vertexCount);
  mesh->SetTriangles(indices.data(), uint32_t(indices.size()), 0, false);
  return mesh;
}

enum Mode { kBatched, kOneByOne, kMergeOnly };

// 1000 renderers of vertexCount vertices on the benchmark device, drawn (or
// merged) as the mode says once per iteration.
void RunRenderers(benchmark::State& state, Mode mode) {
  const int vertexCount = int(state.range(0));
  RunTestStartUp(&RegisterEngineClasses);
  if (!StartBenchmarkDevice()) {
    state.SkipWithError("no OpenGL ES device");
    return;
  }
  {
    TestFramebuffer framebuffer(64, 64);
    std::vector<Korvo::GameObject*> objects;
    std::vector<Mesh*> meshes;
    std::vector<BatchInstance> instances;
    for (int i = 0; i < kObjects; ++i) {
      Mesh* mesh = SmallMesh(i, vertexCount);
      meshes.push_back(mesh);
      Korvo::GameObject* gameObject = CreateGameObjectWithComponents("b", "Transform", "MeshFilter", nullptr);
      gameObject->QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(mesh));
      MeshRenderer* renderer = static_cast<MeshRenderer*>(AddComponent(*gameObject, ClassID(MeshRenderer)));
      objects.push_back(gameObject);
      Matrix4x4f matrix;
      matrix.SetTranslate(Vector3f(float(i % 10) * 0.1f - 0.5f, float(i / 100) * 0.1f - 0.5f, 0));
      instances.push_back(BatchInstance{matrix, renderer, 0, 1});
    }
    ChannelBindingSet channels;
    channels.Bind(kVertexChannelPosition, kShaderChannelVertex);
    channels.Bind(kVertexChannelNormal, kShaderChannelNormal);
    channels.Bind(kVertexChannelTexCoord0, kShaderChannelTexCoord0);
    // The meshes' own buffers are filled once, outside the timing.
    MeshRenderer::RenderMultiple(instances.data(), kObjects, channels);
    glFinish();
    std::vector<uint8_t> vertices(size_t(kObjects) * size_t(vertexCount) * kStride);
    std::vector<uint16_t> indices(size_t(kObjects) * size_t(vertexCount + 3));
    for (auto _ : state) {
      GetGfxDevice().GetFrameStats().ResetFrame();
      if (mode == kBatched) {
        MeshRenderer::RenderMultiple(instances.data(), kObjects, channels);
      } else if (mode == kOneByOne) {
        // A run of one is drawn alone, from the mesh's own buffer.
        for (const BatchInstance& instance : instances) MeshRenderer::RenderMultiple(&instance, 1, channels);
      } else {
        // What the batcher does on the CPU for its runs, into plain memory
        // in runs of the same size as the batched draw's.
        uint8_t* vertexCursor = vertices.data();
        uint16_t* indexCursor = indices.data();
        int vertexBase = 0, indexTotal = 0;
        for (int i = 0; i < kObjects; ++i) {
          if (vertexBase + vertexCount > kDynamicBatchMaxVertices ||
              indexTotal + vertexCount + 3 > kDynamicBatchMaxIndices) {
            vertexCursor = vertices.data();
            indexCursor = indices.data();
            vertexBase = indexTotal = 0;
          }
          TransformMeshIntoChunk(vertexCursor, indexCursor, vertexBase, indexTotal, instances[size_t(i)].matrix,
                                 *meshes[size_t(i)], 0, channels, kStride);
        }
        benchmark::DoNotOptimize(vertices.data());
      }
      glFinish();
    }
    state.counters["batches"] = GetGfxDevice().GetFrameStats().GetDraw().batches;
    for (Korvo::GameObject* gameObject : objects) DestroyGameObjectHierarchy(*gameObject);
    UpdateDirtyRenderers();
    for (Mesh* mesh : meshes) DestroySingleObject(mesh);
  }
  StopBenchmarkDevice();
}

void BM_DynamicBatch1000(benchmark::State& state) { RunRenderers(state, kBatched); }
void BM_OneByOne1000(benchmark::State& state) { RunRenderers(state, kOneByOne); }
void BM_MergeOnly1000(benchmark::State& state) { RunRenderers(state, kMergeOnly); }
BENCHMARK(BM_DynamicBatch1000)->Arg(24)->Arg(100)->Arg(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OneByOne1000)->Arg(24)->Arg(100)->Arg(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MergeOnly1000)->Arg(24)->Arg(100)->Arg(300)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarksWithRatio(argc, argv, [](const TimeKeepingReporter& times) {
    for (int vertexCount : kVertexCounts) {
      const std::string arg = "/" + std::to_string(vertexCount);
      double batch = 0, alone = 0, merge = 0;
      if (!times.Time("BM_DynamicBatch1000" + arg, batch) || !times.Time("BM_OneByOne1000" + arg, alone)) continue;
      const bool merged = times.Time("BM_MergeOnly1000" + arg, merge);
      std::printf("dynamic batching of %d meshes of %d vertices: %.0f us; drawn one by one %.0f us: %.2f of the "
                  "one-by-one time; the merge alone %.0f us (%.0f%% of the batch)\n",
                  kObjects, vertexCount, batch, alone, alone > 0 ? batch / alone : 0.0, merged ? merge : 0.0,
                  merged && batch > 0 ? 100.0 * merge / batch : 0.0);
    }
  });
}
