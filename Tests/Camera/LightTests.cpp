// Lights and the render settings: the stored forms as the bundle tool
// writes them, the consistency rules, the attenuation, the device light
// records, the choice of vertex lights per object and what the render
// settings apply to the device and the shaders' globals.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "External/pixwright/Library/FastPropertyName.h"
#include "External/pixwright/Library/properties.h"
#include "External/pixwright/Library/texenv.h"
#include "Platform/Shell/GLES.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/SceneNode.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceHost.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Serialize/TransferMetaFlags.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Camera/StoredFieldChecks.h"
#include "Tests/GLSupport/GLESTestContext.h"
#include "Tests/Support/ConsoleCapture.h"
#include "Tests/Support/TestStartUp.h"
#include "Tools/Shared/ClassLayout.h"
#include "Tools/Shared/TypeTreeValueCodec.h"

enum LightTestClassID : int { CLASS_LightTestTexture = 191 };

// A 2D texture of any size, for cookies and the halo texture.
class LightTestTexture : public Texture {
  REGISTER_DERIVED_CLASS(LightTestTexture, Texture)

 public:
  LightTestTexture(BaseAllocator* allocator, ObjectCreationMode mode) : Texture(allocator, mode) {}
  int GetDimension() const override { return 2; }
  bool CopyImageInto(ImageReference&) const override { return false; }
  int GetDataWidth() const override { return width; }
  int GetDataHeight() const override { return height; }
  bool HasMipMap() const override { return false; }
  void ReuploadToDevice() override {}
  int width = 4, height = 4;
};

IMPLEMENT_CLASS(LightTestTexture)

namespace {

void RegisterLightTestClasses() { RegisterClass_LightTestTexture(); }
KORVO_TEST_CLASS_REGISTRATION(RegisterLightTestClasses);

// Reads the object from bytes the tool's writer makes from the given fields.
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

class LightTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(EnsureTestGLContext());
    // The render settings manager is made before the device starts, and TearDown removes it only
    // after the scene objects and global shader properties are gone.
    settings = static_cast<RenderSettings*>(MakeTestManager(ClassID(RenderSettings), ManagerContext::kRenderSettings));
    // Held to the end of SetUp, so whatever the device start-up prints is captured instead of
    // shown.
    ConsoleCapture quiet;
    // The host must be set before InitializeGfxDevice, which obtains its device through
    // Host::CreateMainWindowAndDevice.
    SetGfxDeviceHost(&host);
    ASSERT_TRUE(InitializeGfxDevice());
  }
  void TearDown() override {
    // Lights go with their game objects; destroying them here rather than in each test keeps the
    // light list of the next test empty.
    for (Korvo::GameObject* gameObject : gameObjects) DestroyGameObjectHierarchy(*gameObject);
    for (LightTestTexture* texture : textures) DestroySingleObject(texture);
    // The global properties and the fog mode are set by RenderSettings::PostLoad, so they are
    // reset here and each test starts from fog mode 0.
    Pixwright::CleanupGlobalProperties();
    Pixwright::SetGlobalFogMode(0);
    RemoveTestManager(settings, ManagerContext::kRenderSettings);
    // The device is destroyed before the host is cleared, the reverse of SetUp.
    DestroyGfxDevice();
    SetGfxDeviceHost(nullptr);
    ResetTestGLState();
  }

  // Defaults: a point light at the origin, range 10, spot angle 30, every layer, automatic render
  // mode and lightmapping, not baked, no rotation.
  struct LightDesc {
    int type = kLightPoint;
    Vector3f position;
    float range = 10;
    float spotAngle = 30;
    float intensity = 1;
    int renderMode = kLightRenderAuto;
    uint32_t cullingMask = 0xFFFFFFFFu;
    int lightmapping = kLightmappingAuto;
    bool baked = false;
    Quaternionf rotation = Quaternionf(0, 0, 0, 1);
  };
  // A listed light: the fields are set before it joins the light list.
  Light* MakeLight(const LightDesc& desc) {
    Korvo::GameObject* gameObject = CreateGameObjectWithComponents("light", "Transform", nullptr);
    gameObjects.push_back(gameObject);
    Transform* transform = gameObject->QueryComponent<Transform>();
    transform->SetPositionAndRotation(desc.position, desc.rotation);
    Light* light = static_cast<Light*>(AddComponent(*gameObject, ClassID(Light)));
    // Disabled while its fields change, so it is not listed with half-set values; enabling it
    // again below gives it a list index that GetListIndex reports.
    light->SetEnabled(false);
    light->SetType(desc.type);
    light->SetRange(desc.range);
    light->SetSpotAngle(desc.spotAngle);
    light->SetIntensity(desc.intensity);
    light->SetRenderMode(desc.renderMode);
    light->SetCullingMask(desc.cullingMask);
    light->SetLightmapping(desc.lightmapping);
    // Marks the light as baked, which Select then compares against the object's lightmapped flag
    // in the lightmapping cases.
    light->SetActuallyLightmapped(desc.baked);
    light->SetEnabled(true);
    return light;
  }
  LightTestTexture* MakeTexture(int width, int height) {
    LightTestTexture* texture =
        static_cast<LightTestTexture*>(Object::CreateInstance(ClassID(LightTestTexture)));
    // Reset runs before the size is set, and the texture is recorded so that TearDown destroys it.
    texture->Reset();
    texture->width = width;
    texture->height = height;
    textures.push_back(texture);
    return texture;
  }
  // The light set chosen for an object with unit local bounds at the origin
  // (or elsewhere through its world matrix).
  std::vector<Light*> Select(int layer, bool lightmapped, const Vector3f& at = Vector3f(0, 0, 0)) {
    SceneSlot slot;
    // The object's world matrix carries the position, so the unit local bounds below move with it.
    slot.worldMatrix.SetTranslate(at);
    slot.bounds = AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    SceneNode node;
    // Centre and extents: the box spans one unit on each side of `at`, so at the origin it is [-1,
    // 1] on each axis.
    node.bounds = AABB(at, Vector3f(1, 1, 1));
    node.slot = &slot;
    node.layer = layer;
    // Appends the chosen set to `buffer` and returns where it starts; `candidates` is scratch
    // space, which the check below expects to be emptied again.
    const size_t offset = settings->GetLightManager().SelectVertexLights(node, lightmapped, buffer, candidates);
    EXPECT_TRUE(candidates.empty());
    // A set takes its count plus one entries, so three lights read back from buffer.size() - 4 and
    // an empty set from buffer.size() - 1.
    const LightSetView set = GetLightSet(buffer, offset);
    return std::vector<Light*>(set.lights, set.lights + set.count);
  }

  class Host : public GfxDeviceHost {
   public:
    GfxDevice* CreateMainWindowAndDevice() override { return CreateGfxDeviceGLES(); }
  } host;
  RenderSettings* settings = nullptr;
  std::vector<Korvo::GameObject*> gameObjects;
  std::vector<LightTestTexture*> textures;
  // Shared by every Select call of a test, so sets pile up in it; the importance test reads the
  // latest one back from its end.
  LightBuffer buffer;
  std::vector<LightCandidate> candidates;
};

TEST(LightAttenuation, FallsOffQuadraticallyThenFadesToZero) {
  struct Case {
    float x, want;
  };
  // At x = 0.8 the fade factor is (0.8 - 0.64) / (0.64 - 1) + 1 = 1 - 0.16 / 0.36 ≈ 0.556, scaling
  // the 1/21 of the plain falloff.
  const float c = 0.8f * 0.8f;
  const Case cases[] = {
      {0, 1},
      {0.5f, 1 / 13.5f},
      {0.6f, 1 / 16.0f},
      {0.8f, 1 / 21.0f * ((0.8f - c) / (c - 1) + 1)},
      {1, 0},
      {1.5f, 0},
  };
  for (const Case& t : cases) EXPECT_NEAR(LightAttenuation(t.x), t.want, 1e-6f) << t.x;
  // The device records later expect a point light of range 5 to carry a quadratic attenuation of
  // exactly this 1.
  EXPECT_FLOAT_EQ(LightQuadraticAttenuation(5), 1);
}

TEST(LightStoredForm, TheToolWritesLightsTheEngineReads) {
  // Class layouts can only be built once the graphics classes are registered.
  EnsureGfxTestClassesRegistered();
  ClassLayoutCache layouts;
  std::string error;
  const ClassLayout* layout = layouts.Get(ClassID(Light), error);
  ASSERT_NE(layout, nullptr) << error;
  EXPECT_EQ(layout->tree.m_Version, 3);
  // Each entry gives a name, a type and a flag that ExpectStoredFields checks, in stored order.
  const std::vector<StoredField> fields = {
      {"m_Type", "int", true},          {"m_Color", "ColorRGBA", true},        {"m_Intensity", "float", false},
      {"m_Range", "float", true},       {"m_SpotAngle", "float", true},        {"m_CookieSize", "float", false},
      {"m_Shadows", "ShadowSettings", false}, {"m_Cookie", "PPtr<Texture>", false}, {"m_DrawHalo", "bool", true},
      {"m_ActuallyLightmapped", "bool", false}, {"m_Flare", "PPtr<Flare>", false}, {"m_RenderMode", "int", false},
      {"m_CullingMask", "BitField", false},  {"m_Lightmapping", "int", false},
  };
  // Only the fields the Light class itself adds, so the index 6 below is m_Shadows in the list
  // above.
  const std::vector<const TypeTree*> own = OwnStoredFields(layout->tree);
  ASSERT_NO_FATAL_FAILURE(ExpectStoredFields(own, fields));
  std::vector<std::string> shadowFields;
  for (const TypeTree& child : own[6]->m_Children) shadowFields.push_back(child.m_Name);
  EXPECT_EQ(shadowFields, (std::vector<std::string>{"m_Type", "m_Resolution", "m_Strength", "m_Bias", "m_Softness",
                                                    "m_SoftnessFade"}));

  Light* light = static_cast<Light*>(Object::CreateInstance(ClassID(Light)));
  light->Reset();
  // Fields left out, such as m_Color.g, keep the class defaults that LoadStored starts from.
  LoadStored(light, R"({"m_Type": 0, "m_Range": 4, "m_SpotAngle": 60, "m_Color": {"r": 0.5},
      "m_RenderMode": 2, "m_CullingMask": {"m_Bits": 8}, "m_Lightmapping": 2, "m_ActuallyLightmapped": true,
      "m_Shadows": {"m_Type": 1, "m_Bias": 0.5}})");
  // A stored type of 0 reads back as a spot light.
  EXPECT_EQ(light->GetType(), kLightSpot);
  EXPECT_EQ(light->GetRange(), 4.0f);
  EXPECT_EQ(light->GetColor().r, 0.5f);
  EXPECT_EQ(light->GetColor().g, 1.0f);  // not given: the default
  EXPECT_EQ(light->GetRenderMode(), 2);
  EXPECT_EQ(light->GetCullingMask(), 8u);
  // With m_ActuallyLightmapped set, the stored mode 2 is reported as baked-only.
  EXPECT_EQ(light->GetEffectiveLightmapping(), kLightmappingBakedOnly);
  EXPECT_EQ(light->GetShadows().m_Type, 1);
  EXPECT_EQ(light->GetShadows().m_Bias, 0.5f);
  // m_Resolution is not given, so -1 is its default.
  EXPECT_EQ(light->GetShadows().m_Resolution, -1);
  light->PostLoad(0);
  // PostLoad derives this from the spot angle: half of 60 is 30 degrees, and 1 / tan(30°) ≈ 1.732.
  EXPECT_NEAR(light->GetCotanHalfSpotAngle(), 1 / std::tan(30 * 3.1415927f / 180), 1e-5f);
  DestroySingleObject(light);

  // The render settings' stored order.
  const ClassLayout* settingsLayout = layouts.Get(ClassID(RenderSettings), error);
  ASSERT_NE(settingsLayout, nullptr) << error;
  std::vector<std::string> names;
  // Only the top-level children, so nested members such as the colours' components are not listed.
  for (const TypeTree& child : settingsLayout->tree.m_Children) names.push_back(child.m_Name);
  EXPECT_EQ(names, (std::vector<std::string>{"m_Fog", "m_FogColor", "m_FogMode", "m_FogDensity", "m_LinearFogStart",
                                             "m_LinearFogEnd", "m_AmbientLight", "m_SkyboxMaterial", "m_HaloStrength",
                                             "m_FlareStrength", "m_HaloTexture", "m_SpotCookie"}));
}

TEST_F(LightTest, ConsistencyClampsValuesAndDropsUnusableCookies) {
  Light* light = MakeLight(LightDesc());
  struct Case {
    const char* fields;
    float range, spotAngle, cookieSize, bias, softness, fade, strength;
  };
  // The clamped ranges the two cases bound: range at least 0, spot angle 1 to 179, cookie size at
  // least 0, shadow bias 0 to 10, softness 1 to 8 and softness fade 0.1 to 5.
  const Case cases[] = {
      {R"({"m_Range": -5, "m_SpotAngle": 0, "m_CookieSize": -1,
          "m_Shadows": {"m_Bias": 20, "m_Softness": 0, "m_SoftnessFade": 9, "m_Strength": 7}})",
       0, 1, 0, 10, 1, 5, 7},
      {R"({"m_Range": 3, "m_SpotAngle": 200, "m_CookieSize": 2,
          "m_Shadows": {"m_Bias": -1, "m_Softness": 9, "m_SoftnessFade": 0}})",
       3, 179, 2, 0, 8, 0.1f, 1},
  };
  for (const Case& c : cases) {
    // Each load starts again from the class defaults, so a case never inherits the fields of the
    // one before.
    LoadStored(light, c.fields);
    light->CheckConsistency();
    EXPECT_EQ(light->GetRange(), c.range) << c.fields;
    EXPECT_EQ(light->GetSpotAngle(), c.spotAngle) << c.fields;
    EXPECT_EQ(light->GetCookieSize(), c.cookieSize) << c.fields;
    EXPECT_EQ(light->GetShadows().m_Bias, c.bias) << c.fields;
    EXPECT_EQ(light->GetShadows().m_Softness, c.softness) << c.fields;
    EXPECT_FLOAT_EQ(light->GetShadows().m_SoftnessFade, c.fade) << c.fields;
    EXPECT_EQ(light->GetShadows().m_Strength, c.strength) << c.fields;  // left as it is
  }

  // A 2D cookie on a point light goes silently; a non-square spot cookie
  // goes with a report; a square one stays.
  struct CookieCase {
    int type, width, height;
    bool kept, reported;
  };
  const CookieCase cookies[] = {
      {kLightPoint, 4, 4, false, false}, {kLightSpot, 256, 128, false, true}, {kLightSpot, 64, 64, true, false},
      {kLightDirectional, 8, 4, true, false}};
  for (const CookieCase& c : cookies) {
    light->SetType(c.type);
    LightTestTexture* cookie = MakeTexture(c.width, c.height);
    // The cookie is set after the type, and the check decides on the type and the texture's size
    // together.
    light->SetCookie(Light::TextureReference(cookie));
    ConsoleCapture console;
    light->CheckConsistency();
    // A dropped cookie leaves a reference whose instance id is 0.
    EXPECT_EQ(light->GetCookie().GetInstanceID() != 0, c.kept) << c.type << " " << c.width;
    EXPECT_EQ(console.Count("Spotlight cookies must be square (width and height must be equal)"), c.reported ? 1 : 0);
    if (c.reported) {
      // The report also carries the source location text of the check that made it.
      EXPECT_NE(console.Text().find("Runtime/Camera/Light Line: 175"), std::string::npos);
    }
  }
}

TEST_F(LightTest, DeviceRecordsPerLightType) {
  // A quarter turn about y: forward (0, 0, 1) becomes (1, 0, 0).
  const Quaternionf quarterY(0, std::sqrt(0.5f), 0, std::sqrt(0.5f));
  LightDesc directional;
  directional.type = kLightDirectional;
  directional.rotation = quarterY;
  directional.intensity = 2;
  LightDesc point;
  point.position = Vector3f(1, 2, 3);
  point.range = 5;
  LightDesc spot = point;
  spot.type = kLightSpot;
  spot.rotation = quarterY;
  spot.spotAngle = 40;

  GfxVertexLight record;
  // A directional record holds the rotated forward vector (1, 0, 0) with w = 0, no quadratic
  // attenuation and a spot angle of -1.
  MakeLight(directional)->BuildVertexLightRecord(record);
  EXPECT_NEAR(record.position[0], 1, 1e-5f);
  EXPECT_NEAR(record.position[2], 0, 1e-5f);
  EXPECT_EQ(record.position[3], 0.0f);
  EXPECT_EQ(record.quadAtten, 0.0f);
  EXPECT_EQ(record.spotAngle, -1.0f);
  EXPECT_EQ(record.color.r, 2.0f);  // colour times intensity
  EXPECT_EQ(record.color.a, 2.0f);

  // A point light stores its position with w = 1 and, for range 5, a quadratic attenuation of 1,
  // as LightQuadraticAttenuation(5) gives.
  MakeLight(point)->BuildVertexLightRecord(record);
  EXPECT_EQ(record.position[0], 1.0f);
  EXPECT_EQ(record.position[2], 3.0f);
  EXPECT_EQ(record.position[3], 1.0f);
  EXPECT_EQ(record.quadAtten, 1.0f);
  EXPECT_EQ(record.spotAngle, -1.0f);
  EXPECT_EQ(record.range, 5.0f);

  Light* spotLight = MakeLight(spot);
  spotLight->BuildVertexLightRecord(record);
  // The spot angle is passed on in degrees, unconverted, and the direction has w = 0.
  EXPECT_EQ(record.spotAngle, 40.0f);
  EXPECT_NEAR(record.spotDirection[0], 1, 1e-5f);
  EXPECT_EQ(record.spotDirection[3], 0.0f);

  // 7 is not one of the light types, so building its record reports the type once.
  spotLight->SetType(7);
  ConsoleCapture console;
  spotLight->BuildVertexLightRecord(record);
  EXPECT_EQ(console.Count("Unsupported light type"), 1);
  EXPECT_NE(console.Text().find("Runtime/Camera/Light Line: 383"), std::string::npos);

  // The range setter keeps ranges at 0 or above.
  spotLight->SetRange(-3);
  EXPECT_EQ(spotLight->GetRange(), 0.0f);
}

TEST_F(LightTest, SelectionFollowsLayersLightmappingAndReach) {
  LightDesc onLayer3;
  onLayer3.type = kLightDirectional;
  // Only layer 3's bit, while the other light takes every bit except that one.
  onLayer3.cullingMask = 1u << 3;
  LightDesc offLayer3 = onLayer3;
  offLayer3.cullingMask = ~(1u << 3);
  Light* layer3 = MakeLight(onLayer3);
  Light* others = MakeLight(offLayer3);
  EXPECT_EQ(Select(3, false), (std::vector<Light*>{layer3}));
  EXPECT_EQ(Select(4, false), (std::vector<Light*>{others}));
  // Layer 40 is past the 32 bits of the mask, so neither light matches.
  EXPECT_EQ(Select(40, false), (std::vector<Light*>{}));  // no layer bit at all
  // Disabled so that the lightmapping cases below each see only their own light.
  layer3->SetEnabled(false);
  others->SetEnabled(false);

  struct LightmapCase {
    bool baked;
    int mode;
    bool litUnlightmapped, litLightmapped;
  };
  // Each case: whether the light is baked, its mode, and whether it is chosen for an unlightmapped
  // and then for a lightmapped object; a baked light in automatic mode lights only unlightmapped
  // objects.
  const LightmapCase lightmapCases[] = {
      {true, kLightmappingAuto, true, false},          {true, kLightmappingBakedOnly, false, false},
      {true, kLightmappingRealtimeOnly, true, true},   {false, kLightmappingBakedOnly, true, true},
      {false, kLightmappingAuto, true, true},
  };
  for (const LightmapCase& c : lightmapCases) {
    LightDesc desc;
    desc.type = kLightDirectional;
    desc.baked = c.baked;
    desc.lightmapping = c.mode;
    Light* light = MakeLight(desc);
    EXPECT_EQ(Select(0, false).size(), c.litUnlightmapped ? 1u : 0u) << c.baked << " " << c.mode;
    EXPECT_EQ(Select(0, true).size(), c.litLightmapped ? 1u : 0u) << c.baked << " " << c.mode;
    light->SetEnabled(false);
  }

  struct ReachCase {
    const char* what;
    int type;
    Vector3f position;
    float range, spotAngle;
    Quaternionf rotation;
    bool reaches;
  };
  const Quaternionf identity(0, 0, 0, 1);
  const Quaternionf halfTurnY(0, 1, 0, 0);
  // For the first two cases the nearest box point to (4, 5, 0) is (1, 1, 0), at distance sqrt(9 +
  // 16) = 5, so range 5.01 reaches it and range 5, only touching it, does not.
  const ReachCase reach[] = {
      {"point in range", kLightPoint, Vector3f(4, 5, 0), 5.01f, 0, identity, true},
      {"point sphere touching the box", kLightPoint, Vector3f(4, 5, 0), 5, 0, identity, false},
      {"point out of range", kLightPoint, Vector3f(20, 0, 0), 5, 0, identity, false},
      {"point of range 0", kLightPoint, Vector3f(0, 0, 0), 0, 0, identity, false},
      {"spot facing the object", kLightSpot, Vector3f(0, 0, -5), 10, 30, identity, true},
      {"spot facing away", kLightSpot, Vector3f(0, 0, -5), 10, 30, halfTurnY, false},
      {"spot aimed past the object", kLightSpot, Vector3f(6, 0, -5), 10, 30, identity, false},
      {"spot of range 0", kLightSpot, Vector3f(0, 0, -5), 0, 30, identity, false},
      {"a light of an unknown stored type", 7, Vector3f(0, 0, 0), 10, 0, identity, false},
  };
  for (const ReachCase& c : reach) {
    LightDesc desc;
    desc.type = c.type;
    desc.position = c.position;
    desc.range = c.range;
    desc.rotation = c.rotation;
    Light* light = MakeLight(desc);
    // Point and unknown-type cases give 0 here and keep the default angle of 30.
    if (c.spotAngle > 0) light->SetSpotAngle(c.spotAngle);
    EXPECT_EQ(Select(0, false).size(), c.reaches ? 1u : 0u) << c.what;
    light->SetEnabled(false);
  }
  // A spot light whose angle is 0 (left at 0 by the light itself, not
  // clamped) is never a candidate.
  LightDesc narrow;
  narrow.type = kLightSpot;
  narrow.position = Vector3f(0, 0, -5);
  narrow.spotAngle = 0;
  Light* zeroAngle = MakeLight(narrow);
  EXPECT_TRUE(Select(0, false).empty());
  zeroAngle->SetEnabled(false);
}

TEST_F(LightTest, SelectionRanksByImportanceAndKeepsEight) {
  // The eight-light cap below is the device's light count, so the test depends on it being eight.
  ASSERT_EQ(GetGraphicsCaps().maxLights, 8);
  LightDesc directional;
  directional.type = kLightDirectional;
  std::vector<Light*> equal;
  for (int i = 0; i < 10; ++i) equal.push_back(MakeLight(directional));
  LightDesc unimportant = directional;
  unimportant.renderMode = kLightRenderNotImportant;
  unimportant.intensity = 8;  // brighter, but not important
  // Intensity 8 outshines the ten equal lights, yet the not-important mode keeps it out of the
  // eight chosen.
  Light* last = MakeLight(unimportant);
  std::vector<Light*> chosen = Select(0, false);
  EXPECT_EQ(chosen.size(), 8u);
  for (Light* light : chosen) EXPECT_NE(light, last);
  for (Light* light : equal) light->SetEnabled(false);
  last->SetEnabled(false);

  // Equal brightness and distance: the important light first. A nearer
  // point light of the same colour outranks a farther one.
  LightDesc point;
  point.position = Vector3f(3, 0, 0);
  Light* automatic = MakeLight(point);
  LightDesc important = point;
  important.position = Vector3f(-3, 0, 0);
  important.renderMode = kLightRenderImportant;
  Light* first = MakeLight(important);
  LightDesc nearer = point;
  nearer.position = Vector3f(0, 2, 0);
  Light* near = MakeLight(nearer);
  // Ranked order: the important light, then (0, 2, 0) at distance 2, then the automatic one at
  // distance 3.
  EXPECT_EQ(Select(0, false), (std::vector<Light*>{first, near, automatic}));

  // The set reaches the device; the lights past it are turned off.
  const LightSetView set = GetLightSet(buffer, buffer.size() - 4);
  // Three lights plus the count is why the set is read from four entries before the end.
  ASSERT_EQ(set.count, 3);
  SetupVertexLights(set);
  GLfloat quadratic = 0;
  glGetLightfv(GL_LIGHT0, GL_QUADRATIC_ATTENUATION, &quadratic);
  // GL_LIGHT0 is the important light, with the default range of 10.
  EXPECT_FLOAT_EQ(quadratic, LightQuadraticAttenuation(10));
  // Only the first three device lights are on; the rest are switched off.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(glIsEnabled(GL_LIGHT0 + i) == GL_TRUE, i < 3) << i;

  // No light reaches: the set (0), every device light off.
  first->SetEnabled(false);
  near->SetEnabled(false);
  automatic->SetEnabled(false);
  EXPECT_TRUE(Select(0, false).empty());
  // The empty set is a single entry, its count of 0.
  SetupVertexLights(GetLightSet(buffer, buffer.size() - 1));
  for (int i = 0; i < 8; ++i) EXPECT_FALSE(glIsEnabled(GL_LIGHT0 + i)) << i;
  // Freed entries are reused.
  EXPECT_EQ(MakeLight(point)->GetListIndex(), 0);
}

TEST_F(LightTest, TheLightListFollowsTheLight) {
  LightDesc point;
  point.position = Vector3f(3, 0, 0);
  Light* light = MakeLight(point);
  const int index = light->GetListIndex();
  // -1 would mean the light is not listed; the entry read below relies on this index.
  ASSERT_NE(index, -1);
  EXPECT_EQ(Select(0, false), (std::vector<Light*>{light}));

  // A moved light's entry moves with it.
  light->GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(50, 0, 0));
  // Read afresh on each call, so it shows the entry as it stands after each change.
  auto entry = [&] { return settings->GetLightManager().GetEntries()[index]; };
  EXPECT_EQ(entry().center.x, 50.0f);
  // The entry's extents equal the light's range of 10, which cannot reach the object box at the
  // origin from x = 50.
  EXPECT_EQ(entry().extents.x, 10.0f);
  EXPECT_TRUE(Select(0, false).empty());

  // A light that joined another list (an earlier level's) and gives its old
  // index back frees nothing of this list.
  LightDesc other;
  other.type = kLightDirectional;
  Light* stranger = MakeLight(other);
  // The index belongs to `light`, not to `stranger`, so neither call changes the entry: it still
  // names `light` at x = 50.
  settings->GetLightManager().RemoveLight(stranger, index);
  settings->GetLightManager().UpdateLight(stranger, index);
  EXPECT_EQ(entry().light, light);
  EXPECT_EQ(entry().center.x, 50.0f);

  // Disabling removes the light: its index becomes -1 and its entry is cleared.
  light->SetEnabled(false);
  EXPECT_EQ(light->GetListIndex(), -1);
  EXPECT_EQ(entry().light, nullptr);
}

TEST_F(LightTest, RenderSettingsApplyFogAmbientAndTheHaloTexture) {
  struct FogCase {
    const char* fields;
    int globalMode;
    float density;
  };
  // With fog off the global mode is 0 whatever m_FogMode holds, and the density is clamped to [0,
  // 1] (2.5 to 1, -0.3 to 0).
  const FogCase fog[] = {
      {R"({"m_Fog": false, "m_FogMode": 2, "m_FogDensity": 0.5})", 0, 0.5f},
      {R"({"m_Fog": true, "m_FogMode": 1, "m_FogDensity": 2.5})", 1, 1},
      {R"({"m_Fog": true, "m_FogMode": 3, "m_FogDensity": -0.3})", 3, 0},
  };
  for (const FogCase& c : fog) {
    LoadStored(settings, c.fields);
    // Clamping comes before PostLoad, so the device and the shader globals receive the clamped
    // values.
    settings->CheckConsistency();
    settings->PostLoad(0);
    EXPECT_EQ(Pixwright::GetGlobalFogMode(), c.globalMode) << c.fields;
    EXPECT_EQ(settings->GetFogDensity(), c.density) << c.fields;
    const BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    // The shaders see the density in the w component of the fog-density vector.
    EXPECT_EQ(values.GetVectorParam(kShaderVecFogDensity).w, c.density) << c.fields;
  }

  LoadStored(settings, R"({"m_Fog": true, "m_FogDensity": 0.1, "m_LinearFogStart": 2, "m_LinearFogEnd": 50,
      "m_FogColor": {"r": 1, "g": 0.5, "b": 0.25, "a": 1}, "m_AmbientLight": {"r": 0.4, "g": 0.2, "b": 0, "a": 1},
      "m_HaloStrength": 3})");
  settings->CheckConsistency();
  settings->PostLoad(0);
  // A stored halo strength of 3 is clamped to 1.
  EXPECT_EQ(settings->GetHaloStrength(), 1.0f);
  const BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
  // The fog start and end are repeated in all four components.
  EXPECT_EQ(values.GetVectorParam(kShaderVecFogStart), Vector4f(2, 2, 2, 2));
  EXPECT_EQ(values.GetVectorParam(kShaderVecFogEnd), Vector4f(50, 50, 50, 50));
  EXPECT_EQ(values.GetVectorParam(kShaderVecFogColor), Vector4f(1, 0.5f, 0.25f, 1));
  // The fog colour and values reach shaders through the lookups too.
  EXPECT_EQ(Pixwright::GetVectorProperty(nullptr, GetPropertyNameID("korvo_FogEnd")).x, 50.0f);
  // The value matches 1 - e^(-0.1 × 10) ≈ 0.632121, with a density of 0.1 and a distance of 10.
  EXPECT_NEAR(settings->CalcFogFactor(10), 0.632121f, 1e-6f);

  // The stored ambient (0.4, 0.2, 0, 1) reaches the device halved in every component, alpha
  // included.
  settings->SetupAmbient();
  GLfloat ambient[4];
  glGetFloatv(GL_LIGHT_MODEL_AMBIENT, ambient);
  EXPECT_FLOAT_EQ(ambient[0], 0.2f);
  EXPECT_FLOAT_EQ(ambient[1], 0.1f);
  EXPECT_FLOAT_EQ(ambient[2], 0);
  EXPECT_FLOAT_EQ(ambient[3], 0.5f);

  LoadStored(settings, R"({"m_Fog": false})");
  // With fog off the factor is 0 at any distance.
  EXPECT_EQ(settings->CalcFogFactor(10), 0.0f);

  // Without a halo texture the global "_HaloFalloff" is there, with no texture.
  const int32_t haloID = GetPropertyNameID("_HaloFalloff");
  // The entry exists even when no halo texture is set, and its texture name is 0.
  ASSERT_NE(Pixwright::GetGlobalProperties().GetTexEnv(haloID), nullptr);
  EXPECT_EQ(Pixwright::GetGlobalProperties().GetTexEnv(haloID)->textureName, 0u);
}

}  // namespace
