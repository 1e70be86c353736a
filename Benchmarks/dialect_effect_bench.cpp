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

const char* const kBase = "/tmp/dialect_effect_bench";
const char* const kEffects[] = {"GlowFlareEffect", "QuarterGlowEffect"};
const int kSizes[][2] = {{480, 320}, {960, 640}};

struct EffectRig {
  MonoBehaviour* effect = nullptr;
  RenderTexture* source = nullptr;
  RenderTexture* destination = nullptr;
  // The blits one render draws, and two textures of each size they touch
  // for the reference (a blit within one size reads one, writes the other).
  std::vector<BlitRecord> blits;
  std::map<std::pair<int, int>, std::pair<RenderTexture*, RenderTexture*>> held;
};

struct World {
  bool ready = false, usable = false;
  std::unique_ptr<PathNamePersistentManager> persistent;
  std::unique_ptr<TestFramebuffer> screen;
  MonoManager* manager = nullptr;
  std::map<std::string, EffectRig> rigs;
};

std::string ReadText(const std::string& path) {
  std::string text;
  ReadStringFromFile(&text, path);
  return text;
}

Shader* ShaderFromFile(const std::string& name) {
  Shader* shader = static_cast<Shader*>(Object::CreateInstance(ClassID(Shader)));
  shader->Reset();
  shader->SetScript(ReadText(std::string(KORVO_SOURCE_DIR) + "/managed/effects/KorvoScript/Shaders/" + name + ".shader"));
  return shader;
}

MonoClassField* Field(MonoBehaviour* behaviour, const char* name) {
  for (MonoClass* klass = mono_object_get_class(behaviour->GetInstance()); klass; klass = mono_class_get_parent(klass))
    if (MonoClassField* field = mono_class_get_field_from_name(klass, name)) return field;
  return nullptr;
}
void SetShader(MonoBehaviour* behaviour, const char* name, const char* file) {
  if (MonoClassField* field = Field(behaviour, name))
    mono_field_set_value(behaviour->GetInstance(), field, ObjectToScriptingObject(ShaderFromFile(file)));
}
template <class T>
void SetValue(MonoBehaviour* behaviour, const char* name, T value) {
  if (MonoClassField* field = Field(behaviour, name)) mono_field_set_value(behaviour->GetInstance(), field, &value);
}

// Plain blits draw through the built-in copy shader of a resources file
// that korvo-bundle writes from the player's shader text.
bool LoadBuiltinCopyShader(World& world) {
  const std::string description = std::string(kBase) + "/blitcopy.json";
  std::ofstream(description) << R"({"objects": [{"class": "Shader", "pathID": 66, "shaderFile": ")"
                             << KORVO_SOURCE_DIR << R"(/Tools/BundleBuilder/resources/Internal-BlitCopy.shader"}]})";
  const std::string file = std::string(kBase) + "/korvo default resources";
  const std::string command = std::string(KORVO_BUNDLE_TOOL) + " " + description + " '" + file + "' > /dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return false;
  world.persistent.reset(new PathNamePersistentManager(2));
  world.persistent->SetPathRemap("library/korvo default resources", file);
  ResourceManager::InitializeBuiltinResources();
  return ImageFilters::GetBlitCopyMaterial() != nullptr;
}

bool StartRuntime(World& world) {
  InitializeEngineClasses();
  if (!InitializeMonoRuntime({KORVO_MANAGED_DIR}, KORVO_MANAGED_DIR)) return false;
  CreateDirectoryRecursive(std::string(kBase) + "/Managed");
  for (const char* file : {"KorvoEngine.dll", "Assembly-KorvoScript-firstpass.dll"}) {
    const std::string bytes = ReadText(std::string(KORVO_MANAGED_DIR) + "/" + file);
    WriteBytesToFile(bytes.data(), int(bytes.size()), std::string(kBase) + "/Managed/" + file);
  }
  SetBaseFolder(kBase);
  world.manager = static_cast<MonoManager*>(Object::CreateInstance(ClassID(MonoManager)));
  world.manager->SetAssemblyNames({"KorvoEngine.dll", "KorvoEditor.dll", "Assembly-KorvoScript-firstpass.dll"});
  world.manager->Reset();
  world.manager->PostLoad(0);
  return world.manager->FindClassInImages("", "GlowFlareEffect") != nullptr;
}

MonoBehaviour* MakeEffect(World& world, const std::string& className) {
  MonoClass* klass = world.manager->FindClassInImages("", className.c_str());
  MonoScript* script = klass ? MakeScriptAssetForClass(klass) : nullptr;
  if (!script) return nullptr;
  Korvo::GameObject* gameObject = CreateGameObjectWithComponents(className.c_str(), "Transform", "Camera", nullptr);
  MonoBehaviour* effect = static_cast<MonoBehaviour*>(AddComponent(*gameObject, ClassID(MonoBehaviour), script));
  if (className == "GlowFlareEffect") {
    const char* pairs[][2] = {{"ghostShader", "GlowGhosts"},   {"fadeShader", "GlowFade"},
                              {"blurShader", "OffsetBlur"},    {"addShader", "GlowAdd"},
                              {"compositeShader", "GlowComposite"}, {"stretchShader", "GlowStretch"},
                              {"brightShader", "GlowBright"}};
    for (const auto& pair : pairs) SetShader(effect, pair[0], pair[1]);
    // Streaks followed by ghosts of the streaks: the longest sequence.
    SetValue<mono_bool>(effect, "flaresEnabled", 1);
    SetValue<int>(effect, "flareMode", 2);
  } else {
    SetShader(effect, "blurShader", "OffsetBlur");
    SetShader(effect, "compositeShader", "QuarterGlowComposite");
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
  if (!StartBenchmarkDevice() || !StartRuntime(world)) return world;
  InitRenderBufferManager();
  RenderManager* manager =
      static_cast<RenderManager*>(MakeTestManager(ClassID(RenderManager), ManagerContext::kRenderManager));
  manager->SetWindowRect(Rectf(0, 0, 960, 640));
  if (!LoadBuiltinCopyShader(world)) return world;
  BlitRecorder recorder;
  for (const char* name : kEffects) {
    for (const auto& size : kSizes) {
      EffectRig& rig = world.rigs[RigName(name, size[0], size[1])];
      rig.effect = MakeEffect(world, name);
      if (!rig.effect) return world;
      RenderBufferManager* pool = GetRenderBufferManager();
      rig.source = pool->GetTempBuffer(size[0], size[1], 0, 0, false);
      rig.destination = pool->GetTempBuffer(size[0], size[1], 0, 0, false);
      SetBlitRecorder(&recorder);
      recorder.records.clear();
      MonoBehaviour::RenderImageFilter(rig.effect, rig.source, rig.destination);
      SetBlitRecorder(nullptr);
      rig.blits = recorder.records;
      if (rig.blits.empty() || !rig.effect->GetEnabled()) return world;
      for (const BlitRecord& blit : rig.blits)
        for (const std::pair<int, int>& dimensions : {std::make_pair(blit.sourceWidth, blit.sourceHeight),
                                                      std::make_pair(blit.destinationWidth, blit.destinationHeight)}) {
          if (dimensions.first <= 0 || rig.held.count(dimensions)) continue;
          rig.held[dimensions] = {pool->GetTempBuffer(dimensions.first, dimensions.second, 0, 0, false),
                                  pool->GetTempBuffer(dimensions.first, dimensions.second, 0, 0, false)};
        }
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
    for (const BlitRecord& blit : rig.blits) {
      const std::pair<int, int> in(blit.sourceWidth, blit.sourceHeight);
      const std::pair<int, int> out(blit.destinationWidth, blit.destinationHeight);
      RenderTexture* from = blit.sourceWidth > 0 ? rig.held[in].first : nullptr;
      RenderTexture* to = in == out ? rig.held[out].second : rig.held[out].first;
      ImageFilters::Blit(from, to);
    }
    glFinish();
  }
}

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
    World& world = GetWorld();
    for (const char* name : kEffects) {
      for (const auto& size : kSizes) {
        const std::string rig = RigName(name, size[0], size[1]);
        double effect = 0, blits = 0;
        if (!reporter.Time("BM_" + rig, effect) || !reporter.Time("BM_PlainBlitsOf" + rig, blits) || blits <= 0)
          continue;
        std::printf("%s: %.3f ms a frame / %zu plain blits %.3f ms = %.2f\n", rig.c_str(), effect,
                    world.rigs[rig].blits.size(), blits, effect / blits);
      }
    }
  });
  std::fflush(stdout);
  return status;
}
