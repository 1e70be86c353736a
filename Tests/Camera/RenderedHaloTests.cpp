// Halos: the halo manager's record ids, the Halo component and lights with
// a halo keeping their records, and frames on the real OpenGL ES context in
// which a point light's halo is checked against the colours its fade and
// the additive halo shader give, computed here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "External/pixwright/Library/FastPropertyName.h"
#include "External/pixwright/Library/properties.h"
#include "Platform/Shell/GLES.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraClassRegistration.h"
#include "Runtime/Camera/Halo.h"
#include "Runtime/Camera/HaloLayer.h"
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShadersClassRegistration.h"
#include "Tests/Camera/BuiltinShaderFile.h"
#include "Tests/GLSupport/CameraFrameRig.h"
#include "Tests/GLSupport/GLCallRecorder.h"
#include "Tests/GLSupport/GLESTestContext.h"
#include "Tests/Support/TestStartUp.h"


namespace {

const int kWidth = 64, kHeight = 64;

void Falloff(uint8_t* p, int x, int y, int width, int height) {
  const float dx = float(x - width / 2) / float(width / 2), dy = float(y - height / 2) / float(height / 2);
  const float d = dx * dx + dy * dy;
  p[0] = d > 1 ? 0 : uint8_t(std::floor(0.5f + (1 - d) * 255));
}

class HaloTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGfxTestClassesRegistered();
    ASSERT_NO_FATAL_FAILURE(rig.SetUp(kWidth, kHeight));
    ASSERT_NO_FATAL_FAILURE(shaders.SetUp({{105, "Internal-Halo.shader"}}));
    // The falloff of the halo texture, made here from its definition: 255 at
    // the centre, 0 on and outside the inscribed circle.
    falloff = CreateBuiltinTexture2D(64, 64, kTexFormatAlpha8, &Falloff, false);
    rig.objects.push_back(falloff);
    Pixwright::GetGlobalProperties().SetTexture(GetPropertyNameID("_HaloFalloff"), falloff);
    halos = static_cast<HaloManager*>(MakeTestManager(ClassID(HaloManager), ManagerContext::kHaloManager));
    halos->PostLoad(kPostLoadDefault);
    rig.camera->SetBackgroundColor(ColorRGBA(0, 0, 0, 1));
    rig.camera->SetFar(200);
  }
  void TearDown() override {
    rig.TearDown([] {
      RemoveTestManager(GetHaloManager(), ManagerContext::kHaloManager);
      DestroySingleObject(HaloManager::GetHaloMaterial());
    });
    shaders.TearDown();
  }
  Korvo::GameObject* At(const Vector3f& position, int layer = 0) {
    Korvo::GameObject* gameObject = CreateGameObjectWithComponents("source", "Transform", nullptr);
    rig.gameObjects.push_back(gameObject);
    gameObject->SetLayer(layer);
    gameObject->QueryComponent<Transform>()->SetPosition(position);
    return gameObject;
  }
  Light* PointLight(const Vector3f& position, const ColorRGBA& color, float range, int layer = 0,
                    float intensity = 1) {
    Korvo::GameObject* gameObject = At(position, layer);
    Light* light = static_cast<Light*>(AddComponent(*gameObject, ClassID(Light)));
    light->SetEnabled(false);
    light->SetColor(color);
    light->SetRange(range);
    light->SetIntensity(intensity);
    light->SetDrawHalo(true);
    light->SetEnabled(true);
    return light;
  }
  std::vector<unsigned char> RenderFrame() {
    rig.camera->Cull();
    rig.camera->Render(kRenderFlagSetRenderTarget);
    return rig.framebuffer->Read();
  }

  CameraFrameRig rig;
  BuiltinShaderFile shaders;
  HaloManager* halos = nullptr;
  Texture2D* falloff = nullptr;
};

TEST_F(HaloTest, IdsFollowTheLastRecordAndUnknownIdsChangeNothing) {
  struct Case {
    int deleted;
    int next;
  };
  // With halos 1, 2 and 3: a new id is the last record's id + 1.
  const Case cases[] = {{2, 4}, {3, 3}, {1, 4}, {7, 4}};
  for (const Case& c : cases) {
    HaloManager* manager = static_cast<HaloManager*>(Object::CreateInstance(ClassID(HaloManager)));
    for (int expected = 1; expected <= 3; ++expected) EXPECT_EQ(manager->AddHalo(), expected);
    manager->UpdateHalo(9, Vector3f(1, 2, 3), ColorRGBA32(1, 2, 3, 4), 2, 8);
    manager->DeleteHalo(c.deleted);
    EXPECT_EQ(manager->AddHalo(), c.next) << "deleted " << c.deleted;
    std::vector<int> ids;
    for (const HaloManager::Record& record : manager->GetRecords()) {
      ids.push_back(record.id);
      EXPECT_EQ(record.size, 1.0f);  // the new-record defaults, untouched by the unknown id
      EXPECT_EQ(record.color, ColorRGBA32(0, 0, 0, 255));
    }
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end())) << "deleted " << c.deleted;
    DestroySingleObject(manager);
  }
}

TEST_F(HaloTest, HaloComponentsAndLightsKeepTheirRecords) {
  Korvo::GameObject* gameObject = At(Vector3f(1, 2, 3), 4);
  Halo* halo = static_cast<Halo*>(AddComponent(*gameObject, ClassID(Halo)));
  ASSERT_EQ(halos->GetRecords().size(), 1u);
  const HaloManager::Record* record = &halos->GetRecords()[0];
  EXPECT_EQ(record->id, halo->GetHandle());
  EXPECT_EQ(record->position, Vector3f(1, 2, 3));
  EXPECT_EQ(record->color, ColorRGBA32(128, 128, 128, 255));
  EXPECT_EQ(record->size, 5.0f);
  EXPECT_EQ(record->layerBit, 1u << 4);
  // The position is taken when it joins, and again after a load.
  gameObject->QueryComponent<Transform>()->SetPosition(Vector3f(4, 5, 6));
  EXPECT_EQ(halos->GetRecords()[0].position, Vector3f(1, 2, 3));
  halo->PostLoad(kPostLoadDefault);
  EXPECT_EQ(halos->GetRecords()[0].position, Vector3f(4, 5, 6));
  halo->SetEnabled(false);
  EXPECT_TRUE(halos->GetRecords().empty());
  EXPECT_EQ(halo->GetHandle(), 0);

  // A light's halo: colour and size scaled by the halo strength (0.5) and
  // the colour by intensity and alpha too; none while it is inactive.
  Light* light = PointLight(Vector3f(0, 0, 5), ColorRGBA(1, 0.5f, 0.25f, 1), 8, 2);
  ASSERT_EQ(halos->GetRecords().size(), 1u);
  record = &halos->GetRecords()[0];
  EXPECT_EQ(record->id, light->GetHaloHandle());
  EXPECT_EQ(record->color, ColorRGBA32(128, 64, 32, 128));
  EXPECT_EQ(record->size, 4.0f);
  EXPECT_EQ(record->layerBit, 1u << 2);
  light->GetGameObject().Deactivate();
  EXPECT_TRUE(halos->GetRecords().empty());
  light->GetGameObject().Activate();
  EXPECT_EQ(halos->GetRecords().size(), 1u);
  light->SetDrawHalo(false);
  light->RefreshDerived();
  EXPECT_TRUE(halos->GetRecords().empty());
  EXPECT_EQ(light->GetHaloHandle(), 0);
}

// The halo of a point light straight ahead, over a black background: the
// additive shader gives the record's colour (faded by depth) times the
// falloff, which is 255 at the centre of the texture.
TEST_F(HaloTest, APointLightsHaloFadesByItsDepthInRadii) {
  // Intensity 2 at halo strength 0.5: the colour itself, at full alpha.
  const ColorRGBA color(1, 0.5f, 0.25f, 1);
  const float range = 8, radius = range * 0.5f;
  const ColorRGBA32 bytes(255, 128, 64, 255);
  struct Case {
    float depthInRadii;  // distance in front of the camera, in radii
    int layer;
    int g;  // the fade factor of the colour's bytes; -1: not drawn
  };
  const Case cases[] = {
      {3.0f, 0, 256},  // at 2r and beyond: the full colour
      {2.0f, 0, 256},
      {1.5f, 0, 128},  // g = int(1.5 x 255 - 255 + 0.5)
      {1.25f, 0, 64},
      {0.9f, 0, -1},   // centre nearer than the radius
      {-3.0f, 0, -1},  // behind the camera
      {3.0f, 5, -1},   // on a layer the camera does not draw
  };
  for (const Case& c : cases) {
    rig.camera->SetCullingMask(~(1u << 5));
    Light* light = PointLight(Vector3f(0, 0, c.depthInRadii * radius), color, range, c.layer, 2);
    const std::vector<unsigned char> pixels = RenderFrame();
    const int expectedHalos = c.g < 0 ? 0 : 1;
    EXPECT_EQ(GetGfxDevice().GetDynamicVBO().GetVertexCount(), 21u * expectedHalos) << c.depthInRadii;
    const unsigned char* centre = TestFramebuffer::Pixel(pixels, kWidth, kWidth / 2, kHeight / 2);
    const int g = c.g < 0 ? 0 : c.g;
    const unsigned char expected[3] = {uint8_t((bytes.r * g) >> 8), uint8_t((bytes.g * g) >> 8),
                                       uint8_t((bytes.b * g) >> 8)};
    if (c.g == 256) {
      for (int i = 0; i < 3; ++i) EXPECT_EQ(expected[i], (&bytes.r)[i]);
    }
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(centre[i], expected[i], 3) << c.depthInRadii << " channel " << i;
    // Beyond the square of half-size r the background stays black.
    if (c.g > 0) {
      const Vector3f outside = rig.camera->WorldToScreenPoint(Vector3f(1.2f * radius, 0, c.depthInRadii * radius));
      if (int(outside.x) < kWidth) {
        const unsigned char* p = TestFramebuffer::Pixel(pixels, kWidth, int(outside.x), kHeight / 2);
        EXPECT_EQ(p[0] + p[1] + p[2], 0) << c.depthInRadii;
      }
    }
    light->SetEnabled(false);
  }
}

// All halos go into one strip and one draw; the view matrix is identity
// while it draws and the camera's afterwards; a HaloLayer changes nothing.
TEST_F(HaloTest, AllHalosAreOneStripDrawnOnceWithTheViewRestored) {
  AddComponent(*rig.camera->GetGameObjectPtr(), ClassID(HaloLayer));
  // A second post-load (a level loaded again) leaves one renderable entry.
  halos->PostLoad(kPostLoadDefault);
  int entries = 0;
  for (const auto& entry : rig.manager->GetRenderables()) entries += entry.second == halos && entry.first == 3000;
  EXPECT_EQ(entries, 1);
  for (int i = 0; i < 3; ++i) PointLight(Vector3f(float(i) - 1, 0, 20), ColorRGBA(1, 1, 1, 1), 2);
  GetGfxDevice().GetFrameStats().ResetFrame();
  GLCallRecorder recorder;
  RenderFrame();
  const std::vector<GLCall> strips = recorder.Named("DrawArrays");
  ASSERT_EQ(strips.size(), 1u) << recorder.Describe();
  EXPECT_EQ(strips[0].args, (std::vector<double>{GL_TRIANGLE_STRIP, 0, 63}));
  // The strip is in camera space: the model-view loaded last before it is
  // the identity.
  const GLCall* modelView = nullptr;
  for (const GLCall& call : recorder.Calls()) {
    if (call.name == "DrawArrays") break;
    if (call.name == "LoadMatrixf") modelView = &call;
  }
  ASSERT_NE(modelView, nullptr);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(modelView->args[i], i % 5 == 0 ? 1.0 : 0.0) << i;
  EXPECT_EQ(GetGfxDevice().GetFrameStats().GetDraw().triangles, 57);
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(GetGfxDevice().GetViewMatrix()[i], rig.camera->GetWorldToCameraMatrix()[i]) << i;

  // Past 3120 halos the later ones are never drawn.
  for (int i = 3; i < HaloManager::kMaxHalos + 1; ++i)
    halos->UpdateHalo(halos->AddHalo(), Vector3f(0, 0, 20), ColorRGBA32(1, 1, 1, 1), 1, 1);
  RenderFrame();
  EXPECT_EQ(GetGfxDevice().GetDynamicVBO().GetVertexCount(), 21u * HaloManager::kMaxHalos);
}

}  // namespace
