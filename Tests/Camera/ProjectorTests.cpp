// Projectors on the real OpenGL ES context: the stored form the bundle tool
// writes, the projection and receiver matrices, the queue a projector joins
// the renderables at, which receivers it reaches (its frustum and the
// camera's, ignored layers, receiver shaders that refuse projections, pass
// order), and a blob shadow whose pixels are checked against the lighting
// and blend equations evaluated here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "External/pixwright/Library/ChannelBindingSet.h"
#include "External/pixwright/Library/FastPropertyName.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/Projector.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Serialize/TransferMetaFlags.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Shaders/Material.h"
#include "Tests/Camera/StoredFieldChecks.h"
#include "Tests/GLSupport/CameraFrameRig.h"
#include "Tests/GLSupport/GLESTestContext.h"
#include "Tools/Shared/ClassLayout.h"
#include "Tools/Shared/TypeTreeValueCodec.h"

namespace {

// Framebuffer size handed to the rig in SetUp; the blob test also uses it to bounds-check the
// screen points it probes.
const int kWidth = 64, kHeight = 48;

// Multiplies m by the point (p, 1) and returns all four components undivided, so callers do their
// own divide by w; the fourth column m.Get(row, 3) carries the translation.
Vector4f Apply(const Matrix4x4f& m, const Vector3f& p) {
  Vector4f out;
  for (int row = 0; row < 4; ++row)
    out[row] = m.Get(row, 0) * p.x + m.Get(row, 1) * p.y + m.Get(row, 2) * p.z + m.Get(row, 3);
  return out;
}

// Starts from the class's default values, overlays only the JSON fields given, encodes the result
// as the stored bytes and reads them into the object. A failed ASSERT here returns from this
// helper only, not from the calling test.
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

// Rotates v by q alone: the matrix is built with a zero translation, so only the direction
// changes.
Vector3f Rotate(const Quaternionf& q, const Vector3f& v) {
  Matrix4x4f m;
  m.SetTR(Vector3f(0, 0, 0), q);
  return m.MultiplyVector3(v);
}

// A quad of the given half size facing the camera (normal -z, clockwise
// as the camera sees it), one draw
// per submesh, each logged as "name:submesh".
class ReceiverRenderer : public BaseRenderer {
 public:
  // The log is not owned; the fixture passes its own log, so every receiver appends to one shared
  // list in draw order.
  ReceiverRenderer(const std::string& name, const Vector3f& position, float halfSize, int layer,
                   std::vector<Material*> materials, std::vector<std::string>* log)
      : BaseRenderer(kRendererMesh), name(name), position(position), halfSize(halfSize), layer(layer),
        materials(materials), log(log) {}
  // Each call appends "name:submesh" before drawing, so the log records every submesh the engine
  // asked for, in order, whether or not pixels come out.
  void Render(int submesh, const ChannelBindingSet& channels) override {
    log->push_back(name + ":" + std::to_string(submesh));
    struct V {
      float x, y, z, nx, ny, nz;
    };
    // The quad is written straight into the device's dynamic buffer on every call: four vertices,
    // no indices, drawn as quads.
    DynamicVBO& vbo = GetGfxDevice().GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    ASSERT_TRUE(vbo.GetChunk(0x03, 4, 0, kPrimitiveQuads, &vertices, &indices));
    V* v = static_cast<V*>(vertices);
    const float h = halfSize;
    // The corners are in local space at z 0; GetTransformWorldMatrix moves them to the receiver's
    // position, and the normal -z faces a camera looking along +z.
    v[0] = V{-h, -h, 0, 0, 0, -1};
    v[1] = V{-h, h, 0, 0, 0, -1};
    v[2] = V{h, h, 0, 0, 0, -1};
    v[3] = V{h, -h, 0, 0, 0, -1};
    // The chunk is released with the same four vertices before it is drawn.
    vbo.ReleaseChunk(4, 0);
    vbo.DrawChunk(channels, 2);
  }
  // The rotation is always identity, so the world matrix is a pure translation and the local axes
  // match the world's.
  void GetPositionAndRotation(Vector3f& p, Quaternionf& r) const override {
    p = position;
    r = Quaternionf(0, 0, 0, 1);
  }
  // These are the bounds culling sees: centred on the receiver's origin, spanning halfSize in x
  // and y and only 0.01 in z.
  void GetLocalAABB(AABB& out) const override { out = AABB(Vector3f(0, 0, 0), Vector3f(halfSize, halfSize, 0.01f)); }
  // The projector's ignored layers and the camera's culling mask are tested against this value.
  int GetLayer() const override { return layer; }
  int GetMaterialCount() const override { return int(materials.size()); }
  // The index must lie within materials; each material stands for one submesh, so a receiver with
  // three materials is drawn as submeshes 0, 1 and 2.
  PPtr<Material> GetMaterial(int index) const override { return PPtr<Material>(materials[size_t(index)]); }
  Matrix4x4f GetTransformWorldMatrix() const override {
    Matrix4x4f m;
    m.SetTranslate(position);
    return m;
  }
  // The exact inverse of GetTransformWorldMatrix, since the receiver has neither rotation nor
  // scale.
  Matrix4x4f GetTransformWorldToLocalNoScale() const override {
    Matrix4x4f m;
    m.SetTranslate(-position);
    return m;
  }

  std::string name;
  Vector3f position;
  float halfSize;
  int layer;
  std::vector<Material*> materials;
  std::vector<std::string>* log;
};

// Joins with single spaces and no leading space; an empty list gives "", which the tests use to
// mean that nothing was drawn.
std::string Join(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& name : names) out += (out.empty() ? "" : " ") + name;
  return out;
}

class ProjectorTest : public ::testing::Test {
 protected:
  // Test classes are registered before the rig builds its camera, scene and framebuffer.
  void SetUp() override {
    EnsureGfxTestClassesRegistered();
    ASSERT_NO_FATAL_FAILURE(rig.SetUp(kWidth, kHeight));
  }
  void TearDown() override {
    // The receivers are destroyed before the rig is torn down.
    renderers.clear();
    rig.TearDown();
  }

  // Builds a shader with one "Cull Off" pass per requested pass and optional tags; for example
  // Unlit("", 2) yields Shader "U" { SubShader { Pass { Cull Off } Pass { Cull Off } } }.
  Material* Unlit(const std::string& tags = "", int passes = 1) {
    std::string text = "Shader \"U\" { SubShader { " + (tags.empty() ? "" : "Tags { " + tags + " } ");
    for (int i = 0; i < passes; ++i) text += "Pass { Cull Off } ";
    return rig.MaterialOf(text + "} }");
  }
  // A projector on its own game object, joined with the material set first.
  Projector* AddProjector(const Vector3f& position, const Quaternionf& rotation, Material* material, int layer = 0) {
    Korvo::GameObject* gameObject = CreateGameObjectWithComponents("projector", "Transform", nullptr);
    rig.gameObjects.push_back(gameObject);
    // The layer goes on the game object; the camera's culling mask is tested against it.
    gameObject->SetLayer(uint32_t(layer));
    gameObject->QueryComponent<Transform>()->SetPositionAndRotation(position, rotation);
    Projector* projector = static_cast<Projector*>(AddComponent(*gameObject, ClassID(Projector)));
    // The material is set while the projector is disabled, so the enable that follows joins the
    // render manager at that material's queue; a material set while enabled only takes effect at
    // the next join.
    projector->SetEnabled(false);
    projector->SetMaterialInstanceID(material ? material->GetInstanceID() : 0);
    projector->SetEnabled(true);
    return projector;
  }
  ReceiverRenderer* AddReceiver(const std::string& name, const Vector3f& position, int layer = 0,
                                std::vector<Material*> materials = {}, float halfSize = 0.5f) {
    // With no materials given, the receiver gets one unlit material, so it has one submesh and
    // logs ":0".
    if (materials.empty()) materials.push_back(Unlit());
    renderers.emplace_back(new ReceiverRenderer(name, position, halfSize, layer, materials, &log));
    rig.scene->AddRenderer(*renderers.back());
    return renderers.back().get();
  }
  // The projector drawn for the camera as the render loop would.
  std::string Draw(Projector& projector) {
    // Clearing the log first leaves only the receivers this one projector draws; the current
    // camera and its render setup must be in place before Render, because the projector culls
    // against that camera.
    log.clear();
    rig.manager->SetCurrentCamera(rig.camera);
    rig.camera->SetupRender(0);
    projector.Render();
    return Join(log);
  }
  // Returns the queue of the first entry holding this projector, or -1 when it is not registered.
  int QueueOf(Projector* projector) const {
    for (const auto& entry : rig.manager->GetRenderables())
      if (entry.second == projector) return entry.first;
    return -1;
  }

  CameraFrameRig rig;
  std::vector<std::unique_ptr<ReceiverRenderer>> renderers;
  // The draw log that every receiver appends to, cleared by Draw and by the blob test before a
  // frame.
  std::vector<std::string> log;
};

TEST(ProjectorStoredForm, TheToolWritesProjectorsTheEngineReads) {
  EnsureGfxTestClassesRegistered();
  ClassLayoutCache layouts;
  std::string error;
  // The layout is the one the bundle tool uses to write projectors; the fields below are checked
  // in stored order.
  const ClassLayout* layout = layouts.Get(ClassID(Projector), error);
  ASSERT_NE(layout, nullptr) << error;
  EXPECT_EQ(layout->tree.m_Version, 2);
  const std::vector<StoredField> fields = {{"m_NearClipPlane", "float", true},   {"m_FarClipPlane", "float", true},
                          {"m_FieldOfView", "float", true},     {"m_AspectRatio", "float", false},
                          {"m_Orthographic", "bool", false},    {"m_OrthographicSize", "float", false},
                          {"m_Material", "PPtr<Material>", true}, {"m_IgnoreLayers", "BitField", false}};
  const std::vector<const TypeTree*> own = OwnStoredFields(layout->tree);
  ASSERT_NO_FATAL_FAILURE(ExpectStoredFields(own, fields));
  // The flag is padded to four bytes before the size.
  EXPECT_NE(own[4]->m_MetaFlag & kMetaAlignAfter, 0u);
  EXPECT_EQ(layout->defaults["m_FarClipPlane"], 100.0);
  EXPECT_EQ(layout->defaults["m_OrthographicSize"], 10.0);

  // Fields missing from the JSON keep their defaults, so m_FieldOfView stays 60 and m_Material
  // stays a null reference, which reads back as instance ID 0.
  OrderedJson values = layout->defaults;
  const OrderedJson given = OrderedJson::parse(R"({"m_NearClipPlane": 1, "m_FarClipPlane": 11,
      "m_Orthographic": true, "m_OrthographicSize": 3.5, "m_AspectRatio": 2, "m_IgnoreLayers": {"m_Bits": 12}})");
  ASSERT_TRUE(OverlayFields(layout->tree, given, values, error)) << error;
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(EncodeObjectBytes(layout->tree, values, bytes, error)) << error;
  // The projector is created alone, without a game object, so it is destroyed with
  // DestroySingleObject.
  Projector* projector = static_cast<Projector*>(Object::CreateInstance(ClassID(Projector)));
  ASSERT_TRUE(ReadObjectFromVector(projector, bytes));
  EXPECT_EQ(projector->GetNearClipPlane(), 1.0f);
  EXPECT_EQ(projector->GetFarClipPlane(), 11.0f);
  EXPECT_TRUE(projector->GetOrthographic());
  EXPECT_EQ(projector->GetOrthographicSize(), 3.5f);
  EXPECT_EQ(projector->GetAspectRatio(), 2.0f);
  EXPECT_EQ(projector->GetIgnoreLayers(), 12u);
  EXPECT_EQ(projector->GetFieldOfView(), 60.0f);  // not given: the default
  EXPECT_EQ(projector->GetMaterialInstanceID(), 0);
  DestroySingleObject(projector);
}

// The expected numbers follow distance = z / far and clip = (z - near) / (far - near); for example
// the first case, z 6 with near 1 and far 11, gives 6/11 and 5/10 = 0.5.
TEST(ProjectorMatrices, ReceiverPointsMapIntoTheImageAndTheDepthRange) {
  EnsureGfxTestClassesRegistered();
  const float s = std::sqrt(0.5f);
  const Quaternionf none(0, 0, 0, 1), turnedRight(0, s, 0, s);  // forward +z, forward +x
  struct Case {
    const char* what;
    bool orthographic;
    float size, aspect, fov, nearPlane, farPlane;
    Vector3f position;
    Quaternionf rotation;
    Vector3f local;  // the receiver point in the projector's frame
    // Image coordinates run from 0 to 1 across the projected image. For example a fov of 90 gives
    // tan 45 = 1, so local (4, -4, 4) with aspect 2 maps x to 4 / (4 * 2) = 0.5, u 0.75, and y to
    // -1, v 0; orthographic size 10 with aspect 2 puts x 20 at u 1.
    float u, v, distance, clip;
  };
  const Case cases[] = {
      {"centre, 6 of near 1 far 11", false, 10, 1, 60, 1, 11, Vector3f(0, 0, 0), none, Vector3f(0, 0, 6), 0.5f, 0.5f,
       6.0f / 11, 0.5f},
      {"at the near plane", false, 10, 1, 60, 1, 11, Vector3f(0, 0, 0), none, Vector3f(0, 0, 1), 0.5f, 0.5f,
       1.0f / 11, 0},
      {"perspective corner at 90 degrees", false, 10, 1, 90, 0.5f, 20, Vector3f(3, -2, 1), turnedRight,
       Vector3f(4, 4, 4), 1, 1, 0.2f, 3.5f / 19.5f},
      {"perspective, aspect 2 halves u", false, 10, 2, 90, 0.5f, 20, Vector3f(0, 0, 0), none, Vector3f(4, -4, 4),
       0.75f, 0, 0.2f, 3.5f / 19.5f},
      {"orthographic size 10 aspect 2: right edge at 20", true, 10, 2, 60, 0.1f, 100, Vector3f(0, 0, 0), none,
       Vector3f(20, 10, 50), 1, 1, 0.5f, 49.9f / 99.9f},
      {"orthographic size 10 aspect 2: left bottom at -20, -10", true, 10, 2, 60, 0.1f, 100, Vector3f(1, 2, 3),
       turnedRight, Vector3f(-20, -10, 5), 0, 0, 0.05f, 4.9f / 99.9f},
      {"orthographic: a quarter in", true, 10, 2, 60, 0.1f, 100, Vector3f(0, 5, -5), none, Vector3f(-10, 5, 25),
       0.25f, 0.75f, 0.25f, 24.9f / 99.9f},
  };
  // One projector serves every case; each case sets all six parameters, so no case depends on the
  // one before.
  Projector* projector = static_cast<Projector*>(Object::CreateInstance(ClassID(Projector)));
  projector->Reset();
  for (const Case& c : cases) {
    projector->SetOrthographic(c.orthographic);
    projector->SetOrthographicSize(c.size);
    projector->SetAspectRatio(c.aspect);
    projector->SetFieldOfView(c.fov);
    projector->SetNearClipPlane(c.nearPlane);
    projector->SetFarClipPlane(c.farPlane);
    Matrix4x4f worldToLocal;
    // Only position and rotation enter the world-to-local matrix, matching what the projector's
    // transform contributes.
    worldToLocal.SetTRInverse(c.position, c.rotation);
    Matrix4x4f image, distance, clip;
    projector->GetReceiverMatrices(worldToLocal, image, distance, clip);
    // The receiver point is placed in the world through the projector's pose, so the receiver
    // matrices must undo both the rotation and the translation to recover the expected values.
    const Vector3f world = c.position + Rotate(c.rotation, c.local);
    const Vector4f uv = Apply(image, world);
    // A positive w means the point lies in front of the projector; the perspective divide below
    // depends on it.
    ASSERT_GT(uv.w, 0) << c.what;
    EXPECT_NEAR(uv.x / uv.w, c.u, 1e-4f) << c.what;
    EXPECT_NEAR(uv.y / uv.w, c.v, 1e-4f) << c.what;
    EXPECT_NEAR(Apply(distance, world).x, c.distance, 1e-5f) << c.what;
    EXPECT_NEAR(Apply(clip, world).x, c.clip, 1e-5f) << c.what;
    // The projection itself: the point lands on the same spot of clip space.
    const Vector4f local = Apply(projector->GetProjectionMatrix(), Vector3f(c.local.x, c.local.y, -c.local.z));
    // Clip space runs from -1 to 1, so u maps to 2u - 1; u 0.75 becomes 0.5.
    EXPECT_NEAR(local.x / local.w, c.u * 2 - 1, 1e-4f) << c.what;
    EXPECT_NEAR(local.y / local.w, c.v * 2 - 1, 1e-4f) << c.what;
  }
  DestroySingleObject(projector);
}

TEST_F(ProjectorTest, TheQueueComesFromTheMaterialWhenTheProjectorJoins) {
  struct Case {
    const char* tags;  // null: no material
    int queue;
  };
  // The expected queues show that no material, no Queue tag and plain "Geometry" all land at 2501,
  // while "Geometry+1", "Transparent" and "Background" give 2001, 3000 and 1000.
  const Case cases[] = {{nullptr, 2501},
                        {"", 2501},
                        {"\"Queue\" = \"Geometry\"", 2501},
                        {"\"Queue\" = \"Geometry+1\"", 2001},
                        {"\"Queue\" = \"Transparent\"", 3000},
                        {"\"Queue\" = \"Background\"", 1000}};
  for (const Case& c : cases) {
    // Each projector stays enabled, so all six remain registered together; the count check after
    // the loop relies on that.
    Projector* projector = AddProjector(Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), c.tags ? Unlit(c.tags) : nullptr);
    EXPECT_EQ(QueueOf(projector), c.queue) << (c.tags ? c.tags : "no material");
    EXPECT_EQ(projector->GetRegisteredQueue(), c.queue);
  }
  // Receivers do not add entries here, so the renderables hold exactly one per projector.
  EXPECT_EQ(rig.manager->GetRenderables().size(), sizeof(cases) / sizeof(cases[0]));

  // A material set later waits for the next join; leaving takes it out.
  Projector* projector = AddProjector(Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), nullptr);
  // Set while joined, so the queue stays at the 2501 of the earlier null material until the
  // disable and enable below.
  projector->SetMaterialInstanceID(Unlit("\"Queue\" = \"Transparent\"")->GetInstanceID());
  EXPECT_EQ(QueueOf(projector), 2501);
  projector->SetEnabled(false);
  EXPECT_EQ(QueueOf(projector), -1);
  projector->SetEnabled(true);
  EXPECT_EQ(QueueOf(projector), 3000);
  // Destroyed while joined: nothing of it stays behind.
  const size_t count = rig.manager->GetRenderables().size();
  // The last game object is this projector's; it is popped so that the rig does not destroy it a
  // second time.
  DestroyGameObjectHierarchy(*rig.gameObjects.back());
  rig.gameObjects.pop_back();
  EXPECT_EQ(rig.manager->GetRenderables().size(), count - 1);
}

TEST_F(ProjectorTest, LayersOfTheProjectorTheCameraAndTheReceiverDecideWhatIsDrawn) {
  struct Case {
    const char* what;
    int projectorLayer;
    uint32_t cameraMask;
    uint32_t ignoreLayers;
    int receiverLayer;
    bool drawn;
  };
  // Only the camera's mask on the projector's own layer blocks drawing; the camera skipping the
  // receiver's layer still lets the projection reach it.
  const Case cases[] = {
      {"everything on layer 0", 0, 0xFFFFFFFFu, 0, 0, true},
      {"receiver's layer ignored", 0, 0xFFFFFFFFu, 1u << 3, 3, false},
      {"another layer ignored", 0, 0xFFFFFFFFu, 1u << 3, 4, true},
      {"camera skips the receiver's layer", 0, ~(1u << 5), 0, 5, true},
      {"camera skips the projector's layer", 6, ~(1u << 6), 0, 0, false},
      {"every layer ignored", 0, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, false},
  };
  for (const Case& c : cases) {
    // Each case starts with a fresh receiver. The previous projector was disabled at the end of
    // the loop, so only this case's projector draws.
    renderers.clear();
    AddReceiver("r", Vector3f(0, 0, 10), c.receiverLayer);
    Projector* projector = AddProjector(Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), Unlit(), c.projectorLayer);
    projector->SetIgnoreLayers(c.ignoreLayers);
    rig.camera->SetCullingMask(c.cameraMask);
    EXPECT_EQ(Draw(*projector), c.drawn ? "r:0" : "") << c.what;
    projector->SetEnabled(false);
  }
}

TEST_F(ProjectorTest, ReceiversMustLieInBothFrustaWithinTheCamerasLayerDistances) {
  // Only layer 2 gets a cull distance of 30; the other layers keep 0.
  float distances[32] = {};
  distances[2] = 30;
  rig.camera->SetLayerCullDistances(distances);
  AddReceiver("both", Vector3f(0, 0, 10));
  // With orthographic size 2, the receiver at x 4 (spanning 3.5 to 4.5) lies outside the
  // projector's image.
  AddReceiver("besideTheProjector", Vector3f(4, 0, 10));
  AddReceiver("behindTheCamera", Vector3f(0, 0, -5));
  // The projector sits at z -20 with far plane 140, so it reaches only to z 120, short of this
  // receiver at 130.
  AddReceiver("beyondBothFarPlanes", Vector3f(0, 0, 130));
  // Both layer-2 receivers test the camera's per-layer distance of 30: the one at 20 is drawn and
  // the one at 50 is not.
  AddReceiver("nearOnLayer2", Vector3f(0, 0, 20), 2);
  AddReceiver("farOnLayer2", Vector3f(0, 0, 50), 2);
  Projector* projector = AddProjector(Vector3f(0, 0, -20), Quaternionf(0, 0, 0, 1), Unlit());
  projector->SetOrthographic(true);
  projector->SetOrthographicSize(2);
  projector->SetFarClipPlane(140);
  EXPECT_EQ(Draw(*projector), "both:0 nearOnLayer2:0");
  // Without a material nothing is drawn.
  projector->SetMaterialInstanceID(0);
  EXPECT_EQ(Draw(*projector), "");
}

TEST_F(ProjectorTest, SubmeshesThatRefuseProjectionsAreSkippedAndPassesGoFirst) {
  // Submesh 1 of "a" and the only submesh of "b" use this material, so "b" never appears and "a"
  // is drawn as 0 and 2.
  Material* refuses = Unlit("\"IgnoreProjector\" = \"True\"");
  AddReceiver("a", Vector3f(-1, 0, 10), 0, {Unlit(), refuses, Unlit()});
  AddReceiver("b", Vector3f(1, 0, 10), 0, {refuses});
  // Two passes give "a:0 a:2" twice: every receiver submesh is drawn for the first pass before any
  // is drawn for the second.
  Projector* projector = AddProjector(Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), Unlit("", 2));
  EXPECT_EQ(Draw(*projector), "a:0 a:2 a:0 a:2");
}

// Colour arithmetic of the fixed-function pipeline, evaluated here.
struct RGB {
  float r, g, b;
};
// All operators are componentwise, which is how the fixed-function pipeline combines colours.
RGB operator*(const RGB& a, float s) { return {a.r * s, a.g * s, a.b * s}; }
RGB operator*(const RGB& a, const RGB& b) { return {a.r * b.r, a.g * b.g, a.b * b.b}; }
RGB operator+(const RGB& a, const RGB& b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }

TEST_F(ProjectorTest, ABlobShadowDarkensTheLitPlaneByTheBlendEquation) {
  const RGB ambient{0.2f, 0.2f, 0.2f}, background{0.1f, 0.2f, 0.3f};
  // The ambient colour is loaded through the stored form, and PostLoad then applies it to the
  // render settings.
  LoadStored(rig.settings, R"({"m_AmbientLight": {"r": 0.2, "g": 0.2, "b": 0.2, "a": 1}})");
  rig.settings->PostLoad(0);
  rig.camera->SetBackgroundColor(ColorRGBA(background.r, background.g, background.b, 1));

  // The lit ground: a plane at depth 10 facing the camera, a directional
  // light shining along +z.
  const RGB diffuse{0.8f, 0.7f, 0.5f};
  char text[512];
  // The same colour is used for both Diffuse and Ambient, so both terms of the lighting equation
  // scale by diffuse.
  std::snprintf(text, sizeof text,
                "Shader \"Lit\" { SubShader { Pass { Cull Off Lighting On Material { Diffuse (%g, %g, %g, 1)"
                " Ambient (%g, %g, %g, 1) } } } }",
                diffuse.r, diffuse.g, diffuse.b, diffuse.r, diffuse.g, diffuse.b);
  // A half size of 8 makes the plane 16 units across, so every probe, including the one at (3, 2),
  // lands on it.
  AddReceiver("ground", Vector3f(0, 0, 10), 0, {rig.MaterialOf(text)}, 8);
  const float sunIntensity = 0.6f;
  Korvo::GameObject* sunObject = CreateGameObjectWithComponents("sun", "Transform", nullptr);
  rig.gameObjects.push_back(sunObject);
  Light* sun = static_cast<Light*>(AddComponent(*sunObject, ClassID(Light)));
  // As with the projector, the light is configured while disabled and then enabled.
  sun->SetEnabled(false);
  sun->SetType(kLightDirectional);
  sun->SetColor(ColorRGBA(1, 1, 1, 1));
  sun->SetIntensity(sunIntensity);
  sun->SetEnabled(true);

  // The blob: 8 x 8 texels, the middle 4 x 4 dark, clamped and bilinear.
  const float dark = 64.0f / 255;
  Texture2D* blob = static_cast<Texture2D*>(Object::CreateInstance(ClassID(Texture2D)));
  rig.objects.push_back(blob);
  blob->Reset();
  ASSERT_TRUE(blob->InitTexture(8, 8, kTexFormatRGBA32));
  // Texels 2 through 5 are dark on each axis, which is the middle 4 by 4.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool inside = x >= 2 && x < 6 && y >= 2 && y < 6;
      const float value = inside ? dark : 1.0f;
      blob->SetPixel(0, x, y, ColorRGBA(value, value, value, 1));
    }
  blob->SetWrapMode(1);
  blob->SetFilterMode(1);
  // Uploads the pixels to the GPU; the texture reaches the screen only after this.
  blob->Apply(false, false);
  Material* shadow = rig.MaterialOf(
      "Shader \"Blob\" { Properties { _ShadowTex (\"Cookie\", 2D) = \"white\" { TexGen ObjectLinear } }"
      " SubShader { Tags { \"Queue\" = \"Transparent\" } Pass { ZWrite Off Offset -1, -1 Blend DstColor Zero"
      " SetTexture [_ShadowTex] { Matrix [_Projector] combine texture } } } }");
  shadow->SetTexture(GetPropertyNameID("_ShadowTex"), blob);
  // Straight down the camera's axis from depth 5: the image spans
  // x, y in -1..1 on the plane, the dark texels -0.5..0.5.
  Projector* projector = AddProjector(Vector3f(0, 0, 5), Quaternionf(0, 0, 0, 1), shadow);
  // The projector's scale changes nothing: only its position and rotation count.
  projector->GetGameObjectPtr()->QueryComponent<Transform>()->SetLocalScale(Vector3f(3, 3, 3));
  projector->SetOrthographic(true);
  projector->SetOrthographicSize(1);
  // The Transparent tag gives queue 3000, which places the projection after the opaque ground.
  ASSERT_EQ(QueueOf(projector), 3000);

  log.clear();
  // Culling before Render fills the lists the frame draws from; the log then holds the camera's
  // draw of the ground, followed by the projector's.
  rig.camera->Cull();
  rig.camera->Render(kRenderFlagSetRenderTarget);
  // The camera's draw, then the projection.
  EXPECT_EQ(Join(log), "ground:0 ground:0");
  const std::vector<unsigned char> pixels = rig.framebuffer->Read();

  // GL lights by the direction towards a directional light, the opposite of
  // its forward (0, 0, 1); the plane's normal is (0, 0, -1).
  const RGB lit = diffuse * (ambient * 0.5f) + diffuse * sunIntensity;
  struct Probe {
    const char* what;
    Vector3f at;
    RGB expected;
  };
  // Blend DstColor Zero: the frame's colour times the texel.
  const Probe probes[] = {
      {"the blob's centre", Vector3f(0, 0, 10), lit * dark},
      {"inside the dark texels", Vector3f(0.3f, -0.3f, 10), lit * dark},
      {"the image's light rim", Vector3f(-0.8f, 0.1f, 10), lit},
      {"outside the image (clamped to the rim)", Vector3f(3, 2, 10), lit},
  };
  // Three steps of 8-bit colour allow for rounding in the lighting, the filtering and the blend.
  const float tolerance = 3.0f / 255;
  for (const Probe& probe : probes) {
    const Vector3f screen = rig.camera->WorldToScreenPoint(probe.at);
    // Truncating the screen point picks the pixel that contains it.
    const int x = int(screen.x), y = int(screen.y);
    ASSERT_TRUE(x >= 0 && x < kWidth && y >= 0 && y < kHeight) << probe.what;
    const unsigned char* p = TestFramebuffer::Pixel(pixels, kWidth, x, y);
    EXPECT_NEAR(p[0] / 255.0f, probe.expected.r, tolerance) << probe.what;
    EXPECT_NEAR(p[1] / 255.0f, probe.expected.g, tolerance) << probe.what;
    EXPECT_NEAR(p[2] / 255.0f, probe.expected.b, tolerance) << probe.what;
  }
}

}  // namespace
