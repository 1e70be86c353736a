// Applying one pass of a material with eight properties 100k times (two
// materials of one shader taking turns, so every property-dependent value
// changes each time), against the GL calls those applications make issued
// directly through the GL table, in the same run. The ratio is printed
// after the table.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "Benchmarks/BenchmarkDevice.h"
#include "Benchmarks/SameRunRatio.h"
#include "External/pixwright/Library/FastPropertyName.h"
#include "External/pixwright/Library/ShaderBuilder.h"
#include "Platform/Shell/GLES.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GLFunctionsGLES.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderHosts.h"
#include "Runtime/Shaders/ShadersClassRegistration.h"
#include "Tests/GLSupport/GLCallRecorder.h"
#include "Tests/GLSupport/GLESTestContext.h"
#include "Tests/Support/TestStartUp.h"

KORVO_TEST_CLASS_REGISTRATION(RegisterShadersClasses);

namespace {

constexpr int kApplications = 100000;
const char* const kPassName = "BM_MaterialPass100kApplications";
const char* const kDirectName = "BM_SameGLCallsDirect100k";

const char* kShaderText =
    "Shader \"Bench\" { Properties {"
    " _Color (\"c\", Color) = (1, 1, 1, 1) _SpecColor (\"s\", Color) = (1, 1, 1, 1)"
    " _Emission (\"e\", Color) = (0, 0, 0, 0) _Tint (\"t\", Color) = (1, 1, 1, 1)"
    " _Shininess (\"sh\", Range (0, 1)) = 0.5 _Cutoff (\"cut\", Range (0, 1)) = 0.5"
    " _MainTex (\"m\", 2D) = \"white\" {} _Detail (\"d\", 2D) = \"white\" {} }"
    " SubShader { Pass { Lighting On"
    " Material { Diffuse [_Color] Ambient [_Color] Specular [_SpecColor] Emission [_Emission] Shininess [_Shininess] }"
    " Color [_Tint] AlphaTest Greater [_Cutoff]"
    " SetTexture [_MainTex] { combine texture * primary } SetTexture [_Detail] { combine texture * previous } } } }";

struct World {
  Material* materials[2] = {nullptr, nullptr};
  bool ready = false;
};

World& GetWorld() {
  static World world;
  if (world.ready) return world;
  world.ready = true;
  EnsureGfxTestClassesRegistered();
  if (!StartBenchmarkDevice()) return world;
  Pixwright::Initialize();
  InstallShaderLibraryHosts();
  Shader* shader = static_cast<Shader*>(Object::CreateInstance(ClassID(Shader)));
  shader->Reset();
  shader->SetScript(kShaderText);
  for (int i = 0; i < 2; ++i) {
    Material* material = Material::CreateMaterial(shader, 0);
    const float v = i == 0 ? 0.25f : 0.75f;
    material->SetColor(GetPropertyNameID("_Color"), ColorRGBA(v, 0.5f, 0.5f, 1));
    material->SetColor(GetPropertyNameID("_SpecColor"), ColorRGBA(0.5f, v, 0.5f, 1));
    material->SetColor(GetPropertyNameID("_Emission"), ColorRGBA(0.1f, 0.1f, v, 1));
    material->SetColor(GetPropertyNameID("_Tint"), ColorRGBA(v, v, 1, 1));
    material->SetFloat(GetPropertyNameID("_Shininess"), v);
    material->SetFloat(GetPropertyNameID("_Cutoff"), v);
    world.materials[i] = material;
  }
  return world;
}

void BM_MaterialPass100kApplications(benchmark::State& state) {
  World& world = GetWorld();
  if (!world.materials[0]) {
    state.SkipWithError("no OpenGL ES context");
    return;
  }
  for (auto _ : state) {
    for (int i = 0; i < kApplications; ++i) benchmark::DoNotOptimize(world.materials[i & 1]->SetPass(0));
  }
}

// What one alternation sends, as the recorder shows: per material the four
// material colours, the shininess, the colour, the alpha test and the
// selection of the second texture unit and back.
void BM_SameGLCallsDirect100k(benchmark::State& state) {
  World& world = GetWorld();
  if (!world.materials[0]) {
    state.SkipWithError("no OpenGL ES context");
    return;
  }
  const GLFunctions& gl = GetGLFunctions();
  const GLfloat values[2][4][4] = {
      {{0.25f, 0.5f, 0.5f, 1}, {0.25f, 0.5f, 0.5f, 1}, {0.5f, 0.25f, 0.5f, 1}, {0.1f, 0.1f, 0.25f, 1}},
      {{0.75f, 0.5f, 0.5f, 1}, {0.75f, 0.5f, 0.5f, 1}, {0.5f, 0.75f, 0.5f, 1}, {0.1f, 0.1f, 0.75f, 1}}};
  for (auto _ : state) {
    for (int i = 0; i < kApplications; ++i) {
      const int m = i & 1;
      const float v = m == 0 ? 0.25f : 0.75f;
      gl.Materialfv(GL_FRONT_AND_BACK, GL_AMBIENT, values[m][0]);
      gl.Materialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, values[m][1]);
      gl.Materialfv(GL_FRONT_AND_BACK, GL_SPECULAR, values[m][2]);
      gl.Materialfv(GL_FRONT_AND_BACK, GL_EMISSION, values[m][3]);
      gl.Materialf(GL_FRONT_AND_BACK, GL_SHININESS, v * 128.0f);
      gl.Color4f(v, v, 1, 1);
      gl.AlphaFunc(GL_GREATER, v);
      gl.Enable(GL_ALPHA_TEST);
      gl.ActiveTexture(GL_TEXTURE1);
      gl.ActiveTexture(GL_TEXTURE0);
    }
  }
  GetGfxDevice().InvalidateState();
}

BENCHMARK(BM_MaterialPass100kApplications)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SameGLCallsDirect100k)->Unit(benchmark::kMillisecond);

// The calls the pass makes per alternation, so that the reference is
// checked to be the same work.
void PrintRecordedCalls() {
  World& world = GetWorld();
  if (!world.materials[0]) return;
  world.materials[0]->SetPass(0);
  world.materials[1]->SetPass(0);
  GLCallRecorder recorder;
  world.materials[0]->SetPass(0);
  world.materials[1]->SetPass(0);
  std::printf("GL calls per two applications: %d (%s)\n", recorder.Count(), recorder.Describe().c_str());
}

}  // namespace

int main(int argc, char** argv) {
  PrintRecordedCalls();
  return RunBenchmarksWithRatio(argc, argv, [](const TimeKeepingReporter& reporter) {
    double pass = 0, direct = 0;
    if (reporter.Time(kPassName, pass) && reporter.Time(kDirectName, direct) && direct > 0)
      std::printf("material pass application: %.2f ms per 100k, the same GL calls direct %.2f ms: ratio %.2fx\n",
                  pass, direct, pass / direct);
  });
}
