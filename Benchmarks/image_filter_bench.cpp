// A camera's chain of three image filters on a 1024x768 target (each filter
// one full-screen copy through a material, the chain taking and giving back
// its pooled temporaries), against the same three full-screen blits between
// two textures held for the whole run, in the same run. Both wait for the
// driver at the end of each iteration. The ratio is printed after the table.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "Benchmarks/BenchmarkDevice.h"
#include "Benchmarks/SameRunRatio.h"
#include "External/pixwright/Library/ShaderBuilder.h"
#include "Platform/Shell/GLES.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderHosts.h"
#include "Runtime/Shaders/ShadersClassRegistration.h"
#include "Tests/GLSupport/GLESTestContext.h"
#include "Tests/Support/TestStartUp.h"

KORVO_TEST_CLASS_REGISTRATION(RegisterShadersClasses);

namespace {

// Used for the framebuffer, the window rect, the viewport and both held textures, so each blit in
// either benchmark covers the same 1024 × 768 = 786,432 pixels.
constexpr int kWidth = 1024, kHeight = 768;
// These strings must match the benchmark function names: main looks the times up by name, and if
// one doesn't match, Time fails and the ratio line is not printed.
const char* const kChainName = "BM_ThreeFilterChain1024x768";
const char* const kBlitsName = "BM_ThreePlainBlits1024x768";

// A fixed-function copy: the depth test always passes, nothing is culled, depth is not written and
// the output is the _MainTex sample. Each filter and each plain blit therefore does the same work.
const char* const kCopyShader =
    "Shader \"Copy\" { Properties { _MainTex (\"\", 2D) = \"\" {} } SubShader { Pass {"
    " ZTest Always Cull Off ZWrite Off SetTexture [_MainTex] { combine texture } } } }";

// State made once and shared by both benchmarks and main. copy is set only after the context, the
// framebuffer and the device are all in place, so the code checks it to tell whether setup got far
// enough.
struct World {
  std::unique_ptr<TestFramebuffer> screen;
  Camera* camera = nullptr;
  Material* copy = nullptr;
  // Two pool textures taken once and kept for the whole run, so the plain blits never get or give
  // back pooled textures.
  RenderTexture* held[2] = {nullptr, nullptr};
  bool ready = false;
};

// Declared ahead because CopyFilter reaches the shared material through it.
World& GetWorld();

// The render callback of every filter: it ignores its owner and copies source into destination
// through the shared copy material.
void CopyFilter(Object*, RenderTexture* source, RenderTexture* destination) {
  ImageFilters::BlitMaterial(source, destination, GetWorld().copy, -1);
}
// The order key is the owner's instance id; each filter has its own Material owner.
int FilterOrder(Object* owner) { return owner->GetInstanceID(); }

World& GetWorld() {
  static World world;
  if (world.ready) return world;
  // Set before any step, so a setup that fails part way is not tried again, and later calls get
  // the partial world with copy still null.
  world.ready = true;
  EnsureGfxTestClassesRegistered();
  // This return and the one after StartBenchmarkDevice both leave copy null, so both benchmarks
  // skip.
  if (!EnsureTestGLContext()) return world;
  world.screen.reset(new TestFramebuffer(kWidth, kHeight));
  if (!StartBenchmarkDevice()) return world;
  Pixwright::Initialize();
  InstallShaderLibraryHosts();
  InitRenderBufferManager();
  // The render manager gets a window rect and viewport the size of the target, and the filter
  // camera as its current camera.
  RenderManager* manager =
      static_cast<RenderManager*>(MakeTestManager(ClassID(RenderManager), ManagerContext::kRenderManager));
  manager->SetWindowRect(Rectf(0, 0, kWidth, kHeight));
  Korvo::GameObject* gameObject = CreateGameObjectWithComponents("camera", "Transform", nullptr);
  world.camera = static_cast<Camera*>(AddComponent(*gameObject, ClassID(Camera)));
  manager->SetCurrentCamera(world.camera);
  manager->SetCurrentViewport(RectInt(0, 0, kWidth, kHeight));
  Shader* shader = static_cast<Shader*>(Object::CreateInstance(ClassID(Shader)));
  shader->Reset();
  shader->SetScript(kCopyShader);
  world.copy = Material::CreateMaterial(shader, 0);
  // Three filters whose owners are fresh Materials, used only as owners and order keys.
  for (int i = 0; i < 3; ++i) {
    ImageFilter filter;
    filter.owner = Object::CreateInstance(ClassID(Material));
    filter.render = &CopyFilter;
    filter.order = &FilterOrder;
    world.camera->AddImageFilter(filter);
  }
  // Taken by reference so the pointers land in world.held. Each is made active once here, outside
  // the timed loops.
  for (RenderTexture*& texture : world.held) {
    texture = GetRenderBufferManager()->GetTempBuffer(kWidth, kHeight, 0, 0, false);
    RenderTexture::SetActive(texture, -1);
  }
  // Leaves no render texture active once setup ends.
  RenderTexture::SetActive(nullptr, -1);
  return world;
}

void BM_ThreeFilterChain1024x768(benchmark::State& state) {
  World& world = GetWorld();
  if (!world.copy) {
    state.SkipWithError("no OpenGL ES context");
    return;
  }
  ImageFilters& filters = world.camera->GetImageFilters();
  for (auto _ : state) {
    filters.Prepare();
    filters.DoRender(nullptr);
    // Waits for the driver, so the time includes the GPU work and not just command submission; the
    // plain blits do the same.
    glFinish();
  }
}
BENCHMARK(BM_ThreeFilterChain1024x768)->Unit(benchmark::kMillisecond);

void BM_ThreePlainBlits1024x768(benchmark::State& state) {
  World& world = GetWorld();
  if (!world.copy) {
    state.SkipWithError("no OpenGL ES context");
    return;
  }
  for (auto _ : state) {
    // The textures swap roles: held0 to held1, then held1 back to held0. The last blit goes to a
    // null destination, just as DoRender is given null in the chain.
    ImageFilters::BlitMaterial(world.held[0], world.held[1], world.copy, -1);
    ImageFilters::BlitMaterial(world.held[1], world.held[0], world.copy, -1);
    ImageFilters::BlitMaterial(world.held[0], nullptr, world.copy, -1);
    glFinish();
  }
}
BENCHMARK(BM_ThreePlainBlits1024x768)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Runs after all benchmarks. blits > 0 guards the division.
  const int status = RunBenchmarksWithRatio(argc, argv, [](const TimeKeepingReporter& reporter) {
    double chain = 0, blits = 0;
    if (reporter.Time(kChainName, chain) && reporter.Time(kBlitsName, blits) && blits > 0)
      std::printf("three-filter chain / three plain blits, same run: %.3f ms / %.3f ms = %.2f\n", chain, blits,
                  chain / blits);
  });
  // Flushed so the ratio line is out before the teardown below.
  std::fflush(stdout);
  // The pool's textures and the framebuffer go before the device and the
  // context they live on.
  World& world = GetWorld();
  // The pool and the device exist only when setup reached copy, so only then are they torn down.
  if (world.copy) {
    CleanupRenderBufferManager();
    StopBenchmarkDevice();
  }
  // Released in every case, after the device, including when setup stopped early.
  world.screen.reset();
  return status;
}
