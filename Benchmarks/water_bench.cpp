// The planar mirror and the wave field of the plug-in assembly, each
// against its reference in the same run: a frame with one mirror (its
// camera's render, which renders the mirror camera from the surface's
// before-render step) against the same scene drawn by two plain cameras;
// and the wave field's displacement of a 64 x 64-vertex plane against a
// managed loop that evaluates the same formula over the wave textures'
// pixels, copied out once, so the excess is the share of the mesh and
// texture calls. The scenes are the effect test scripts' (WaterBenchScenes).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "Benchmarks/BenchmarkDevice.h"
#include "Benchmarks/BenchmarkEffectRuntime.h"
#include "Benchmarks/SameRunRatio.h"
#include "Platform/Shell/GLES.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Misc/EngineClassRegistration.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/File.h"
#include "Tests/GLSupport/GLESTestContext.h"

namespace {

const char* const kBase = "/tmp/water_bench";

// ready means set-up has been attempted, not that it succeeded. displacement and mirror record
// which half succeeded, so each pair of benchmarks can skip independently.
struct World {
  bool ready = false, displacement = false, mirror = false;
  std::unique_ptr<PathNamePersistentManager> persistent;
  std::unique_ptr<TestFramebuffer> screen;
  MonoManager* manager = nullptr;
  MonoClass* scenes = nullptr;
};

// The method is looked up by name with -1, which accepts any parameter count. The result is null
// either when the method is missing or when it raised an exception.
MonoObject* Call(World& world, const char* name, void** args = nullptr) {
  MonoMethod* method = mono_class_get_method_from_name(world.scenes, name, -1);
  if (!method) return nullptr;
  MonoObject* exception = nullptr;
  MonoObject* result = mono_runtime_invoke(method, nullptr, args, &exception);
  return exception ? nullptr : result;
}

// A null result, meaning failure or exception, reads as false; otherwise the boxed mono_bool is
// unboxed.
bool Returned(MonoObject* result) { return result && *static_cast<mono_bool*>(mono_object_unbox(result)); }

World& GetWorld() {
  static World world;
  // Set-up runs once. A world that failed part-way is returned as it stands on later calls.
  if (world.ready) return world;
  world.ready = true;
  CreateDirectoryRecursive(kBase);
  if (!EnsureTestGLContext()) return world;
  // The 256x256 framebuffer is owned by world, so it lives as long as the benchmarks.
  world.screen.reset(new TestFramebuffer(256, 256));
  if (!StartBenchmarkDevice()) return world;
  world.manager =
      StartBenchmarkScripts(kBase, {"Assembly-CSharp-firstpass.dll", "KorvoEffectTestScripts.dll"});
  world.scenes = world.manager ? world.manager->FindClassInImages("KorvoEffectTests", "WaterBenchScenes") : nullptr;
  if (!world.scenes) return world;
  StartBenchmarkRendering(256, 256);
  // The Scene and RenderSettings managers are made before the shaders load and before any scene
  // script runs.
  MakeTestManager(ClassID(Scene), ManagerContext::kScene);
  MakeTestManager(ClassID(RenderSettings), ManagerContext::kRenderSettings);
  // The copy and flare shaders the cameras draw with.
  world.persistent =
      LoadBenchmarkBuiltinShaders(kBase, {{66, "Internal-BlitCopy.shader"}, {102, "Internal-Flare.shader"}});
  if (!world.persistent) return world;
  // Displacement is set up before the mirror and independently of it, so a mirror failure leaves
  // the displacement benchmarks running.
  world.displacement = Returned(Call(world, "SetUpDisplacement"));
  Shader* mirror = BenchmarkShaderFromFile(std::string(KORVO_SOURCE_DIR) + "/managed/effects/Shaders/PlanarMirror.shader");
  Shader* plain = BenchmarkShaderFromFile(std::string(KORVO_SOURCE_DIR) + "/managed/effects/Shaders/PlainCopy.shader");
  void* args[] = {ObjectToScriptingObject(mirror), ObjectToScriptingObject(plain)};
  MonoMethod* setUp = mono_class_get_method_from_name(world.scenes, "SetUpMirror", 2);
  MonoObject* exception = nullptr;
  // SetUpMirror is invoked directly, not through Call, because it takes exactly two arguments, the
  // two shaders as scripting objects, and its exception is checked below.
  if (setUp) mono_runtime_invoke(setUp, nullptr, args, &exception);
  // Renderers made dirty by the set-up are updated once before any frame is timed.
  UpdateDirtyRenderers();
  world.mirror = setUp && !exception;
  return world;
}

void BM_DisplaceMesh64x64(benchmark::State& state) {
  World& world = GetWorld();
  if (!world.displacement) {
    state.SkipWithError("no runtime or no displacement");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(Call(world, "Displace"));
}
BENCHMARK(BM_DisplaceMesh64x64)->Unit(benchmark::kMicrosecond);

void BM_SameFormulaOverCopiedPixels(benchmark::State& state) {
  World& world = GetWorld();
  if (!world.displacement) {
    state.SkipWithError("no runtime or no displacement");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(Call(world, "Reference"));
}
BENCHMARK(BM_SameFormulaOverCopiedPixels)->Unit(benchmark::kMicrosecond);

void BM_FrameWithOneMirror(benchmark::State& state) {
  World& world = GetWorld();
  if (!world.mirror) {
    state.SkipWithError("no OpenGL ES context or no mirror scene");
    return;
  }
  for (auto _ : state) {
    Call(world, "RenderMirror");
    // glFinish waits for the GPU, so each iteration includes the GPU work, not just command
    // submission.
    glFinish();
  }
}
BENCHMARK(BM_FrameWithOneMirror)->Unit(benchmark::kMillisecond);

void BM_SameSceneByTwoPlainCameras(benchmark::State& state) {
  World& world = GetWorld();
  if (!world.mirror) {
    state.SkipWithError("no OpenGL ES context or no mirror scene");
    return;
  }
  for (auto _ : state) {
    Call(world, "RenderPlain");
    glFinish();
  }
}
BENCHMARK(BM_SameSceneByTwoPlainCameras)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The times come back in each benchmark's unit: microseconds for the displacement pair,
  // milliseconds for the frames.
  const int status = RunBenchmarksWithRatio(argc, argv, [](const TimeKeepingReporter& reporter) {
    double figure = 0, reference = 0;
    // reference > 0 guards the division. For example, 300 us against 200 us prints 1.50.
    if (reporter.Time("BM_DisplaceMesh64x64", figure) && reporter.Time("BM_SameFormulaOverCopiedPixels", reference) &&
        reference > 0)
      std::printf("DisplaceMesh 64x64: %.1f us / same formula over copied pixels %.1f us = %.2f\n", figure, reference,
                  figure / reference);
    // figure and reference are reused for the second pair. Each pair prints only if both of its
    // times were recorded.
    if (reporter.Time("BM_FrameWithOneMirror", figure) && reporter.Time("BM_SameSceneByTwoPlainCameras", reference) &&
        reference > 0)
      std::printf("frame with one mirror: %.3f ms / two plain cameras %.3f ms = %.2f\n", figure, reference,
                  figure / reference);
  });
  // stdout is flushed before the status is returned, so the ratio lines are not left in the
  // buffer.
  std::fflush(stdout);
  return status;
}
