// Dynamic batching: 1000 mesh renderers of 300 vertices each (position,
// normal, uv) merged into the device's dynamic buffer and drawn, against a
// plain memcpy of the bytes the merged vertices fill, from the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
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

const char* const kBatchName = "BM_DynamicBatch1000x300";
const char* const kCopyName = "BM_CopyBatchedBytes";
const int kObjects = 1000;
const int kVertices = 300;
const int kStride = 12 + 12 + 8;

Mesh* SmallMesh(int seed) {
  Mesh* mesh = static_cast<Mesh*>(Object::CreateInstance(ClassID(Mesh)));
  mesh->Reset();
  mesh->PostLoad(kPostLoadCreated);
  std::vector<Vector3f> positions, normals;
  std::vector<Vector2f> uv;
  std::vector<uint32_t> indices;
  for (int i = 0; i < kVertices; ++i) {
    positions.push_back(Vector3f(float(i % 20) * 0.01f, float(i / 20) * 0.01f, float(seed) * 0.001f));
    normals.push_back(Vector3f(0, 0, -1));
    uv.push_back(Vector2f(float(i) / kVertices, 0));
  }
  for (int i = 0; i + 2 < kVertices; i += 3) indices.insert(indices.end(), {uint32_t(i), uint32_t(i + 1), uint32_t(i + 2)});
  mesh->SetVertices(positions.data(), kVertices);
  mesh->SetNormals(normals.data(), kVertices);
  mesh->SetUV(uv.data(), kVertices);
  mesh->SetTriangles(indices.data(), uint32_t(indices.size()), 0, false);
  return mesh;
}

void BM_DynamicBatch1000x300(benchmark::State& state) {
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
      Mesh* mesh = SmallMesh(i);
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
    for (auto _ : state) {
      GetGfxDevice().GetFrameStats().ResetFrame();
      MeshRenderer::RenderMultiple(instances.data(), kObjects, channels);
      glFinish();
    }
    state.counters["batches"] = GetGfxDevice().GetFrameStats().GetDraw().batches;
    for (Korvo::GameObject* gameObject : objects) DestroyGameObjectHierarchy(*gameObject);
    UpdateDirtyRenderers();
    for (Mesh* mesh : meshes) DestroySingleObject(mesh);
  }
  StopBenchmarkDevice();
}
BENCHMARK(BM_DynamicBatch1000x300)->Unit(benchmark::kMicrosecond);

void BM_CopyBatchedBytes(benchmark::State& state) {
  const size_t bytes = size_t(kObjects) * kVertices * kStride;
  std::vector<uint8_t> source(bytes, 1), destination(bytes);
  for (auto _ : state) {
    std::memcpy(destination.data(), source.data(), bytes);
    benchmark::DoNotOptimize(destination.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CopyBatchedBytes)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarksWithRatio(argc, argv, [](const TimeKeepingReporter& times) {
    double batch = 0, copy = 0;
    if (times.Time(kBatchName, batch) && times.Time(kCopyName, copy))
      std::printf("dynamic batching of %d meshes of %d vertices: %.1f us; memcpy of the %d output bytes %.1f us: "
                  "ratio %.1f\n",
                  kObjects, kVertices, batch, kObjects * kVertices * kStride, copy, copy > 0 ? batch / copy : 0.0);
  });
}
