// The depth of field with bokeh sprites at 480x320 (the depth format
// switched on in the device's capability table) against the same count of
// plain blits between textures of the same sizes plus one draw of the
// sprite mesh it draws; and a rebuild of the sprite meshes of a 256 x 256
// grid against a managed loop that fills the same four arrays without
// making or handing over any mesh (the share of the mesh calls). Each draw
// iteration waits for the driver.
#include <benchmark/benchmark.h>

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
#include "Runtime/Filters/Mesh/DrawMeshNow.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Misc/EngineClassRegistration.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/File.h"
#include "Tests/GLSupport/GLESTestContext.h"

namespace {

const char* const kBase = "/tmp/focus_sprite_bench";
constexpr int kWidth = 480, kHeight = 320, kGrid = 256;

struct World {
  bool ready = false, usable = false;
  std::unique_ptr<PathNamePersistentManager> persistent;
  std::unique_ptr<TestFramebuffer> screen;
  MonoManager* manager = nullptr;
  MonoBehaviour* effect = nullptr;
  RenderTexture* source = nullptr;
  RenderTexture* destination = nullptr;
  std::vector<BlitRecord> blits;
  std::map<std::pair<int, int>, std::pair<RenderTexture*, RenderTexture*>> held;
  Mesh* spriteMesh = nullptr;
  RenderTexture* spriteTarget = nullptr;
  MonoMethod* destroyCache = nullptr;
  MonoMethod* meshesForGrid = nullptr;
  MonoMethod* fillGrid = nullptr;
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
  for (const char* file : {"KorvoEngine.dll", "Assembly-KorvoScript-firstpass.dll", "KorvoDialectEffectProbes.dll"}) {
    const std::string bytes = ReadText(std::string(KORVO_MANAGED_DIR) + "/" + file);
    WriteBytesToFile(bytes.data(), int(bytes.size()), std::string(kBase) + "/Managed/" + file);
  }
  SetBaseFolder(kBase);
  world.manager = static_cast<MonoManager*>(Object::CreateInstance(ClassID(MonoManager)));
  world.manager->SetAssemblyNames(
      {"KorvoEngine.dll", "KorvoEditor.dll", "Assembly-KorvoScript-firstpass.dll", "KorvoDialectEffectProbes.dll"});
  world.manager->Reset();
  world.manager->PostLoad(0);
  MonoClass* cache = world.manager->FindClassInImages("", "QuadMeshCache");
  MonoClass* fill = world.manager->FindClassInImages("KorvoDialectEffectTests", "SpriteArrayFill");
  if (!cache || !fill) return false;
  world.destroyCache = mono_class_get_method_from_name(cache, "DestroyCache", 0);
  world.meshesForGrid = mono_class_get_method_from_name(cache, "MeshesForGrid", 2);
  world.fillGrid = mono_class_get_method_from_name(fill, "FillGrid", 2);
  return world.destroyCache && world.meshesForGrid && world.fillGrid;
}

MonoObject* Invoke(MonoMethod* method, std::vector<void*> arguments) {
  MonoObject* exception = nullptr;
  MonoObject* result = mono_runtime_invoke(method, nullptr, arguments.empty() ? nullptr : arguments.data(), &exception);
  return exception ? nullptr : result;
}

World& GetWorld() {
  static World world;
  if (world.ready) return world;
  world.ready = true;
  CreateDirectoryRecursive(kBase);
  if (!EnsureTestGLContext()) return world;
  world.screen.reset(new TestFramebuffer(kWidth, kHeight));
  if (!StartBenchmarkDevice() || !StartRuntime(world)) return world;
  GetGraphicsCaps().supportsRenderTextureFormat[1] = true;
  InitRenderBufferManager();
  RenderManager* manager =
      static_cast<RenderManager*>(MakeTestManager(ClassID(RenderManager), ManagerContext::kRenderManager));
  manager->SetWindowRect(Rectf(0, 0, kWidth, kHeight));
  if (!LoadBuiltinCopyShader(world)) return world;
  MonoClass* klass = world.manager->FindClassInImages("", "FocusBlurEffect");
  MonoScript* script = klass ? MakeScriptAssetForClass(klass) : nullptr;
  if (!script) return world;
  Korvo::GameObject* gameObject = CreateGameObjectWithComponents("Focus", "Transform", "Camera", nullptr);
  world.effect = static_cast<MonoBehaviour*>(AddComponent(*gameObject, ClassID(MonoBehaviour), script));
  SetShader(world.effect, "blurShader", "FocusBlur");
  SetShader(world.effect, "mainShader", "FocusMain");
  SetShader(world.effect, "spriteShader", "FocusSprite");
  SetValue<mono_bool>(world.effect, "spritesOn", 1);
  RenderBufferManager* pool = GetRenderBufferManager();
  world.source = pool->GetTempBuffer(kWidth, kHeight, 0, 0, false);
  world.destination = pool->GetTempBuffer(kWidth, kHeight, 0, 0, false);
  BlitRecorder recorder;
  SetBlitRecorder(&recorder);
  MonoBehaviour::RenderImageFilter(world.effect, world.source, world.destination);
  SetBlitRecorder(nullptr);
  world.blits = recorder.records;
  if (world.blits.empty() || !world.effect->GetEnabled()) return world;
  for (const BlitRecord& blit : world.blits)
    for (const std::pair<int, int>& dimensions : {std::make_pair(blit.sourceWidth, blit.sourceHeight),
                                                  std::make_pair(blit.destinationWidth, blit.destinationHeight)}) {
      if (dimensions.first <= 0 || world.held.count(dimensions)) continue;
      world.held[dimensions] = {pool->GetTempBuffer(dimensions.first, dimensions.second, 0, 0, false),
                                pool->GetTempBuffer(dimensions.first, dimensions.second, 0, 0, false)};
    }
  // The sprite mesh the step drew: the cache's one mesh for the sprite
  // buffer (a quarter of the image at the default quality).
  int spriteWidth = kWidth / 4, spriteHeight = kHeight / 4;
  MonoArray* meshes = reinterpret_cast<MonoArray*>(Invoke(world.meshesForGrid, {&spriteWidth, &spriteHeight}));
  if (!meshes || mono_array_length(meshes) != 1) return world;
  world.spriteMesh = ScriptingObjectTo<Mesh>(mono_array_get(meshes, MonoObject*, 0));
  world.spriteTarget = pool->GetTempBuffer(spriteWidth, spriteHeight, 0, 0, false);
  world.usable = world.spriteMesh != nullptr;
  return world;
}

bool Usable(benchmark::State& state) {
  if (GetWorld().usable) return true;
  state.SkipWithError("no OpenGL ES context or no dialect effects module");
  return false;
}

void BM_FocusBlurSprites(benchmark::State& state) {
  if (!Usable(state)) return;
  World& world = GetWorld();
  for (auto _ : state) {
    MonoBehaviour::RenderImageFilter(world.effect, world.source, world.destination);
    glFinish();
  }
}

void BM_PlainBlitsAndMeshOfFocusBlur(benchmark::State& state) {
  if (!Usable(state)) return;
  World& world = GetWorld();
  Material* copy = ImageFilters::GetBlitCopyMaterial();
  for (auto _ : state) {
    for (const BlitRecord& blit : world.blits) {
      const std::pair<int, int> in(blit.sourceWidth, blit.sourceHeight);
      const std::pair<int, int> out(blit.destinationWidth, blit.destinationHeight);
      RenderTexture* from = blit.sourceWidth > 0 ? world.held[in].first : nullptr;
      RenderTexture* to = in == out ? world.held[out].second : world.held[out].first;
      ImageFilters::Blit(from, to);
    }
    RenderTexture::SetActive(world.spriteTarget, -1);
    if (const ChannelBindingSet* channels = copy->SetPass(0))
      DrawMeshNow(*channels, *world.spriteMesh, Matrix4x4f::identity, -1);
    glFinish();
  }
}

void BM_MeshesForGridRebuild(benchmark::State& state) {
  if (!Usable(state)) return;
  World& world = GetWorld();
  int width = kGrid, height = kGrid;
  for (auto _ : state) {
    Invoke(world.destroyCache, {});
    benchmark::DoNotOptimize(Invoke(world.meshesForGrid, {&width, &height}));
  }
  Invoke(world.destroyCache, {});
}

void BM_ManagedArrayFill(benchmark::State& state) {
  if (!Usable(state)) return;
  World& world = GetWorld();
  int width = kGrid, height = kGrid;
  for (auto _ : state) benchmark::DoNotOptimize(Invoke(world.fillGrid, {&width, &height}));
}

}  // namespace

BENCHMARK(BM_FocusBlurSprites)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainBlitsAndMeshOfFocusBlur)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeshesForGridRebuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManagedArrayFill)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  const int status = RunBenchmarksWithRatio(argc, argv, [](const TimeKeepingReporter& reporter) {
    double effect = 0, reference = 0;
    if (reporter.Time("BM_FocusBlurSprites", effect) && reporter.Time("BM_PlainBlitsAndMeshOfFocusBlur", reference) &&
        reference > 0)
      std::printf("focus blur with sprites %dx%d: %.3f ms a frame / %zu plain blits and one mesh %.3f ms = %.2f\n",
                  kWidth, kHeight, effect, GetWorld().blits.size(), reference, effect / reference);
    double rebuild = 0, fill = 0;
    if (reporter.Time("BM_MeshesForGridRebuild", rebuild) && reporter.Time("BM_ManagedArrayFill", fill) && fill > 0)
      std::printf("sprite meshes of %dx%d: rebuild %.3f ms / array fill %.3f ms = %.2f\n", kGrid, kGrid, rebuild, fill,
                  rebuild / fill);
  });
  std::fflush(stdout);
  return status;
}
