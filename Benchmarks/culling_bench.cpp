// Scene culling: 100k renderers on a grid culled for two cameras (the
// cullers' scene walk with layer masks, layer far planes, slot stamps and
// the visible lists), against a bare loop of the same AABB-frustum tests
// over a contiguous array for the same two frustums, in the same run. The
// ratio of the two is printed after the table (goal: at most 2x), with the
// walk (the two culls) and the slot sweep after them timed apart. A second
// case turns the cameras every frame, so that the sweep has slots to
// release and the walk slots to take.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Benchmarks/BenchmarkBoxRenderer.h"
#include "Benchmarks/SameRunRatio.h"
#include "Runtime/BaseClasses/BaseClassesRegistration.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/CameraClassRegistration.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Math/Intersection.h"
#include "Runtime/Misc/SettingsClassRegistration.h"
#include "Runtime/Threads/Thread.h"

namespace {

constexpr int kRenderers = 100000;
const char* const kCullName = "BM_Cull100kRenderersTwoCameras";
const char* const kTurningName = "BM_Cull100kRenderersTwoTurningCameras";
const char* const kBareName = "BM_BareAABBFrustumLoop100kTwoFrustums";

using BoxRenderer = BenchmarkBoxRenderer;

struct World {
  Scene* scene = nullptr;
  std::vector<std::unique_ptr<BoxRenderer>> renderers;
  std::vector<AABB> boxes;  // the same bounds, contiguous
  Matrix4x4f worldToClip[2];
};

// Two cameras at the grid's centre looking along +z and along -z.
World& GetWorld() {
  static World world;
  if (world.scene) return world;
  Thread::SetMainThread();
  Object::SetMaxClassID(kPlayerMaxClassID);
  RegisterBaseClasses();
  RegisterSettingsClasses();
  RegisterCameraClasses();
  CompleteClassRegistration();
  world.scene = static_cast<Scene*>(Object::CreateInstance(ClassID(Scene)));
  world.scene->Reset();
  SetManagerPtrInContext(ManagerContext::kScene, world.scene);
  const int side = 316;  // about 100k on a 316 x 316 grid, 2 units apart
  for (int i = 0; i < kRenderers; ++i) {
    const Vector3f position(float(i % side - side / 2) * 2.0f, float((i / side) % 8) - 4.0f,
                            float(i / side - side / 2) * 2.0f);
    world.renderers.emplace_back(new BoxRenderer(position));
    world.scene->AddRenderer(*world.renderers.back());
    world.boxes.push_back(world.renderers.back()->GetSceneNode().bounds);
  }
  for (int camera = 0; camera < 2; ++camera) {
    Matrix4x4f view;
    view.SetScale(Vector3f(1, 1, camera == 0 ? -1.0f : 1.0f));
    Matrix4x4f projection;
    projection.SetPerspective(60, 1.5f, 0.3f, 1000);
    world.worldToClip[camera] = projection;
    world.worldToClip[camera] *= view;
  }
  return world;
}

double Seconds(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// turning: the cameras alternate each frame between facing +z/-z and
// facing +x/-x, so half the visible set changes hands every frame.
void CullFrames(benchmark::State& state, bool turning) {
  World& world = GetWorld();
  Matrix4x4f turned[2];
  for (int camera = 0; camera < 2; ++camera) {
    Matrix4x4f rotation;
    rotation.SetTR(Vector3f(0, 0, 0), Quaternionf(0, 0.70710678f, 0, 0.70710678f));  // a quarter turn about y
    turned[camera] = world.worldToClip[camera];
    turned[camera] *= rotation;
  }
  Culler::VisibleList visible[2];
  Culler first(visible[0]), second(visible[1]);
  const float distances[32] = {};
  static int frame = 0;
  size_t seen = 0;
  double walk = 0, sweep = 0;
  for (auto _ : state) {
    ++frame;
    const Matrix4x4f* clip = turning && (frame & 1) ? turned : world.worldToClip;
    const auto start = std::chrono::steady_clock::now();
    // As each camera does before it culls.
    visible[0].clear();
    visible[1].clear();
    first.Cull(Vector3f(0, 0, 0), clip[0], ~0u, distances, frame);
    second.Cull(Vector3f(0, 0, 0), clip[1], ~0u, distances, frame);
    const auto culled = std::chrono::steady_clock::now();
    world.scene->ReleaseUnseenSlots(frame);
    const auto swept = std::chrono::steady_clock::now();
    walk += Seconds(start, culled);
    sweep += Seconds(culled, swept);
    seen = visible[0].size() + visible[1].size();
    benchmark::DoNotOptimize(seen);
  }
  state.counters["visible"] = double(seen);
  state.counters["walk ms"] = benchmark::Counter(walk * 1e3, benchmark::Counter::kAvgIterations);
  state.counters["sweep ms"] = benchmark::Counter(sweep * 1e3, benchmark::Counter::kAvgIterations);
  world.scene->ReleaseAllSlots();
}

void BM_Cull100kRenderersTwoCameras(benchmark::State& state) { CullFrames(state, false); }
BENCHMARK(BM_Cull100kRenderersTwoCameras)->Unit(benchmark::kMillisecond);

void BM_Cull100kRenderersTwoTurningCameras(benchmark::State& state) { CullFrames(state, true); }
BENCHMARK(BM_Cull100kRenderersTwoTurningCameras)->Unit(benchmark::kMillisecond);

void BM_BareAABBFrustumLoop100kTwoFrustums(benchmark::State& state) {
  World& world = GetWorld();
  Plane planes[2][6];
  for (int camera = 0; camera < 2; ++camera) ExtractProjectionPlanes(world.worldToClip[camera], planes[camera]);
  std::vector<const AABB*> visible;
  visible.reserve(kRenderers * 2);
  for (auto _ : state) {
    visible.clear();
    for (int camera = 0; camera < 2; ++camera)
      for (const AABB& box : world.boxes)
        if (IntersectAABBFrustum(box, planes[camera])) visible.push_back(&box);
    benchmark::DoNotOptimize(visible.data());
  }
  state.counters["visible"] = double(visible.size());
}
BENCHMARK(BM_BareAABBFrustumLoop100kTwoFrustums)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarksWithRatio(argc, argv, [](const TimeKeepingReporter& times) {
    double cull = 0, bare = 0;
    if (!times.Time(kCullName, cull) || !times.Time(kBareName, bare) || bare <= 0.0) return;
    std::printf("scene culling / bare AABB-frustum loop: %.2fx (%.3f ms against %.3f ms, %d renderers, 2 cameras)\n",
                cull / bare, cull, bare, kRenderers);
    double turning = 0;
    if (times.Time(kTurningName, turning))
      std::printf("with the cameras turning every frame: %.2fx (%.3f ms)\n", turning / bare, turning);
  });
}
