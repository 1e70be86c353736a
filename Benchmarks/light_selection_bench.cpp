// Vertex-light selection: 1000 objects, each choosing its lights among 16
// (8 point, 6 spot, 2 directional) through the light list, against the bare
// arithmetic of the same tests (box overlap, sphere-box and cone-box tests,
// importance, the ranking) over plain arrays, in the same run. The ratio of
// the two is printed after the table.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "Benchmarks/SameRunRatio.h"
#include "Runtime/BaseClasses/BaseClassesRegistration.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/CameraClassRegistration.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/SceneNode.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/GraphicsClassRegistration.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Intersection.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/SettingsClassRegistration.h"
#include "Runtime/Threads/Thread.h"

namespace {

// 1000 = 10 × 10 × 10, the grid built in GetWorld.
constexpr int kObjects = 1000;
// Lights 0–7 are point lights, 8–13 spot lights, 14–15 directional.
constexpr int kLights = 16;
// Must match the function names that main looks up.
const char* const kSelectName = "BM_SelectVertexLights1000Objects16Lights";
const char* const kBareName = "BM_BareLightTests1000Objects16Lights";

// What the bare loop knows of a light.
struct PlainLight {
  int type;
  Vector3f position, extents;
  float range, cotangent, luminance;
  Matrix4x4f worldToLocal;
};

struct World {
  RenderSettings* settings = nullptr;
  std::vector<SceneSlot> slots;
  // Each node points at slots[i] by address, so slots must not be resized after setup.
  std::unique_ptr<SceneNode[]> nodes;  // linked records: not movable
  std::vector<PlainLight> lights;
};

World& GetWorld() {
  static World world;
  // A non-null settings marks a world that is already built.
  if (world.settings) return world;
  Thread::SetMainThread();
  Object::SetMaxClassID(kPlayerMaxClassID);
  RegisterBaseClasses();
  RegisterSettingsClasses();
  RegisterGraphicsClasses();
  RegisterCameraClasses();
  CompleteClassRegistration();
  // Eight lights at most per object; the bare loop caps its count at 8 to match.
  GetGraphicsCaps().maxLights = 8;
  world.settings = static_cast<RenderSettings*>(Object::CreateInstance(ClassID(RenderSettings)));
  world.settings->Reset();
  SetManagerPtrInContext(ManagerContext::kRenderSettings, world.settings);

  // Objects on a 10 x 10 x 10 grid, 3 units apart, unit boxes.
  world.slots.resize(kObjects);
  world.nodes.reset(new SceneNode[kObjects]);
  for (int i = 0; i < kObjects; ++i) {
    // For example, i = 123 gives (3·3−15, 2·3−15, 1·3−15) = (-6, -9, -12).
    const Vector3f at(float(i % 10) * 3.0f - 15.0f, float((i / 10) % 10) * 3.0f - 15.0f, float(i / 100) * 3.0f - 15.0f);
    world.slots[i].worldMatrix.SetTranslate(at);
    // The slot keeps a unit box about the local origin; the node keeps the same box moved to at in
    // world space.
    world.slots[i].bounds = AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    world.nodes[i].bounds = AABB(at, Vector3f(1, 1, 1));
    world.nodes[i].slot = &world.slots[i];
  }
  for (int i = 0; i < kLights; ++i) {
    const int type = i < 8 ? kLightPoint : i < 14 ? kLightSpot : kLightDirectional;
    Korvo::GameObject* gameObject = CreateGameObjectWithComponents("light", "Transform", nullptr);
    // For example, i = 5 gives (1·8−12, 1·8−12, 2·6−6) = (-4, -4, 6).
    const Vector3f position(float(i % 4) * 8.0f - 12.0f, float(i / 4) * 8.0f - 12.0f, float(i % 3) * 6.0f - 6.0f);
    const float angle = float(i) * 0.7f;
    // A rotation about x by 0.7·i radians, from the half-angle sine and cosine.
    gameObject->QueryComponent<Transform>()->SetPositionAndRotation(
        position, Quaternionf(std::sin(angle * 0.5f), 0, 0, std::cos(angle * 0.5f)));
    Light* light = static_cast<Light*>(AddComponent(*gameObject, ClassID(Light)));
    light->SetEnabled(false);
    light->SetType(type);
    // Ranges run from 12 to 16, in steps of 1 with i % 5.
    light->SetRange(12.0f + float(i % 5));
    light->SetSpotAngle(50.0f);
    light->SetColor(ColorRGBA(0.5f + 0.03f * float(i), 0.8f, 0.6f, 1));
    light->SetEnabled(true);
    PlainLight plain;
    plain.type = type;
    plain.position = light->GetWorldPosition();
    plain.range = light->GetRange();
    plain.extents = type == kLightDirectional ? Vector3f(1e6f, 1e6f, 1e6f) : Vector3f(plain.range, plain.range, plain.range);
    if (type == kLightDirectional) plain.position = Vector3f(0, 0, 0);
    plain.cotangent = light->GetCotanHalfSpotAngle();
    const ColorRGBA& c = light->GetColor();
    // Luminance weights color by 0.3/0.59/0.11 and scales it by intensity; this is what the
    // importance ranking uses.
    plain.luminance = (0.3f * c.r + 0.59f * c.g + 0.11f * c.b) * light->GetIntensity();
    plain.worldToLocal = light->GetWorldToLocalMatrix();
    world.lights.push_back(plain);
  }
  return world;
}

void BM_SelectVertexLights1000Objects16Lights(benchmark::State& state) {
  World& world = GetWorld();
  const LightManager& manager = world.settings->GetLightManager();
  LightBuffer buffer;
  std::vector<LightCandidate> candidates;
  size_t chosen = 0;
  for (auto _ : state) {
    buffer.clear();
    // Each object's choice is appended to one buffer cleared per iteration; candidates is scratch
    // reused across calls.
    for (int i = 0; i < kObjects; ++i) manager.SelectVertexLights(world.nodes[i], false, buffer, candidates);
    // The count takes one entry per object off the buffer size.
    chosen = buffer.size() - kObjects;
    benchmark::DoNotOptimize(buffer.data());
  }
  state.counters["lights chosen"] = double(chosen);
}
BENCHMARK(BM_SelectVertexLights1000Objects16Lights)->Unit(benchmark::kMicrosecond);

// Boxes overlap unless, on some axis, the distance between centers is at least the sum of their
// extents; touching counts as apart.
bool Overlap(const AABB& box, const PlainLight& light) {
  for (int axis = 0; axis < 3; ++axis)
    if (std::fabs(box.GetCenter()[axis] - light.position[axis]) >= box.GetExtent()[axis] + light.extents[axis])
      return false;
  return true;
}

void BM_BareLightTests1000Objects16Lights(benchmark::State& state) {
  World& world = GetWorld();
  std::vector<float> importances;
  std::vector<int> picked;
  importances.reserve(kLights);
  size_t chosen = 0;
  Matrix4x4f flip;
  // Negates z; it is applied first when the cone matrix is built below.
  flip.SetScale(Vector3f(1, 1, -1));
  for (auto _ : state) {
    picked.clear();
    for (int i = 0; i < kObjects; ++i) {
      const SceneNode& node = world.nodes[i];
      importances.clear();
      const Matrix4x4f& m = node.slot->worldMatrix;
      for (const PlainLight& light : world.lights) {
        if (light.type != kLightDirectional && !Overlap(node.bounds, light)) continue;
        if (light.type == kLightPoint) {
          const Vector3f d = light.position - m.GetPosition();
          // These world matrices hold only a translation, so the 3×3 part is the identity and
          // center equals d: the light in the object's local frame.
          const Vector3f center(m[0] * d.x + m[1] * d.y + m[2] * d.z, m[4] * d.x + m[5] * d.y + m[6] * d.z,
                                m[8] * d.x + m[9] * d.y + m[10] * d.z);
          // A point light counts only if the box is strictly nearer than its range.
          if (CalculateSqrDistance(center, node.slot->bounds) >= light.range * light.range) continue;
        } else if (light.type == kLightSpot) {
          // A perspective matrix with a tiny near plane, the range as far plane and the half-angle
          // cotangent on x and y. Combined with the flip, the light's worldToLocal and the object
          // matrix, it maps the object's local box into the cone's clip space for the frustum
          // test.
          const float n = 0.0001f, f = light.range;
          Matrix4x4f cone;
          for (float& e : cone.m_Data) e = 0.0f;
          cone[0] = cone[5] = light.cotangent;
          cone[10] = (f + n) / (n - f);
          cone[11] = -1.0f;
          cone[14] = 2.0f * f * n / (n - f);
          cone *= flip;
          cone *= light.worldToLocal;
          cone *= m;
          Plane planes[6];
          ExtractProjectionPlanes(cone, planes);
          if (!IntersectAABBFrustum(node.slot->bounds, planes)) continue;
        }
        float importance = light.luminance;
        if (light.type != kLightDirectional) {
          const Vector3f d = node.bounds.GetCenter() - light.position;
          // Importance falls as luminance / (1 + 25·d²/range²). For example, at d² = range² it is
          // luminance/26. Directional lights keep their full luminance.
          importance *= 1.0f / (1.0f + 25.0f / (light.range * light.range) * (d.x * d.x + d.y * d.y + d.z * d.z));
        }
        importances.push_back(importance);
      }
      std::sort(importances.begin(), importances.end(), [](float a, float b) { return a > b; });
      // Sorted highest first, and at most 8 counted, matching maxLights.
      picked.push_back(static_cast<int>(std::min<size_t>(importances.size(), 8)));
    }
    chosen = 0;
    for (int n : picked) chosen += static_cast<size_t>(n);
    benchmark::DoNotOptimize(picked.data());
  }
  state.counters["lights chosen"] = double(chosen);
}
BENCHMARK(BM_BareLightTests1000Objects16Lights)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarksWithRatio(argc, argv, [](const TimeKeepingReporter& times) {
    double select = 0, bare = 0;
    // Nothing is printed unless both times are found and bare is positive.
    if (!times.Time(kSelectName, select) || !times.Time(kBareName, bare) || bare <= 0.0) return;
    std::printf("vertex-light selection / bare light tests: %.2fx (%.1f us against %.1f us, %d objects, %d lights)\n",
                select / bare, select, bare, kObjects, kLights);
  });
}
