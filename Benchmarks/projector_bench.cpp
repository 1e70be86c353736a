// One projector over a scene of 100k renderers: its frustum walk over the
// scene, the camera test, the receivers' slots, the three matrices per
// receiver and the material's pass (the receivers' own draws cost nothing
// here), against a camera's culler walking the same scene with the same
// frustum, in the same run. The ratio is printed after the table.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "Benchmarks/BenchmarkDevice.h"
#include "Benchmarks/BenchmarkBoxRenderer.h"
#include "Benchmarks/SameRunRatio.h"
#include "External/pixwright/Library/ShaderBuilder.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/Projector.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderHosts.h"
#include "Runtime/Shaders/ShadersClassRegistration.h"
#include "Tests/GLSupport/GLESTestContext.h"
#include "Tests/Support/TestStartUp.h"

KORVO_TEST_CLASS_REGISTRATION(RegisterShadersClasses);

namespace {

constexpr int kRenderers = 100000;
const char* const kProjectorName = "BM_ProjectorOver100kRenderers";
const char* const kCullName = "BM_CullerSameFrustum100kRenderers";

using BoxRenderer = BenchmarkBoxRenderer;

struct World {
  std::vector<std::unique_ptr<BoxRenderer>> renderers;
  Projector* projector = nullptr;
  Matrix4x4f projectorWorldToClip;
  bool ready = false;
};

// A grid of boxes 2 units apart around a camera at the origin looking along
// +z; the projector looks straight down on a 20 x 20 patch in front of it.
World& GetWorld() {
  static World world;
  if (world.ready) return world;
  world.ready = true;
  EnsureGfxTestClassesRegistered();
  if (!StartBenchmarkDevice()) return world;
  Pixwright::Initialize();
  InstallShaderLibraryHosts();
  RenderManager* manager =
      static_cast<RenderManager*>(MakeTestManager(ClassID(RenderManager), ManagerContext::kRenderManager));
  Scene* scene = static_cast<Scene*>(MakeTestManager(ClassID(Scene), ManagerContext::kScene));
  Korvo::GameObject* cameraObject = CreateGameObjectWithComponents("camera", "Transform", nullptr);
  Camera* camera = static_cast<Camera*>(AddComponent(*cameraObject, ClassID(Camera)));
  camera->SetFar(1000);
  manager->SetCurrentCamera(camera);
  const int side = 316;
  for (int i = 0; i < kRenderers; ++i) {
    const Vector3f position(float(i % side - side / 2) * 2.0f, float((i / side) % 8) - 4.0f,
                            float(i / side - side / 2) * 2.0f);
    world.renderers.emplace_back(new BoxRenderer(position));
    scene->AddRenderer(*world.renderers.back());
  }
  Material* material = Material::CreateMaterialFromShaderText(
      "Shader \"Shadow\" { SubShader { Pass { ZWrite Off Blend DstColor Zero Color (0.5, 0.5, 0.5, 1) } } }", 0);
  Korvo::GameObject* projectorObject = CreateGameObjectWithComponents("projector", "Transform", nullptr);
  const float s = std::sqrt(0.5f);
  const Vector3f position(0, 20, 50);
  const Quaternionf down(s, 0, 0, s);
  projectorObject->QueryComponent<Transform>()->SetPositionAndRotation(position, down);
  world.projector = static_cast<Projector*>(AddComponent(*projectorObject, ClassID(Projector)));
  world.projector->SetMaterialInstanceID(material->GetInstanceID());
  world.projector->SetOrthographic(true);
  world.projector->SetFarClipPlane(40);
  world.projectorWorldToClip = world.projector->GetProjectionMatrix();
  Matrix4x4f flip;
  flip.SetScale(Vector3f(1, 1, -1));
  world.projectorWorldToClip *= flip;
  Matrix4x4f worldToLocal;
  worldToLocal.SetTRInverse(position, down);
  world.projectorWorldToClip *= worldToLocal;
  return world;
}

void BM_ProjectorOver100kRenderers(benchmark::State& state) {
  World& world = GetWorld();
  if (!world.projector) {
    state.SkipWithError("no OpenGL ES device");
    return;
  }
  // Both walks keep the receivers' slots from one iteration to the next,
  // as renderers seen frame after frame keep theirs.
  for (auto _ : state) {
    BoxRenderer::draws = 0;
    world.projector->Render();
  }
  state.counters["receivers"] = double(BoxRenderer::draws);
}
BENCHMARK(BM_ProjectorOver100kRenderers)->Unit(benchmark::kMillisecond);

void BM_CullerSameFrustum100kRenderers(benchmark::State& state) {
  World& world = GetWorld();
  if (!world.projector) {
    state.SkipWithError("no OpenGL ES device");
    return;
  }
  Culler::VisibleList visible;
  Culler culler(visible);
  const float distances[32] = {};
  for (auto _ : state) {
    visible.clear();
    culler.Cull(Vector3f(0, 20, 50), world.projectorWorldToClip, ~0u, distances, 0, false);
  }
  state.counters["visible"] = double(visible.size());
}
BENCHMARK(BM_CullerSameFrustum100kRenderers)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarksWithRatio(argc, argv, [](const TimeKeepingReporter& times) {
    double projector = 0, cull = 0;
    if (!times.Time(kProjectorName, projector) || !times.Time(kCullName, cull) || cull <= 0.0) return;
    std::printf("projector / culler over the same frustum: %.2fx (%.3f ms against %.3f ms, %d renderers)\n",
                projector / cull, projector, cull, kRenderers);
  });
}
