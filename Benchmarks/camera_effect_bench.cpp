// The four-tap blur, flash glow and adaptive levels camera effects (C# of
// the plug-in assembly, run through their OnRenderImage) at 480x320 and
// 960x640 on the headless device, each against its reference in the same
// run: the same count of plain blits between textures of the same sizes
// (what the effect draws, read from the blit recorder), so the excess is
// the scripts' and the materials' share. Beside them, the bound from pixel
// traffic: the pixels the blits write, 4 bytes each, over the memory
// bandwidth that a copy measures in the same run. Every iteration waits
// for the driver.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Benchmarks/BenchmarkDevice.h"
#include "Benchmarks/BenchmarkEffectRuntime.h"
#include "Benchmarks/SameRunRatio.h"
#include "Platform/Shell/GLES.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Misc/EngineClassRegistration.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/File.h"
#include "Tests/GLSupport/GLESTestContext.h"

namespace {

const char* const kBase = "/tmp/camera_effect_bench";
const char* const kEffects[] = {"FourTapBlurEffect", "FlashGlowEffect", "AdaptiveLevelsEffect"};
const int kSizes[][2] = {{480, 320}, {960, 640}};

struct EffectRig {
  MonoBehaviour* effect = nullptr;
  RenderTexture* source = nullptr;
  RenderTexture* destination = nullptr;
  // The same blits drawn plainly.
  PlainBlitReplay reference;
};

struct World {
  bool ready = false, usable = false;
  std::unique_ptr<PathNamePersistentManager> persistent;
  std::unique_ptr<TestFramebuffer> screen;
  MonoManager* manager = nullptr;
  std::map<std::string, EffectRig> rigs;
};

Shader* ShaderFromFile(const std::string& file) {
  return BenchmarkShaderFromFile(std::string(KORVO_SOURCE_DIR) + "/managed/effects/Shaders/" + file);
}

MonoBehaviour* MakeEffect(World& world, const std::string& className) {
  MonoBehaviour* effect = AddBenchmarkEffect(*world.manager, className, className.c_str());
  if (!effect) return nullptr;
  if (className == "FlashGlowEffect") {
    SetBehaviourObject(effect, "compositeShader", ShaderFromFile("FlashGlowComposite.shader"));
    SetBehaviourObject(effect, "blurShader", ShaderFromFile("FlashGlowBlur.shader"));
    SetBehaviourObject(effect, "downsampleShader", ShaderFromFile("FlashGlowDownsample.shader"));
  } else if (className == "AdaptiveLevelsEffect") {
    SetBehaviourObject(effect, "firstPassShader", ShaderFromFile("LevelsFirstPass.shader"));
    SetBehaviourObject(effect, "reduceShader", ShaderFromFile("LevelsReduce.shader"));
    SetBehaviourObject(effect, "adaptShader", ShaderFromFile("LevelsAdapt.shader"));
    SetBehaviourObject(effect, "applyShader", ShaderFromFile("LevelsApply.shader"));
    // Its level textures are made on enable, before these fields were set.
    effect->SetEnabled(false);
    effect->SetEnabled(true);
  }
  return effect;
}

std::string RigName(const std::string& effect, int width, int height) {
  return effect + std::to_string(width) + "x" + std::to_string(height);
}

World& GetWorld() {
  static World world;
  if (world.ready) return world;
  world.ready = true;
  CreateDirectoryRecursive(kBase);
  if (!EnsureTestGLContext()) return world;
  world.screen.reset(new TestFramebuffer(960, 640));
  if (!StartBenchmarkDevice()) return world;
  world.manager = StartBenchmarkScripts(kBase, {"Assembly-CSharp-firstpass.dll"});
  if (!world.manager || !world.manager->FindClassInImages("", "FourTapBlurEffect")) return world;
  StartBenchmarkRendering(960, 640);
  // Plain blits draw through the built-in copy shader.
  world.persistent = LoadBenchmarkBuiltinShaders(kBase, {{66, "Internal-BlitCopy.shader"}});
  if (!world.persistent || !ImageFilters::GetBlitCopyMaterial()) return world;
  for (const char* name : kEffects) {
    for (const auto& size : kSizes) {
      EffectRig& rig = world.rigs[RigName(name, size[0], size[1])];
      rig.effect = MakeEffect(world, name);
      if (!rig.effect) return world;
      rig.source = GetRenderBufferManager()->GetTempBuffer(size[0], size[1], 0, 0, false);
      rig.destination = GetRenderBufferManager()->GetTempBuffer(size[0], size[1], 0, 0, false);
      rig.reference.Record(rig.effect, rig.source, rig.destination);
    }
  }
  world.usable = true;
  return world;
}

// Keeps the flash glow's level up so that every iteration draws.
void KeepFlashing(MonoBehaviour* effect) {
  if (!effect->GetEnabled()) effect->SetEnabled(true);
  MonoObject* instance = effect->GetInstance();
  MonoClassField* tint = mono_class_get_field_from_name(mono_object_get_class(instance), "tint");
  if (!tint) return;
  float colour[4] = {1, 1, 1, 0};
  mono_field_set_value(instance, tint, colour);
}

void BM_Effect(benchmark::State& state, const std::string& rigName) {
  World& world = GetWorld();
  if (!world.usable) {
    state.SkipWithError("no OpenGL ES context or no effects assembly");
    return;
  }
  EffectRig& rig = world.rigs[rigName];
  const bool flash = rigName.rfind("FlashGlowEffect", 0) == 0;
  for (auto _ : state) {
    if (flash) KeepFlashing(rig.effect);
    MonoBehaviour::RenderImageFilter(rig.effect, rig.source, rig.destination);
    glFinish();
  }
}

void BM_PlainBlits(benchmark::State& state, const std::string& rigName) {
  World& world = GetWorld();
  if (!world.usable) {
    state.SkipWithError("no OpenGL ES context or no effects assembly");
    return;
  }
  EffectRig& rig = world.rigs[rigName];
  for (auto _ : state) {
    rig.reference.Draw();
    glFinish();
  }
}

// Memory bandwidth: a copy of 64 MB, bytes read plus bytes written.
constexpr size_t kCopyBytes = size_t(64) << 20;
void BM_MemoryCopy64MB(benchmark::State& state) {
  std::vector<char> from(kCopyBytes, 1), to(kCopyBytes, 0);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), kCopyBytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MemoryCopy64MB)->Unit(benchmark::kMillisecond);

void RegisterAll() {
  for (const char* name : kEffects) {
    for (const auto& size : kSizes) {
      const std::string rig = RigName(name, size[0], size[1]);
      benchmark::RegisterBenchmark(("BM_" + rig).c_str(), BM_Effect, rig)->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("BM_PlainBlitsOf" + rig).c_str(), BM_PlainBlits, rig)
          ->Unit(benchmark::kMillisecond);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  RegisterAll();
  const int status = RunBenchmarksWithRatio(argc, argv, [](const TimeKeepingReporter& reporter) {
    double copy = 0;
    const bool haveCopy = reporter.Time("BM_MemoryCopy64MB", copy) && copy > 0;
    // Bytes a millisecond, read and written.
    const double bandwidth = haveCopy ? 2.0 * kCopyBytes / copy : 0;
    if (haveCopy) std::printf("memory bandwidth, same run: %.2f GB/s\n", bandwidth * 1e3 / 1e9);
    World& world = GetWorld();
    for (const char* name : kEffects) {
      for (const auto& size : kSizes) {
        const std::string rig = RigName(name, size[0], size[1]);
        double effect = 0, blits = 0;
        if (!reporter.Time("BM_" + rig, effect) || !reporter.Time("BM_PlainBlitsOf" + rig, blits) || blits <= 0)
          continue;
        const EffectRig& r = world.rigs[rig];
        const double bound = bandwidth > 0 ? r.reference.Pixels() * 4.0 / bandwidth : 0;
        std::printf("%s: %.3f ms / %zu plain blits %.3f ms = %.2f; pixel-traffic bound %.3f ms\n", rig.c_str(),
                    effect, r.reference.blits.size(), blits, effect / blits, bound);
      }
    }
  });
  std::fflush(stdout);
  return status;
}
