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

struct World {
  bool ready = false, displacement = false, mirror = false;
  std::unique_ptr<PathNamePersistentManager> persistent;
  std::unique_ptr<TestFramebuffer> screen;
  MonoManager* manager = nullptr;
  MonoClass* scenes = nullptr;
};

std::string ReadText(const std::string& path) {
  std::string text;
  ReadStringFromFile(&text, path);
  return text;
}

Shader* ShaderFromFile(const std::string& path) {
  Shader* shader = static_cast<Shader*>(Object::CreateInstance(ClassID(Shader)));
  shader->Reset();
  shader->SetScript(ReadText(path));
  return shader;
}

MonoObject* Call(World& world, const char* name, void** args = nullptr) {
  MonoMethod* method = mono_class_get_method_from_name(world.scenes, name, -1);
  if (!method) return nullptr;
  MonoObject* exception = nullptr;
  MonoObject* result = mono_runtime_invoke(method, nullptr, args, &exception);
  return exception ? nullptr : result;
}

bool Returned(MonoObject* result) { return result && *static_cast<mono_bool*>(mono_object_unbox(result)); }

// The copy and flare shaders of a resources file that korvo-bundle writes.
bool LoadBuiltinShaders(World& world) {
  const std::string description = std::string(kBase) + "/resources.json";
  const std::string resources = std::string(KORVO_SOURCE_DIR) + "/Tools/BundleBuilder/resources/";
  std::ofstream(description) << R"({"objects": [{"class": "Shader", "pathID": 66, "shaderFile": ")" << resources
                             << R"(Internal-BlitCopy.shader"}, {"class": "Shader", "pathID": 102, "shaderFile": ")"
                             << resources << R"(Internal-Flare.shader"}]})";
  const std::string file = std::string(kBase) + "/korvo default resources";
  const std::string command = std::string(KORVO_BUNDLE_TOOL) + " " + description + " '" + file + "' > /dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return false;
  world.persistent.reset(new PathNamePersistentManager(2));
  world.persistent->SetPathRemap("library/korvo default resources", file);
  ResourceManager::InitializeBuiltinResources();
  return true;
}

bool StartRuntime(World& world) {
  InitializeEngineClasses();
  if (!InitializeMonoRuntime({KORVO_MANAGED_DIR}, KORVO_MANAGED_DIR)) return false;
  CreateDirectoryRecursive(std::string(kBase) + "/Managed");
  for (const char* file : {"KorvoEngine.dll", "Assembly-CSharp-firstpass.dll", "KorvoEffectTestScripts.dll"}) {
    const std::string bytes = ReadText(std::string(KORVO_MANAGED_DIR) + "/" + file);
    WriteBytesToFile(bytes.data(), int(bytes.size()), std::string(kBase) + "/Managed/" + file);
  }
  SetBaseFolder(kBase);
  world.manager = static_cast<MonoManager*>(Object::CreateInstance(ClassID(MonoManager)));
  world.manager->SetAssemblyNames(
      {"KorvoEngine.dll", "KorvoEditor.dll", "Assembly-CSharp-firstpass.dll", "KorvoEffectTestScripts.dll"});
  world.manager->Reset();
  world.manager->PostLoad(0);
  world.scenes = world.manager->FindClassInImages("KorvoEffectTests", "WaterBenchScenes");
  return world.scenes != nullptr;
}

World& GetWorld() {
  static World world;
  if (world.ready) return world;
  world.ready = true;
  CreateDirectoryRecursive(kBase);
  if (!EnsureTestGLContext()) return world;
  world.screen.reset(new TestFramebuffer(256, 256));
  if (!StartBenchmarkDevice() || !StartRuntime(world)) return world;
  InitRenderBufferManager();
  RenderManager* manager =
      static_cast<RenderManager*>(MakeTestManager(ClassID(RenderManager), ManagerContext::kRenderManager));
  manager->SetWindowRect(Rectf(0, 0, 256, 256));
  MakeTestManager(ClassID(Scene), ManagerContext::kScene);
  MakeTestManager(ClassID(RenderSettings), ManagerContext::kRenderSettings);
  if (!LoadBuiltinShaders(world)) return world;
  world.displacement = Returned(Call(world, "SetUpDisplacement"));
  Shader* mirror = ShaderFromFile(std::string(KORVO_SOURCE_DIR) + "/managed/effects/Shaders/PlanarMirror.shader");
  Shader* plain = ShaderFromFile(std::string(KORVO_SOURCE_DIR) + "/managed/effects/Shaders/PlainCopy.shader");
  void* args[] = {ObjectToScriptingObject(mirror), ObjectToScriptingObject(plain)};
  MonoMethod* setUp = mono_class_get_method_from_name(world.scenes, "SetUpMirror", 2);
  MonoObject* exception = nullptr;
  if (setUp) mono_runtime_invoke(setUp, nullptr, args, &exception);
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
  const int status = RunBenchmarksWithRatio(argc, argv, [](const TimeKeepingReporter& reporter) {
    double figure = 0, reference = 0;
    if (reporter.Time("BM_DisplaceMesh64x64", figure) && reporter.Time("BM_SameFormulaOverCopiedPixels", reference) &&
        reference > 0)
      std::printf("DisplaceMesh 64x64: %.1f us / same formula over copied pixels %.1f us = %.2f\n", figure, reference,
                  figure / reference);
    if (reporter.Time("BM_FrameWithOneMirror", figure) && reporter.Time("BM_SameSceneByTwoPlainCameras", reference) &&
        reference > 0)
      std::printf("frame with one mirror: %.3f ms / two plain cameras %.3f ms = %.2f\n", figure, reference,
                  figure / reference);
  });
  std::fflush(stdout);
  return status;
}
