// The vertex-lit render loop and the skybox on the real OpenGL ES context:
// which list an object joins by its queue, the order objects and
// renderables are drawn in, the skybox's matrices, and a frame whose pixels
// are checked against the fixed-function lighting, fog and blend equations
// evaluated here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "External/pixwright/Library/ShaderBuilder.h"
#include "External/pixwright/Library/ShaderKeywords.h"
#include "External/pixwright/Library/ShaderPass.h"
#include "External/pixwright/Library/FastPropertyName.h"
#include "External/pixwright/Library/properties.h"
#include "External/pixwright/Library/texenv.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Platform/Shell/GLES.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/VertexLitRenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Renderable.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceHost.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderHosts.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShadersClassRegistration.h"
#include "Tests/GLSupport/CameraFrameRig.h"
#include "Tests/GLSupport/GLCallRecorder.h"
#include "Tests/GLSupport/GLESTestContext.h"
#include "Tests/Support/ConsoleCapture.h"
#include "Tests/Support/TestStartUp.h"
#include "Tools/Shared/ClassLayout.h"
#include "Tools/Shared/TypeTreeValueCodec.h"

KORVO_TEST_CLASS_REGISTRATION(RegisterShadersClasses);

namespace {

const int kWidth = 64, kHeight = 48;

void LoadStored(Object* object, const char* fields) {
  ClassLayoutCache layouts;
  std::string error;
  const ClassLayout* layout = layouts.Get(object->GetClassID(), error);
  ASSERT_NE(layout, nullptr) << error;
  OrderedJson values = layout->defaults;
  ASSERT_TRUE(OverlayFields(layout->tree, OrderedJson::parse(fields), values, error)) << error;
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(EncodeObjectBytes(layout->tree, values, bytes, error)) << error;
  ASSERT_TRUE(ReadObjectFromVector(object, bytes));
}

// A unit box (or a unit quad facing the camera) centred on its position,
// drawn through the device's dynamic buffer; every draw is logged by name.
class LoopRenderer : public BaseRenderer {
 public:
  LoopRenderer(const std::string& name, const Vector3f& position, std::vector<Material*> materials,
               std::vector<std::string>* log, bool quad, const Quaternionf& rotation)
      : BaseRenderer(kRendererMesh),
        name(name),
        position(position),
        rotation(rotation),
        materials(materials),
        log(log),
        quad(quad) {}
  void Render(int, const ChannelBindingSet& channels) override {
    log->push_back(name);
    struct V {
      float x, y, z, nx, ny, nz;
    };
    // Faces: -z (towards the camera), +z, -x, +x, -y, +y.
    static const float kNormals[6][3] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}};
    const int faces = quad ? 1 : 6;
    DynamicVBO& vbo = GetGfxDevice().GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    ASSERT_TRUE(vbo.GetChunk(0x03, 4 * faces, 0, kPrimitiveQuads, &vertices, &indices));
    V* v = static_cast<V*>(vertices);
    for (int f = 0; f < faces; ++f) {
      const Vector3f n(kNormals[f][0], kNormals[f][1], kNormals[f][2]);
      // Two axes across the face.
      const Vector3f a = std::fabs(n.x) > 0 ? Vector3f(0, 1, 0) : Vector3f(1, 0, 0);
      const Vector3f b = Cross(n, a);
      const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
      for (int c = 0; c < 4; ++c) {
        const Vector3f p = (quad ? Vector3f(0, 0, 0) : n * 0.5f) + a * (corners[c][0] * 0.5f) + b * (corners[c][1] * 0.5f);
        *v++ = V{p.x, p.y, p.z, n.x, n.y, n.z};
      }
    }
    vbo.ReleaseChunk(4 * faces, 0);
    vbo.DrawChunk(channels, 2 * faces);
  }
  void GetPositionAndRotation(Vector3f& p, Quaternionf& r) const override {
    p = position;
    r = rotation;
  }
  void GetLocalAABB(AABB& out) const override { out = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)); }
  int GetLayer() const override { return 0; }
  int GetMaterialCount() const override { return int(materials.size()); }
  PPtr<Material> GetMaterial(int index) const override { return PPtr<Material>(materials[size_t(index)]); }
  Matrix4x4f GetTransformWorldMatrix() const override {
    Matrix4x4f m;
    m.SetTR(position, rotation);
    return m;
  }
  Matrix4x4f GetTransformWorldToLocalNoScale() const override {
    Matrix4x4f m, inverse;
    m.SetTR(position, rotation);
    Matrix4x4f::Invert_Full(m, inverse);
    return inverse;
  }

  std::string name;
  Vector3f position;
  Quaternionf rotation;
  std::vector<Material*> materials;
  std::vector<std::string>* log;
  bool quad;
};

class LogRenderable : public Renderable {
 public:
  LogRenderable(const std::string& name, std::vector<std::string>* log) : name(name), log(log) {}
  void Render() override { log->push_back(name); }
  std::string name;
  std::vector<std::string>* log;
};

class RenderLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGfxTestClassesRegistered();
    ASSERT_NO_FATAL_FAILURE(rig.SetUp(kWidth, kHeight));
  }
  void TearDown() override {
    for (LogRenderable& renderable : renderables) manager->RemoveRenderable(&renderable);
    renderers.clear();
    rig.TearDown();
  }

  Material* MaterialOf(const std::string& text) { return rig.MaterialOf(text); }
  // An unlit material at a queue ("Geometry", "Transparent-499", ...).
  Material* QueueMaterial(const std::string& queue, int passes = 1) {
    std::string text = "Shader \"Q\" { SubShader { Tags { \"Queue\" = \"" + queue + "\" } ";
    for (int i = 0; i < passes; ++i) text += "Pass { Cull Off } ";
    return MaterialOf(text + "} }");
  }
  LoopRenderer* Add(const std::string& name, const Vector3f& position, std::vector<Material*> materials,
                    bool quad = false, const Quaternionf& rotation = Quaternionf(0, 0, 0, 1)) {
    renderers.emplace_back(new LoopRenderer(name, position, materials, &log, quad, rotation));
    scene->AddRenderer(*renderers.back());
    return renderers.back().get();
  }
  void AddRenderable(const std::string& name, int queue) {
    renderables.emplace_back(name, &log);
    manager->AddRenderable(&renderables.back(), queue);
  }
  std::vector<std::string> RenderFrame() {
    log.clear();
    camera->Cull();
    camera->Render(kRenderFlagSetRenderTarget);
    return log;
  }

  CameraFrameRig rig;
  RenderManager*& manager = rig.manager;
  RenderSettings*& settings = rig.settings;
  Scene*& scene = rig.scene;
  Camera*& camera = rig.camera;
  std::unique_ptr<TestFramebuffer>& framebuffer = rig.framebuffer;
  std::vector<Korvo::GameObject*>& gameObjects = rig.gameObjects;
  std::vector<Object*>& objects = rig.objects;
  std::vector<std::unique_ptr<LoopRenderer>> renderers;
  std::list<LogRenderable> renderables;
  std::vector<std::string> log;
};

std::string Join(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& name : names) out += (out.empty() ? "" : " ") + name;
  return out;
}

TEST_F(RenderLoopTest, QueuesSplitTheListsAndRenderablesDrawAtTheirQueue) {
  struct Entry {
    const char* name;
    const char* queue;
  };
  struct Case {
    std::vector<Entry> objects;  // placed one behind the other in this order
    std::vector<std::pair<const char*, int>> renderables;
    size_t opaque;
    const char* expected;
  };
  const Case cases[] = {
      // 2500 is the last opaque queue, 2501 the first transparent one.
      {{{"t2501", "Transparent-499"}, {"o2500", "Transparent-500"}}, {}, 1, "o2500 t2501"},
      // A renderable draws before the first object of its queue or a higher
      // one, or at the end of its list.
      {{{"o2000", "Geometry"}, {"o2450", "AlphaTest"}, {"t3000", "Transparent"}, {"t4000", "Overlay"}},
       {{"r1000", 1000}, {"r2000", 2000}, {"r3000", 3000}, {"r3500", 3500}, {"r2600", 2600}},
       2, "r1000 r2000 o2000 o2450 r2600 r3000 t3000 r3500 t4000"},
      // No objects: renderables of 0..4999 once each, in queue order; 5000 never.
      {{}, {{"r5000", 5000}, {"r2501", 2501}, {"r2500", 2500}, {"r0", 0}, {"r4999", 4999}}, 0,
       "r0 r2500 r2501 r4999"},
      // Equal queues keep the order they were added in.
      {{{"t3000", "Transparent"}}, {{"a3000", 3000}, {"b3000", 3000}}, 0, "a3000 b3000 t3000"},
      // Large offsets keep their value: Overlay+30000 sorts after Transparent
      // although it is nearer.
      {{{"t3000", "Transparent"}, {"t34000", "Overlay+30000"}}, {}, 0, "t3000 t34000"},
  };
  for (const Case& c : cases) {
    float z = 30;
    for (const Entry& o : c.objects) {
      Add(o.name, Vector3f(0, 0, z), {QueueMaterial(o.queue)});
      z -= 3;
    }
    for (const auto& r : c.renderables) AddRenderable(r.first, r.second);
    EXPECT_EQ(Join(RenderFrame()), c.expected);
    EXPECT_EQ(camera->GetRenderLoop().opaqueObjects.size(), c.opaque) << c.expected;
    EXPECT_EQ(camera->GetRenderLoop().transparentObjects.size(), c.objects.size() - c.opaque) << c.expected;
    for (LogRenderable& renderable : renderables) manager->RemoveRenderable(&renderable);
    renderables.clear();
    for (auto& renderer : renderers) renderer->RemoveFromScene();
    renderers.clear();
  }
}

TEST_F(RenderLoopTest, OpaqueDrawsFrontToBackAndTransparentBackToFront) {
  Material* opaque = QueueMaterial("Geometry");
  Material* transparent = QueueMaterial("Transparent");
  Material* twoPass = QueueMaterial("Geometry", 2);
  struct Case {
    Material* material;
    std::vector<float> depths;  // of "a", "b", "c"
    const char* expected;
    bool ortho = false;
    float spread = 0;  // x of "a" and "c": -spread and +spread
  };
  const Case cases[] = {
      {opaque, {20, 5, 10}, "b c a"},
      {transparent, {20, 5, 10}, "a c b"},
      {opaque, {5, 10, 20}, "a b c"},
      {transparent, {5, 10, 20}, "c b a"},
      // Equal in every key: visible-list order.
      {opaque, {10, 10, 10}, "a b c"},
      // Two passes: every first pass (front to back), then every second pass.
      {twoPass, {20, 5, 10}, "b c a b c a"},
      // Perspective sorts by distance from the camera, orthographic by view depth alone.
      {opaque, {10, 10.5f, 10}, "b a c", false, 4},
      {opaque, {10, 10.5f, 10}, "a c b", true, 4},
      {transparent, {10, 10.5f, 10}, "b a c", true, 4},
  };
  for (const Case& c : cases) {
    camera->SetOrthographic(c.ortho);
    camera->SetOrthographicSize(10);
    const char* names[] = {"a", "b", "c"};
    for (int i = 0; i < 3; ++i) Add(names[i], Vector3f(float(i - 1) * c.spread, 0, c.depths[size_t(i)]), {c.material});
    EXPECT_EQ(Join(RenderFrame()), c.expected) << "ortho " << c.ortho;
    for (auto& renderer : renderers) renderer->RemoveFromScene();
    renderers.clear();
  }
  camera->SetOrthographic(false);
  // One renderer with three materials: one render object per material.
  Add("m", Vector3f(0, 0, 10), {opaque, nullptr, transparent});
  EXPECT_EQ(Join(RenderFrame()), "m m m");
  EXPECT_EQ(camera->GetRenderLoop().opaqueObjects.size(), 2u);
  EXPECT_EQ(camera->GetRenderLoop().opaqueObjects[1].material, Material::GetDefault());
  renderers.back()->RemoveFromScene();
  renderers.clear();
  // Without a lightmap the "Vertex" and "Always" passes draw, "VertexLM" does not.
  Add("v", Vector3f(0, 0, 10),
      {MaterialOf("Shader \"Modes\" { SubShader { Pass { Tags { \"LightMode\" = \"Vertex\" } Cull Off }"
                  " Pass { Tags { \"LightMode\" = \"VertexLM\" } Cull Off }"
                  " Pass { Tags { \"LightMode\" = \"Always\" } Cull Off } } }")});
  EXPECT_EQ(Join(RenderFrame()), "v v");
  // A pass that needs soft vegetation is skipped while no quality level offers it.
  Material* vegetation = MaterialOf(
      "Shader \"Grass\" { SubShader { Pass { Tags { \"RequireOptions\" = \"SoftVegetation\" } Cull Off }"
      " Pass { Cull Off } } }");
  EXPECT_FALSE(IsPassAllowedByQuality(0, *vegetation));
  EXPECT_TRUE(IsPassAllowedByQuality(1, *vegetation));
  renderers.back()->RemoveFromScene();
  renderers.clear();
  Add("g", Vector3f(0, 0, 10), {vegetation});
  EXPECT_EQ(Join(RenderFrame()), "g");
  // No lightmap anywhere: the lightmap-off variant is selected.
  const uint32_t keywords = GlobalShaderKeywords();
  EXPECT_NE(keywords & (1u << ShaderKeywordTable::GetOrCreate("LIGHTMAP_OFF")), 0u);
  EXPECT_EQ(keywords & (1u << ShaderKeywordTable::GetOrCreate("LIGHTMAP_ON")), 0u);
}

TEST(VertexLitPasses, LightModeLightmapsAndRequirementsChooseThePasses) {
  enum { kAlways = 0, kVertex = 1, kVertexLM = 2, kVertexLMRGBM = 3, kForwardBase = 4 };
  struct Case {
    uint32_t available, required;
    int lightMode;
    bool lightmapped, rgbm, usable;
  };
  const Case cases[] = {
      {0, 0, kAlways, false, false, true},        {0, 0, kAlways, true, false, true},
      {0, 0, kVertex, false, false, true},        {0, 0, kVertex, true, false, false},
      {0, 0, kVertexLM, true, false, true},       {0, 0, kVertexLM, false, false, false},
      {0, 0, kVertexLM, true, true, false},       {0, 0, kVertexLMRGBM, true, false, false},
      {0, 0, kVertexLMRGBM, true, true, true},    {0, 0, kForwardBase, false, false, false},
      // Soft vegetation (bit 0) only when the quality level offers it.
      {0, 1, kAlways, false, false, false},       {1, 1, kAlways, false, false, true},
      {1, 0, kVertex, false, false, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsPassUsableInVertexLit(c.available, c.required, c.lightMode, c.lightmapped, c.rgbm), c.usable)
        << c.available << " " << c.required << " " << c.lightMode << " " << c.lightmapped << " " << c.rgbm;
}

// The skybox: box scaled to ten times the far plane around the camera, its
// depth pushed to the far plane, the caller's matrices back afterwards.
TEST_F(RenderLoopTest, SkyboxIsScaledFromTheFarPlaneAndRestoresTheMatrices) {
  std::string six = "Shader \"Six\" { SubShader { ";
  for (int i = 0; i < 6; ++i) six += "Pass { Cull Off } ";
  six += "} }";
  struct Case {
    const char* text;
    int draws;
    bool ortho;
  };
  const Case cases[] = {{six.c_str(), 6, false}, {"Shader \"One\" { SubShader { Pass { Cull Off } } }", 1, false},
                        {six.c_str(), 6, true}};
  for (const Case& c : cases) {
    Material* material = MaterialOf(c.text);
    camera->SetFar(1000);
    camera->SetNear(2);
    camera->SetOrthographic(c.ortho);
    camera->GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(3, -4, 5));
    GfxDevice& device = GetGfxDevice();
    camera->SetupRender(kRenderFlagSetRenderTarget);
    Matrix4x4f world;
    world.SetTranslate(Vector3f(7, 8, 9));
    device.SetWorldMatrix(world);
    const Matrix4x4f view = device.GetViewMatrix(), projection = device.GetProjectionMatrix();
    GLCallRecorder recorder;
    DrawSkybox(material, *camera);
    EXPECT_EQ(recorder.Count("DrawElements") + recorder.Count("DrawArrays"), c.draws) << c.text;
    // Every modelview loaded: the camera's translation cancelled, a scale of 10 x far.
    std::vector<GLCall> loads = recorder.Named("LoadMatrixf");
    bool sawModelView = false, sawProjection = false;
    for (const GLCall& load : loads) {
      ASSERT_EQ(load.args.size(), 16u);
      if (std::fabs(std::fabs(load.args[0]) - 10000) < 1e-2) {
        sawModelView = true;
        EXPECT_NEAR(load.args[12], 0, 1e-3);
        EXPECT_NEAR(load.args[13], 0, 1e-3);
        EXPECT_NEAR(load.args[14], 0, 1e-3);
        EXPECT_NEAR(std::fabs(load.args[10]), 10000, 1e-2);
      }
      if (std::fabs(load.args[10] + 0.999999) < 1e-7 && load.args[11] == -1) {
        sawProjection = true;
        EXPECT_NEAR(load.args[14], -1.999999 * 2 * 0.01, 1e-6);
      }
    }
    EXPECT_TRUE(sawModelView) << recorder.Describe();
    EXPECT_TRUE(sawProjection) << recorder.Describe();
    EXPECT_TRUE(CompareApproximately(device.GetWorldMatrix(), world, 1e-6f));
    EXPECT_TRUE(CompareApproximately(device.GetViewMatrix(), view, 1e-6f));
    EXPECT_TRUE(CompareApproximately(device.GetProjectionMatrix(), projection, 1e-6f));
  }
}

TEST_F(RenderLoopTest, SkyboxMaterialComesFromTheComponentThenTheSettings) {
  Material* own = QueueMaterial("Background");
  Material* scenes = QueueMaterial("Background");
  EXPECT_EQ(camera->GetSkyboxMaterial(), nullptr);
  settings->SetSkyboxMaterial(RenderSettings::MaterialReference(scenes->GetInstanceID()));
  EXPECT_EQ(camera->GetSkyboxMaterial(), scenes);
  Skybox* skybox = static_cast<Skybox*>(AddComponent(camera->GetGameObject(), ClassID(Skybox)));
  EXPECT_EQ(camera->GetSkyboxMaterial(), scenes);
  skybox->SetMaterial(own);
  EXPECT_EQ(camera->GetSkyboxMaterial(), own);
  skybox->SetEnabled(false);
  EXPECT_EQ(camera->GetSkyboxMaterial(), scenes);

  // The stored form: the behaviour's fields, then the custom material.
  ClassLayoutCache layouts;
  std::string error;
  const ClassLayout* layout = layouts.Get(ClassID(Skybox), error);
  ASSERT_NE(layout, nullptr) << error;
  const TypeTree* custom = FindTypeTreeNodeByPath(layout->tree, "m_CustomSkybox");
  ASSERT_NE(custom, nullptr);
  EXPECT_EQ(custom->m_Type, "PPtr<Material>");
  EXPECT_EQ(custom->m_MetaFlag & 0x800, 0x800u);
  EXPECT_EQ(layout->tree.m_Children.back().m_Name, "m_CustomSkybox");
}

// Colour arithmetic of the fixed-function pipeline, evaluated here.
struct RGB {
  float r, g, b;
};
RGB operator*(const RGB& a, float s) { return {a.r * s, a.g * s, a.b * s}; }
RGB operator*(const RGB& a, const RGB& b) { return {a.r * b.r, a.g * b.g, a.b * b.b}; }
RGB operator+(const RGB& a, const RGB& b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
RGB Clamp(const RGB& c) {
  auto one = [](float v) { return v < 0 ? 0 : v > 1 ? 1 : v; };
  return {one(c.r), one(c.g), one(c.b)};
}

TEST_F(RenderLoopTest, AFrameMatchesTheLightingFogAndBlendEquations) {
  const RGB ambient{0.2f, 0.2f, 0.2f}, fogColor{0.9f, 0.8f, 0.7f}, background{0.1f, 0.2f, 0.3f};
  const float fogStart = 10, fogEnd = 30;
  LoadStored(settings, R"({"m_Fog": true, "m_FogMode": 1, "m_LinearFogStart": 10, "m_LinearFogEnd": 30,
      "m_FogColor": {"r": 0.9, "g": 0.8, "b": 0.7, "a": 1}, "m_AmbientLight": {"r": 0.2, "g": 0.2, "b": 0.2, "a": 1}})");
  settings->PostLoad(0);
  camera->SetBackgroundColor(ColorRGBA(background.r, background.g, background.b, 1));

  const RGB diffuseA{0.8f, 0.4f, 0.2f}, diffuseB{0.3f, 0.9f, 0.6f};
  auto lit = [&](const RGB& c) {
    char text[512];
    std::snprintf(text, sizeof text,
                  "Shader \"Lit\" { SubShader { Pass { Cull Off Lighting On Material { Diffuse (%g, %g, %g, 1)"
                  " Ambient (%g, %g, %g, 1) Specular (0, 0, 0, 0) Emission (0, 0, 0, 0) } } } }",
                  c.r, c.g, c.b, c.r, c.g, c.b);
    return MaterialOf(text);
  };
  Material* quad = MaterialOf(
      "Shader \"Glass\" { SubShader { Tags { \"Queue\" = \"Transparent\" } Pass { Cull Off ZWrite Off"
      " Blend SrcAlpha OneMinusSrcAlpha Color (0, 1, 0, 0.5) } } }");
  Add("boxA", Vector3f(-1.5f, 0, 8), {lit(diffuseA)});
  Add("boxB", Vector3f(1.5f, 0, 15), {lit(diffuseB)});
  Add("glass", Vector3f(0, 2.5f, 6), {quad}, true);

  // A directional light shining down +z (its forward), so the faces turned
  // to the camera are lit head-on; a point light on the axis of box B's face.
  const float sunIntensity = 0.5f, pointIntensity = 1, pointRange = 4;
  auto makeLight = [&](int type, const Vector3f& at, float intensity, float range) {
    Korvo::GameObject* gameObject = CreateGameObjectWithComponents("light", "Transform", nullptr);
    gameObjects.push_back(gameObject);
    gameObject->QueryComponent<Transform>()->SetPositionAndRotation(at, Quaternionf(0, 0, 0, 1));
    Light* light = static_cast<Light*>(AddComponent(*gameObject, ClassID(Light)));
    light->SetEnabled(false);
    light->SetType(type);
    light->SetColor(ColorRGBA(1, 1, 1, 1));
    light->SetIntensity(intensity);
    light->SetRange(range);
    light->SetEnabled(true);
    return light;
  };
  makeLight(kLightDirectional, Vector3f(0, 10, 0), sunIntensity, 10);
  const Vector3f pointAt(1.5f, 0, 13);
  makeLight(kLightPoint, pointAt, pointIntensity, pointRange);

  RenderFrame();
  const GfxDeviceStats::DrawStats& stats = GetGfxDevice().GetFrameStats().GetDraw();
  std::printf("frame: %d draw calls, %d triangles, %d vertices\n", stats.calls, stats.triangles, stats.vertices);
  // The two boxes (ordered by material), then the glass.
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[2], "glass");
  const std::vector<unsigned char> pixels = framebuffer->Read();

  // GL lights a surface by the direction towards a directional light, the
  // opposite of its forward (0, 0, 1); the faces towards the camera have
  // the normal (0, 0, -1).
  const Vector3f normal(0, 0, -1), towardsSun(0, 0, -1);
  const float sunLambert = std::max(0.0f, Dot(normal, Normalize(towardsSun)));
  const RGB modelAmbient = ambient * 0.5f;
  auto fog = [&](const RGB& c, float depth) {
    float f = (fogEnd - depth) / (fogEnd - fogStart);
    f = f < 0 ? 0 : f > 1 ? 1 : f;
    return c * f + fogColor * (1 - f);
  };
  // Box A: ambient and the sun; its face at depth 7.5 is nearer than the fog's start.
  const RGB expectedA = fog(Clamp(diffuseA * modelAmbient + diffuseA * (sunLambert * sunIntensity)), 7.5f);
  // Box B: the point light is the same at the four corners of its face (on
  // its axis), so per-vertex lighting is exact across the face.
  const Vector3f corner(1.0f, 0.5f, 14.5f);
  const Vector3f toLight = pointAt - corner;
  const float d2 = Dot(toLight, toLight);
  const float attenuation = 1.0f / (1.0f + 25.0f / (pointRange * pointRange) * d2);
  const float pointLambert = std::max(0.0f, Dot(normal, toLight) / std::sqrt(d2));
  const RGB expectedB = fog(Clamp(diffuseB * modelAmbient + diffuseB * (sunLambert * sunIntensity) +
                                  diffuseB * (pointLambert * attenuation * pointIntensity)),
                            14.5f);
  // The glass over the background: source alpha blending of its colour (the
  // quad at depth 6 is not fogged).
  const RGB green{0, 1, 0};
  const RGB expectedGlass = fog(green, 6) * 0.5f + background * 0.5f;

  struct Probe {
    const char* what;
    Vector3f at;
    RGB expected;
  };
  const Probe probes[] = {
      {"face lit head-on", Vector3f(-1.5f, 0, 7.5f), expectedA},
      {"fogged face at depth 14.5", Vector3f(1.5f, 0, 14.5f), expectedB},
      {"glass over the background", Vector3f(0, 2.5f, 6), expectedGlass},
      {"background", Vector3f(0, -3, 8), background},
  };
  const float tolerance = 3.0f / 255;
  for (const Probe& probe : probes) {
    const Vector3f screen = camera->WorldToScreenPoint(probe.at);
    const int x = int(screen.x), y = int(screen.y);
    ASSERT_TRUE(x >= 0 && x < kWidth && y >= 0 && y < kHeight) << probe.what;
    const unsigned char* p = TestFramebuffer::Pixel(pixels, kWidth, x, y);
    EXPECT_NEAR(p[0] / 255.0f, probe.expected.r, tolerance) << probe.what;
    EXPECT_NEAR(p[1] / 255.0f, probe.expected.g, tolerance) << probe.what;
    EXPECT_NEAR(p[2] / 255.0f, probe.expected.b, tolerance) << probe.what;
  }
}

// Lights are given to GL in world space, so each object's lighting must not
// depend on the object drawn just before it: two boxes turned a quarter
// about x (a face still turned to the camera), each lit head-on by a sun
// shining down +z. Were the sun's direction taken through the previous
// box's turn, the later box would get none of it.
TEST_F(RenderLoopTest, EachObjectIsLitInWorldSpaceWhateverWasDrawnBeforeIt) {
  LoadStored(settings, R"({"m_Fog": false, "m_AmbientLight": {"r": 0, "g": 0, "b": 0, "a": 1}})");
  settings->PostLoad(0);
  const RGB diffuse[2] = {{0.8f, 0.4f, 0.2f}, {0.3f, 0.9f, 0.6f}};
  const Vector3f at[2] = {Vector3f(-1.5f, 0, 8), Vector3f(1.5f, 0, 8)};
  const Quaternionf quarterAboutX(std::sqrt(0.5f), 0, 0, std::sqrt(0.5f));
  for (int i = 0; i < 2; ++i) {
    char text[512];
    std::snprintf(text, sizeof text,
                  "Shader \"Lit%d\" { SubShader { Pass { Cull Off Lighting On Material { Diffuse (%g, %g, %g, 1)"
                  " Ambient (0, 0, 0, 1) Specular (0, 0, 0, 0) Emission (0, 0, 0, 0) } } } }",
                  i, diffuse[i].r, diffuse[i].g, diffuse[i].b);
    Add(i == 0 ? "a" : "b", at[i], {MaterialOf(text)}, false, quarterAboutX);
  }
  Korvo::GameObject* sun = CreateGameObjectWithComponents("sun", "Transform", nullptr);
  gameObjects.push_back(sun);
  sun->QueryComponent<Transform>()->SetPositionAndRotation(Vector3f(0, 10, 0), Quaternionf(0, 0, 0, 1));
  Light* light = static_cast<Light*>(AddComponent(*sun, ClassID(Light)));
  light->SetEnabled(false);
  light->SetType(kLightDirectional);
  light->SetColor(ColorRGBA(1, 1, 1, 1));
  light->SetIntensity(1);
  light->SetEnabled(true);

  ASSERT_EQ(RenderFrame().size(), 2u);
  const std::vector<unsigned char> pixels = framebuffer->Read();
  for (int i = 0; i < 2; ++i) {
    const Vector3f screen = camera->WorldToScreenPoint(at[i] - Vector3f(0, 0, 0.5f));
    const unsigned char* p = TestFramebuffer::Pixel(pixels, kWidth, int(screen.x), int(screen.y));
    EXPECT_NEAR(p[0] / 255.0f, diffuse[i].r, 3.0f / 255) << "box " << i;
    EXPECT_NEAR(p[1] / 255.0f, diffuse[i].g, 3.0f / 255) << "box " << i;
    EXPECT_NEAR(p[2] / 255.0f, diffuse[i].b, 3.0f / 255) << "box " << i;
  }
}

}  // namespace

TEST_F(RenderLoopTest, AGrabPassCopiesTheCameraImageIntoTheGlobalGrabTexture) {
  InitRenderBufferManager();
  camera->SetBackgroundColor(ColorRGBA(0, 0, 1, 1));
  Add("red", Vector3f(0, 0, 5), {MaterialOf("Shader \"R\" { SubShader { Pass { Cull Off Color (1, 0, 0, 1) } } }")},
      true);
  Add("grab", Vector3f(0, 0, 4),
      {MaterialOf("Shader \"G\" { SubShader { Tags { \"Queue\" = \"Transparent\" } GrabPass { } } }")}, true);
  RenderFrame();
  const std::vector<unsigned char> frame = framebuffer->Read();

  const Pixwright::TexEnv* env = Pixwright::GetGlobalProperties().GetTexEnv(GetPropertyNameID("_GrabTexture"));
  ASSERT_NE(env, nullptr);
  ASSERT_NE(env->textureName, 0u);
  EXPECT_EQ(env->texGenMode, 3);
  // Read the grabbed texture through a framebuffer of our own.
  GLuint readBack = 0;
  glGenFramebuffersOES(1, &readBack);
  glBindFramebufferOES(GL_FRAMEBUFFER_OES, readBack);
  glFramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, env->textureName, 0);
  ASSERT_EQ(glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE_OES));
  const std::vector<unsigned char> grabbed = ReadFramebufferRGBA(readBack, kWidth, kHeight);
  glBindFramebufferOES(GL_FRAMEBUFFER_OES, framebuffer->Name());
  glDeleteFramebuffersOES(1, &readBack);

  struct Probe {
    int x, y;
    unsigned char r, g, b;
  };
  // The centre shows the red quad, a corner the background.
  for (const Probe& probe : {Probe{kWidth / 2, kHeight / 2, 255, 0, 0}, Probe{1, 1, 0, 0, 255}}) {
    const unsigned char* seen = TestFramebuffer::Pixel(frame, kWidth, probe.x, probe.y);
    const unsigned char* copy = TestFramebuffer::Pixel(grabbed, kWidth, probe.x, probe.y);
    EXPECT_EQ(int(seen[0]), probe.r);
    EXPECT_EQ(int(seen[2]), probe.b);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(int(copy[c]), int(seen[c])) << probe.x << "," << probe.y << " channel " << c;
  }
  CleanupRenderBufferManager();
  Pixwright::ResetGrabTextures();
}
