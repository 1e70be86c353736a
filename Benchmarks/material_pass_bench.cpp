// Applying one pass of a material with eight properties 100k times, in the
// same run:
// - two materials of one shader taking turns, so every property-dependent
//   value changes each time, against the minimal GL call set of that
//   alternation (the values that change, as the recorder shows them)
//   replayed directly through the GL table;
// - the state cache: one material applied again and again (no GL call after
//   the first, reported in ns per SetPass) against the calls the same pass
//   sends without a cache (all of them, as recorded after InvalidateState)
//   replayed directly.
// The ratios are printed after the table.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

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
const char* const kRepeatedName = "BM_RepeatedPassCached100k";
const char* const kUncachedName = "BM_RepeatedPassCallsWithoutCache100k";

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

// One recorded GL call in a form replayed without the recorder.
struct ReplayCall {
  enum Kind { kEnable, kDisable, kMaterialfv, kMaterialf, kColor4f, kColorMask, kAlphaFunc, kDepthFunc, kDepthMask,
              kCullFace, kPolygonOffset, kActiveTexture, kBindTexture, kTexEnvi, kTexEnvf } kind;
  GLenum a = 0, b = 0;
  GLint i = 0;
  GLfloat f[4] = {0, 0, 0, 0};
};

struct World {
  Material* materials[2] = {nullptr, nullptr};
  std::vector<ReplayCall> alternation;  // what two alternating applications send
  std::vector<ReplayCall> uncached;     // what one application sends to a device that caches nothing
  int repeatedCalls = -1;               // what an application of the material just applied sends
  bool ready = false;
};

// The recorded calls as replayable ones; false when a call is of a kind
// the replay does not know (then the reference would not be the same work).
bool ToReplay(const std::vector<GLCall>& calls, std::vector<ReplayCall>& out) {
  static const std::pair<const char*, ReplayCall::Kind> kinds[] = {
      {"Enable", ReplayCall::kEnable},         {"Disable", ReplayCall::kDisable},
      {"Materialfv", ReplayCall::kMaterialfv}, {"Materialf", ReplayCall::kMaterialf},
      {"Color4f", ReplayCall::kColor4f},       {"ColorMask", ReplayCall::kColorMask},
      {"AlphaFunc", ReplayCall::kAlphaFunc},   {"DepthFunc", ReplayCall::kDepthFunc},
      {"DepthMask", ReplayCall::kDepthMask},   {"CullFace", ReplayCall::kCullFace},
      {"PolygonOffset", ReplayCall::kPolygonOffset}, {"ActiveTexture", ReplayCall::kActiveTexture},
      {"BindTexture", ReplayCall::kBindTexture}, {"TexEnvi", ReplayCall::kTexEnvi},
      {"TexEnvf", ReplayCall::kTexEnvf}};
  out.clear();
  for (const GLCall& call : calls) {
    const ReplayCall::Kind* kind = nullptr;
    for (const auto& entry : kinds)
      if (call.name == entry.first) kind = &entry.second;
    if (!kind) return false;
    ReplayCall replay{*kind};
    const std::vector<double>& args = call.args;
    auto arg = [&](size_t n) { return n < args.size() ? args[n] : 0.0; };
    replay.a = GLenum(arg(0));
    replay.b = GLenum(arg(1));
    replay.i = GLint(arg(2));
    for (size_t n = 0; n < 4; ++n) replay.f[n] = GLfloat(arg(n));
    if (*kind == ReplayCall::kMaterialfv)
      for (size_t n = 0; n < 4; ++n) replay.f[n] = GLfloat(arg(n + 2));
    if (*kind == ReplayCall::kMaterialf || *kind == ReplayCall::kTexEnvf) replay.f[0] = GLfloat(arg(2));
    if (*kind == ReplayCall::kAlphaFunc || *kind == ReplayCall::kPolygonOffset) replay.f[1] = GLfloat(arg(1));
    out.push_back(replay);
  }
  return true;
}

void Replay(const GLFunctions& gl, const std::vector<ReplayCall>& calls) {
  for (const ReplayCall& c : calls) {
    switch (c.kind) {
      case ReplayCall::kEnable: gl.Enable(c.a); break;
      case ReplayCall::kDisable: gl.Disable(c.a); break;
      case ReplayCall::kMaterialfv: gl.Materialfv(c.a, c.b, c.f); break;
      case ReplayCall::kMaterialf: gl.Materialf(c.a, c.b, c.f[0]); break;
      case ReplayCall::kColor4f: gl.Color4f(c.f[0], c.f[1], c.f[2], c.f[3]); break;
      case ReplayCall::kColorMask:
        gl.ColorMask(GLboolean(c.f[0]), GLboolean(c.f[1]), GLboolean(c.f[2]), GLboolean(c.f[3]));
        break;
      case ReplayCall::kAlphaFunc: gl.AlphaFunc(c.a, c.f[1]); break;
      case ReplayCall::kDepthFunc: gl.DepthFunc(c.a); break;
      case ReplayCall::kDepthMask: gl.DepthMask(GLboolean(c.a)); break;
      case ReplayCall::kCullFace: gl.CullFace(c.a); break;
      case ReplayCall::kPolygonOffset: gl.PolygonOffset(c.f[0], c.f[1]); break;
      case ReplayCall::kActiveTexture: gl.ActiveTexture(c.a); break;
      case ReplayCall::kBindTexture: gl.BindTexture(c.a, GLuint(c.b)); break;
      case ReplayCall::kTexEnvi: gl.TexEnvi(c.a, c.b, c.i); break;
      case ReplayCall::kTexEnvf: gl.TexEnvf(c.a, c.b, c.f[0]); break;
    }
  }
}

// Records the three call sets; false when one cannot be replayed.
bool RecordCallSets(World& world) {
  world.materials[0]->SetPass(0);
  world.materials[1]->SetPass(0);
  GLCallRecorder recorder;
  world.materials[0]->SetPass(0);
  world.materials[1]->SetPass(0);
  if (!ToReplay(recorder.Calls(), world.alternation)) return false;
  GetGfxDevice().InvalidateState();
  recorder.Clear();
  world.materials[0]->SetPass(0);
  if (!ToReplay(recorder.Calls(), world.uncached)) return false;
  recorder.Clear();
  world.materials[0]->SetPass(0);
  world.repeatedCalls = recorder.Count();
  return true;
}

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
  if (!RecordCallSets(world)) world.materials[0] = world.materials[1] = nullptr;
  return world;
}

bool Ready(benchmark::State& state) {
  if (GetWorld().materials[0]) return true;
  state.SkipWithError("no OpenGL ES context, or a recorded call the replay does not know");
  return false;
}

void BM_MaterialPass100kApplications(benchmark::State& state) {
  if (!Ready(state)) return;
  World& world = GetWorld();
  for (auto _ : state) {
    for (int i = 0; i < kApplications; ++i) benchmark::DoNotOptimize(world.materials[i & 1]->SetPass(0));
  }
}

// The minimal set: per material the four material colours, the shininess,
// the colour and the alpha reference (what the recorder shows the pass
// sending), replayed once per two applications.
void BM_SameGLCallsDirect100k(benchmark::State& state) {
  if (!Ready(state)) return;
  World& world = GetWorld();
  const GLFunctions& gl = GetGLFunctions();
  for (auto _ : state) {
    for (int i = 0; i < kApplications; i += 2) Replay(gl, world.alternation);
  }
  GetGfxDevice().InvalidateState();
}

void BM_RepeatedPassCached100k(benchmark::State& state) {
  if (!Ready(state)) return;
  World& world = GetWorld();
  world.materials[0]->SetPass(0);
  for (auto _ : state) {
    for (int i = 0; i < kApplications; ++i) benchmark::DoNotOptimize(world.materials[0]->SetPass(0));
  }
  state.counters["ns/SetPass"] =
      benchmark::Counter(double(kApplications) * 1e-9, benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}

void BM_RepeatedPassCallsWithoutCache100k(benchmark::State& state) {
  if (!Ready(state)) return;
  World& world = GetWorld();
  const GLFunctions& gl = GetGLFunctions();
  for (auto _ : state) {
    for (int i = 0; i < kApplications; ++i) Replay(gl, world.uncached);
  }
  GetGfxDevice().InvalidateState();
}

BENCHMARK(BM_MaterialPass100kApplications)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SameGLCallsDirect100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepeatedPassCached100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepeatedPassCallsWithoutCache100k)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const World& world = GetWorld();
  if (world.materials[0])
    std::printf("GL calls: %zu per two alternating applications, %zu for one application without a cache, %d for "
                "the material applied again\n",
                world.alternation.size(), world.uncached.size(), world.repeatedCalls);
  return RunBenchmarksWithRatio(argc, argv, [](const TimeKeepingReporter& reporter) {
    double pass = 0, direct = 0, repeated = 0, uncached = 0;
    if (reporter.Time(kPassName, pass) && reporter.Time(kDirectName, direct) && direct > 0)
      std::printf("alternating materials: %.2f ms per 100k applications, the minimal GL calls direct %.2f ms: "
                  "ratio %.2fx\n",
                  pass, direct, pass / direct);
    if (reporter.Time(kRepeatedName, repeated) && reporter.Time(kUncachedName, uncached) && uncached > 0)
      std::printf("repeated material: %.1f ns per SetPass with the cache (%d GL calls); its %zu calls sent without "
                  "a cache %.1f ns: %.3fx\n",
                  repeated * 1e6 / kApplications, GetWorld().repeatedCalls, GetWorld().uncached.size(),
                  uncached * 1e6 / kApplications, repeated / uncached);
  });
}
