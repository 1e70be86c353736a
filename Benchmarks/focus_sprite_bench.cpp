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

// Working directory for the script runtime and the built-in shader loader; GetWorld creates it
// before either of them starts.
const char* const kBase = "/tmp/focus_sprite_bench";
// kWidth by kHeight is the size of the effect's source and destination; kGrid is the side of the
// grid both managed benchmarks build, so 256 by 256 cells.
constexpr int kWidth = 480, kHeight = 320, kGrid = 256;

// Holds the state the four benchmarks share, built once by GetWorld. ready records that set-up was
// attempted and usable that every step succeeded. A failed step leaves usable false, and later
// calls get the same half-built world back without a retry.
struct World {
  bool ready = false, usable = false;
  std::unique_ptr<PathNamePersistentManager> persistent;
  std::unique_ptr<TestFramebuffer> screen;
  MonoManager* manager = nullptr;
  MonoBehaviour* effect = nullptr;
  RenderTexture* source = nullptr;
  RenderTexture* destination = nullptr;
  // The same blits drawn plainly.
  PlainBlitReplay reference;
  // The one mesh MeshesForGrid returned for the sprite buffer's size. The reference benchmark
  // draws it into spriteTarget, a temporary buffer of that same size.
  Mesh* spriteMesh = nullptr;
  RenderTexture* spriteTarget = nullptr;
  // Static managed methods that StartRuntime looks up once and that are called through Invoke.
  MonoMethod* destroyCache = nullptr;
  MonoMethod* meshesForGrid = nullptr;
  MonoMethod* fillGrid = nullptr;
};

void SetShader(MonoBehaviour* behaviour, const char* name, const char* file) {
  SetBehaviourObject(behaviour, name,
                     BenchmarkShaderFromFile(std::string(KORVO_SOURCE_DIR) + "/managed/effects/KorvoScript/Shaders/" +
                                             file + ".shader"));
}

// Returns false when the runtime does not start, when either class is missing, or when any of the
// three lookups by name and argument count returns null.
bool StartRuntime(World& world) {
  world.manager =
      StartBenchmarkScripts(kBase, {"Assembly-KorvoScript-firstpass.dll", "KorvoDialectEffectProbes.dll"});
  if (!world.manager) return false;
  MonoClass* cache = world.manager->FindClassInImages("", "QuadMeshCache");
  MonoClass* fill = world.manager->FindClassInImages("KorvoDialectEffectTests", "SpriteArrayFill");
  if (!cache || !fill) return false;
  world.destroyCache = mono_class_get_method_from_name(cache, "DestroyCache", 0);
  world.meshesForGrid = mono_class_get_method_from_name(cache, "MeshesForGrid", 2);
  world.fillGrid = mono_class_get_method_from_name(fill, "FillGrid", 2);
  return world.destroyCache && world.meshesForGrid && world.fillGrid;
}

// Passes null instead of an empty argument array. When the managed method throws, the result is
// null, so a caller cannot tell an exception from a null return.
MonoObject* Invoke(MonoMethod* method, std::vector<void*> arguments) {
  MonoObject* exception = nullptr;
  MonoObject* result = mono_runtime_invoke(method, nullptr, arguments.empty() ? nullptr : arguments.data(), &exception);
  return exception ? nullptr : result;
}

// ready is set before any step, so a set-up that failed part-way is never retried by a later
// benchmark or by main's ratio printer.
World& GetWorld() {
  static World world;
  if (world.ready) return world;
  world.ready = true;
  CreateDirectoryRecursive(kBase);
  if (!EnsureTestGLContext()) return world;
  world.screen.reset(new TestFramebuffer(kWidth, kHeight));
  if (!StartBenchmarkDevice() || !StartRuntime(world)) return world;
  GetGraphicsCaps().supportsRenderTextureFormat[1] = true;
  StartBenchmarkRendering(kWidth, kHeight);
  // Plain blits draw through the built-in copy shader.
  world.persistent = LoadBenchmarkBuiltinShaders(kBase, {{66, "Internal-BlitCopy.shader"}});
  if (!world.persistent || !ImageFilters::GetBlitCopyMaterial()) return world;
  world.effect = AddBenchmarkEffect(*world.manager, "FocusBlurEffect", "Focus");
  if (!world.effect) return world;
  SetShader(world.effect, "blurShader", "FocusBlur");
  SetShader(world.effect, "mainShader", "FocusMain");
  SetShader(world.effect, "spriteShader", "FocusSprite");
  SetBehaviourValue<mono_bool>(world.effect, "spritesOn", 1);
  RenderBufferManager* pool = GetRenderBufferManager();
  world.source = pool->GetTempBuffer(kWidth, kHeight, 0, 0, false);
  world.destination = pool->GetTempBuffer(kWidth, kHeight, 0, 0, false);
  // The world stays unusable when the recording holds no blits, or when the effect is no longer
  // enabled after recording.
  world.reference.Record(world.effect, world.source, world.destination);
  if (world.reference.blits.empty() || !world.effect->GetEnabled()) return world;
  // The sprite mesh the step drew: the cache's one mesh for the sprite
  // buffer (a quarter of the image at the default quality).
  int spriteWidth = kWidth / 4, spriteHeight = kHeight / 4;
  // The sizes are passed by address, as mono_runtime_invoke expects: 480/4 = 120 by 320/4 = 80. A
  // thrown exception or any array that does not hold exactly one mesh leaves the world unusable.
  MonoArray* meshes = reinterpret_cast<MonoArray*>(Invoke(world.meshesForGrid, {&spriteWidth, &spriteHeight}));
  if (!meshes || mono_array_length(meshes) != 1) return world;
  world.spriteMesh = ScriptingObjectTo<Mesh>(mono_array_get(meshes, MonoObject*, 0));
  world.spriteTarget = pool->GetTempBuffer(spriteWidth, spriteHeight, 0, 0, false);
  world.usable = world.spriteMesh != nullptr;
  return world;
}

// Guard at the top of each benchmark. The first call triggers the whole set-up, so that cost falls
// before any timed loop.
bool Usable(benchmark::State& state) {
  if (GetWorld().usable) return true;
  state.SkipWithError("no OpenGL ES context or no dialect effects module");
  return false;
}

void BM_FocusBlurSprites(benchmark::State& state) {
  if (!Usable(state)) return;
  World& world = GetWorld();
  for (auto _ : state) {
    // glFinish after each run makes the iteration include the driver's work, not just the
    // submission.
    MonoBehaviour::RenderImageFilter(world.effect, world.source, world.destination);
    glFinish();
  }
}

// Replays the recorded blits, then draws the sprite mesh into the sprite-sized target with the
// copy material's first pass and the identity matrix. When SetPass yields no channel bindings, the
// mesh draw is skipped and only the blits are timed.
void BM_PlainBlitsAndMeshOfFocusBlur(benchmark::State& state) {
  if (!Usable(state)) return;
  World& world = GetWorld();
  Material* copy = ImageFilters::GetBlitCopyMaterial();
  for (auto _ : state) {
    world.reference.Draw();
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
    // Destroying the cache before each call makes MeshesForGrid build the grid's meshes again on
    // every iteration. The call after the loop leaves none of them behind for the benchmarks that
    // run later.
    Invoke(world.destroyCache, {});
    benchmark::DoNotOptimize(Invoke(world.meshesForGrid, {&width, &height}));
  }
  Invoke(world.destroyCache, {});
}

void BM_ManagedArrayFill(benchmark::State& state) {
  if (!Usable(state)) return;
  World& world = GetWorld();
  int width = kGrid, height = kGrid;
  // The result goes through DoNotOptimize so the managed call's returned object counts as used.
  for (auto _ : state) benchmark::DoNotOptimize(Invoke(world.fillGrid, {&width, &height}));
}

}  // namespace

BENCHMARK(BM_FocusBlurSprites)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainBlitsAndMeshOfFocusBlur)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeshesForGridRebuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManagedArrayFill)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  // Runs after the table, using the same run's times. Each ratio is printed only when both times
  // are present and the divisor is positive, so a skipped pair prints nothing.
  const int status = RunBenchmarksWithRatio(argc, argv, [](const TimeKeepingReporter& reporter) {
    double effect = 0, reference = 0;
    if (reporter.Time("BM_FocusBlurSprites", effect) && reporter.Time("BM_PlainBlitsAndMeshOfFocusBlur", reference) &&
        reference > 0)
      std::printf("focus blur with sprites %dx%d: %.3f ms a frame / %zu plain blits and one mesh %.3f ms = %.2f\n",
                  kWidth, kHeight, effect, GetWorld().reference.blits.size(), reference, effect / reference);
    double rebuild = 0, fill = 0;
    if (reporter.Time("BM_MeshesForGridRebuild", rebuild) && reporter.Time("BM_ManagedArrayFill", fill) && fill > 0)
      std::printf("sprite meshes of %dx%d: rebuild %.3f ms / array fill %.3f ms = %.2f\n", kGrid, kGrid, rebuild, fill,
                  rebuild / fill);
  });
  // Writes the ratio lines out before main hands back the benchmarks' status.
  std::fflush(stdout);
  return status;
}
