// The glow with lens flares (flare mode 2, streaks then ghosts) and the
// quarter glow of the script dialect's effects module, run through their
// OnRenderImage at 480x320 and 960x640 on the headless device, each against
// its reference in the same run: the same count of plain blits between
// textures of the same sizes (what the effect draws, read from the blit
// recorder), so the excess is the scripts' and the materials' share. Every
// iteration waits for the driver.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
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

// Working directory for the script runtime and the built-in shader files; GetWorld creates it.
const char* const kBase = "/tmp/dialect_effect_bench";
// Each name is both the managed class to add and the prefix of its rig names.
const char* const kEffects[] = {"GlowFlareEffect", "QuarterGlowEffect"};
// Two sizes for each of the two effects give four rigs and eight registered benchmarks.
const int kSizes[][2] = {{480, 320}, {960, 640}};

// One rig per effect and size; source and destination are temporary buffers of that size.
struct EffectRig {
  MonoBehaviour* effect = nullptr;
  RenderTexture* source = nullptr;
  RenderTexture* destination = nullptr;
  // The same blits drawn plainly.
  PlainBlitReplay reference;
};

// ready marks that setup has been tried, so a failed setup is not retried; usable is set only
// after every step succeeds.
struct World {
  bool ready = false, usable = false;
  std::unique_ptr<PathNamePersistentManager> persistent;
  std::unique_ptr<TestFramebuffer> screen;
  MonoManager* manager = nullptr;
  std::map<std::string, EffectRig> rigs;
};

// Builds the path from the source tree, e.g. "OffsetBlur" becomes
// .../KorvoScript/Shaders/OffsetBlur.shader, and stores the loaded shader in the named field.
void SetShader(MonoBehaviour* behaviour, const char* name, const char* file) {
  SetBehaviourObject(behaviour, name,
                     BenchmarkShaderFromFile(std::string(KORVO_SOURCE_DIR) + "/managed/effects/KorvoScript/Shaders/" +
                                             file + ".shader"));
}

// Returns null when the effect cannot be added; the else branch serves QuarterGlowEffect.
MonoBehaviour* MakeEffect(World& world, const std::string& className) {
  MonoBehaviour* effect = AddBenchmarkEffect(*world.manager, className, className.c_str());
  if (!effect) return nullptr;
  if (className == "GlowFlareEffect") {
    const char* pairs[][2] = {{"ghostShader", "GlowGhosts"},   {"fadeShader", "GlowFade"},
                              {"blurShader", "OffsetBlur"},    {"addShader", "GlowAdd"},
                              {"compositeShader", "GlowComposite"}, {"stretchShader", "GlowStretch"},
                              {"brightShader", "GlowBright"}};
    // Each pair is a field name and a shader file name.
    for (const auto& pair : pairs) SetShader(effect, pair[0], pair[1]);
    // Streaks followed by ghosts of the streaks: the longest sequence.
    SetBehaviourValue<mono_bool>(effect, "flaresEnabled", 1);
    SetBehaviourValue<int>(effect, "flareMode", 2);
  } else {
    SetShader(effect, "blurShader", "OffsetBlur");
    SetShader(effect, "compositeShader", "QuarterGlowComposite");
  }
  return effect;
}

// For example "QuarterGlowEffect", 480, 320 gives "QuarterGlowEffect480x320"; registration, setup
// and the printout must all build keys this way.
std::string RigName(const std::string& effect, int width, int height) {
  return effect + std::to_string(width) + "x" + std::to_string(height);
}

// Steps run in order: GL context, framebuffer, device, scripts, rendering, copy shader, then rigs;
// any failure returns early with usable still false, and the benchmarks then skip.
World& GetWorld() {
  static World world;
  if (world.ready) return world;
  world.ready = true;
  CreateDirectoryRecursive(kBase);
  if (!EnsureTestGLContext()) return world;
  world.screen.reset(new TestFramebuffer(960, 640));
  if (!StartBenchmarkDevice()) return world;
  world.manager = StartBenchmarkScripts(kBase, {"Assembly-KorvoScript-firstpass.dll"});
  // Finding the glow class confirms that the module's assembly loaded.
  if (!world.manager || !world.manager->FindClassInImages("", "GlowFlareEffect")) return world;
  StartBenchmarkRendering(960, 640);
  // Plain blits draw through the built-in copy shader.
  world.persistent = LoadBenchmarkBuiltinShaders(kBase, {{66, "Internal-BlitCopy.shader"}});
  // The plain-blit reference needs the copy material, so setup stops without it.
  if (!world.persistent || !ImageFilters::GetBlitCopyMaterial()) return world;
  for (const char* name : kEffects) {
    for (const auto& size : kSizes) {
      EffectRig& rig = world.rigs[RigName(name, size[0], size[1])];
      rig.effect = MakeEffect(world, name);
      if (!rig.effect) return world;
      RenderBufferManager* pool = GetRenderBufferManager();
      rig.source = pool->GetTempBuffer(size[0], size[1], 0, 0, false);
      rig.destination = pool->GetTempBuffer(size[0], size[1], 0, 0, false);
      // Captures the blits this effect draws between these two textures, which Draw later replays
      // plainly.
      rig.reference.Record(rig.effect, rig.source, rig.destination);
      // With no recorded blits, or with the effect disabled after its run, there is no reference
      // to compare, so setup stops.
      if (rig.reference.blits.empty() || !rig.effect->GetEnabled()) return world;
    }
  }
  world.usable = true;
  return world;
}

void BM_Effect(benchmark::State& state, const std::string& rigName) {
  World& world = GetWorld();
  if (!world.usable) {
    state.SkipWithError("no OpenGL ES context or no dialect effects module");
    return;
  }
  EffectRig& rig = world.rigs[rigName];
  for (auto _ : state) {
    // glFinish makes each iteration include the driver's work, not only the queued commands.
    MonoBehaviour::RenderImageFilter(rig.effect, rig.source, rig.destination);
    glFinish();
  }
}

void BM_PlainBlits(benchmark::State& state, const std::string& rigName) {
  World& world = GetWorld();
  if (!world.usable) {
    state.SkipWithError("no OpenGL ES context or no dialect effects module");
    return;
  }
  EffectRig& rig = world.rigs[rigName];
  for (auto _ : state) {
    // Replays the same count of blits between textures of the same sizes, as the reference.
    rig.reference.Draw();
    glFinish();
  }
}

void RegisterAll() {
  for (const char* name : kEffects) {
    for (const auto& size : kSizes) {
      const std::string rig = RigName(name, size[0], size[1]);
      // The names "BM_" + rig and "BM_PlainBlitsOf" + rig are the keys main uses to pair the
      // times.
      benchmark::RegisterBenchmark(("BM_" + rig).c_str(), BM_Effect, rig)->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("BM_PlainBlitsOf" + rig).c_str(), BM_PlainBlits, rig)
          ->Unit(benchmark::kMillisecond);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  RegisterAll();
  // The callback runs after the table; it skips any rig whose times are missing or whose
  // plain-blit time is not positive; e.g. 6.0 ms against 4 blits at 2.0 ms prints 3.00.
  const int status = RunBenchmarksWithRatio(argc, argv, [](const TimeKeepingReporter& reporter) {
    // Setup has already run by now, so this returns the existing rigs for their blit counts.
    World& world = GetWorld();
    for (const char* name : kEffects) {
      for (const auto& size : kSizes) {
        const std::string rig = RigName(name, size[0], size[1]);
        double effect = 0, blits = 0;
        if (!reporter.Time("BM_" + rig, effect) || !reporter.Time("BM_PlainBlitsOf" + rig, blits) || blits <= 0)
          continue;
        std::printf("%s: %.3f ms a frame / %zu plain blits %.3f ms = %.2f\n", rig.c_str(), effect,
                    world.rigs[rig].reference.blits.size(), blits, effect / blits);
      }
    }
  });
  // Flushes the ratio lines before the process exits.
  std::fflush(stdout);
  return status;
}
