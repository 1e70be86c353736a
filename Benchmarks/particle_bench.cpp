// A 16 250-particle system animated (colour keys) and rendered as sorted
// billboards, its particles stored nearest first so that the sort reverses
// them every frame, against a bare loop computing the same billboard
// corners into 144 bytes a particle plus std::stable_sort of the same
// distances, from the same run. Both start each iteration from the same
// copy of the particles.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "Benchmarks/BenchmarkDevice.h"
#include "Benchmarks/SameRunRatio.h"
#include "External/pixwright/Library/ChannelBindingSet.h"
#include "Platform/Shell/GLES.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Particles/EllipsoidParticleEmitter.h"
#include "Runtime/Filters/Particles/ParticleAnimator.h"
#include "Runtime/Filters/Particles/ParticleRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/EngineClassRegistration.h"
#include "Tests/GLSupport/GLESTestContext.h"
#include "Tests/Support/TestStartUp.h"

namespace {

// main looks the timings up by these strings, so each must equal the name BENCHMARK registers for
// its function; if they drift apart, Time fails and the ratio line is simply not printed.
const char* const kSystemName = "BM_SortedParticles16250";
const char* const kBareName = "BM_BareBillboardsAndStableSort16250";
// The array is filled to the system's particle limit, and the bare loop sizes its depth, copy and
// vertex buffers from the same constant, so both sides handle the same count.
const int kParticles = kMaxParticleCount;

// Nearest first, in front of a camera at the origin looking along +z.
ParticleArray ReversedParticles() {
  ParticleArray particles(kParticles);
  for (int i = 0; i < kParticles; ++i) {
    Particle& p = particles[size_t(i)];
    p = Particle();
    // x steps 0.1 over 50 columns (-2.5 to 2.4), y steps 0.1 over 40 rows (-2.0 to 1.9), and z
    // grows 0.003 per index (i = 0 at 2.0, i = 1000 at 5.0), so every depth is distinct and the
    // array runs strictly nearest to farthest.
    p.position = Vector3f(float(i % 50) * 0.1f - 2.5f, float((i / 50) % 40) * 0.1f - 2.0f, 2.0f + float(i) * 0.003f);
    p.velocity = Vector3f(0, 0, 0);
    p.size = 0.05f;
    // An energy of 1000 is far above the 1/60 s taken by each update, so each iteration's step
    // leaves every particle with energy to spare.
    p.energy = p.startEnergy = 1000.0f;
    p.color = ColorRGBA32(255, 255, 255, 255);
  }
  return particles;
}

// One billboard corner with position, normal, colour and uv; four of these per particle give the
// per-particle size that the assert below pins.
struct QuadVertex {
  Vector3f position, normal;
  ColorRGBA32 color;
  float u, v;
};
// If a field is added or padding changes, this stops the build instead of letting the bare loop
// write a different byte count than the system it is compared with.
static_assert(sizeof(QuadVertex) * 4 == 144, "144 bytes a particle");

void BM_SortedParticles16250(benchmark::State& state) {
  RunTestStartUp(&RegisterEngineClasses);
  if (!StartBenchmarkDevice()) {
    state.SkipWithError("no OpenGL ES device");
    return;
  }
  {
    TestFramebuffer framebuffer(64, 64);
    RenderManager* manager =
        static_cast<RenderManager*>(MakeTestManager(ClassID(RenderManager), ManagerContext::kRenderManager));
    manager->SetWindowRect(Rectf(0, 0, 64, 64));
    Korvo::GameObject* cameraObject = CreateGameObjectWithComponents("camera", "Transform", nullptr);
    Camera* camera = static_cast<Camera*>(AddComponent(*cameraObject, ClassID(Camera)));
    camera->SetFar(100);
    manager->SetCurrentCamera(camera);
    Korvo::GameObject* system = CreateGameObjectWithComponents("particles", "Transform", nullptr);
    ParticleEmitter* emitter = static_cast<ParticleEmitter*>(AddComponent(*system, ClassID(EllipsoidParticleEmitter)));
    // With emission off, the particles each iteration are exactly the copied reversed set and
    // never fresh emissions.
    emitter->m_Emit = false;
    AddComponent(*system, ClassID(ParticleAnimator));
    ParticleRenderer* renderer = static_cast<ParticleRenderer*>(AddComponent(*system, ClassID(ParticleRenderer)));
    // The sorted-billboard mode makes Render order particles by depth, which is the work the bare
    // loop's stable_sort matches.
    renderer->m_StretchParticles = ParticleRenderer::kSortedBillboard;
    const ParticleArray reversed = ReversedParticles();
    GfxDevice& device = GetGfxDevice();
    // The camera never moves, so the view matrix is set once outside the timed loop.
    device.SetViewMatrix(camera->GetWorldToCameraMatrix());
    ChannelBindingSet channels;
    channels.sourceMask = 0xF;
    for (auto _ : state) {
      // Assigning the copy each iteration undoes the previous frame's sort, so every frame sorts
      // from the reversed order again.
      emitter->GetParticles() = reversed;
      emitter->Update(1.0f / 60.0f);
      renderer->Render(0, channels);
      // glFinish keeps the GPU's completion of the draw inside the timed iteration rather than
      // only its submission.
      glFinish();
    }
    state.counters["particles"] = double(emitter->GetParticles().size());
    // Teardown destroys the objects and flushes dirty renderers before the render manager is
    // removed, and only then stops the device.
    DestroyGameObjectHierarchy(*system);
    DestroyGameObjectHierarchy(*cameraObject);
    UpdateDirtyRenderers();
    RemoveTestManager(manager, ManagerContext::kRenderManager);
  }
  StopBenchmarkDevice();
}
BENCHMARK(BM_SortedParticles16250)->Unit(benchmark::kMicrosecond);

void BM_BareBillboardsAndStableSort16250(benchmark::State& state) {
  const ParticleArray reversed = ReversedParticles();
  ParticleArray particles, sorted(kParticles);
  // Depth and original index are sorted as pairs, and the particles are gathered afterwards in one
  // pass.
  std::vector<std::pair<float, uint32_t>> order(kParticles);
  std::vector<QuadVertex> out(size_t(kParticles) * 4);
  // The view matrix of the camera above: z flipped.
  Matrix4x4f m;
  m.SetScale(Vector3f(1, 1, -1));
  const float perDepth = 0.1f;
  for (auto _ : state) {
    particles = reversed;
    for (size_t i = 0; i < particles.size(); ++i) {
      const Vector3f& p = particles[i].position;
      // With this matrix the expression reduces to -p.z, so a particle at z 2.0 gets -2.0; the
      // translation term is left out because this view has none.
      order[i] = std::make_pair(m[2] * p.x + m[6] * p.y + m[10] * p.z, uint32_t(i));
    }
    // Ascending view z puts the most negative, farthest particle first; because the depths are
    // distinct, the result is a full reversal of the input.
    std::stable_sort(order.begin(), order.end(),
                     [](const std::pair<float, uint32_t>& a, const std::pair<float, uint32_t>& b) {
                       return a.first < b.first;
                     });
    for (size_t i = 0; i < particles.size(); ++i) sorted[i] = particles[order[i].second];
    for (size_t i = 0; i < sorted.size(); ++i) {
      const Particle& p = sorted[i];
      const Vector3f view = m.MultiplyPoint3(p.position);
      // The half size is clamped by depth times 0.1. For the nearest particle, view.z = -2 gives
      // 0.2, above the size 0.05, so h = 0.025; here the clamp is computed but never binds.
      const float h = std::min(p.size, -view.z * perDepth) * 0.5f;
      const Vector3f corner[4] = {Vector3f(view.x - h, view.y + h, view.z), Vector3f(view.x + h, view.y + h, view.z),
                                  Vector3f(view.x + h, view.y - h, view.z), Vector3f(view.x - h, view.y - h, view.z)};
      // The uvs follow the corner order: top-left, top-right, bottom-right, bottom-left.
      const float us[4] = {0, 1, 1, 0}, vs[4] = {1, 1, 0, 0};
      for (int k = 0; k < 4; ++k) out[4 * i + size_t(k)] = QuadVertex{corner[k], Vector3f(0, 0, 1), p.color, us[k], vs[k]};
    }
    // Marking the buffer as used and clobbering memory keep the vertex writes from being optimised
    // away.
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BareBillboardsAndStableSort16250)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarksWithRatio(argc, argv, [](const TimeKeepingReporter& times) {
    double system = 0, bare = 0;
    // The ratio is printed only when both timings were recorded and the divisor is positive.
    if (times.Time(kSystemName, system) && times.Time(kBareName, bare) && bare > 0)
      std::printf("%d sorted particles animated and rendered: %.1f us; bare billboards and stable sort %.1f us: "
                  "ratio %.2f\n",
                  kParticles, system, bare, system / bare);
  });
}
