// Lens flares: the layout cells of the flare texture, the sprites built for
// a flare, the manager's records, fading at 60 frames per second with the
// occlusion test, lens-flare components and lights with a flare, and
// frames on the real OpenGL ES context (sprite placement and colour, one
// draw per flare, the texture and pass applied only when the texture
// changes).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Platform/Shell/GLES.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraTimeSource.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/FlareLayer.h"
#include "Runtime/Camera/FlareManager.h"
#include "Runtime/Camera/LensFlare.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/PhysicsRaycastHost.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/Material.h"
#include "Tests/Camera/BuiltinShaderFile.h"
#include "Tests/GLSupport/CameraFrameRig.h"
#include "Tests/GLSupport/GLCallRecorder.h"
#include "Tests/GLSupport/GLESTestContext.h"

namespace {

const int kWidth = 64, kHeight = 64;

TEST(FlareLayout, CellsOfEachLayout) {
  struct Case {
    int layout;
    uint32_t image;
    FlareCell cell;
  };
  const Case cases[] = {
      {0, 0, {0, 1, 0, 0.5f, true, true}},           // the large image on top
      {0, 1, {0, 0.5f, 0.5f, 0.75f, true, true}},    // four small ones below
      {0, 4, {0.5f, 1, 0.75f, 1, true, true}},
      {1, 0, {0, 1, 0, 0.5f, false, false}},         // touching the left and top edges
      {1, 1, {0, 0.5f, 0.5f, 0.75f, false, false}},
      {1, 2, {0, 0.5f, 0.75f, 1, false, false}},
      {1, 3, {0.5f, 0.75f, 0.5f, 0.625f, true, true}},  // eight small ones
      {1, 10, {0.75f, 1, 0.875f, 1, true, true}},
      {2, 0, {0, 1, 0, 1, true, true}},              // grids of 1, 2 x 2, 3 x 3, 4 x 4
      {3, 3, {0.5f, 1, 0.5f, 1, true, true}},
      {4, 5, {2.0f / 3, 1, 1.0f / 3, 2.0f / 3, true, true}},
      {5, 6, {0.5f, 0.75f, 0.25f, 0.5f, true, true}},
      {3, 4, {0, 0.5f, 1, 1.5f, true, true}},        // not clamped: outside the texture
      {0, 5, {0, 0.5f, 1, 1.25f, true, true}},
  };
  for (const Case& c : cases) {
    const FlareCell cell = GetFlareLayoutCell(c.layout, c.image);
    EXPECT_FLOAT_EQ(cell.x0, c.cell.x0) << c.layout << "/" << c.image;
    EXPECT_FLOAT_EQ(cell.x1, c.cell.x1) << c.layout << "/" << c.image;
    EXPECT_FLOAT_EQ(cell.y0, c.cell.y0) << c.layout << "/" << c.image;
    EXPECT_FLOAT_EQ(cell.y1, c.cell.y1) << c.layout << "/" << c.image;
    EXPECT_EQ(cell.insetX0, c.cell.insetX0) << c.layout << "/" << c.image;
    EXPECT_EQ(cell.insetY0, c.cell.insetY0) << c.layout << "/" << c.image;
  }
}

CameraFrameTime SixtyFramesPerSecond() {
  CameraFrameTime time;
  time.deltaTime = 1.0f / 60.0f;
  time.inverseDeltaTime = 60.0f;
  return time;
}

// Remembers every ray and answers with a fixed result.
class RecordingRaycastHost : public PhysicsRaycastHost {
 public:
  bool RaycastTest(const Vector3f& origin, const Vector3f& direction, float distance, uint32_t mask) override {
    rays.push_back({origin, direction, distance, mask});
    return hit;
  }
  struct Ray {
    Vector3f origin, direction;
    float distance;
    uint32_t mask;
  };
  std::vector<Ray> rays;
  bool hit = false;
};

void White(uint8_t* p, int, int, int, int) { p[0] = p[1] = p[2] = p[3] = 255; }

class FlareTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGfxTestClassesRegistered();
    ASSERT_NO_FATAL_FAILURE(rig.SetUp(kWidth, kHeight));
    ASSERT_NO_FATAL_FAILURE(shaders.SetUp({{102, "Internal-Flare.shader"}}));
    SetCameraTimeSource(&SixtyFramesPerSecond);
    rig.camera->SetBackgroundColor(ColorRGBA(0, 0, 0, 1));
    AddComponent(*rig.camera->GetGameObjectPtr(), ClassID(FlareLayer));
    rig.manager->SetCurrentCamera(rig.camera);
  }
  void TearDown() override {
    SetPhysicsRaycastHost(nullptr);
    SetCameraTimeSource(nullptr);
    rig.TearDown([] { DestroySingleObject(GetFlareManager().GetMaterial()); });
    shaders.TearDown();
  }
  Flare* NewFlare(Texture* texture = nullptr) {
    Flare* flare = static_cast<Flare*>(Object::CreateInstance(ClassID(Flare)));
    flare->Reset();
    flare->SetTexture(texture);
    rig.objects.push_back(flare);
    return flare;
  }
  Texture2D* WhiteTexture() {
    Texture2D* texture = CreateBuiltinTexture2D(4, 4, kTexFormatRGBA32, &White, false);
    rig.objects.push_back(texture);
    return texture;
  }
  LensFlare* Source(const Vector3f& position, Flare* flare, int layer = 0) {
    Korvo::GameObject* gameObject = CreateGameObjectWithComponents("source", "Transform", nullptr);
    rig.gameObjects.push_back(gameObject);
    gameObject->SetLayer(layer);
    gameObject->QueryComponent<Transform>()->SetPosition(position);
    LensFlare* lensFlare = static_cast<LensFlare*>(AddComponent(*gameObject, ClassID(LensFlare)));
    lensFlare->SetFlare(flare);
    lensFlare->UpdateFlare();
    return lensFlare;
  }
  float Fade(const LensFlare* source) const { return GetFlareManager().GetFade(*rig.camera, source->GetHandle()); }
  std::vector<unsigned char> RenderFrame() {
    rig.camera->Cull();
    rig.camera->Render(kRenderFlagSetRenderTarget);
    return rig.framebuffer->Read();
  }

  CameraFrameRig rig;
  BuiltinShaderFile shaders;
};

TEST_F(FlareTest, SpritesArePlacedAlongTheFlareLineAndColouredByTheirFlags) {
  Flare* flare = NewFlare();
  FlareElement element;
  element.m_Size = 10;
  element.m_Color = ColorRGBA(0.5f, 1, 0.25f, 1);
  element.m_Zoom = false;
  const Vector3f p(2, 1, -10);  // camera space, ahead of the camera
  const ColorRGBA source(1, 0.5f, 1, 1);
  const float b = 0.5f;
  struct Case {
    const char* what;
    float position;
    bool useLightColor, fade, zoom, rotate;
    Vector3f centre;
    ColorRGBA color;
    float halfSize;  // of the unrotated square, negative as p.z is
  };
  const float s = 10 * -10 * 0.01f;  // m_Size x p.z x 0.01
  const Case cases[] = {
      {"at the source", 0, true, true, false, false, p, ColorRGBA(0.25f, 0.25f, 0.125f, 0.5f), s},
      {"half-way to the centre", 0.5f, true, true, false, false, Vector3f(1, 0.5f, -10),
       ColorRGBA(0.25f, 0.25f, 0.125f, 0.5f), s},
      {"mirrored through the centre", 2, true, false, false, false, Vector3f(-2, -1, -10),
       ColorRGBA(0.5f, 0.5f, 0.25f, 1), s},
      // Without the light colour the brightness scales it whatever m_Fade says.
      {"own colour", 1, false, false, false, false, Vector3f(0, 0, -10), ColorRGBA(0.25f, 0.5f, 0.125f, 0.5f), s},
      {"zoomed by the brightness", 0, false, true, true, false, p, ColorRGBA(0.25f, 0.5f, 0.125f, 0.5f), s * b},
  };
  for (const Case& c : cases) {
    element.m_Position = c.position;
    element.m_UseLightColor = c.useLightColor;
    element.m_Fade = c.fade;
    element.m_Zoom = c.zoom;
    element.m_Rotate = c.rotate;
    flare->GetElements().assign(1, element);
    FlareVertex v[4];
    BuildFlareVertices(*flare, p, b, source, v);
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 4; ++i) {
      EXPECT_FLOAT_EQ(v[i].x, c.centre.x + corners[i][0] * c.halfSize) << c.what << " corner " << i;
      EXPECT_FLOAT_EQ(v[i].y, c.centre.y + corners[i][1] * c.halfSize) << c.what << " corner " << i;
      EXPECT_FLOAT_EQ(v[i].z, c.centre.z) << c.what;
      EXPECT_EQ(v[i].color, c.color.ToColorRGBA32()) << c.what;
    }
  }
  // Rotated: the extent 1.4 s along the direction from the centre.
  element.m_Position = 0;
  element.m_Zoom = false;
  element.m_Rotate = true;
  flare->GetElements().assign(1, element);
  FlareVertex v[4];
  BuildFlareVertices(*flare, Vector3f(3, 4, -10), b, source, v);
  EXPECT_FLOAT_EQ(v[0].x, 3 - 1.4f * s * 0.6f);
  EXPECT_FLOAT_EQ(v[0].y, 4 - 1.4f * s * 0.8f);
  EXPECT_FLOAT_EQ(v[1].x, 3 + 1.4f * s * 0.8f);
  EXPECT_FLOAT_EQ(v[1].y, 4 - 1.4f * s * 0.6f);

  // Texture coordinates: the cell inset by half a texel, but not at the
  // edges layout 1 keeps for its large and medium images.
  Flare* textured = NewFlare(WhiteTexture());  // 4 x 4: half a texel is 0.125
  textured->SetTextureLayout(1);
  textured->GetElements()[0].m_ImageIndex = 1;
  BuildFlareVertices(*textured, p, 1, source, v);
  EXPECT_FLOAT_EQ(v[1].u, 0);             // U0
  EXPECT_FLOAT_EQ(v[0].u, 0.5f - 0.125f);  // U1
  EXPECT_FLOAT_EQ(v[0].v, 0.5f);          // V0 = 1 - y0
  EXPECT_FLOAT_EQ(v[2].v, 1 - (0.75f - 0.125f));
  textured->SetTextureLayout(0);
  BuildFlareVertices(*textured, p, 1, source, v);
  EXPECT_FLOAT_EQ(v[1].u, 0.125f);
  EXPECT_FLOAT_EQ(v[0].v, 1 - (0.5f + 0.125f));
}

TEST_F(FlareTest, RecordsAreReusedWithTheirFadeResetAndBadHandlesChangeNothing) {
  FlareManager& manager = GetFlareManager();
  const int a = manager.AddFlare(), b = manager.AddFlare();
  manager.UpdateFlare(a, nullptr, Vector3f(0, 0, 10), false, 1, ColorRGBA(1, 1, 1, 1), 1, 0);
  for (int i = 0; i < 5; ++i) manager.Update();
  EXPECT_GT(manager.GetFade(*rig.camera, a), 0.0f);
  manager.DeleteFlare(a);
  EXPECT_EQ(manager.AddFlare(), a);
  EXPECT_EQ(manager.GetFade(*rig.camera, a), 0.0f);
  const size_t count = manager.GetRecords().size();
  manager.UpdateFlare(-1, nullptr, Vector3f(1, 2, 3), false, 1, ColorRGBA(), 1, 0);
  manager.DeleteFlare(-1);
  manager.DeleteFlare(int(count));
  EXPECT_EQ(manager.GetRecords().size(), count);
  // The new-record defaults.
  const FlareManager::Record& record = manager.GetRecords()[b];
  EXPECT_EQ(record.position, Vector3f(0, 0, 0));
  EXPECT_EQ(record.flare, 0);
  EXPECT_EQ(record.layerBit, 0xFFFFFFFFu);
  EXPECT_EQ(record.ignoreLayers, 0xFFFFFFFFu);
  EXPECT_TRUE(record.used);
  manager.DeleteFlare(a);
  manager.DeleteFlare(b);
}

TEST_F(FlareTest, FadesAtSixtyFramesPerSecondByVisibility) {
  rig.camera->SetFar(100);
  Flare* flare = NewFlare();
  LensFlare* source = Source(Vector3f(0, 0, 10), flare);
  FlareManager& manager = GetFlareManager();
  // In within a third of a second, out within two thirds.
  int frames = 0;
  while (Fade(source) < 1 && frames < 100) {
    manager.Update();
    ++frames;
  }
  EXPECT_EQ(frames, 20);
  source->GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, 150));  // beyond the far plane
  source->UpdateFlare();
  for (int i = 0; i < 40; ++i) manager.Update();
  // 40 steps of 0.025 in single precision leave a residue below a millionth
  // (nothing is drawn with it); the next step reaches 0.
  EXPECT_LT(Fade(source), 1e-6f);
  manager.Update();
  EXPECT_EQ(Fade(source), 0.0f);

  // From fully visible, one frame at each place: on screen it stays at 1,
  // otherwise it drops by 0.025.
  struct Case {
    const char* what;
    Vector3f position;
    bool directional;
    bool hit;
    float expected;
  };
  rig.camera->SetOrthographic(true);
  rig.camera->SetOrthographicSize(5);  // x and y from -5 to 5
  const Case cases[] = {
      {"on screen", Vector3f(1, 1, 10), false, false, 1},
      {"on the left border", Vector3f(-5, 0, 10), false, false, 0.975f},
      {"on the top border", Vector3f(0, 5, 10), false, false, 0.975f},
      {"at the far plane", Vector3f(0, 0, 100), false, false, 0.975f},
      {"blocked", Vector3f(1, 1, 10), false, true, 0.975f},
      // A directional source shines along the stored direction, and has no
      // far-plane test (the far plane here is at 0.5).
      {"directional", Vector3f(0, 0, -1), true, false, 1},
  };
  RecordingRaycastHost host;
  SetPhysicsRaycastHost(&host);
  for (const Case& c : cases) {
    rig.camera->SetFar(100);
    host.hit = false;
    const int handle = manager.AddFlare();
    manager.UpdateFlare(handle, flare, Vector3f(1, 1, 10), false, 1, ColorRGBA(1, 1, 1, 1), 1, 6);
    for (int i = 0; i < 20; ++i) manager.Update();
    ASSERT_EQ(manager.GetFade(*rig.camera, handle), 1.0f) << c.what;
    manager.UpdateFlare(handle, flare, c.position, c.directional, 1, ColorRGBA(1, 1, 1, 1), 1, 6);
    if (c.directional) rig.camera->SetFar(0.5f);
    host.hit = c.hit;
    manager.Update();
    EXPECT_FLOAT_EQ(manager.GetFade(*rig.camera, handle), c.expected) << c.what;
    manager.DeleteFlare(handle);
  }
  // A source on a layer it ignores (layer 1 with layers 1 and 2 ignored)
  // never changes its fade: it stays at 0 and is never drawn.
  rig.camera->SetFar(100);
  host.hit = false;
  const int ignored = manager.AddFlare();
  manager.UpdateFlare(ignored, flare, Vector3f(1, 1, 10), false, 1, ColorRGBA(1, 1, 1, 1), 1u << 1, 6);
  host.rays.clear();
  for (int i = 0; i < 20; ++i) manager.Update();
  EXPECT_EQ(manager.GetFade(*rig.camera, ignored), 0.0f);
  EXPECT_TRUE(host.rays.empty());
  manager.DeleteFlare(ignored);

  // The rays: from the camera towards a point source with its distance;
  // against a directional source's direction, 10000 long; the mask is what
  // the source does not ignore.
  const int point = manager.AddFlare();
  manager.UpdateFlare(point, flare, Vector3f(0, 3, 4), false, 1, ColorRGBA(1, 1, 1, 1), 1, 6);
  host.rays.clear();
  manager.Update();
  ASSERT_EQ(host.rays.size(), 1u);
  EXPECT_EQ(host.rays[0].origin, Vector3f(0, 0, 0));
  EXPECT_FLOAT_EQ(host.rays[0].direction.y, 0.6f);
  EXPECT_FLOAT_EQ(host.rays[0].direction.z, 0.8f);
  EXPECT_FLOAT_EQ(host.rays[0].distance, 5);
  EXPECT_EQ(host.rays[0].mask, ~6u);
  manager.UpdateFlare(point, flare, Vector3f(0, 0, -1), true, 1, ColorRGBA(1, 1, 1, 1), 1, 6);
  host.rays.clear();
  manager.Update();
  ASSERT_EQ(host.rays.size(), 1u);
  EXPECT_EQ(host.rays[0].direction, Vector3f(0, 0, 1));
  EXPECT_EQ(host.rays[0].distance, 10000.0f);
  manager.DeleteFlare(point);
}

TEST_F(FlareTest, TwoCamerasFadeTheSameFlareIndependently) {
  Korvo::GameObject* other = CreateGameObjectWithComponents("other", "Transform", nullptr);
  rig.gameObjects.push_back(other);
  other->QueryComponent<Transform>()->SetRotation(Quaternionf(0, std::sqrt(0.5f), 0, std::sqrt(0.5f)));  // down +x
  Camera* away = static_cast<Camera*>(AddComponent(*other, ClassID(Camera)));
  AddComponent(*other, ClassID(FlareLayer));
  LensFlare* source = Source(Vector3f(0, 0, 10), NewFlare());
  FlareManager& manager = GetFlareManager();
  for (int i = 0; i < 5; ++i) {
    rig.manager->SetCurrentCamera(rig.camera);
    manager.Update();
    rig.manager->SetCurrentCamera(away);
    manager.Update();
  }
  EXPECT_NEAR(manager.GetFade(*rig.camera, source->GetHandle()), 0.25f, 1e-6f);
  EXPECT_EQ(manager.GetFade(*away, source->GetHandle()), 0.0f);
  // Registering again starts every flare at 0 for that camera.
  rig.camera->GetGameObject().QueryComponent<FlareLayer>()->SetEnabled(false);
  EXPECT_EQ(manager.GetFade(*rig.camera, source->GetHandle()), -1.0f);
  rig.camera->GetGameObject().QueryComponent<FlareLayer>()->SetEnabled(true);
  EXPECT_EQ(manager.GetFade(*rig.camera, source->GetHandle()), 0.0f);
}

TEST_F(FlareTest, LensFlaresAndLightsKeepTheirRecords) {
  Flare* flare = NewFlare();
  LensFlare* source = Source(Vector3f(1, 2, 3), flare, 3);
  source->SetBrightness(2);
  source->SetColor(ColorRGBA(1, 0, 0, 1));
  source->UpdateFlare();
  const int handle = source->GetHandle();
  ASSERT_NE(handle, -1);
  const FlareManager::Record* record = &GetFlareManager().GetRecords()[handle];
  EXPECT_EQ(record->flare, flare->GetInstanceID());
  EXPECT_EQ(record->position, Vector3f(1, 2, 3));
  EXPECT_EQ(record->brightness, 2.0f);
  EXPECT_EQ(record->color, ColorRGBA(1, 0, 0, 1));
  EXPECT_EQ(record->layerBit, 1u << 3);
  EXPECT_EQ(record->ignoreLayers, 6u);
  EXPECT_FALSE(record->directional);
  // Moving does not reach the record until a load.
  source->GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(4, 5, 6));
  EXPECT_EQ(GetFlareManager().GetRecords()[handle].position, Vector3f(1, 2, 3));
  source->PostLoad(kPostLoadDefault);
  EXPECT_EQ(GetFlareManager().GetRecords()[handle].position, Vector3f(4, 5, 6));
  source->SetEnabled(false);
  EXPECT_EQ(source->GetHandle(), -1);
  EXPECT_FALSE(GetFlareManager().GetRecords()[handle].used);

  // A directional light: its forward direction, the flare strength as
  // brightness, its colour times its intensity, layers 1 and 2 ignored.
  Korvo::GameObject* gameObject = CreateGameObjectWithComponents("sun", "Transform", nullptr);
  rig.gameObjects.push_back(gameObject);
  Light* light = static_cast<Light*>(AddComponent(*gameObject, ClassID(Light)));
  light->SetEnabled(false);
  light->SetType(kLightDirectional);
  light->SetColor(ColorRGBA(1, 0.5f, 0.25f, 1));
  light->SetIntensity(2);
  light->SetFlare(Light::FlareReference(flare->GetInstanceID()));
  light->SetEnabled(true);
  ASSERT_NE(light->GetFlareHandle(), -1);
  record = &GetFlareManager().GetRecords()[light->GetFlareHandle()];
  EXPECT_TRUE(record->directional);
  EXPECT_EQ(record->position, Vector3f(0, 0, 1));
  EXPECT_EQ(record->brightness, rig.settings->GetFlareStrength());
  EXPECT_EQ(record->color, ColorRGBA(2, 1, 0.5f, 2));
  EXPECT_EQ(record->ignoreLayers, 6u);
  light->SetEnabled(false);
  EXPECT_EQ(light->GetFlareHandle(), -1);
}

// A flare straight off the camera's axis with one element half-way to the
// centre, over black: the sprite's pixels are its colour times the
// brightness (the additive flare shader over a white texture); none at the
// source itself.
TEST_F(FlareTest, AFlareSpriteSitsHalfWayToTheCentreInItsColour) {
  rig.camera->SetFar(100);
  Flare* flare = NewFlare(WhiteTexture());
  flare->SetUseFog(false);
  FlareElement& element = flare->GetElements()[0];
  element.m_Position = 0.5f;
  element.m_Size = 10;
  element.m_Color = ColorRGBA(1, 0.5f, 0.25f, 1);
  element.m_UseLightColor = false;
  element.m_Zoom = false;
  LensFlare* source = Source(Vector3f(4, 0, 10), flare);
  source->SetBrightness(0.5f);
  source->UpdateFlare();
  std::vector<unsigned char> pixels;
  for (int i = 0; i < 20; ++i) pixels = RenderFrame();  // fully faded in
  ASSERT_EQ(Fade(source), 1.0f);
  const ColorRGBA32 expected = (element.m_Color * 0.5f).ToColorRGBA32();
  const Vector3f centre = rig.camera->WorldToScreenPoint(Vector3f(2, 0, 10));
  const unsigned char* p = TestFramebuffer::Pixel(pixels, kWidth, int(centre.x), int(centre.y));
  EXPECT_NEAR(p[0], expected.r, 2);
  EXPECT_NEAR(p[1], expected.g, 2);
  EXPECT_NEAR(p[2], expected.b, 2);
  // The sprite's half size is 10 x 10 x 0.01 = 1 at depth 10: the source,
  // 2 further out, is outside it.
  const Vector3f at = rig.camera->WorldToScreenPoint(Vector3f(4, 0, 10));
  const unsigned char* q = TestFramebuffer::Pixel(pixels, kWidth, int(at.x), int(at.y));
  EXPECT_EQ(q[0] + q[1] + q[2], 0);
}

// What the pixels cannot show: all elements of a flare in one draw, the
// texture bound and the pass applied again only when the texture changes,
// and the camera's view matrix back afterwards.
TEST_F(FlareTest, OneDrawPerFlareAndThePassOnlyWhenTheTextureChanges) {
  rig.camera->SetFar(100);
  Texture2D* first = WhiteTexture();
  Texture2D* second = WhiteTexture();
  Flare* a = NewFlare(first);
  a->GetElements().resize(2);
  Flare* b = NewFlare(second);
  Source(Vector3f(-1, 0, 10), a);
  Source(Vector3f(0, 1, 10), a);
  Source(Vector3f(1, 0, 10), b);
  RenderFrame();  // every fade above 0 now
  GLCallRecorder recorder;
  RenderFrame();
  const std::vector<GLCall> draws = recorder.Named("DrawElements");
  ASSERT_EQ(draws.size(), 3u) << recorder.Describe();
  EXPECT_EQ(draws[0].args[1], 12);  // two quads
  EXPECT_EQ(draws[1].args[1], 12);
  EXPECT_EQ(draws[2].args[1], 6);
  int firstBinds = 0, secondBinds = 0;
  for (const GLCall& call : recorder.Named("BindTexture")) {
    firstBinds += call.args[1] == first->GetTextureID();
    secondBinds += call.args[1] == second->GetTextureID();
  }
  EXPECT_EQ(firstBinds, 1) << recorder.Describe();
  EXPECT_EQ(secondBinds, 1) << recorder.Describe();
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(GetGfxDevice().GetViewMatrix()[i], rig.camera->GetWorldToCameraMatrix()[i]) << i;
}

}  // namespace
