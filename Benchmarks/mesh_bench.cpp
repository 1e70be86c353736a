// Mesh throughput, each figure beside a plain memory copy of the same bytes
// from the same run:
// - reading a compressed mesh of 65000 vertices (its packed bits unpacked
//   into positions, normals, texture coordinates and indices) against
//   memcpy of the unpacked arrays;
// - setting the positions, texture coordinates and colours of a 4000-vertex
//   mesh and drawing it through its vertex buffer (interleaving and upload
//   included) against memcpy of the channel bytes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "Benchmarks/SameRunRatio.h"
#include "Platform/Shell/GLES.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshSubsetDrawing.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceHost.h"
#include "Runtime/Misc/EngineClassRegistration.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/GfxDevice/GLESTestContext.h"
#include "Tests/Support/TestStartUp.h"

namespace {

const char* const kLoadName = "BM_LoadCompressedMesh";
const char* const kLoadCopyName = "BM_CopyUnpackedArrays";
const char* const kUpdateName = "BM_SetChannelsAndDraw";
const char* const kUpdateCopyName = "BM_CopyChannelBytes";
const int kLoadVertices = 65000;
const int kDrawVertices = 4000;

Mesh* NewMesh() {
  RunTestStartUp(&RegisterEngineClasses);
  Mesh* mesh = static_cast<Mesh*>(Object::CreateInstance(ClassID(Mesh)));
  mesh->Reset();
  return mesh;
}

// A wavy grid of about count vertices with normals and texture coordinates.
void FillGrid(Mesh& mesh, int count) {
  const int side = static_cast<int>(std::sqrt(static_cast<double>(count)));
  std::vector<Vector3f> positions, normals;
  std::vector<Vector2f> uv;
  for (int i = 0; i < count; ++i) {
    const float x = static_cast<float>(i % side), z = static_cast<float>(i / side);
    positions.push_back(Vector3f(x, std::sin(x * 0.1f) * std::cos(z * 0.1f), z));
    normals.push_back(Normalize(Vector3f(std::sin(x), 1, std::cos(z))));
    uv.push_back(Vector2f(x / side, z / side));
  }
  mesh.SetVertices(positions.data(), count);
  mesh.SetNormals(normals.data(), count);
  mesh.SetUV(uv.data(), count);
  std::vector<uint32_t> indices;
  for (int i = 0; i + side + 1 < count; ++i) {
    if (i % side == side - 1) continue;
    const uint32_t v = static_cast<uint32_t>(i), s = static_cast<uint32_t>(side);
    indices.insert(indices.end(), {v, v + s, v + 1, v + 1, v + s, v + s + 1});
  }
  mesh.SetTriangles(indices.data(), static_cast<uint32_t>(indices.size()), 0, false);
}

struct LoadFixture {
  std::vector<uint8_t> bytes;
  size_t packedBytes = 0;
  size_t unpackedBytes = 0;
  LoadFixture() {
    Mesh* mesh = NewMesh();
    FillGrid(*mesh, kLoadVertices);
    unpackedBytes = mesh->GetVertices().size() * 12 + mesh->GetNormals().size() * 12 + mesh->GetUV().size() * 8 +
                    mesh->GetIndexBuffer().size();
    mesh->SetMeshCompression(1);
    WriteObjectToVector(*mesh, &bytes);
    CompressedMesh compressed;
    CompressMesh(compressed, *mesh, 1);
    for (const std::vector<uint8_t>* data :
         {&compressed.m_Vertices.m_Data, &compressed.m_UV.m_Data, &compressed.m_Normals.m_Data,
          &compressed.m_NormalSigns.m_Data, &compressed.m_Triangles.m_Data})
      packedBytes += data->size();
    DestroySingleObject(mesh);
  }
};
LoadFixture& Load() {
  static LoadFixture fixture;
  return fixture;
}

void BM_LoadCompressedMesh(benchmark::State& state) {
  LoadFixture& fixture = Load();
  Mesh* mesh = NewMesh();
  for (auto _ : state) {
    ReadObjectFromVector(mesh, fixture.bytes);
    benchmark::DoNotOptimize(mesh->GetVertices().data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fixture.packedBytes));
  DestroySingleObject(mesh);
}
BENCHMARK(BM_LoadCompressedMesh)->Unit(benchmark::kMicrosecond);

void BM_CopyUnpackedArrays(benchmark::State& state) {
  const size_t bytes = Load().unpackedBytes;
  std::vector<uint8_t> from(bytes, 1), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_CopyUnpackedArrays)->Unit(benchmark::kMicrosecond);

class DeviceHost : public GfxDeviceHost {
 public:
  GfxDevice* CreateMainWindowAndDevice() override { return CreateGfxDeviceGLES(); }
};

struct DrawChannels {
  std::vector<Vector3f> positions;
  std::vector<Vector2f> uv;
  std::vector<ColorRGBA> colors;
  DrawChannels() {
    for (int i = 0; i < kDrawVertices; ++i) {
      positions.push_back(Vector3f(static_cast<float>(i % 64) / 32 - 1, static_cast<float>(i / 64) / 32 - 1, 0));
      uv.push_back(Vector2f(0.5f, 0.5f));
      colors.push_back(ColorRGBA(1, 0.5f, 0.25f, 1));
    }
  }
  size_t Bytes() const { return positions.size() * 12 + uv.size() * 8 + colors.size() * 16; }
};

void BM_SetChannelsAndDraw(benchmark::State& state) {
  if (!EnsureTestGLContext()) {
    state.SkipWithError("no OpenGL ES context");
    return;
  }
  static DeviceHost host;
  SetGfxDeviceHost(&host);
  // The device's capability lines would repeat for every run of the benchmark.
  const ConsoleSink previous = SetConsoleSink([](const char*) {});
  InitializeGfxDevice();
  SetConsoleSink(previous);
  TestFramebuffer framebuffer(64, 64);
  Mesh* mesh = NewMesh();
  FillGrid(*mesh, kDrawVertices);
  DrawChannels channels;
  ChannelBindingSet binding;
  binding.Bind(kVertexChannelPosition, kShaderChannelVertex);
  binding.Bind(kVertexChannelColor, kShaderChannelColor);
  binding.Bind(kVertexChannelTexCoord0, kShaderChannelTexCoord0);
  for (auto _ : state) {
    mesh->SetVertices(channels.positions.data(), kDrawVertices);
    mesh->SetUV(channels.uv.data(), kDrawVertices);
    mesh->SetColors(channels.colors.data(), kDrawVertices);
    DrawMeshSubset(binding, *mesh, 0);
  }
  glFinish();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(channels.Bytes()));
  DestroySingleObject(mesh);
  DestroyGfxDevice();
  SetGfxDeviceHost(nullptr);
}
BENCHMARK(BM_SetChannelsAndDraw)->Unit(benchmark::kMicrosecond);

void BM_CopyChannelBytes(benchmark::State& state) {
  DrawChannels channels;
  const size_t bytes = channels.Bytes();
  std::vector<uint8_t> to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), channels.positions.data(), channels.positions.size() * 12);
    std::memcpy(to.data() + channels.positions.size() * 12, channels.uv.data(), channels.uv.size() * 8);
    std::memcpy(to.data() + channels.positions.size() * 20, channels.colors.data(), channels.colors.size() * 16);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_CopyChannelBytes)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarksWithRatio(argc, argv, [](const TimeKeepingReporter& times) {
    double load = 0, loadCopy = 0, update = 0, updateCopy = 0;
    if (times.Time(kLoadName, load) && times.Time(kLoadCopyName, loadCopy) && loadCopy > 0) {
      const LoadFixture& fixture = Load();
      std::printf("compressed mesh load: %.1f MB/s of packed bits (%zu bytes in %.1f us); memcpy of the %zu unpacked "
                  "bytes %.1f us: %.1fx the copy's time\n",
                  fixture.packedBytes / load, fixture.packedBytes, load, fixture.unpackedBytes, loadCopy,
                  load / loadCopy);
    }
    if (times.Time(kUpdateName, update) && times.Time(kUpdateCopyName, updateCopy) && updateCopy > 0)
      std::printf("set positions, uv, colours and draw, %d vertices: %.1f us; memcpy of the same bytes %.2f us: "
                  "%.1fx the copy's time\n",
                  kDrawVertices, update, updateCopy, update / updateCopy);
  });
}
