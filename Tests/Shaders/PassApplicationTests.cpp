// Applying passes to the device: the order of the state, fog against the
// scene's, no GL calls for a repeat, the grab textures of one camera, and
// a material without a shader drawing magenta into a real frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "External/pixwright/Library/FastPropertyName.h"
#include "External/pixwright/Library/IntShader.h"
#include "External/pixwright/Library/PassRenderHost.h"
#include "External/pixwright/Library/ShaderPass.h"
#include "External/pixwright/Library/properties.h"
#include "Platform/Shell/GLES.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/DefaultTextureTable.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/GLSupport/GLCallRecorder.h"
#include "Tests/GLSupport/GLESTestContext.h"
#include "Tests/Shaders/ShaderTestEnvironment.h"

namespace {

// A camera whose grabs are counted.
class FakeRenderHost : public Pixwright::PassRenderHost {
 public:
  // The size is written even without a camera; only the return value, taken from hasCamera, tells
  // callers whether a grab can happen.
  bool GetGrabSize(int* width, int* height) override {
    *width = 64;
    *height = 32;
    return hasCamera;
  }
  // Fake textures are addresses inside slots, taken in turn and wrapping after eight, so each one
  // handed out is distinct and Name can report it by offset; live holds those not yet released.
  Texture* GetTemporaryTexture(int, int) override {
    Texture* texture = reinterpret_cast<Texture*>(&slots[taken++ % 8]);
    live.push_back(texture);
    return texture;
  }
  // Removes the texture from live so that the test can check afterwards that every grab was
  // returned.
  void ReleaseTemporaryTexture(Texture* texture) override {
    events.push_back("release " + Name(texture));
    live.erase(std::find(live.begin(), live.end(), texture));
  }
  void GrabScreen(Texture* texture) override { events.push_back("grab " + Name(texture)); }
  // The property id is turned back into its name, so events show which shader property received
  // each grab.
  void PublishGrabTexture(Texture* texture, int propertyID) override {
    events.push_back("publish " + Name(texture) + " as " + FastPropertyName::GetName(propertyID));
  }
  // The byte offset from slots, e.g. the fourth texture taken in this test prints as "3".
  std::string Name(Texture* texture) const {
    return std::to_string(reinterpret_cast<const char*>(texture) - slots);
  }

  // Cleared by the grab test so that GetGrabSize reports no camera.
  bool hasCamera = true;
  char slots[8] = {};
  // Counts every request ever made and is not lowered by a release, which is why the second
  // camera's grab is "3" and not "0".
  int taken = 0;
  std::vector<Texture*> live;
  // Ordered log of grabs, publishes and releases, compared whole in the grab test.
  std::vector<std::string> events;
};

class PassApplicationTest : public ShaderTest {
 protected:
  void SetUp() override {
    ShaderTest::SetUp();
    // Installed before any SetPass so that grab passes reach this host rather than a real camera.
    Pixwright::SetPassRenderHost(&host);
  }
  void TearDown() override {
    // Grab textures are reset before the base teardown, so none from this test carry into the
    // next.
    Pixwright::ResetGrabTextures();
    ShaderTest::TearDown();
  }
  Material* MaterialOf(const std::string& text) {
    Material* material = Material::CreateMaterial(MakeShader(text), 0);
    objects.push_back(material);
    return material;
  }
  // Index of the first recorded call of that name with those leading
  // arguments; -1 when none.
  static int IndexOf(const GLCallRecorder& recorder, const std::string& name, std::vector<double> args = {}) {
    const std::vector<GLCall>& calls = recorder.Calls();
    for (size_t i = 0; i < calls.size(); ++i) {
      // Only leading arguments are compared: {GL_FOG} matches Enable(GL_FOG), and an empty list
      // matches the first call of that name.
      if (calls[i].name != name || calls[i].args.size() < args.size()) continue;
      if (std::equal(args.begin(), args.end(), calls[i].args.begin())) return int(i);
    }
    return -1;
  }
  FakeRenderHost host;
};

TEST_F(PassApplicationTest, StateReachesTheDeviceInPassOrder) {
  Material* material = MaterialOf(
      "Shader \"Ordered\" { Properties { _Color (\"c\", Color) = (0.25, 0.5, 0.75, 1) } SubShader { Pass {"
      " Fog { Mode Linear Color (0.5, 0.5, 0.5, 1) Range 2, 20 }"
      " Lighting On Material { Diffuse [_Color] } Color [_Color]"
      " Blend SrcAlpha OneMinusSrcAlpha AlphaTest Greater 0.5 ZWrite Off ZTest Always Cull Front"
      " SetTexture [_MainTex] { combine texture * primary } } } }");
  // Invalidating the cached device state forces SetPass to issue every call; the recorder is
  // created afterwards, so it sees only this pass.
  GetGfxDevice().InvalidateState();
  GLCallRecorder recorder;
  ASSERT_NE(material->SetPass(0), nullptr);
  const int fog = IndexOf(recorder, "Enable", {GL_FOG});
  const int lighting = IndexOf(recorder, "Enable", {GL_LIGHTING});
  const int diffuse = IndexOf(recorder, "Materialfv", {GL_FRONT_AND_BACK, GL_DIFFUSE, 0.25, 0.5, 0.75, 1});
  const int color = IndexOf(recorder, "Color4f", {0.25, 0.5, 0.75, 1});
  const int blend = IndexOf(recorder, "BlendFunc", {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA});
  const int depth = IndexOf(recorder, "DepthFunc", {GL_ALWAYS});
  const int cull = IndexOf(recorder, "CullFace");
  const int texture = IndexOf(recorder, "BindTexture");
  const std::vector<int> order = {fog, lighting, diffuse, color, blend, depth, cull, texture};
  // Every call must be present first, since a -1 would sort to the front and could make a wrong
  // order look sorted.
  for (int index : order) ASSERT_GE(index, 0) << recorder.Describe();
  EXPECT_TRUE(std::is_sorted(order.begin(), order.end())) << recorder.Describe();
  // The pass's fog range 2, 20 must reach GL as the fog start and end.
  EXPECT_TRUE(recorder.Has("Fogf", {GL_FOG_START, 2})) << recorder.Describe();
  EXPECT_TRUE(recorder.Has("Fogf", {GL_FOG_END, 20})) << recorder.Describe();
  // The device cache is cleared again so the next test does not start from this pass's state.
  GetGfxDevice().InvalidateState();
}

TEST_F(PassApplicationTest, FogFollowsTheSceneUnlessThePassSetsIt) {
  Material* global = MaterialOf("Shader \"SceneFog\" { SubShader { Pass { } } }");
  Material* linear = MaterialOf("Shader \"OwnFog\" { SubShader { Pass { Fog { Mode Linear } } } }");
  Material* off = MaterialOf("Shader \"NoFog\" { SubShader { Pass { Fog { Mode Off } } } }");
  struct Case {
    Material* material;
    int sceneFog;
    int expected;  // the device's fog mode afterwards
  } cases[] = {{global, 0, 0}, {global, 3, 3}, {linear, 0, 1}, {linear, 2, 1}, {off, 3, 0}};
  GfxDevice& device = GetGfxDevice();
  for (const Case& c : cases) {
    Pixwright::SetGlobalFogMode(c.sceneFog);
    // Invalidating per case keeps one case's fog state from deciding the next.
    device.InvalidateState();
    c.material->SetPass(0);
    EXPECT_EQ(device.GetFogParams().mode, c.expected) << c.material->GetName() << " scene " << c.sceneFog;
  }
  // Fog and the global mode are restored so later tests start without fog.
  device.DisableFog();
  Pixwright::SetGlobalFogMode(0);
}

TEST_F(PassApplicationTest, AFrameRepeatingOneMaterialIssuesNoRedundantStateCalls) {
  Material* material = MaterialOf(
      "Shader \"Repeat\" { Properties { _Color (\"c\", Color) = (1, 0, 0, 1) _MainTex (\"t\", 2D) = \"white\" {} }"
      " SubShader { Pass { Lighting On Material { Diffuse [_Color] Ambient [_Color] } Blend One One"
      " SetTexture [_MainTex] { combine texture * primary } } } }");
  GetGfxDevice().InvalidateState();
  // The first SetPass after invalidation fills the device cache; the recorder starts after it, so
  // only the ten repeats are counted.
  material->SetPass(0);
  GLCallRecorder recorder;
  for (int object = 0; object < 10; ++object) material->SetPass(0);
  EXPECT_EQ(recorder.Count(), 0) << recorder.Describe();
  // A changed value does reach GL.
  material->SetColor(GetPropertyNameID("_Color"), ColorRGBA(0, 1, 0, 1));
  material->SetPass(0);
  EXPECT_GT(recorder.Count("Materialfv"), 0) << recorder.Describe();
  GetGfxDevice().InvalidateState();
}

TEST_F(PassApplicationTest, GrabPassesOfOneCamera) {
  Material* material = MaterialOf(
      "Shader \"Grabs\" { SubShader { GrabPass { \"_Shot\" } GrabPass { \"_Shot\" } GrabPass { } GrabPass { }"
      " Pass { } } }");
  // Four grab passes and the ordinary pass make five.
  ASSERT_EQ(material->GetPassCount(), 5);
  // A grab pass draws nothing, so SetPass returns null for each.
  for (int pass = 0; pass < 4; ++pass) EXPECT_EQ(material->SetPass(pass), nullptr);
  // The named grab is taken once and published twice; each unnamed grab is
  // new, its predecessor back in the pool first.
  EXPECT_EQ(host.events, (std::vector<std::string>{"grab 0", "publish 0 as _Shot", "publish 0 as _Shot", "grab 1",
                                                   "publish 1 as _GrabTexture", "release 1", "grab 2",
                                                   "publish 2 as _GrabTexture"}));
  Pixwright::ReleaseGrabTextures();
  // Every texture handed out must be back with the host.
  EXPECT_TRUE(host.live.empty());
  // The next camera grabs the name anew; without a camera nothing happens.
  host.events.clear();
  material->SetPass(0);
  EXPECT_EQ(host.events, (std::vector<std::string>{"grab 3", "publish 3 as _Shot"}));
  Pixwright::ReleaseGrabTextures();
  host.events.clear();
  // GetGrabSize now returns false, so neither the named grab (pass 0) nor the unnamed one (pass 2)
  // should take or publish anything.
  host.hasCamera = false;
  material->SetPass(0);
  material->SetPass(2);
  EXPECT_TRUE(host.events.empty());
}

// The oracle is the error shader's constant colour: magenta, opaque, over
// the clear colour where the quad is not.
TEST_F(PassApplicationTest, AMaterialWithoutAShaderDrawsMagenta) {
  // A bare Material with no shader set, so SetPass falls back to the error shader.
  Material* material = static_cast<Material*>(Object::CreateInstance(ClassID(Material)));
  objects.push_back(material);
  material->Reset();
  // What the built-in textures provide: a complete neutral texture, so that
  // the stage's unit runs its combiner.
  GLuint neutral = 0;
  glGenTextures(1, &neutral);
  glBindTexture(GL_TEXTURE_2D, neutral);
  const unsigned char white[4] = {255, 255, 255, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  // The default minifying filter samples mipmaps, and a 1x1 texture without mip levels would be
  // incomplete in GL; nearest filtering makes it usable.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glBindTexture(GL_TEXTURE_2D, 0);
  // The same texture is registered for dimensions 2 and 5 and is cleared again at the end.
  SetDefaultTextureIDForDimension(2, neutral);
  SetDefaultTextureIDForDimension(5, neutral);
  const int width = 16, height = 8;
  TestFramebuffer target(width, height);
  GfxDevice& device = GetGfxDevice();
  device.InvalidateState();
  device.SetViewport(0, 0, width, height);
  // Clearing to opaque green lets the test tell covered pixels from uncovered ones.
  device.Clear(kGfxClearAll, ColorRGBA(0, 1, 0, 1), 1.0f, 0);
  ASSERT_EQ(material->GetPassCount(), 1);
  ASSERT_NE(material->SetPass(0), nullptr);
  // Identity world, view and projection leave the positions as clip coordinates.
  device.SetWorldMatrix(Matrix4x4f::identity);
  device.SetViewMatrix(Matrix4x4f::identity);
  device.SetProjectionMatrix(Matrix4x4f::identity);
  device.ApplyTextureMatrices();
  // The left half of the target, wound both ways (the pass culls nothing).
  const GLfloat positions[] = {-1, -1, 0, 0, -1, 0, -1, 1, 0, 0, 1, 0};
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, positions);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glDisableClientState(GL_VERTEX_ARRAY);
  const std::vector<unsigned char> pixels = target.Read();
  // Rows 1 and 6, sampled at column 3 inside the quad and column 13 outside it, stay clear of the
  // quad's edges.
  for (int y : {1, height - 2}) {
    const unsigned char* inside = TestFramebuffer::Pixel(pixels, width, 3, y);
    EXPECT_EQ(std::vector<int>(inside, inside + 4), (std::vector<int>{255, 0, 255, 255})) << "y " << y;
    const unsigned char* outside = TestFramebuffer::Pixel(pixels, width, width - 3, y);
    EXPECT_EQ(std::vector<int>(outside, outside + 4), (std::vector<int>{0, 255, 0, 255})) << "y " << y;
  }
  // The cached state and the default texture registrations are restored before the texture is
  // deleted.
  device.InvalidateState();
  SetDefaultTextureIDForDimension(2, 0);
  SetDefaultTextureIDForDimension(5, 0);
  device.DeleteTexture(neutral);
}

}  // namespace
