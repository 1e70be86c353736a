// The planar reflections and water of the plug-in assembly under the
// embedded runtime on the headless device: the plane routines against the
// plane equation and the definition of the oblique near plane, the mirror's
// extra cameras counted by the cameras that draw a counter object, the
// generation-7 device, the wave offsets against their formula, the tiled
// water's levels of detail, and the underwater tint that the water adds
// without a shader (mended: it finds its shader by name, or copies the
// picture unchanged).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "Platform/Shell/DeterministicShell.h"
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/PlatformShell.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Filters/Renderer.h"
#include "External/pixwright/Library/FastPropertyName.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "External/pixwright/Library/properties.h"
#include "External/pixwright/Library/ShaderKeywords.h"
#include "Tests/GLSupport/GLESTestContext.h"
#include "Tests/Mono/EffectTestRig.h"
#include "Tests/Support/ConsoleCapture.h"
#include "Tests/Support/TemporaryFolder.h"

namespace {

struct Matrix {
  float m[16];  // row + 4 x column, as the API's matrix stores it
  float At(int row, int column) const { return m[row + 4 * column]; }
};
struct Vec4 {
  float x, y, z, w;
};

MonoMethod* Method(const char* nameSpace, const char* klass, const char* signature) {
  MonoClass* c = GetMonoManager()->FindClassInImages(nameSpace, klass);
  if (!c) return nullptr;
  MonoMethodDesc* desc = mono_method_desc_new(signature, true);
  MonoMethod* method = mono_method_desc_search_in_class(desc, c);
  mono_method_desc_free(desc);
  return method;
}

MonoObject* Invoke(MonoMethod* method, void* self, void** args) {
  EXPECT_NE(method, nullptr);
  if (!method) return nullptr;
  MonoObject* exception = nullptr;
  MonoObject* result = mono_runtime_invoke(method, self, args, &exception);
  EXPECT_EQ(exception, nullptr);
  return exception ? nullptr : result;
}

template <class T>
T Unboxed(MonoObject* boxed) {
  T value{};
  if (boxed) value = *static_cast<T*>(mono_object_unbox(boxed));
  return value;
}

Matrix Times(const Matrix& a, const Matrix& b) {
  Matrix r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      for (int k = 0; k < 4; ++k) r.m[i + 4 * j] += a.At(i, k) * b.At(k, j);
  return r;
}
Matrix FromEngine(const Matrix4x4f& m) {
  Matrix r{};
  std::memcpy(r.m, m.GetPtr(), sizeof(r.m));
  return r;
}
Matrix Diagonal(float x, float y, float z, float w) {
  Matrix r{};
  r.m[0] = x;
  r.m[5] = y;
  r.m[10] = z;
  r.m[15] = w;
  return r;
}

Vec4 Apply(const Matrix& a, const Vec4& v) {
  const float in[4] = {v.x, v.y, v.z, v.w};
  float out[4] = {};
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 4; ++k) out[i] += a.At(i, k) * in[k];
  return {out[0], out[1], out[2], out[3]};
}

// A perspective projection as the API builds it (OpenGL convention).
Matrix Perspective(float fovDegrees, float aspect, float nearPlane, float farPlane) {
  const float f = 1.0f / std::tan(fovDegrees * 0.5f * 3.14159265f / 180.0f);
  Matrix p{};
  p.m[0] = f / aspect;
  p.m[5] = f;
  p.m[10] = (farPlane + nearPlane) / (nearPlane - farPlane);
  p.m[11] = -1;
  p.m[14] = 2 * farPlane * nearPlane / (nearPlane - farPlane);
  return p;
}

class WaterSurfaceTest : public EffectBundleTest {
 protected:
  // The bundle brings the global managers; the level's scene and render
  // settings are the test's.
  void SetUp() override {
    EffectBundleTest::SetUp();
    if (!GetManagerFromContext(ManagerContext::kScene))
      m_Scene = MakeTestManager(ClassID(Scene), ManagerContext::kScene);
    if (!GetManagerFromContext(ManagerContext::kRenderSettings))
      m_Settings = MakeTestManager(ClassID(RenderSettings), ManagerContext::kRenderSettings);
  }
  void TearDown() override {
    if (m_Settings) RemoveTestManager(m_Settings, ManagerContext::kRenderSettings);
    if (m_Scene) RemoveTestManager(m_Scene, ManagerContext::kScene);
    EffectBundleTest::TearDown();
  }
  Object* m_Scene = nullptr;
  Object* m_Settings = nullptr;

  // The probe on the rig's camera object, with the surface shader (path 300)
  // and the plain shader (301) in the bundle, and more shader files from 302.
  // A shader of the test's own, added to the bundle's objects by LoadProbe.
  std::string TestShaderObject(int pathID, const std::string& name, const std::string& text) {
    const std::string path = TestTemporaryPath(name + ".shader");
    std::ofstream(path) << text;
    m_OwnShaders.push_back({pathID, "{\"class\": \"Shader\", \"pathID\": " + std::to_string(pathID) +
                                        ", \"shaderFile\": \"" + path + "\"}"});
    return m_OwnShaders.back().second;
  }
  std::vector<std::pair<int, std::string>> m_OwnShaders;

  // A shader of the default resources (the extra cameras' flare layers draw with one).
  static std::string Resource(int pathID, const std::string& file) {
    return "{\"class\": \"Shader\", \"pathID\": " + std::to_string(pathID) + ", \"shaderFile\": \"" +
           std::string(KORVO_SOURCE_DIR) + "/Tools/BundleBuilder/resources/" + file + "\"}";
  }

  // The water classes a test adds by name have script assets from path 400.
  static std::vector<std::string> WaterClasses() {
    return {"PlanarMirrorSurface", "RefractiveWaterSurface", "ReflectiveWaterSurface", "UnderwaterTintEffect",
            "WaveFieldManager", "RenderCounter", "TiledWaterMaterialHost", "TileReflectionRenderer",
            "WaterTileRenderHook", "TileKeywordToggle", "TileKeywordToggleVariant", "SurfaceFloater",
            "SunDirectionFeeder", "WaveOffsetAnimator"};
  }
  // The probe on a camera object, with the surface shader (path 300) and the
  // plain shader (301) in the bundle, and more shader files from 302.
  MonoBehaviour* LoadProbe(const std::string& surfaceShader, const std::vector<std::string>& more = {}) {
    std::string objects = ShaderObject(300, surfaceShader) + ", " + ShaderObject(301, "PlainCopy.shader");
    std::vector<int> ids = {300, 301};
    for (size_t i = 0; i < more.size(); ++i) {
      objects += ", " + ShaderObject(302 + int(i), more[i]);
      ids.push_back(302 + int(i));
    }
    for (const auto& own : m_OwnShaders) {
      objects += ", " + own.second;
      ids.push_back(own.first);
    }
    std::vector<int> scripts = {kScript};
    const std::vector<std::string> classes = WaterClasses();
    for (size_t i = 0; i < classes.size(); ++i) {
      const bool probe = classes[i] == "RenderCounter";
      objects += ", " + ScriptJSON(400 + int(i), classes[i], probe ? "KorvoEffectTests" : "",
                                   probe ? "KorvoEffectTestScripts.dll" : "Assembly-CSharp-firstpass.dll");
      scripts.push_back(400 + int(i));
    }
    objects += ", " + ScriptJSON(kScript, "WaterProbe", "KorvoEffectTests", "KorvoEffectTestScripts.dll") + ", " +
               GameObjectJSON(kCameraObject, "Probe", {{4, kCameraObject + 1}, {114, kEffect}}) + ", " +
               TransformJSON(kCameraObject + 1, kCameraObject) +
               ", {\"class\": \"MonoBehaviour\", \"pathID\": 1003, \"fields\": {\"m_GameObject\": " +
               Ref(kCameraObject) + ", \"m_Enabled\": 1, \"m_Script\": " + Ref(kScript) +
               ", \"surfaceShader\": " + Ref(300) + ", \"plainShader\": " + Ref(301) + "}}";
    std::vector<std::string> assemblies = DefaultAssemblies();
    assemblies.push_back("Assembly-CSharp-firstpass.dll");
    assemblies.push_back("KorvoEffectTestScripts.dll");
    static int bundles = 0;
    const std::string data = Build("water-" + std::to_string(++bundles), objects, scripts, assemblies,
                                   Resource(66, "Internal-BlitCopy.shader") + ", " +
                                       Resource(102, "Internal-Flare.shader"));
    EXPECT_EQ(LoadManagers(data), "");
    ResourceManager::InitializeBuiltinResources();
    ids.insert(ids.end(), scripts.begin(), scripts.end());
    ids.insert(ids.end(), {kCameraObject, kCameraObject + 1, kEffect});
    LoadObjects(ids);
    MonoBehaviour* probe = Behaviour(kEffect);
    EXPECT_NE(probe, nullptr);
    Seen();  // the runtime outlives the bundle: forget the last test's renders
    return probe;
  }
  MonoObject* CallProbe(MonoBehaviour* probe, const char* signature, void** args) {
    return Invoke(Method("KorvoEffectTests", "WaterProbe", signature), probe->GetInstance(), args);
  }
  MonoObject* Surface(MonoBehaviour* probe, const char* name, float y, const char* component) {
    void* args[] = {ManagedString(name), &y, ManagedString(component)};
    return CallProbe(probe, ":Surface(string,single,string)", args);
  }
  Camera* LookingDown(MonoBehaviour* probe, const char* name, float height, int size) {
    void* args[] = {ManagedString(name), &height, &size};
    return ScriptingObjectTo<Camera>(CallProbe(probe, ":LookingDown(string,single,int)", args));
  }
  void Counter(MonoBehaviour* probe, float y) {
    void* args[] = {&y};
    CallProbe(probe, ":Counter(single)", args);
  }
  // Renderers made since the last render join the scene first, as the
  // player's frame host has them do.
  void RenderNow(Camera* camera) {
    UpdateDirtyRenderers();
    void* args[] = {ObjectToScriptingObject(camera)};
    Invoke(Method("KorvoEffectTests", "WaterProbe", ":RenderNow(KorvoEngine.Camera)"), nullptr, args);
  }
  // The cameras that drew the counter since the last call, by name.
  std::string Seen() {
    MonoObject* text = Invoke(Method("KorvoEffectTests", "RenderCounter", ":Take()"), nullptr, nullptr);
    if (!text) return "<none>";
    char* utf8 = mono_string_to_utf8(reinterpret_cast<MonoString*>(text));
    std::string result(utf8);
    mono_free(utf8);
    return result;
  }
  template <class T>
  static void SetField(MonoObject* instance, const char* name, T value) {
    MonoClassField* field = nullptr;
    for (MonoClass* k = mono_object_get_class(instance); k && !field; k = mono_class_get_parent(k))
      field = mono_class_get_field_from_name(k, name);
    ASSERT_NE(field, nullptr) << name;
    mono_field_set_value(instance, field, &value);
  }
  template <class T>
  static T GetField(MonoObject* instance, const char* name) {
    MonoClassField* field = nullptr;
    for (MonoClass* k = mono_object_get_class(instance); k && !field; k = mono_class_get_parent(k))
      field = mono_class_get_field_from_name(k, name);
    T value{};
    EXPECT_NE(field, nullptr) << name;
    if (field) mono_field_get_value(instance, field, &value);
    return value;
  }
  static bool KeywordOn(const char* name) {
    return (GlobalShaderKeywords() & (1u << ShaderKeywordTable::GetOrCreate(name))) != 0;
  }
  MonoObject* ProbeStatic(const char* signature, void** args) {
    return Invoke(Method("KorvoEffectTests", "WaterProbe", signature), nullptr, args);
  }
  Korvo::GameObject* ObjectOf(MonoObject* component) {
    Object* object = ScriptingObjectToObject(component);
    Korvo::Component* c = dynamic_korvo_cast<Korvo::Component>(object);
    return c ? c->GetGameObjectPtr() : nullptr;
  }
  MonoObject* AddTo(Korvo::GameObject* go, const char* component) {
    void* args[] = {ObjectToScriptingObject(go), ManagedString(component)};
    return ProbeStatic(":Add(KorvoEngine.GameObject,string)", args);
  }
  void SetLayer(MonoObject* component, int layer) {
    void* args[] = {component, &layer};
    ProbeStatic(":SetLayer(KorvoEngine.Component,int)", args);
  }
  Material* MaterialOf(MonoObject* component) {
    void* args[] = {component};
    return ScriptingObjectTo<Material>(ProbeStatic(":MaterialOf(KorvoEngine.Component)", args));
  }
  Camera* Looking(MonoBehaviour* probe, const char* name, float height, float pitch, int size) {
    void* args[] = {ManagedString(name), &height, &pitch, &size};
    return ScriptingObjectTo<Camera>(CallProbe(probe, ":Looking(string,single,single,int)", args));
  }
  MonoObject* Call(MonoObject* self, const char* klass, const char* signature, void** args) {
    return Invoke(Method("", klass, signature), self, args);
  }
  std::vector<Vector3f> Vectors(const char* which, MonoObject* mesh) {
    void* args[] = {mesh};
    MonoArray* array = reinterpret_cast<MonoArray*>(
        ProbeStatic(which[0] == 'V' ? ":Vertices(KorvoEngine.Mesh)" : ":Normals(KorvoEngine.Mesh)", args));
    std::vector<Vector3f> out;
    if (!array) return out;
    const size_t n = mono_array_length(array);
    const Vector3f* data = reinterpret_cast<const Vector3f*>(mono_array_addr_with_size(array, sizeof(Vector3f), 0));
    out.assign(data, data + n);
    return out;
  }
  MonoObject* WaveTexture(int size, float a0, float da) {
    void* args[] = {&size, &a0, &da};
    return ProbeStatic(":WaveTexture(int,single,single)", args);
  }
  ColorRGBA Bilinear(MonoObject* texture, float u, float v) {
    void* args[] = {texture, &u, &v};
    return Unboxed<ColorRGBA>(ProbeStatic(":Bilinear(KorvoEngine.Texture2D,single,single)", args));
  }
  ColorRGBA Pixel(MonoObject* texture, int x, int y) {
    void* args[] = {texture, &x, &y};
    return Unboxed<ColorRGBA>(ProbeStatic(":Pixel(KorvoEngine.Texture2D,int,int)", args));
  }
  float GameTime() { return Unboxed<float>(ProbeStatic(":GameTime()", nullptr)); }
  MonoObject* Manager() { return Call(nullptr, "WaveFieldManager", ":get_Instance()", nullptr); }
  static std::string Name(MonoObject* behaviourWrapper) { return std::to_string(InstanceID(behaviourWrapper)); }
  static int InstanceID(MonoObject* wrapper) {
    Object* object = ScriptingObjectToObject(wrapper);
    return object ? object->GetInstanceID() : 0;
  }
  // A camera that drew the counter, while its game object lives.
  Camera* CameraNamed(const std::string& name) {
    void* args[] = {ManagedString(name.c_str())};
    const int id = Unboxed<int>(Invoke(Method("KorvoEffectTests", "RenderCounter", ":CameraNamed(string)"), nullptr, args));
    return id ? dynamic_korvo_cast<Camera>(IDToPointer(id)) : nullptr;
  }
};

// ---------------------------------------------------------------------------
// The plane routines.

TEST_F(WaterSurfaceTest, TheReflectionMatrixMirrorsPointsAboutThePlaneAndTheSignIsZeroForZeroAndNaN) {
  LoadProbe("PlanarMirror.shader");
  MonoMethod* build = Method("", "PlanarReflection", ":BuildReflectionMatrix(KorvoEngine.Vector4)");
  MonoMethod* sign = Method("", "PlanarReflection", ":SignOf(single)");
  struct Case {
    Vec4 plane;
  };
  const float s = 1.0f / std::sqrt(3.0f);
  const Case cases[] = {{{0, 1, 0, 0}}, {{0, 1, 0, -2.5f}}, {{1, 0, 0, 1}}, {{s, s, s, -0.75f}}};
  const Vec4 points[] = {{1, 2, 3, 1}, {-4, 0.5f, 7, 1}, {0, 0, 0, 1}};
  for (const Case& c : cases) {
    Vec4 plane = c.plane;
    void* args[] = {&plane};
    const Matrix m = Unboxed<Matrix>(Invoke(build, nullptr, args));
    for (const Vec4& p : points) {
      // The mirror image: p - 2 (n . p + d) n.
      const float distance = plane.x * p.x + plane.y * p.y + plane.z * p.z + plane.w;
      const Vec4 r = Apply(m, p);
      EXPECT_NEAR(r.x, p.x - 2 * distance * plane.x, 1e-5f);
      EXPECT_NEAR(r.y, p.y - 2 * distance * plane.y, 1e-5f);
      EXPECT_NEAR(r.z, p.z - 2 * distance * plane.z, 1e-5f);
      EXPECT_EQ(r.w, 1.0f);
    }
  }
  // (0, 1, 0, -h) maps y to 2h - y.
  Vec4 plane{0, 1, 0, -2.5f};
  void* args[] = {&plane};
  const Vec4 image = Apply(Unboxed<Matrix>(Invoke(build, nullptr, args)), {3, 1, -2, 1});
  EXPECT_FLOAT_EQ(image.x, 3);
  EXPECT_FLOAT_EQ(image.y, 4);
  EXPECT_FLOAT_EQ(image.z, -2);

  const float values[] = {0.0f, -0.0f, std::numeric_limits<float>::quiet_NaN(), 2.0f, -1e-30f};
  const float signs[] = {0, 0, 0, 1, -1};
  for (int i = 0; i < 5; ++i) {
    float v = values[i];
    void* a[] = {&v};
    const float got = Unboxed<float>(Invoke(sign, nullptr, a));
    EXPECT_EQ(got, signs[i]) << i;
    EXPECT_FALSE(std::signbit(got) && signs[i] == 0) << i;
  }
}

// The oblique projection keeps rows 0, 1 and 3; points of the clip plane
// land on the near plane (normalised z = -1), points in front of it inside.
// The zero plane of a degenerate normal leaves the projection as it was.
TEST_F(WaterSurfaceTest, TheObliqueNearPlaneLiesOnTheClipPlaneAndADegeneratePlaneLeavesTheProjection) {
  LoadProbe("PlanarMirror.shader");
  MonoMethod* oblique =
      Method("", "PlanarReflection", ":ApplyObliqueNearPlane(KorvoEngine.Matrix4x4,KorvoEngine.Vector4)");
  const Matrix p = Perspective(60, 1.5f, 0.3f, 100);
  struct Case {
    Vec4 clip;  // camera space, the camera looks down -z
  };
  const float k = 1.0f / std::sqrt(2.0f);
  const Case cases[] = {{{0, k, k, 3}}, {{0, 1, 0, 1.5f}}, {{-k, 0, k, 4}}};
  for (const Case& c : cases) {
    Matrix in = p;
    Vec4 clip = c.clip;
    void* args[] = {&in, &clip};
    const Matrix q = Unboxed<Matrix>(Invoke(oblique, nullptr, args));
    for (int column = 0; column < 4; ++column) {
      EXPECT_EQ(q.At(0, column), p.At(0, column));
      EXPECT_EQ(q.At(1, column), p.At(1, column));
      EXPECT_EQ(q.At(3, column), p.At(3, column));
    }
    // Points of the plane inside the view: a point on it, moved along it.
    const Vec4 n{clip.x, clip.y, clip.z, 0};
    const Vec4 base{-clip.w * n.x, -clip.w * n.y, -clip.w * n.z, 1};
    const Vec4 along[] = {{0, 0, 0, 0}, {n.z, 0, -n.x, 0}, {0.3f * n.y, -0.3f * n.x, 0, 0}};
    for (const Vec4& a : along) {
      const Vec4 point{base.x + a.x, base.y + a.y, base.z + a.z, 1};
      if (point.z >= -0.01f) continue;
      const Vec4 h = Apply(q, point);
      EXPECT_NEAR(h.z / h.w, -1.0f, 1e-3f);
    }
  }
  Matrix in = p;
  Vec4 zero{0, 0, 0, 0};
  void* args[] = {&in, &zero};
  const Matrix same = Unboxed<Matrix>(Invoke(oblique, nullptr, args));
  for (int i = 0; i < 16; ++i) EXPECT_EQ(same.m[i], p.m[i]) << i;
}

// The clip plane in camera space: the camera's matrix applied to
// p + n x offset as a point and to n as a direction, normalised, turned by
// the side; a normal too short to normalise gives (0, 0, 0, 0).
TEST_F(WaterSurfaceTest, TheCameraSpaceClipPlaneIsThePushedPlaneThroughTheCamerasMatrix) {
  MonoBehaviour* probe = LoadProbe("PlanarMirror.shader");
  Camera* camera = LookingDown(probe, "A", 5, 16);
  MonoMethod* clip = Method(
      "", "PlanarReflection",
      ":MakeClipPlaneInCameraSpace(KorvoEngine.Camera,KorvoEngine.Vector3,KorvoEngine.Vector3,single,single)");
  const Matrix w = FromEngine(camera->GetWorldToCameraMatrix());
  const float k = 1.0f / std::sqrt(2.0f);
  const struct {
    Vector3f p, n;
    float side, offset;
  } cases[] = {{{0, 0, 0}, {0, 1, 0}, 1, 0.07f},
               {{0, 0, 0}, {0, 1, 0}, -1, 0.07f},
               {{1, -2, 0.5f}, {k, k, 0}, 1, 0.5f},
               {{1, -2, 0.5f}, {k, k, 0}, -1, 0},
               {{3, 1, 2}, {0, 0, 0}, 1, 0.07f}};
  for (const auto& c : cases) {
    Vector3f p = c.p, n = c.n;
    float side = c.side, offset = c.offset;
    void* args[] = {ObjectToScriptingObject(camera), &p, &n, &side, &offset};
    const Vec4 got = Unboxed<Vec4>(Invoke(clip, nullptr, args));
    const Vec4 q = Apply(w, {p.x + n.x * offset, p.y + n.y * offset, p.z + n.z * offset, 1});
    Vec4 d = Apply(w, {n.x, n.y, n.z, 0});
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (length > 1e-5f) {
      d = {d.x / length * side, d.y / length * side, d.z / length * side, 0};
    } else {
      d = {0, 0, 0, 0};
    }
    const float expectedW = -(q.x / q.w * d.x + q.y / q.w * d.y + q.z / q.w * d.z);
    EXPECT_NEAR(got.x, d.x, 1e-5f);
    EXPECT_NEAR(got.y, d.y, 1e-5f);
    EXPECT_NEAR(got.z, d.z, 1e-5f);
    EXPECT_NEAR(got.w, expectedW, 1e-4f);
  }
}

// ---------------------------------------------------------------------------
// The planar mirror.

TEST_F(WaterSurfaceTest, EachCameraGetsItsOwnHiddenMirrorCameraRenderingIntoTheOneMirrorTexture) {
  MonoBehaviour* probe = LoadProbe("PlanarMirror.shader");
  MonoObject* mirror = Surface(probe, "Mirror", 0, "PlanarMirrorSurface");
  MonoObject* second = Surface(probe, "Second Mirror", 0.5f, "PlanarMirrorSurface");
  ASSERT_TRUE(mirror && second);
  Counter(probe, 1);
  Camera* a = LookingDown(probe, "A", 5, 64);
  Camera* b = LookingDown(probe, "B", 6, 32);
  ASSERT_TRUE(a && b);
  const std::string id = Name(mirror), secondID = Name(second);
  const std::string mirrorOfA = "__MirrorCamera" + id + " for " + std::to_string(a->GetInstanceID());
  const std::string secondOfA = "__MirrorCamera" + secondID + " for " + std::to_string(a->GetInstanceID());
  const std::string mirrorOfB = "__MirrorCamera" + id + " for " + std::to_string(b->GetInstanceID());

  // Each mirror renders once for A, and neither inside the other's render.
  RenderNow(a);
  std::string seen = Seen();
  EXPECT_NE(seen.find(mirrorOfA), std::string::npos) << seen;
  EXPECT_NE(seen.find(secondOfA), std::string::npos) << seen;
  EXPECT_EQ(std::count(seen.begin(), seen.end(), ','), 2) << seen;  // A and the two mirror cameras
  RenderNow(b);
  seen = Seen();
  EXPECT_NE(seen.find(mirrorOfB), std::string::npos) << seen;

  Camera* mirrorCamera = CameraNamed(mirrorOfA);
  ASSERT_NE(mirrorCamera, nullptr);
  Korvo::GameObject* object = mirrorCamera->GetGameObjectPtr();
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->GetHideFlags(), 13);
  const int objectA = object->GetInstanceID();
  Camera* cameraOfB = CameraNamed(mirrorOfB);
  ASSERT_NE(cameraOfB, nullptr);
  const int objectB = cameraOfB->GetGameObjectPtr()->GetInstanceID();
  EXPECT_FALSE(mirrorCamera->GetEnabled());
  EXPECT_EQ(mirrorCamera->GetCullingMask(), ~16u);  // all layers but the water's
  RenderTexture* texture = mirrorCamera->GetTargetTexture();
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->GetHideFlags(), 4);
  EXPECT_EQ(texture->GetWidth(), 512);
  EXPECT_EQ(std::string(texture->GetName()), "__MirrorTexture" + id);
  EXPECT_EQ(cameraOfB->GetTargetTexture(), texture);

  // The view volume comes from the source; a skybox-cleared source lends its
  // skybox's material.
  a->SetNear(0.7f);
  a->SetFar(42);
  a->SetFov(35);
  a->SetOrthographicSize(3);
  a->SetClearFlags(1);
  MonoObject* sky = AddTo(a->GetGameObjectPtr(), "Skybox");
  ASSERT_NE(sky, nullptr);
  Material* skyMaterial = MaterialOf(mirror);
  ScriptingObjectTo<Skybox>(sky)->SetMaterial(skyMaterial);
  // A new texture size remakes the texture on the next render; the cameras stay.
  const int bigTexture = texture->GetInstanceID();
  SetField<int>(mirror, "textureSize", 256);
  RenderNow(a);
  Seen();
  EXPECT_EQ(CameraNamed(mirrorOfA), mirrorCamera);
  EXPECT_EQ(mirrorCamera->GetNear(), 0.7f);
  EXPECT_EQ(mirrorCamera->GetFar(), 42.0f);
  EXPECT_EQ(mirrorCamera->GetFov(), 35.0f);
  EXPECT_EQ(mirrorCamera->GetOrthographicSize(), 3.0f);
  EXPECT_EQ(mirrorCamera->GetClearFlags(), 1u);
  Skybox* mirrorSky = mirrorCamera->GetGameObjectPtr()->QueryComponent<Skybox>();
  ASSERT_NE(mirrorSky, nullptr);
  EXPECT_TRUE(mirrorSky->GetEnabled());
  EXPECT_EQ(mirrorSky->GetMaterial(), skyMaterial);
  ASSERT_NE(mirrorCamera->GetTargetTexture(), nullptr);
  EXPECT_EQ(mirrorCamera->GetTargetTexture()->GetWidth(), 256);
  EXPECT_EQ(IDToPointer(bigTexture), nullptr) << "the 512 texture is destroyed";
  texture = mirrorCamera->GetTargetTexture();

  // Disabling destroys the texture and the cameras' objects.
  const int textureID = texture->GetInstanceID();
  static_cast<MonoBehaviour*>(ScriptingObjectToObject(mirror))->SetEnabled(false);
  EXPECT_EQ(IDToPointer(objectA), nullptr);
  EXPECT_EQ(IDToPointer(objectB), nullptr);
  EXPECT_EQ(IDToPointer(textureID), nullptr);
}

TEST_F(WaterSurfaceTest, OnTheFirstTabletTheMirrorRendersNothingAndItsMaterialKeepsItsTexture) {
  shell::DeterministicShell shell;
  InstallPlatformShell(&shell);
  shell.SetMachineName("iPad1,1");
  ResetDeviceInfoCaches();
  MonoBehaviour* probe = LoadProbe("PlanarMirror.shader");
  MonoObject* mirror = Surface(probe, "Mirror", 0, "PlanarMirrorSurface");
  Counter(probe, 1);
  Camera* a = LookingDown(probe, "A", 5, 64);
  RenderNow(a);
  EXPECT_EQ(Seen(), "A");
  Korvo::GameObject* surface = static_cast<MonoBehaviour*>(ScriptingObjectToObject(mirror))->GetGameObjectPtr();
  Renderer* renderer = surface->QueryComponent<Renderer>();
  Material* material = renderer ? static_cast<Material*>(renderer->GetMaterial(0)) : nullptr;
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(material->GetTexture(GetPropertyNameID("_ReflectionTex")), nullptr);
  shell.SetMachineName("x86_64");
  ResetDeviceInfoCaches();
  InstallPlatformShell(nullptr);
  ResetDeviceInfoCaches();
}

// The projection handed to the materials is S x P x V x (the renderer's
// transform x 1 / s), s the local scale, or the world scale with the lossy
// option: under a parent scaled 2 the two differ.
TEST_F(WaterSurfaceTest, TheMirrorsProjectionTakesTheLocalScaleUnlessTheLossyScaleIsAskedFor) {
  MonoBehaviour* probe = LoadProbe("PlanarMirror.shader");
  for (bool lossy : {false, true}) {
    SCOPED_TRACE(lossy ? "lossy scale" : "local scale");
    MonoObject* mirror = Surface(probe, lossy ? "Lossy Mirror" : "Local Mirror", 0, "PlanarMirrorSurface");
    ASSERT_NE(mirror, nullptr);
    // A non-uniform scale: the renderer draws a scaled copy of its mesh,
    // which the teardown deletes along with everything else.
    float x = 1.5f, y = 1, z = 2.5f, parent = 2;
    void* scale[] = {mirror, &x, &y, &z, &parent};
    ProbeStatic(":SetScale(KorvoEngine.Component,single,single,single,single)", scale);
    SetField<mono_bool>(mirror, "useLossyScale", lossy);
    Camera* a = LookingDown(probe, lossy ? "Lossy A" : "Local A", 5, 64);
    RenderNow(a);
    Seen();
    Material* material = MaterialOf(mirror);
    const Matrix4x4f* got = material->GetProperties().GetMatrix(GetPropertyNameID("_ReflectionProjection"));
    ASSERT_NE(got, nullptr);
    Matrix texture = Diagonal(0.5f, 0.5f, 0.5f, 1);
    texture.m[12] = texture.m[13] = texture.m[14] = 0.5f;
    const Matrix world = FromEngine(ObjectOf(mirror)->QueryComponent<Transform>()->GetLocalToWorldMatrix());
    const float sx = lossy ? x * parent : x, sy = lossy ? y * parent : y, sz = lossy ? z * parent : z;
    const Matrix expected =
        Times(Times(Times(texture, FromEngine(a->GetProjectionMatrix())), FromEngine(a->GetWorldToCameraMatrix())),
              Times(world, Diagonal(1 / sx, 1 / sy, 1 / sz, 1)));
    const Matrix other =
        Times(Times(Times(texture, FromEngine(a->GetProjectionMatrix())), FromEngine(a->GetWorldToCameraMatrix())),
              Times(world, Diagonal(lossy ? 1 / x : 1 / (x * parent), 1, 1, 1)));
    const Matrix result = FromEngine(*got);
    float difference = 0;
    for (int i = 0; i < 16; ++i) {
      EXPECT_NEAR(result.m[i], expected.m[i], 1e-4f) << i;
      difference = std::max(difference, std::fabs(expected.m[i] - other.m[i]));
    }
    EXPECT_GT(difference, 0.05f);
    void* args[] = {mirror};
    ProbeStatic(":Deactivate(KorvoEngine.Component)", args);
  }
}

// A one-sided white quad faces down at height 1 over a mirror at 0 that
// tints by (1, 1, 0.5); camera A looks down from 5 with a 60 degree view.
// A sees the quad's back (culled), so the white shows only where the
// quad's mirror image projects: corners (+-h, -1, +-h) at depth 6. The rest
// of the mirror shows the mirror camera's clear colour (A's) tinted, and the
// screen around the mirror A's own clear colour.
TEST_F(WaterSurfaceTest, TheMirrorShowsTheFrontOfAQuadSeenFromBehindWhereItsMirrorImageProjects) {
  TestShaderObject(350, "OneSidedWhite",
                   "Shader \"Test/OneSidedWhite\" { SubShader { Pass { Cull Back Color (1, 1, 1, 1) } } }");
  MonoBehaviour* probe = LoadProbe("PlanarMirror.shader");
  MonoObject* mirror = Surface(probe, "Mirror", 0, "PlanarMirrorSurface");
  ASSERT_NE(mirror, nullptr);
  Korvo::GameObject* surface = static_cast<MonoBehaviour*>(ScriptingObjectToObject(mirror))->GetGameObjectPtr();
  void* tintArgs[] = {ObjectToScriptingObject(surface), ManagedString("_Color"), nullptr, nullptr, nullptr};
  float r = 1, g = 1, b = 0.5f;
  tintArgs[2] = &r;
  tintArgs[3] = &g;
  tintArgs[4] = &b;
  Invoke(Method("KorvoEffectTests", "WaterProbe", ":SetTint(KorvoEngine.GameObject,string,single,single,single)"),
         nullptr, tintArgs);
  const float half = 0.5f;
  {
    float y = 1, h = half;
    void* args[] = {&y, &h, ObjectToScriptingObject(Find(350))};
    CallProbe(probe, ":FacingDown(single,single,KorvoEngine.Shader)", args);
  }
  const int size = 128;
  Camera* a = LookingDown(probe, "A", 5, size);
  ASSERT_NE(a, nullptr);
  const ColorRGBA background(0.2f, 0.4f, 0.6f, 1);
  a->SetClearFlags(2);
  a->SetBackgroundColor(background);
  a->SetFov(60);
  RenderNow(a);
  RenderTexture* target = a->GetTargetTexture();
  ASSERT_NE(target, nullptr);
  // Pixels from the centre of the picture: the image of x at depth d lies
  // x / (d tan 30) of the half width out.
  const float t = std::tan(30.0f * 3.14159265f / 180.0f);
  auto pixels = [&](float x, float depth) { return x / (depth * t) * size * 0.5f; };
  const float image = pixels(half, 6), mirrorEdge = pixels(1, 5);
  ASSERT_GT(mirrorEdge - image, 6);
  const int c = size / 2;
  struct Probe {
    const char* where;
    int offset;  // from the centre, along x
    std::array<int, 4> expected;
  };
  const Probe probes[] = {
      {"inside the quad's mirror image", 0, {255, 255, Stored(0.5f), 255}},
      {"near the image's edge", int(image) - 2, {255, 255, Stored(0.5f), 255}},
      {"just outside the image", int(image) + 2, {Stored(0.2f), Stored(0.4f), Stored(0.3f), 255}},
      {"in the mirror beside the image", int((image + mirrorEdge) / 2),
       {Stored(0.2f), Stored(0.4f), Stored(0.3f), 255}},
      {"beside the mirror", int(mirrorEdge) + 4, {Stored(0.2f), Stored(0.4f), Stored(0.6f), 255}},
  };
  for (const Probe& p : probes) {
    for (int sign : {-1, 1}) {
      const std::array<int, 4> got = PixelAt(target, c + sign * p.offset, c);
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[size_t(i)], p.expected[size_t(i)], 3) << p.where << " channel " << i;
    }
  }
}

// ---------------------------------------------------------------------------
// The refractive water.

// The mode is the smaller of the requested one and the shader's tag; only
// the objects of that mode are made and its keyword alone is on.
TEST_F(WaterSurfaceTest, TheRefractiveWatersModeIsTheSmallerOfTheRequestAndTheShadersTagAndPicksTheKeyword) {
  TestShaderObject(350, "TaggedReflective",
                   "Shader \"Test/TaggedReflective\" { SubShader { Tags { \"WaterMode\" = \"Reflective\" } "
                   "Pass { Color (1, 1, 1, 1) } } }");
  MonoBehaviour* probe = LoadProbe("RefractiveWater.shader");
  struct Case {
    const char* name;
    bool taggedReflective;
    int requested;
    bool reflection, refraction;
    const char* keyword;
  };
  const Case cases[] = {
      {"requested 2, shader reflective", true, 2, true, false, "WATER_REFLECTIVE"},
      {"requested 0, shader refractive", false, 0, false, false, "WATER_SIMPLE"},
      {"requested 2, shader refractive", false, 2, true, true, "WATER_REFRACTIVE"},
      {"requested 1, shader refractive", false, 1, true, false, "WATER_REFLECTIVE"},
  };
  const char* const keywords[] = {"WATER_SIMPLE", "WATER_REFLECTIVE", "WATER_REFRACTIVE"};
  int made = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MonoObject* water = Surface(probe, ("Water " + std::to_string(++made)).c_str(), 0, "RefractiveWaterSurface");
    ASSERT_NE(water, nullptr);
    SetLayer(water, 4);
    SetField<int>(water, "waterMode", c.requested);
    if (c.taggedReflective) {
      void* args[] = {water, ObjectToScriptingObject(Find(350))};
      ProbeStatic(":UseShader(KorvoEngine.Component,KorvoEngine.Shader)", args);
    }
    Counter(probe, 1);
    if (c.refraction) Counter(probe, -1);  // one below the water, in the refraction's view
    Camera* a = LookingDown(probe, ("A" + std::to_string(made)).c_str(), 5, 64);
    RenderNow(a);
    const std::string seen = Seen();
    const std::string suffix = Name(water) + " for " + std::to_string(a->GetInstanceID());
    EXPECT_EQ(seen.find("__WaterReflectionCamera" + suffix) != std::string::npos, c.reflection) << seen;
    EXPECT_EQ(seen.find("__WaterRefractionCamera" + suffix) != std::string::npos, c.refraction) << seen;
    for (const char* keyword : keywords) EXPECT_EQ(KeywordOn(keyword), std::string(keyword) == c.keyword) << keyword;
    // The refraction draws what lies below the water: the one counter below
    // it, none of the three above.
    if (c.refraction) {
      const std::string name = "__WaterRefractionCamera" + suffix;
      size_t count = 0;
      for (size_t at = seen.find(name); at != std::string::npos; at = seen.find(name, at + 1)) ++count;
      EXPECT_EQ(count, 1u) << seen;
    }
    // The refraction camera looks from the viewing camera's own pose.
    if (Camera* refraction = CameraNamed("__WaterRefractionCamera" + suffix)) {
      EXPECT_EQ(refraction->GetPosition(), a->GetPosition());
      EXPECT_EQ(refraction->GetCullingMask(), ~16u);
    }
    void* args[] = {water};
    ProbeStatic(":Deactivate(KorvoEngine.Component)", args);
  }
}

// Two surfaces drawn by one camera each render their own views; the keywords
// are global, so the one rendered last decides them.
TEST_F(WaterSurfaceTest, WithTwoRefractiveSurfacesTheLastRenderedOnesKeywordsWin) {
  MonoBehaviour* probe = LoadProbe("RefractiveWater.shader");
  MonoObject* reflective = Surface(probe, "Reflective Water", 0, "RefractiveWaterSurface");
  MonoObject* refractive = Surface(probe, "Refractive Water", -0.5f, "RefractiveWaterSurface");
  ASSERT_TRUE(reflective && refractive);
  SetLayer(reflective, 4);
  SetLayer(refractive, 4);
  SetField<int>(reflective, "waterMode", 1);
  SetField<int>(refractive, "waterMode", 2);
  Counter(probe, 1);
  Camera* a = LookingDown(probe, "A", 5, 64);
  RenderNow(a);
  const std::string seen = Seen();
  const std::string first = "__WaterReflectionCamera" + Name(reflective) + " for ";
  const std::string second = "__WaterReflectionCamera" + Name(refractive) + " for ";
  const size_t firstAt = seen.find(first), secondAt = seen.find(second);
  ASSERT_NE(firstAt, std::string::npos) << seen;
  ASSERT_NE(secondAt, std::string::npos) << seen;
  const bool refractiveLast = secondAt > firstAt;
  EXPECT_EQ(KeywordOn("WATER_REFRACTIVE"), refractiveLast);
  EXPECT_EQ(KeywordOn("WATER_REFLECTIVE"), !refractiveLast);
  EXPECT_FALSE(KeywordOn("WATER_SIMPLE"));
}

// Water on the water layer over a white floor 1 below it: the water shows
// half the refraction (the floor where it projects, the clear colour
// elsewhere) and half the reflection (nothing above the water: the clear
// colour), under white wave layers.
TEST_F(WaterSurfaceTest, RefractiveWaterShowsTheFloorBelowItWhereTheFloorProjects) {
  TestShaderObject(350, "White", "Shader \"Test/White\" { SubShader { Pass { Color (1, 1, 1, 1) } } }");
  m_OwnShaders.push_back({351, TextureObject(351, 4, 4, {255, 255, 255, 255})});
  MonoBehaviour* probe = LoadProbe("RefractiveWater.shader");
  MonoObject* water = Surface(probe, "Water", 0, "RefractiveWaterSurface");
  ASSERT_NE(water, nullptr);
  SetLayer(water, 4);
  void* waves[] = {water, ManagedString("_BumpMap"), ObjectToScriptingObject(Find(351))};
  ProbeStatic(":SetTexture(KorvoEngine.Component,string,KorvoEngine.Texture)", waves);
  const float half = 0.5f;
  {
    float y = -1, h = half;
    void* args[] = {&y, &h, ObjectToScriptingObject(Find(350))};
    Invoke(Method("KorvoEffectTests", "WaterProbe", ":FacingUp(single,single,KorvoEngine.Shader)"), probe->GetInstance(),
           args);
  }
  const int size = 128;
  Camera* a = LookingDown(probe, "A", 5, size);
  const ColorRGBA background(0.2f, 0.4f, 0.6f, 1);
  a->SetClearFlags(2);
  a->SetBackgroundColor(background);
  a->SetFov(60);
  RenderNow(a);
  const float t = std::tan(30.0f * 3.14159265f / 180.0f);
  auto pixels = [&](float x, float depth) { return x / (depth * t) * size * 0.5f; };
  const float floorEdge = pixels(half, 6), waterEdge = pixels(1, 5);
  const int c = size / 2;
  const std::array<int, 4> mixed = {Stored(0.6f), Stored(0.7f), Stored(0.8f), 255};
  const std::array<int, 4> clear = {Stored(0.2f), Stored(0.4f), Stored(0.6f), 255};
  struct Probe {
    const char* where;
    int offset;
    std::array<int, 4> expected;
  };
  const Probe probes[] = {{"over the floor", 0, mixed},
                          {"near the floor's edge", int(floorEdge) - 2, mixed},
                          {"water beside the floor", int((floorEdge + waterEdge) / 2), clear},
                          {"beside the water", int(waterEdge) + 4, clear}};
  for (const Probe& p : probes)
    for (int sign : {-1, 1}) {
      const std::array<int, 4> got = PixelAt(a->GetTargetTexture(), c + sign * p.offset, c);
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[size_t(i)], p.expected[size_t(i)], 3) << p.where << " channel " << i;
    }
}

// ---------------------------------------------------------------------------
// The reflective water.

// The level of detail follows the mode; a camera below the surface gets the
// tint (the main camera has it added) and level 50; without render textures
// the water is plain (100) and makes no reflection objects. The pixel-light
// count comes back in every case; the depth feature goes off on a device
// without the depth format.
TEST_F(WaterSurfaceTest, TheReflectiveWatersLevelOfDetailFollowsItsModeAndACameraBelowGetsTheTint) {
  MonoBehaviour* probe = LoadProbe("ReflectiveWater.shader", {"UnderwaterTint.shader"});
  struct Case {
    const char* name;
    int requested;
    bool renderTextures;
    float height, pitch;
    int level;
    bool reflection;
  };
  const Case cases[] = {
      {"full", 3, true, 5, 90, 500, true},      {"reflective", 2, true, 5, 90, 400, true},
      {"simple", 1, true, 5, 90, 300, true},    {"no render textures", 3, false, 5, 90, 100, false},
      {"below the surface", 3, true, -3, -90, 50, false},
  };
  const bool depthFormat = GetGraphicsCaps().supportsRenderTextureFormat[1];
  int made = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GetGraphicsCaps().hasRenderToTexture = c.renderTextures;
    MonoObject* water = Surface(probe, ("Water " + std::to_string(++made)).c_str(), 0, "ReflectiveWaterSurface");
    ASSERT_NE(water, nullptr);
    SetLayer(water, 4);
    SetField<int>(water, "waterMode", c.requested);
    Counter(probe, 1);
    Camera* a = Looking(probe, ("A" + std::to_string(made)).c_str(), c.height, c.pitch, 64);
    void* mainArgs[] = {ObjectToScriptingObject(a)};
    EXPECT_TRUE(Unboxed<mono_bool>(ProbeStatic(":MakeMain(KorvoEngine.Camera)", mainArgs)));
    Frame();
    int lights = 3;
    void* lightArgs[] = {&lights};
    ProbeStatic(":SetPixelLights(int)", lightArgs);
    RenderNow(a);
    EXPECT_EQ(Unboxed<int>(ProbeStatic(":GetPixelLights()", nullptr)), 3);
    const std::string seen = Seen();
    const std::string reflection =
        "__SurfaceReflectionCamera" + Name(water) + " for " + std::to_string(a->GetInstanceID());
    EXPECT_EQ(seen.find(reflection) != std::string::npos, c.reflection) << seen;
    Material* material = MaterialOf(water);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->GetShader()->GetMaximumLOD(), c.level);
    EXPECT_EQ(GetField<mono_bool>(water, "depthFeature") != 0, depthFormat);
    EXPECT_EQ(KeywordOn("WATER_EDGEBLEND_ON"), depthFormat);
    EXPECT_EQ(KeywordOn("WATER_EDGEBLEND_OFF"), !depthFormat);
    EXPECT_EQ((a->GetDepthTextureMode() & 1) != 0, c.level == 50 || (depthFormat && c.level > 100));
    MonoObject* tint = ProbeStatic(":Tint(KorvoEngine.Camera)", mainArgs);
    if (c.level == 50) {
      ASSERT_NE(tint, nullptr);
      EXPECT_TRUE(static_cast<MonoBehaviour*>(ScriptingObjectToObject(tint))->GetEnabled());
      EXPECT_EQ(GetField<MonoObject*>(tint, "waterSurface"), water);
      // Back above the water, the tint is switched off.
      float height = 5, pitch = 90;
      void* pose[] = {ObjectToScriptingObject(a), &height, &pitch};
      ProbeStatic(":Pose(KorvoEngine.Camera,single,single)", pose);
      RenderNow(a);
      EXPECT_FALSE(static_cast<MonoBehaviour*>(ScriptingObjectToObject(tint))->GetEnabled());
    } else {
      EXPECT_EQ(tint, nullptr);
    }
    void* args[] = {water};
    ProbeStatic(":Deactivate(KorvoEngine.Component)", args);
    void* notMain[] = {ObjectToScriptingObject(a)};
    ProbeStatic(":Deactivate(KorvoEngine.Component)", notMain);
  }
}

// Strict: a camera whose height plus the margin equals the surface's is
// not below it.
TEST_F(WaterSurfaceTest, ACameraIsBelowTheSurfaceOnlyWhenItsHeightPlusTheMarginIsLess) {
  MonoBehaviour* probe = LoadProbe("ReflectiveWater.shader");
  MonoObject* water = Surface(probe, "Water", 0.5f, "ReflectiveWaterSurface");
  SetField<float>(water, "belowSurfaceMargin", 0.25f);
  const struct {
    float height;
    bool below;
  } cases[] = {{0.25f, false}, {0.2f, true}, {0.5f, false}, {-1, true}, {0.3f, false}};
  int made = 0;
  for (const auto& c : cases) {
    Camera* a = LookingDown(probe, ("A" + std::to_string(++made)).c_str(), c.height, 16);
    void* args[] = {ObjectToScriptingObject(a)};
    EXPECT_EQ(Unboxed<mono_bool>(Call(water, "ReflectiveWaterSurface", ":IsCameraBelowSurface(KorvoEngine.Camera)", args)) != 0,
              c.below)
        << c.height;
  }
}

// Reflection off, above the water: pair 1 goes off and nothing is rendered
// into the texture; below the water pair 1 is left as it was.
TEST_F(WaterSurfaceTest, WithTheReflectionOffTheWaterRendersNoReflectionAndBelowItLeavesPairOne) {
  MonoBehaviour* probe = LoadProbe("ReflectiveWater.shader");
  MonoObject* water = Surface(probe, "Water", 0, "ReflectiveWaterSurface");
  SetLayer(water, 4);
  SetField<mono_bool>(water, "reflectionOn", 0);
  Counter(probe, 1);
  Camera* a = LookingDown(probe, "A", 5, 64);
  Frame();
  EnableGlobalShaderKeyword("WATER_REFLECTION_ON");
  RenderNow(a);
  EXPECT_EQ(Seen(), "A");
  EXPECT_TRUE(KeywordOn("WATER_REFLECTION_OFF"));
  EXPECT_FALSE(KeywordOn("WATER_REFLECTION_ON"));
  EXPECT_EQ(MaterialOf(water)->GetTexture(GetPropertyNameID("_ReflectionTex")), nullptr);
  Camera* below = Looking(probe, "Below", -3, -90, 64);
  EnableGlobalShaderKeyword("WATER_REFLECTION_ON");
  RenderNow(below);
  EXPECT_TRUE(KeywordOn("WATER_REFLECTION_ON"));
  EXPECT_TRUE(KeywordOn("WATER_REFLECTION_OFF"));
}

// Two cameras render the one texture, each for its own view; a new texture
// size remakes the texture on the next render and keeps the cameras.
TEST_F(WaterSurfaceTest, TwoCamerasRenderTheSharedReflectionTextureAndANewSizeRemakesIt) {
  MonoBehaviour* probe = LoadProbe("ReflectiveWater.shader");
  MonoObject* water = Surface(probe, "Water", 0, "ReflectiveWaterSurface");
  SetLayer(water, 4);
  Counter(probe, 1);
  Camera* a = LookingDown(probe, "A", 5, 64);
  Camera* b = LookingDown(probe, "B", 7, 32);
  Frame();
  const std::string prefix = "__SurfaceReflectionCamera" + Name(water) + " for ";
  RenderNow(a);
  RenderNow(b);
  const std::string seen = Seen();
  EXPECT_NE(seen.find(prefix + std::to_string(a->GetInstanceID())), std::string::npos) << seen;
  EXPECT_NE(seen.find(prefix + std::to_string(b->GetInstanceID())), std::string::npos) << seen;
  Camera* ra = CameraNamed(prefix + std::to_string(a->GetInstanceID()));
  Camera* rb = CameraNamed(prefix + std::to_string(b->GetInstanceID()));
  ASSERT_TRUE(ra && rb);
  RenderTexture* texture = ra->GetTargetTexture();
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(rb->GetTargetTexture(), texture);
  EXPECT_EQ(texture->GetWidth(), 256);
  EXPECT_EQ(texture->GetHideFlags(), 4);
  EXPECT_EQ(ra->GetGameObjectPtr()->GetHideFlags(), 13);
  EXPECT_EQ(ra->GetCullingMask(), ~16u);
  const int oldTexture = texture->GetInstanceID();
  SetField<int>(water, "textureSize", 512);
  RenderNow(a);
  Seen();
  EXPECT_EQ(CameraNamed(prefix + std::to_string(a->GetInstanceID())), ra);
  ASSERT_NE(ra->GetTargetTexture(), nullptr);
  EXPECT_EQ(ra->GetTargetTexture()->GetWidth(), 512);
  EXPECT_EQ(IDToPointer(oldTexture), nullptr);
}

// The manager displaces the water's mesh anew every frame, each vertex at
// ((a1 + a2) x 2 - 2) x h from the wave textures' bilinear reads; the
// disable step flattens it (y 0, normals up) and switches the eight
// keywords off.
TEST_F(WaterSurfaceTest, TheWaterIsDisplacedEveryFrameAndFlattenedWhenDisabled) {
  // The first wave texture is korvo-bundle's (a readable gradient of alpha),
  // the second one made at run time.
  m_OwnShaders.push_back(
      {352, "{\"class\": \"Texture2D\", \"pathID\": 352, \"fields\": {\"m_Name\": \"Waves\", "
            "\"m_TextureSettings\": {\"m_FilterMode\": 1, \"m_Aniso\": 1, \"m_MipBias\": 0, \"m_WrapMode\": 0}}, "
            "\"image\": {\"generate\": {\"pattern\": \"gradient\", \"width\": 8, \"height\": 8, "
            "\"colors\": [[0, 0, 0, 40], [0, 0, 0, 220]]}, \"format\": \"RGBA32\", \"mipmap\": false}}"});
  MonoBehaviour* probe = LoadProbe("ReflectiveWater.shader");
  MonoObject* first = ObjectToScriptingObject(Find(352));
  ASSERT_NE(first, nullptr);
  MonoObject* second = WaveTexture(8, 0.1f, 0.8f);
  MonoObject* water = Surface(probe, "Water", 0, "ReflectiveWaterSurface");
  ASSERT_NE(water, nullptr);
  Material* material = MaterialOf(water);
  material->SetTexture(GetPropertyNameID("_WaveTex"), ScriptingObjectTo<Texture>(first));
  material->SetTexture(GetPropertyNameID("_WaveTex2"), ScriptingObjectTo<Texture>(second));
  Frame();  // the surface starts and makes the manager
  MonoObject* manager = Manager();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(ScriptingObjectTo<Material>(GetField<MonoObject*>(manager, "material")), material);
  SetField<float>(manager, "speed", 40.0f);
  MonoObject* mesh = Call(water, "ReflectiveWaterSurface", ":GetSurfaceMesh()", nullptr);
  ASSERT_NE(mesh, nullptr);
  const std::vector<Vector3f> flat = Vectors("V", mesh);
  std::vector<float> previous;
  for (int frame = 0; frame < 3; ++frame) {
    Frame();
    const float time = GameTime();
    const float t = 0.25f + time * 0.1f * 40.0f;
    const std::vector<Vector3f> vertices = Vectors("V", mesh);
    ASSERT_EQ(vertices.size(), flat.size());
    std::vector<float> heights;
    for (size_t i = 0; i < vertices.size(); ++i) {
      const float u = vertices[i].x * 0.25f + t, w = vertices[i].z * 0.25f + t;
      const float a1 = Bilinear(first, u, w).a, a2 = Bilinear(second, w, u).a;
      EXPECT_NEAR(vertices[i].y, ((a1 + a2) * 2 - 2) * 3.5f, 1e-4f) << "frame " << frame << " vertex " << i;
      heights.push_back(vertices[i].y);
    }
    if (!previous.empty()) {
      EXPECT_NE(heights, previous) << "frame " << frame;
    }
    previous = heights;
  }
  static_cast<MonoBehaviour*>(ScriptingObjectToObject(water))->SetEnabled(false);
  for (const Vector3f& v : Vectors("V", mesh)) EXPECT_EQ(v.y, 0.0f);
  for (const Vector3f& n : Vectors("N", mesh)) EXPECT_EQ(n, Vector3f(0, 1, 0));
  for (const char* keyword : {"WATER_REFLECTION_ON", "WATER_REFLECTION_OFF", "WATER_WAVES_ON", "WATER_WAVES_OFF",
                              "WATER_EDGEBLEND_ON", "WATER_EDGEBLEND_OFF", "WATER_FOAM_ON", "WATER_FOAM_OFF"})
    EXPECT_FALSE(KeywordOn(keyword)) << keyword;
}

// ---------------------------------------------------------------------------
// The wave field and the floater.

TEST_F(WaterSurfaceTest, TheWaveFieldDisplacesOnlyWithBothTexturesAndAnswersHeightsFromThem) {
  MonoBehaviour* probe = LoadProbe("ReflectiveWater.shader");
  float r = 0, g = 0, b = 1;
  void* managerArgs[] = {ObjectToScriptingObject(Find(300)), &r, &g, &b};
  MonoObject* manager = CallProbe(probe, ":MakeManager(KorvoEngine.Shader,single,single,single)", managerArgs);
  ASSERT_NE(manager, nullptr);
  MonoObject* plane = ObjectToScriptingObject(probe->GetGameObjectPtr()->QueryComponent<Transform>());
  MonoObject* mesh = ProbeStatic(":QuadMesh()", nullptr);
  const std::vector<Vector3f> flat = Vectors("V", mesh);
  auto displace = [&] {
    void* args[] = {mesh, plane};
    return Unboxed<mono_bool>(Call(manager, "WaveFieldManager", ":DisplaceMesh(KorvoEngine.Mesh,KorvoEngine.Transform)",
                                   args)) != 0;
  };
  auto height = [&](Vector3f p) {
    void* args[] = {&p, plane};
    return Unboxed<float>(
        Call(manager, "WaveFieldManager", ":GetHeightOffset(KorvoEngine.Vector3,KorvoEngine.Transform)", args));
  };
  auto setTexture = [&](MonoObject* texture, bool slot) {
    mono_bool s = slot;
    void* args[] = {texture, &s};
    Call(manager, "WaveFieldManager", ":SetWaveTexture(KorvoEngine.Texture2D,bool)", args);
  };
  MonoObject* half = WaveTexture(4, 0.5f, 0.0f);
  MonoObject* halfToo = WaveTexture(4, 0.5f, 0.0f);
  // One texture: nothing.
  setTexture(half, false);
  EXPECT_FALSE(displace());
  EXPECT_EQ(Vectors("V", mesh), flat);
  setTexture(halfToo, true);
  // Displacement off: nothing, and heights of 0.
  SetField<int>(manager, "displacementMode", 0);
  EXPECT_FALSE(displace());
  EXPECT_EQ(Vectors("V", mesh), flat);
  EXPECT_EQ(height(Vector3f(0.3f, 0, 0.2f)), 0.0f);
  // Alpha 0.5 everywhere: the slopes are flat (0.5), the vertices lie at
  // ((0.5 + 0.5) x 2 - 2) x h = 0, and a query answers (0.5 + 1 - 1) x h,
  // 0.5 x h; the texture holds 0.5 as 128 / 255.
  SetField<int>(manager, "displacementMode", 1);
  EXPECT_TRUE(displace());
  const float a = float(Stored(0.5f)) / 255.0f;
  for (const Vector3f& v : Vectors("V", mesh)) EXPECT_NEAR(v.y, ((a + a) * 2 - 2) * 3.5f, 1e-5f);
  for (const Vector3f& n : Vectors("N", mesh)) {
    EXPECT_NEAR(n.x, ((a + a) * 2 - 2) * 0.5f, 1e-5f);
    EXPECT_NEAR(n.z, ((a + a) * 2 - 2) * 0.5f, 1e-5f);
    EXPECT_EQ(n.y, 1.0f);
  }
  EXPECT_NEAR(height(Vector3f(0.3f, 0, 0.2f)), (a + 2 * a - 1) * 3.5f, 1e-5f);
  EXPECT_NEAR(height(Vector3f(0.3f, 0, 0.2f)), 0.5f * 3.5f, 0.03f);
}

// Each pixel becomes (slope to the left, slope downwards, alpha, alpha)
// from the texture's own reads of alpha, its neighbours outside the texture
// included.
TEST_F(WaterSurfaceTest, ConvertingAWaveTextureWritesItsSlopesFromItsOwnPixelReads) {
  LoadProbe("ReflectiveWater.shader");
  const int size = 5;
  MonoObject* texture = WaveTexture(size, 0.1f, 0.8f);
  std::vector<std::vector<float>> alpha(size + 1, std::vector<float>(size + 1));
  for (int y = -1; y < size; ++y)
    for (int x = -1; x < size; ++x) alpha[size_t(y + 1)][size_t(x + 1)] = Pixel(texture, x, y).a;
  void* args[] = {texture};
  Call(nullptr, "WaveFieldManager", ":ConvertWaveTexture(KorvoEngine.Texture2D)", args);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float c = alpha[size_t(y + 1)][size_t(x + 1)];
      const float l = alpha[size_t(y + 1)][size_t(x)], d = alpha[size_t(y)][size_t(x + 1)];
      const ColorRGBA got = Pixel(texture, x, y);
      // The texture stores 8 bits a channel.
      EXPECT_NEAR(got.r, (c - l) * 0.5f + 0.5f, 1.0f / 255) << x << ", " << y;
      EXPECT_NEAR(got.g, (c - d) * 0.5f + 0.5f, 1.0f / 255) << x << ", " << y;
      EXPECT_NEAR(got.b, c, 1.0f / 255) << x << ", " << y;
      EXPECT_NEAR(got.a, c, 1.0f / 255) << x << ", " << y;
    }
}

// The shared manager is the scene's when there is one, else a new one with
// the first water surface's material.
TEST_F(WaterSurfaceTest, TheSharedManagerIsTheScenesOrANewOneWithTheSurfacesMaterial) {
  MonoBehaviour* probe = LoadProbe("ReflectiveWater.shader");
  float r = 0, g = 0, b = 1;
  void* managerArgs[] = {ObjectToScriptingObject(Find(300)), &r, &g, &b};
  MonoObject* placed = CallProbe(probe, ":MakeManager(KorvoEngine.Shader,single,single,single)", managerArgs);
  EXPECT_EQ(Manager(), placed);
  void* args[] = {placed};
  ProbeStatic(":Deactivate(KorvoEngine.Component)", args);
  Call(placed, "WaveFieldManager", ":ClearInstance()", nullptr);
  MonoObject* water = Surface(probe, "Water", 0, "ReflectiveWaterSurface");
  ConsoleCapture console;
  MonoObject* made = Manager();
  ASSERT_NE(made, nullptr);
  EXPECT_NE(made, placed);
  EXPECT_EQ(ScriptingObjectTo<Material>(GetField<MonoObject*>(made, "material")), MaterialOf(water));
  EXPECT_EQ(Manager(), made);
}

// Frame time 0.1 s closes 40 % of the distance to the surface; 0.25 s and
// more lands on it. With flat water the surface point under (x, y, z) is
// (x, 0, z). A floater without a surface says so and switches itself off.
TEST_F(WaterSurfaceTest, TheFloaterClosesFourTimesTheFrameTimeOfItsDistanceToTheSurface) {
  MonoBehaviour* probe = LoadProbe("ReflectiveWater.shader");
  MonoObject* water = Surface(probe, "Water", 0, "ReflectiveWaterSurface");
  Frame();
  SetField<int>(Manager(), "displacementMode", 0);
  auto position = [&](MonoObject* go) {
    void* where[] = {ObjectToScriptingObject(ScriptingObjectTo<Korvo::GameObject>(go)->QueryComponent<Transform>())};
    return Unboxed<Vector3f>(ProbeStatic(":Position(KorvoEngine.Component)", where));
  };
  const struct {
    float scale;  // of the 0.02 s frame
    float share;  // of the distance closed
  } cases[] = {{5.0f, 0.4f}, {12.5f, 1.0f}, {20.0f, 1.0f}};
  int made = 0;
  for (const auto& c : cases) {
    float x = 0.3f, y = 2, z = -0.4f;
    void* args[] = {ManagedString(("Buoy " + std::to_string(++made)).c_str()), &x, &y, &z, water};
    MonoObject* buoy = CallProbe(probe, ":Floater(string,single,single,single,KorvoEngine.Component)", args);
    ASSERT_NE(buoy, nullptr);
    Frame();  // its start (and a first 0.02 s step)
    const Vector3f before = position(buoy);
    GetTimeManager()->SetTimeScale(c.scale);
    Frame();
    EXPECT_NEAR(GetTimeManager()->GetDeltaTime(), c.scale * 0.02f, 1e-5f);
    GetTimeManager()->SetTimeScale(1);
    const Vector3f after = position(buoy);
    EXPECT_NEAR(after.y, before.y * (1 - c.share), 1e-4f) << c.scale;
    EXPECT_NEAR(after.x, 0.3f, 1e-5f);
    EXPECT_NEAR(after.z, -0.4f, 1e-5f);
  }
  ConsoleCapture console;
  float x = 0, y = 1, z = 0;
  void* args[] = {ManagedString("Lost Buoy"), &x, &y, &z, nullptr};
  MonoObject* lost = CallProbe(probe, ":Floater(string,single,single,single,KorvoEngine.Component)", args);
  Frame();
  EXPECT_EQ(console.Count("The floater 'Lost Buoy' has no water surface and switches itself off."), 1);
  void* getArgs[] = {lost, ManagedString("SurfaceFloater")};
  MonoObject* floater = ProbeStatic(":Get(KorvoEngine.GameObject,string)", getArgs);
  ASSERT_NE(floater, nullptr);
  EXPECT_FALSE(static_cast<MonoBehaviour*>(ScriptingObjectToObject(floater))->GetEnabled());
}

// ---------------------------------------------------------------------------
// The tiled water.

// Twenty tiles drawn by one camera: one reflection render, into a texture of
// half that camera's size, which a second camera of another size uses too.
// The camera object of the generated name is reused; without the skybox
// option the reflection clears with the grey clear colour, with it and no
// skybox on the source it keeps clear flags 1 and gets no skybox.
TEST_F(WaterSurfaceTest, TwentyTilesGiveOneReflectionRenderIntoTheFirstCamerasHalfSizeTexture) {
  MonoBehaviour* probe = LoadProbe("TiledWater.shader");
  void* madeArgs[] = {ManagedString("Tiles reflection for A")};
  MonoObject* existing = ProbeStatic(":MakeObject(string)", madeArgs);
  int tiles = 20;
  void* args[] = {ManagedString("Tiles"), ObjectToScriptingObject(Find(300)), &tiles};
  MonoObject* parent = CallProbe(probe, ":TiledWater(string,KorvoEngine.Shader,int)", args);
  ASSERT_NE(parent, nullptr);
  Counter(probe, 1);
  Camera* a = LookingDown(probe, "A", 5, 64);
  Camera* b = LookingDown(probe, "B", 6, 32);
  Frame();
  EXPECT_TRUE(KeywordOn("WATER_REFLECTION_ON"));
  EXPECT_FALSE(KeywordOn("WATER_REFLECTION_OFF"));
  RenderNow(a);
  std::string seen = Seen();
  EXPECT_EQ(std::count(seen.begin(), seen.end(), ','), 1) << seen;  // A and one reflection
  Camera* reflection = CameraNamed("Tiles reflection for A");
  ASSERT_NE(reflection, nullptr);
  EXPECT_EQ(ObjectToScriptingObject(reflection->GetGameObjectPtr()), existing);
  EXPECT_EQ(reflection->GetGameObjectPtr()->GetHideFlags(), 0);
  EXPECT_EQ(reflection->GetClearFlags(), 2u);
  EXPECT_EQ(reflection->GetBackgroundColor(), ColorRGBA(0.5f, 0.5f, 0.5f, 1));
  EXPECT_EQ(reflection->GetCullingMask(), ~16u);
  RenderTexture* texture = reflection->GetTargetTexture();
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->GetWidth(), 32);
  EXPECT_EQ(texture->GetHeight(), 32);
  EXPECT_EQ(texture->GetHideFlags(), 4);
  // The edge blend asks the drawing camera for its depth texture.
  EXPECT_NE(a->GetDepthTextureMode() & 1, 0);
  RenderNow(b);
  seen = Seen();
  EXPECT_EQ(std::count(seen.begin(), seen.end(), ','), 1) << seen;
  EXPECT_EQ(reflection->GetTargetTexture(), texture);
  EXPECT_EQ(texture->GetWidth(), 32);
  // Drawn again in the same frame: no second reflection.
  RenderNow(a);
  EXPECT_EQ(Seen(), "A");

  void* getArgs[] = {parent, ManagedString("TileReflectionRenderer")};
  MonoObject* renderer = ProbeStatic(":Get(KorvoEngine.GameObject,string)", getArgs);
  ASSERT_NE(renderer, nullptr);
  SetField<mono_bool>(renderer, "reflectSkybox", 1);
  Frame();
  RenderNow(a);
  Seen();
  EXPECT_EQ(reflection->GetClearFlags(), 1u);
  EXPECT_EQ(ObjectToScriptingObject(reflection->GetGameObjectPtr()->QueryComponent<Skybox>()), nullptr);
  static_cast<MonoBehaviour*>(ScriptingObjectToObject(renderer))->SetEnabled(false);
  EXPECT_FALSE(KeywordOn("WATER_REFLECTION_ON"));
  EXPECT_TRUE(KeywordOn("WATER_REFLECTION_OFF"));
}

// The tiles show the reflection projected from eye space: a red quad facing
// down at 1 above the tiles at 0, seen from 5 above, shows on the tile at
// x = 0.2 (inside the quad's image at depth 6) but not on the one at 0.6,
// which shows the reflection camera's grey clear colour; between the tiles
// the camera's own clear colour.
TEST_F(WaterSurfaceTest, TheTilesShowTheReflectionWhereTheQuadsMirrorImageProjects) {
  TestShaderObject(350, "OneSidedRed", "Shader \"Test/OneSidedRed\" { SubShader { Pass { Cull Back Color (1, 0, 0, 1) } } }");
  m_OwnShaders.push_back({351, TextureObject(351, 4, 4, {255, 255, 255, 255})});
  MonoBehaviour* probe = LoadProbe("TiledWater.shader");
  int tiles = 20;
  void* args[] = {ManagedString("Tiles"), ObjectToScriptingObject(Find(300)), &tiles};
  MonoObject* parent = CallProbe(probe, ":TiledWater(string,KorvoEngine.Shader,int)", args);
  void* hostArgs[] = {parent, ManagedString("TiledWaterMaterialHost")};
  MonoObject* host = ProbeStatic(":Get(KorvoEngine.GameObject,string)", hostArgs);
  Material* material = ScriptingObjectTo<Material>(GetField<MonoObject*>(host, "sharedMaterial"));
  ASSERT_NE(material, nullptr);
  material->SetTexture(GetPropertyNameID("_BumpMap"), dynamic_korvo_cast<Texture>(Find(351)));
  {
    float y = 1, h = 0.5f;
    void* quad[] = {&y, &h, ObjectToScriptingObject(Find(350))};
    CallProbe(probe, ":FacingDown(single,single,KorvoEngine.Shader)", quad);
  }
  const int size = 128;
  Camera* a = LookingDown(probe, "A", 5, size);
  a->SetClearFlags(2);
  a->SetBackgroundColor(ColorRGBA(0.2f, 0.4f, 0.6f, 1));
  a->SetFov(60);
  Frame();
  RenderNow(a);
  const float t = std::tan(30.0f * 3.14159265f / 180.0f);
  auto pixel = [&](float x) { return int(std::lround(size / 2 + x / (5 * t) * size * 0.5f)); };
  struct Probe {
    const char* where;
    float x;
    std::array<int, 4> expected;
  };
  const Probe probes[] = {{"the tile at 0.2", 0.2f, {255, 0, 0, 255}},
                          {"the tile at 0.6", 0.6f, {Stored(0.5f), Stored(0.5f), Stored(0.5f), 255}},
                          {"between the tiles", 0.0f, {Stored(0.2f), Stored(0.4f), Stored(0.6f), 255}},
                          {"between the tiles further out", 0.4f, {Stored(0.2f), Stored(0.4f), Stored(0.6f), 255}}};
  for (const Probe& p : probes) {
    const std::array<int, 4> got = PixelAt(a->GetTargetTexture(), pixel(p.x), size / 2);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[size_t(i)], p.expected[size_t(i)], 3) << p.where << " channel " << i;
  }
}

// The host's quality and edge blend: levels of detail per frame, the
// edge-blend keywords, and no depth request from any camera with the edge
// blend off. A tile without a parent finds the components on itself; the
// keyword toggle and its variant leave the second keyword on when disabled;
// a mesh snapshot puts vertices and normals back.
TEST_F(WaterSurfaceTest, TheTiledWatersHostTogglesAndSnapshotsDoWhatTheirSettingsSay) {
  MonoBehaviour* probe = LoadProbe("TiledWater.shader");
  int tiles = 3;
  void* args[] = {ManagedString("Tiles"), ObjectToScriptingObject(Find(300)), &tiles};
  MonoObject* parent = CallProbe(probe, ":TiledWater(string,KorvoEngine.Shader,int)", args);
  void* hostArgs[] = {parent, ManagedString("TiledWaterMaterialHost")};
  MonoObject* host = ProbeStatic(":Get(KorvoEngine.GameObject,string)", hostArgs);
  ASSERT_NE(host, nullptr);
  Camera* a = LookingDown(probe, "A", 5, 64);
  void* mainArgs[] = {ObjectToScriptingObject(a)};
  ProbeStatic(":MakeMain(KorvoEngine.Camera)", mainArgs);
  Camera* b = LookingDown(probe, "B", 6, 64);
  SetField<mono_bool>(host, "edgeBlend", 0);
  SetField<int>(host, "quality", 1);
  Frame();
  RenderNow(a);
  RenderNow(b);
  EXPECT_EQ(a->GetDepthTextureMode() & 1, 0);
  EXPECT_EQ(b->GetDepthTextureMode() & 1, 0);
  EXPECT_TRUE(KeywordOn("WATER_EDGEBLEND_OFF"));
  EXPECT_FALSE(KeywordOn("WATER_EDGEBLEND_ON"));
  Material* material = ScriptingObjectTo<Material>(GetField<MonoObject*>(host, "sharedMaterial"));
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(material->GetShader()->GetMaximumLOD(), 301);
  SetField<mono_bool>(host, "edgeBlend", 1);
  SetField<int>(host, "quality", 0);
  Frame();
  EXPECT_NE(a->GetDepthTextureMode() & 1, 0);  // the main camera
  EXPECT_EQ(material->GetShader()->GetMaximumLOD(), 201);
  EXPECT_TRUE(KeywordOn("WATER_EDGEBLEND_ON"));

  // A lone tile carries its own host and renderer.
  void* loneArgs[] = {ManagedString("Lone Tile")};
  MonoObject* lone = ProbeStatic(":MakeObject(string)", loneArgs);
  Korvo::GameObject* loneObject = ScriptingObjectTo<Korvo::GameObject>(lone);
  MonoObject* loneHost = AddTo(loneObject, "TiledWaterMaterialHost");
  MonoObject* loneRenderer = AddTo(loneObject, "TileReflectionRenderer");
  MonoObject* hook = AddTo(loneObject, "WaterTileRenderHook");
  ASSERT_TRUE(loneHost && loneRenderer && hook);
  Call(hook, "WaterTileRenderHook", ":AcquireComponents()", nullptr);
  EXPECT_EQ(GetField<MonoObject*>(hook, "materialHost"), loneHost);
  EXPECT_EQ(GetField<MonoObject*>(hook, "reflectionRenderer"), loneRenderer);

  for (const char* toggleClass : {"TileKeywordToggle", "TileKeywordToggleVariant"}) {
    SCOPED_TRACE(toggleClass);
    DisableGlobalShaderKeyword("TILES_DETAIL_ON");
    DisableGlobalShaderKeyword("TILES_DETAIL_OFF");
    void* toggleArgs[] = {ManagedString(toggleClass)};
    Korvo::GameObject* go = ScriptingObjectTo<Korvo::GameObject>(ProbeStatic(":MakeObject(string)", toggleArgs));
    MonoObject* toggle = AddTo(go, toggleClass);
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(KeywordOn("TILES_DETAIL_ON"));
    EXPECT_FALSE(KeywordOn("TILES_DETAIL_OFF"));
    static_cast<MonoBehaviour*>(ScriptingObjectToObject(toggle))->SetEnabled(false);
    EXPECT_FALSE(KeywordOn("TILES_DETAIL_ON"));
    EXPECT_TRUE(KeywordOn("TILES_DETAIL_OFF"));
  }

  MonoObject* mesh = ProbeStatic(":QuadMesh()", nullptr);
  const std::vector<Vector3f> vertices = Vectors("V", mesh), normals = Vectors("N", mesh);
  void* meshArgs[] = {mesh};
  MonoObject* snapshot = ProbeStatic(":Snapshot(KorvoEngine.Mesh)", meshArgs);
  ProbeStatic(":Disturb(KorvoEngine.Mesh)", meshArgs);
  ASSERT_NE(Vectors("V", mesh), vertices);
  Call(snapshot, "MeshStateSnapshot", ":Restore()", nullptr);
  EXPECT_EQ(Vectors("V", mesh), vertices);
  EXPECT_EQ(Vectors("N", mesh), normals);
}

// ---------------------------------------------------------------------------
// The underwater tint.

// Added at run time without a shader (as the reflective water adds it), the
// effect takes its shader by name: x then y through one temporary of the
// source's size, each pass multiplying by the water's underwater colour.
// With no shader to be had it copies the picture unchanged.
TEST_F(WaterSurfaceTest, AnUnderwaterTintAddedWithoutAShaderFindsItsShaderOrCopiesThePicture) {
  for (bool shaderInBundle : {true, false}) {
    SCOPED_TRACE(shaderInBundle ? "shader in the bundle" : "no shader");
    MonoBehaviour* probe = LoadProbe("ReflectiveWater.shader",
                                     shaderInBundle ? std::vector<std::string>{"UnderwaterTint.shader"}
                                                    : std::vector<std::string>{});
    // The player data's shader list names the shader, as korvo-bundle writes it.
    if (shaderInBundle)
      GetScriptMapper()->GetShaders().Add(ShaderReference(dynamic_korvo_cast<Shader>(Find(302))),
                                          "Hidden/Effects/UnderwaterTint");
    float r = 0.5f, g = 0.8f, b = 1.0f;
    void* managerArgs[] = {ObjectToScriptingObject(Find(300)), &r, &g, &b};
    ASSERT_NE(CallProbe(probe, ":MakeManager(KorvoEngine.Shader,single,single,single)", managerArgs), nullptr);
    Camera* a = LookingDown(probe, "A", 5, 64);
    MonoObject* effect = AddTo(a->GetGameObjectPtr(), "UnderwaterTintEffect");
    ASSERT_NE(effect, nullptr);
    ConsoleCapture console;
    Frame();
    RenderTexture* source = Filled(32, 16, ColorRGBA(0.8f, 0.5f, 0.6f, 1));
    RenderTexture* destination = Target(32, 16);
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(ScriptingObjectToObject(effect));
    ASSERT_TRUE(Render(behaviour, source, destination));
    EXPECT_EQ(console.Count("material is null"), 0);
    if (shaderInBundle) {
      ASSERT_EQ(recorder.records.size(), 2u);
      EXPECT_EQ(recorder.records[0].shaderName, "Hidden/Effects/UnderwaterTint");
      EXPECT_EQ(recorder.records[0].sourceID, source->GetInstanceID());
      EXPECT_EQ(recorder.records[1].destinationID, destination->GetInstanceID());
      EXPECT_EQ(recorder.records[0].destinationID, recorder.records[1].sourceID);
      EXPECT_EQ(recorder.records[0].destinationWidth, 32);
      EXPECT_EQ(recorder.records[0].destinationHeight, 16);
      // image x tint, stored, then x tint again.
      auto twice = [](float v, float tint) { return Stored(float(Stored(v * tint)) / 255.0f * tint); };
      const std::array<int, 4> got = PixelAt(destination, 16, 8);
      EXPECT_NEAR(got[0], twice(0.8f, r), 2);
      EXPECT_NEAR(got[1], twice(0.5f, g), 2);
      EXPECT_NEAR(got[2], twice(0.6f, b), 2);
      // A colour changed between frames is the next render's.
      recorder.watchedColors = {"_TintColor"};
      MonoObject* manager = Manager();
      Material* water = ScriptingObjectTo<Material>(GetField<MonoObject*>(manager, "material"));
      ASSERT_NE(water, nullptr);
      water->SetColor(GetPropertyNameID("_UnderwaterColor"), ColorRGBA(0.25f, 0.5f, 0.75f, 1));
      Frame();
      ASSERT_TRUE(Render(behaviour, source, destination));
      ASSERT_EQ(recorder.records.size(), 2u);
      for (const BlitRecord& record : recorder.records)
        EXPECT_EQ(record.colors.at("_TintColor"), ColorRGBA(0.25f, 0.5f, 0.75f, 1));
      recorder.watchedColors.clear();
    } else {
      ASSERT_EQ(recorder.records.size(), 1u);
      const std::array<int, 4> got = PixelAt(destination, 16, 8);
      EXPECT_NEAR(got[0], Stored(0.8f), 1);
      EXPECT_NEAR(got[1], Stored(0.5f), 1);
      EXPECT_NEAR(got[2], Stored(0.6f), 1);
    }
    TearDown();
    SetUp();
  }
}

// ---------------------------------------------------------------------------
// Waves and levels of detail.

TEST_F(WaterSurfaceTest, WaveOffsetsAreTheRemainderOfSpeedTimesScaleTimesTimeWithHalvesToEven) {
  LoadProbe("RefractiveWater.shader");
  MonoMethod* offsets = Method("", "WaveAnimation", ":Offsets(KorvoEngine.Vector4,KorvoEngine.Vector4,double)");
  MonoMethod* scales = Method("", "WaveAnimation", ":Scales(single)");
  float half = 0.5f;
  void* scaleArgs[] = {&half};
  const Vec4 w = Unboxed<Vec4>(Invoke(scales, nullptr, scaleArgs));
  EXPECT_FLOAT_EQ(w.x, 0.5f);
  EXPECT_FLOAT_EQ(w.y, 0.5f);
  EXPECT_FLOAT_EQ(w.z, 0.2f);
  EXPECT_FLOAT_EQ(w.w, 0.225f);
  struct Case {
    Vec4 speed;
    double t;
    Vec4 expected;
  };
  // 10 s since the level loaded: t = 0.5. 2.5 and 1.5 round to 2: 0.5 and -0.5.
  const Case cases[] = {{{1, 0, 0, 0}, 0.5, {0.25f, 0, 0, 0}},
                        {{10, 6, 25, 0}, 1.0, {0.0f, 0, 0, 0}},
                        {{10, 6, 25, -4}, 0.5, {0.5f, -0.5f, 0.5f, 0.05f}}};
  for (const Case& c : cases) {
    Vec4 speed = c.speed, scale = w;
    double t = c.t;
    void* args[] = {&speed, &scale, &t};
    const Vec4 o = Unboxed<Vec4>(Invoke(offsets, nullptr, args));
    const double expected[4] = {std::remainder(double(speed.x) * w.x * t, 1.0),
                                std::remainder(double(speed.y) * w.y * t, 1.0),
                                std::remainder(double(speed.z) * w.z * t, 1.0),
                                std::remainder(double(speed.w) * w.w * t, 1.0)};
    EXPECT_FLOAT_EQ(o.x, float(expected[0]));
    EXPECT_FLOAT_EQ(o.y, float(expected[1]));
    EXPECT_FLOAT_EQ(o.z, float(expected[2]));
    EXPECT_FLOAT_EQ(o.w, float(expected[3]));
    EXPECT_NEAR(o.x, c.expected.x, 1e-6f);
  }
}

// The simpler animator's offsets are v x s x t / 20 wrapped into [0, 1).
TEST_F(WaterSurfaceTest, TheWaveOffsetAnimatorsOffsetsAreWrappedIntoZeroToOne) {
  MonoBehaviour* probe = LoadProbe("RefractiveWater.shader");
  MonoObject* animator = Surface(probe, "Waves", 0, "WaveOffsetAnimator");
  ASSERT_NE(animator, nullptr);
  Material* material = MaterialOf(animator);
  const ColorRGBA speed(19, 9, -16, -7);
  material->SetColor(GetPropertyNameID("WaveSpeed"), speed);
  material->SetFloat(GetPropertyNameID("_WaveScale"), 0.063f);
  for (int frame = 0; frame < 4; ++frame) {
    for (int skip = 0; skip < 20; ++skip) Frame();
    const float t = GameTime() / 20.0f;
    const ColorRGBA o = material->GetColor(GetPropertyNameID("_WaveOffset"));
    const float expected[4] = {speed.r * (0.063f * t), speed.g * (0.063f * t), speed.b * (0.063f * t),
                               speed.a * (0.063f * t)};
    const float got[4] = {o.r, o.g, o.b, o.a};
    for (int i = 0; i < 4; ++i) {
      EXPECT_GE(got[i], 0.0f);
      EXPECT_LT(got[i], 1.0f);
      EXPECT_NEAR(got[i], expected[i] - std::floor(expected[i]), 1e-4f) << "frame " << frame << " component " << i;
    }
  }
}

// The surface as a function: two sine layers of the manager's frequency
// and amplitude vectors at its clock, and the normal of three such points.
TEST_F(WaterSurfaceTest, TheDisplacedPointAndTheSurfaceNormalFollowTheWaveFormula) {
  MonoBehaviour* probe = LoadProbe("ReflectiveWater.shader");
  MonoObject* water = Surface(probe, "Water", 0.5f, "ReflectiveWaterSurface");
  Frame();
  Frame();
  MonoObject* manager = Manager();
  ASSERT_NE(manager, nullptr);
  SetField<int>(manager, "displacementMode", 0);
  Material* material = MaterialOf(water);
  const ColorRGBA f(1.3f, 0.7f, 2.0f, -1.5f), h(0.2f, 0, 0.1f, 0);
  material->SetColor(GetPropertyNameID("_WaveFrequency"), f);
  material->SetColor(GetPropertyNameID("_WaveAmplitude"), h);
  const float clock = GetField<float>(manager, "clock");
  EXPECT_GT(clock, 0.0f);
  const Vector3f position(0, 0.5f, 0);
  auto expectedPoint = [&](Vector3f w) {
    const float x = w.x - position.x + position.x, z = w.z - position.z + position.z;
    const float y = h.r * std::sin(f.r * x + clock * f.b) + h.b * std::sin(f.g * z + clock * f.a);
    return Vector3f(w.x, position.y + y, w.z);
  };
  auto point = [&](Vector3f w) {
    void* args[] = {&w};
    return Unboxed<Vector3f>(Call(water, "ReflectiveWaterSurface", ":GetDisplacedPoint(KorvoEngine.Vector3)", args));
  };
  const Vector3f samples[] = {{0.3f, 2, -0.2f}, {-0.8f, 0.5f, 0.6f}, {0, 0, 0}};
  for (const Vector3f& w : samples) {
    const Vector3f got = point(w), expected = expectedPoint(w);
    EXPECT_NEAR(got.x, expected.x, 1e-5f);
    EXPECT_NEAR(got.y, expected.y, 1e-5f);
    EXPECT_NEAR(got.z, expected.z, 1e-5f);
    float step = 1;
    void* args[] = {const_cast<Vector3f*>(&w), &step};
    const Vector3f n =
        Unboxed<Vector3f>(Call(water, "ReflectiveWaterSurface", ":GetSurfaceNormal(KorvoEngine.Vector3,single)", args));
    const Vector3f p1 = expectedPoint(w + Vector3f(-1, 0, 0)), p2 = expectedPoint(w + Vector3f(-1, 0, 1)),
                   p3 = expectedPoint(w);
    const Vector3f a = p1 - p2, b = p1 - p3;
    Vector3f c(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    const float length = std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z);
    c = Vector3f(c.x / length, c.y / length, c.z / length);
    EXPECT_NEAR(n.x, c.x, 1e-4f);
    EXPECT_NEAR(n.y, c.y, 1e-4f);
    EXPECT_NEAR(n.z, c.z, 1e-4f);
    EXPECT_GT(n.y, 0.9f);
  }
}

TEST_F(WaterSurfaceTest, TheTiledWatersQualityPicksItsLevelOfDetail) {
  LoadProbe("TiledWater.shader");
  MonoMethod* level = Method("", "TiledWaterMaterialHost", ":LevelOfDetail(TileShaderQuality)");
  const int qualities[] = {0, 1, 2, 5, -1};
  const int levels[] = {201, 301, 501, 501, 201};
  for (int i = 0; i < 5; ++i) {
    int q = qualities[i];
    void* args[] = {&q};
    EXPECT_EQ(Unboxed<int>(Invoke(level, nullptr, args)), levels[i]) << q;
  }
}

}  // namespace
