// A camera's image-filter chain and the full-screen blits on the real
// OpenGL ES context: which temporaries each filter reads and writes, filters
// that leave the chain while it runs, the passes a blit draws, and pixels
// read back against the texture-combiner and sampling equations evaluated
// here.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "External/pixwright/Library/FastPropertyName.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShadersClassRegistration.h"
#include "Tests/Camera/CameraScriptStandIn.h"
#include "Tests/GLSupport/CameraFrameRig.h"
#include "Tests/GLSupport/GLCallRecorder.h"
#include "Tests/GLSupport/GLESTestContext.h"
#include "Tests/Support/ConsoleCapture.h"
#include "Tests/Support/ObjectCleanup.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tests/Support/TestStartUp.h"

// Registers the shader classes so rig.MaterialOf can build Shader and Material objects from source
// text.
KORVO_TEST_CLASS_REGISTRATION(RegisterShadersClasses);

namespace {

// The screen size. Quadrant borders fall at x 32 and y 24.
const int kWidth = 64, kHeight = 48;

// The combiner writes 1 minus the sampled colour per channel. ZTest Always, Cull Off and ZWrite
// Off let the full-screen quad always cover the target.
const char* const kInvertShader =
    "Shader \"Invert\" { Properties { _MainTex (\"\", 2D) = \"\" {} } SubShader { Pass {"
    " ZTest Always Cull Off ZWrite Off SetTexture [_MainTex] { combine one - texture } } } }";
// Multiplies the sample by the constant colour, which scales red by 0.5, green by 1 and blue by
// 0.25.
const char* const kTintShader =
    "Shader \"Tint\" { Properties { _MainTex (\"\", 2D) = \"\" {} } SubShader { Pass {"
    " ZTest Always Cull Off ZWrite Off"
    " SetTexture [_MainTex] { constantColor (0.5, 1, 0.25, 1) combine texture * constant } } } }";
// Outputs the sample unchanged, so read-back pixels show exactly which texel was sampled.
const char* const kTapShader =
    "Shader \"Tap\" { Properties { _MainTex (\"\", 2D) = \"\" {} } SubShader { Pass {"
    " ZTest Always Cull Off ZWrite Off SetTexture [_MainTex] { combine texture } } } }";

// Each filter of a test: what it does when the chain calls it.
struct TestFilter {
  std::string name;
  int order = 0;
  std::function<void(RenderTexture*, RenderTexture*)> body;
};

// One entry per invocation, holding the textures exactly as the chain passed them. A null
// destination means the camera's target.
struct FilterCall {
  std::string name;
  RenderTexture* source;
  RenderTexture* destination;
};

// These maps live for the whole process. SetUp and TearDown clear them so one test's owners never
// reach the next.
std::map<Object*, TestFilter>& Filters() {
  static std::map<Object*, TestFilter> filters;
  return filters;
}
std::vector<FilterCall>& Calls() {
  static std::vector<FilterCall> calls;
  return calls;
}

// The chain calls this through ImageFilter::render. For an owner missing from the map, operator[]
// adds an empty entry, so the call is recorded with an empty name and no body.
void RenderTestFilter(Object* owner, RenderTexture* source, RenderTexture* destination) {
  // Copied first: the body may remove this very entry.
  const TestFilter filter = Filters()[owner];
  Calls().push_back(FilterCall{filter.name, source, destination});
  if (filter.body) filter.body(source, destination);
}
// Uses the same operator[] lookup, so an unknown owner orders as 0.
int TestFilterOrder(Object* owner) { return Filters()[owner].order; }

// A texture's vertical texel size is protected; sources stored upside down
// are made by negating it.
struct TexelSizeAccess : Texture {
  static void FlipVertically(Texture& texture) {
    void (Texture::*set)(float, float) = &TexelSizeAccess::SetTexelSize;
    (texture.*set)(texture.GetTexelSizeX(), -texture.GetTexelSizeY());
  }
};

// Returns the red, green and blue bytes of pixel (x, y) in a framebuffer read-back.
std::array<int, 3> Rgb(const std::vector<unsigned char>& pixels, int x, int y) {
  const unsigned char* p = TestFramebuffer::Pixel(pixels, kWidth, x, y);
  return {p[0], p[1], p[2]};
}
// A colour as the 8-bit framebuffer stores it.
std::array<int, 3> Stored(float r, float g, float b) {
  // For example, 0.4 gives 102 and 0.8 gives 204.
  auto q = [](float v) { return int(std::lround(v * 255.0f)); };
  return {q(r), q(g), q(b)};
}
// A tolerance of 2 per channel absorbs rounding in the combiner and in the 8-bit stores.
void ExpectNear(const std::array<int, 3>& actual, const std::array<int, 3>& expected, const std::string& where) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], 2) << where << " channel " << i;
}

class ImageFiltersTest : public ::testing::Test {
 protected:
  // The render buffer manager is started after the rig has the device up. The viewport is set by
  // hand because blits made outside Camera::Render read it.
  void SetUp() override {
    EnsureGfxTestClassesRegistered();
    ASSERT_NO_FATAL_FAILURE(rig.SetUp(kWidth, kHeight));
    InitRenderBufferManager();
    rig.camera->SetBackgroundColor(kBackground);
    // Blits to the screen take the current camera's viewport.
    rig.manager->SetCurrentViewport(RectInt(0, 0, kWidth, kHeight));
    Filters().clear();
    Calls().clear();
  }
  // Filters are cleared before the rig destroys their owners. Built-in resources and all objects
  // are deleted only if LoadBuiltinCopyShader ran, and that happens before the persistent manager
  // that loaded them goes away.
  void TearDown() override {
    Filters().clear();
    CleanupRenderBufferManager();
    rig.TearDown();
    if (persistent) {
      GetBuiltinResourceManager().Clear();
      DeleteAllObjects();
      persistent.reset();
    }
  }

  // The built-in copy shader of plain blits, from a resources file that
  // korvo-bundle writes from the shader text the player ships.
  void LoadBuiltinCopyShader() {
    // Writes a one-object description, runs the bundle tool on it, then remaps the built-in
    // resources path to the file it wrote. Callers wrap this in ASSERT_NO_FATAL_FAILURE, since an
    // ASSERT here only leaves this helper.
    const std::string description = TestTemporaryPath("blitcopy.json");
    {
      std::ofstream out(description, std::ios::trunc);
      out << R"({"objects": [{"class": "Shader", "pathID": 66, "shaderFile": ")" << KORVO_SOURCE_DIR
          << R"(/Tools/BundleBuilder/resources/Internal-BlitCopy.shader"}]})";
    }
    const std::string file = TestTemporaryPath("korvo default resources");
    // The output path contains spaces, so it is quoted for the shell.
    const std::string command = std::string(KORVO_BUNDLE_TOOL) + " " + description + " '" + file + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    persistent.reset(new PathNamePersistentManager(2));
    persistent->SetPathRemap("library/korvo default resources", file);
    ResourceManager::InitializeBuiltinResources();
    ASSERT_NE(ImageFilters::GetBlitCopyMaterial(), nullptr);
  }

  // The owner is a fresh Material used only as an identity key, and rig.objects destroys it later.
  // Its entry is stored before AddImageFilter, because the chain may call the order function while
  // inserting.
  Object* AddFilter(const std::string& name, int order, std::function<void(RenderTexture*, RenderTexture*)> body) {
    Object* owner = Object::CreateInstance(ClassID(Material));
    rig.objects.push_back(owner);
    Filters()[owner] = TestFilter{name, order, std::move(body)};
    rig.camera->AddImageFilter(FilterOf(owner));
    return owner;
  }
  // Yields an ImageFilter equal in owner, render and order to the one AddFilter registered. That
  // is why RemoveImageFilter(FilterOf(owner)) matches it.
  static ImageFilter FilterOf(Object* owner) {
    ImageFilter filter;
    filter.owner = owner;
    filter.render = &RenderTestFilter;
    filter.order = &TestFilterOrder;
    return filter;
  }
  // Pass -1 draws every pass of the material.
  std::function<void(RenderTexture*, RenderTexture*)> BlitWith(Material* material) {
    return [material](RenderTexture* source, RenderTexture* destination) {
      ImageFilters::BlitMaterial(source, destination, material, -1);
    };
  }
  // The current camera is set before Cull and Render. The returned pixels are the screen after the
  // whole frame, filters included.
  std::vector<unsigned char> RenderFrame() {
    Calls().clear();
    rig.manager->SetCurrentCamera(rig.camera);
    rig.camera->Cull();
    rig.camera->Render(kRenderFlagSetRenderTarget);
    return rig.framebuffer->Read();
  }
  // A pooled texture of the screen's size in four colours, one per quadrant.
  RenderTexture* QuadrantTexture() {
    // The texture comes from the pool, so every test that takes one must release it with
    // ReleaseTempBuffer.
    RenderTexture* texture = GetRenderBufferManager()->GetTempBuffer(kWidth, kHeight, 0, 0, false);
    RenderTexture::SetActive(texture, -1);
    GfxDevice& device = GetGfxDevice();
    for (int q = 0; q < 4; ++q) {
      // Bit 0 of q picks the right half and bit 1 the upper half. For example, q 3 clears the
      // scissor (32, 24, 32, 24), which tiles the texture without overlap.
      device.SetScissorRect((q & 1) * kWidth / 2, (q >> 1) * kHeight / 2, kWidth / 2, kHeight / 2);
      device.Clear(kGfxClearColor, kQuadrants[q], 1, 0);
    }
    device.DisableScissor();
    texture->SetFilterMode(0);
    texture->SetWrapMode(1);
    RenderTexture::SetActive(nullptr, -1);
    return texture;
  }
  // The quadrant colour of texel (x, y), clamped to the texture.
  std::array<int, 3> QuadrantAt(int x, int y) const {
    // Clamping covers tap offsets that point past the edge. For example, x 62 plus 4 reads column
    // 63.
    x = std::max(0, std::min(kWidth - 1, x));
    y = std::max(0, std::min(kHeight - 1, y));
    // For example, (32, 23) gives index 1, which is green.
    const ColorRGBA& c = kQuadrants[(x >= kWidth / 2 ? 1 : 0) + (y >= kHeight / 2 ? 2 : 0)];
    return Stored(c.r, c.g, c.b);
  }

  const ColorRGBA kBackground{0.2f, 0.4f, 0.6f, 1.0f};
  const ColorRGBA kQuadrants[4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}};
  CameraFrameRig rig;
  std::unique_ptr<PathNamePersistentManager> persistent;
};

// Equal orders keep insertion order, so b5, added before c5, runs first.
TEST_F(ImageFiltersTest, FiltersRunInOrderValueAndEqualOrdersInTheOrderAdded) {
  AddFilter("b5", 5, nullptr);
  AddFilter("a1", 1, nullptr);
  AddFilter("c5", 5, nullptr);
  AddFilter("d3", 3, nullptr);
  AddFilter("e0", 0, nullptr);
  std::string order;
  for (const ImageFilter& filter : rig.camera->GetImageFilters().GetFilters()) order += Filters()[filter.owner].name + " ";
  EXPECT_EQ(order, "e0 a1 d3 b5 c5 ");
  // Removal takes exactly the entry equal in all three fields.
  ImageFilter other = FilterOf(rig.camera->GetImageFilters().GetFilters()[0].owner);
  // Only the order function differs, so nothing matches and five entries remain. The exact
  // FilterOf copy does match and removes one.
  other.order = [](Object*) { return 0; };
  rig.camera->RemoveImageFilter(other);
  EXPECT_EQ(rig.camera->GetImageFilters().GetFilters().size(), 5u);
  rig.camera->RemoveImageFilter(FilterOf(other.owner));
  EXPECT_EQ(rig.camera->GetImageFilters().GetFilters().size(), 4u);
}

// The pool is restarted per case, so created counts start at zero. With three filters the calls
// run scene to spare, spare to scene, then scene to screen. With one filter only the scene target
// is needed.
TEST_F(ImageFiltersTest, TheChainPingPongsBetweenTwoPooledTemporariesAndGivesThemBack) {
  struct Case {
    int filters;
    int created;  // temporaries the pool made for the render
  };
  for (const Case c : {Case{0, 0}, Case{1, 1}, Case{3, 2}}) {
    CleanupRenderBufferManager();
    InitRenderBufferManager();
    // Iterates over a copy because RemoveImageFilter changes the list.
    for (const ImageFilter& filter : std::vector<ImageFilter>(rig.camera->GetImageFilters().GetFilters()))
      rig.camera->RemoveImageFilter(filter);
    for (int i = 0; i < c.filters; ++i) AddFilter("f" + std::to_string(i), i, nullptr);
    RenderFrame();
    const std::vector<FilterCall> calls = Calls();
    ASSERT_EQ(calls.size(), size_t(c.filters));
    EXPECT_EQ(GetRenderBufferManager()->GetCreatedCount(), c.created) << c.filters;
    EXPECT_EQ(GetRenderBufferManager()->GetTakenCount(), 0u) << c.filters;
    EXPECT_EQ(rig.camera->GetImageFilters().GetFirstTarget(), nullptr);
    // Filters that drew nothing leave no pooled texture as the target.
    EXPECT_EQ(RenderTexture::GetActive(), nullptr) << c.filters;
    if (c.filters == 0) continue;
    RenderTexture* first = calls[0].source;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetDepthFormat(), 2);
    EXPECT_EQ(first->GetWidth(), kWidth);
    EXPECT_EQ(calls.back().destination, nullptr);  // the camera's target: the screen
    if (c.filters == 3) {
      RenderTexture* spare = calls[0].destination;
      ASSERT_NE(spare, nullptr);
      EXPECT_NE(spare, first);
      EXPECT_EQ(spare->GetDepthFormat(), 0);
      EXPECT_EQ(calls[1].source, spare);
      EXPECT_EQ(calls[1].destination, first);
      EXPECT_EQ(calls[2].source, first);
    }
  }
}

// One filter turns the background (0.2, 0.4, 0.6) into (0.8, 0.6, 0.4), stored as (204, 153, 102).
// With three filters, red goes 0.8 to 0.4 to 0.6, which is 153.
TEST_F(ImageFiltersTest, ACameraWithFiltersShowsItsFilteredImage) {
  Material* invert = rig.MaterialOf(kInvertShader);
  Material* tint = rig.MaterialOf(kTintShader);
  // One filter: the inverted background. Three: invert, tint, invert.
  AddFilter("invert", 0, BlitWith(invert));
  const ColorRGBA b = kBackground;
  ExpectNear(Rgb(RenderFrame(), 20, 20), Stored(1 - b.r, 1 - b.g, 1 - b.b), "one filter");
  AddFilter("tint", 1, BlitWith(tint));
  AddFilter("invert again", 2, BlitWith(invert));
  const std::vector<unsigned char> pixels = RenderFrame();
  ASSERT_EQ(Calls().size(), 3u);
  // Each step stores 8 bits: the oracle rounds the same way between steps.
  auto q = [](float v) { return std::round(v * 255.0f) / 255.0f; };
  const float tinted[3] = {q(q(1 - b.r) * 0.5f), q(q(1 - b.g) * 1.0f), q(q(1 - b.b) * 0.25f)};
  // The samples lie along the row y 47, across the full width.
  for (int x : {0, 31, 63})
    ExpectNear(Rgb(pixels, x, 47), Stored(1 - tinted[0], 1 - tinted[1], 1 - tinted[2]), "x " + std::to_string(x));
}

// The camera does not clear, so the inverted colour here only appears if the scene texture started
// from what was already on the screen.
TEST_F(ImageFiltersTest, ACameraDrawingOverTheScreenFiltersACopyOfIt) {
  Material* invert = rig.MaterialOf(kInvertShader);
  AddFilter("invert", 0, BlitWith(invert));
  // What earlier cameras left on the screen; this camera does not clear.
  const ColorRGBA earlier(0.9f, 0.3f, 0.1f, 1);
  GetGfxDevice().Clear(kGfxClearColor, earlier, 1, 0);
  rig.camera->SetClearFlags(kCameraClearDontClear);
  const std::vector<unsigned char> pixels = RenderFrame();
  ASSERT_EQ(Calls().size(), 1u);
  ExpectNear(Rgb(pixels, 40, 10), Stored(1 - earlier.r, 1 - earlier.g, 1 - earlier.b), "the grabbed screen inverted");
}

// With npot support off, the camera and a separate ImageFilters object driven through Prepare and
// DoRender both skip filtering over three frames. Support is restored before the checks.
TEST_F(ImageFiltersTest, WithoutRenderTexturesOrNonPowerOfTwoTexturesNoFilterRunsAndTheErrorComesOnce) {
  AddFilter("never", 0, nullptr);
  GraphicsCaps& caps = GetGraphicsCaps();
  const int npot = caps.npotSupport;
  caps.npotSupport = 0;
  ConsoleCapture console;
  ImageFilters other;
  other.AddImageFilter(FilterOf(rig.objects.back()));
  for (int frame = 0; frame < 3; ++frame) {
    RenderFrame();
    other.Prepare();
    EXPECT_EQ(other.GetFirstTarget(), nullptr);
    other.DoRender(nullptr);
  }
  caps.npotSupport = npot;
  EXPECT_TRUE(Calls().empty());
  EXPECT_EQ(GetRenderBufferManager()->GetCreatedCount(), 0);
  // Once per run: an earlier test in this process may have had it already.
  EXPECT_LE(console.Count("can't use image filters (npot-RT are not supported or RT are disabled completely)"), 1);
  // The scene went to the screen as if there were no filters.
  ExpectNear(Rgb(rig.framebuffer->Read(), 5, 5), Stored(kBackground.r, kBackground.g, kBackground.b), "the scene");
}

// Disabling the camera in OnPostRender comes after the scene texture was taken, since one was
// created. That texture still goes back to the pool (taken is 0), no filter runs and nothing is
// logged.
TEST_F(ImageFiltersTest, ACameraDisabledDuringItsRenderRunsNoFilterAndGivesTheSceneTextureBack) {
  AddFilter("never", 0, nullptr);
  CameraScriptStandIn* script = static_cast<CameraScriptStandIn*>(
      AddComponent(rig.camera->GetGameObject(), ClassID(CameraScriptStandIn)));
  script->onMessage = [this](const std::string& message) {
    if (message == "OnPostRender") rig.camera->SetEnabled(false);
  };
  ConsoleCapture console;
  RenderFrame();
  script->onMessage = nullptr;
  EXPECT_EQ(console.Text(), "");
  EXPECT_EQ(RenderTexture::GetActive(), nullptr);
  EXPECT_TRUE(Calls().empty());
  EXPECT_EQ(GetRenderBufferManager()->GetCreatedCount(), 1);
  EXPECT_EQ(GetRenderBufferManager()->GetTakenCount(), 0u);
  EXPECT_EQ(rig.camera->GetImageFilters().GetFirstTarget(), nullptr);
}

TEST_F(ImageFiltersTest, FiltersRemovedOrDestroyedWhileTheChainRunsAreSkippedAndTheImageStillArrives) {
  // The built-in copy material must exist for Blit in the copy filters and for the chain's own
  // copy when its last filter is gone.
  ASSERT_NO_FATAL_FAILURE(LoadBuiltinCopyShader());
  Material* invert = rig.MaterialOf(kInvertShader);
  const ColorRGBA b = kBackground;
  const std::array<int, 3> inverted = Stored(1 - b.r, 1 - b.g, 1 - b.b);
  enum Action { kRemoveLast, kDestroySecondOwner, kRemoveSelfAndLast, kRemoveOnlySelf };
  struct Case {
    const char* name;
    Action action;
    const char* ran;
  };
  const Case cases[] = {
      // The middle filter writes the spare texture, then the last is gone:
      // its image is copied to the screen.
      {"the middle filter removes the last", kRemoveLast, "invert copy "},
      {"the first filter destroys the second's owner", kDestroySecondOwner, "invert last "},
      {"the first filter removes itself and the last", kRemoveSelfAndLast, "invert copy "},
      {"the only filter removes itself", kRemoveOnlySelf, "invert "},
  };
  for (const Case& c : cases) {
    for (const ImageFilter& filter : std::vector<ImageFilter>(rig.camera->GetImageFilters().GetFilters()))
      rig.camera->RemoveImageFilter(filter);
    // The lambdas capture owners by reference, so every slot is filled by the time RenderFrame
    // calls them.
    Object* owners[3] = {};
    Camera* camera = rig.camera;
    auto copy = [](RenderTexture* s, RenderTexture* d) { ImageFilters::Blit(s, d); };
    if (c.action == kRemoveOnlySelf) {
      owners[0] = AddFilter("invert", 0, [&, invert](RenderTexture* s, RenderTexture* d) {
        camera->RemoveImageFilter(FilterOf(owners[0]));
        ImageFilters::BlitMaterial(s, d, invert, -1);
      });
    } else if (c.action == kRemoveLast) {
      owners[0] = AddFilter("invert", 0, BlitWith(invert));
      owners[1] = AddFilter("copy", 1, [&, copy](RenderTexture* s, RenderTexture* d) {
        camera->RemoveImageFilter(FilterOf(owners[2]));
        copy(s, d);
      });
      owners[2] = AddFilter("last", 2, BlitWith(invert));
    } else if (c.action == kDestroySecondOwner) {
      owners[0] = AddFilter("invert", 0, [&, invert](RenderTexture* s, RenderTexture* d) {
        // Taken out of rig.objects first, so the rig does not destroy it again.
        rig.objects.erase(std::find(rig.objects.begin(), rig.objects.end(), owners[1]));
        DestroySingleObject(owners[1]);
        ImageFilters::BlitMaterial(s, d, invert, -1);
      });
      owners[1] = AddFilter("second", 1, BlitWith(invert));
      owners[2] = AddFilter("last", 2, copy);
    } else {
      owners[0] = AddFilter("invert", 0, [&, invert](RenderTexture* s, RenderTexture* d) {
        camera->RemoveImageFilter(FilterOf(owners[0]));
        camera->RemoveImageFilter(FilterOf(owners[2]));
        ImageFilters::BlitMaterial(s, d, invert, -1);
      });
      owners[1] = AddFilter("copy", 1, copy);
      owners[2] = AddFilter("last", 2, BlitWith(invert));
    }
    // In every case exactly one inversion reaches the screen, so the centre pixel shows the
    // inverted background. Every temporary is also given back to the pool.
    const std::vector<unsigned char> pixels = RenderFrame();
    std::string ran;
    for (const FilterCall& call : Calls()) ran += call.name + " ";
    EXPECT_EQ(ran, c.ran) << c.name;
    ExpectNear(Rgb(pixels, 32, 24), inverted, c.name);
    EXPECT_EQ(GetRenderBufferManager()->GetTakenCount(), 0u) << c.name;
  }
}

TEST_F(ImageFiltersTest, BlitMaterialDrawsEveryPassOrTheOneAskedFor) {
  Material* twoPasses = rig.MaterialOf(
      "Shader \"Two\" { SubShader { Pass { ZTest Always Cull Off } Pass { ZTest Always Cull Off } } }");
  // Both passes only set render state, so each draw they make is counted by the recorder.
  ASSERT_EQ(twoPasses->GetPassCount(), 2);
  GfxDevice& device = GetGfxDevice();
  Matrix4x4f projection;
  // A non-identity projection, so the check below shows the blit restored the caller's matrix.
  projection.SetPerspective(60, 1.5f, 1, 10);
  device.SetProjectionMatrix(projection);
  struct Case {
    int pass;
    int draws;
    bool error;
  };
  // -1 draws both passes and 0 or 1 draws one. 2 and -2 are out of range: they draw nothing and
  // log once.
  for (const Case c : {Case{-1, 2, false}, Case{0, 1, false}, Case{1, 1, false}, Case{2, 0, true},
                       Case{-2, 0, true}}) {
    ConsoleCapture console;
    GLCallRecorder recorder;
    ImageFilters::BlitMaterial(nullptr, nullptr, twoPasses, c.pass);
    EXPECT_EQ(recorder.Count("DrawArrays") + recorder.Count("DrawElements"), c.draws) << c.pass;
    EXPECT_EQ(console.Count("Invalid pass number for Graphics.Blit"), c.error ? 1 : 0) << c.pass;
    // The caller's matrices are back, whatever was drawn.
    for (int i = 0; i < 16; ++i) ASSERT_EQ(device.GetProjectionMatrix()[i], projection[i]) << c.pass;
  }
}

TEST_F(ImageFiltersTest, BlitsSampleUpsideDownSourcesFlippedAndMultiTapOffsetsInSourceTexels) {
  Material* tap = rig.MaterialOf(kTapShader);
  const int blurOffsets = GetPropertyNameID("_BlurOffsets");
  struct Case {
    const char* name;
    bool flipped;
    bool multiTap;
    Vector2f offset;
    bool nullSource;
  };
  // In the flipped multi-tap case the offset (-5, 3) checks that the horizontal part is kept as
  // given.
  const Case cases[] = {
      {"plain", false, false, Vector2f(0, 0), false},
      {"plain, flipped", true, false, Vector2f(0, 0), false},
      {"multi-tap", false, true, Vector2f(4, 3), false},
      {"multi-tap, flipped: vertical offsets negated", true, true, Vector2f(-5, 3), false},
      // The material keeps the texture it had; no offsets apply without a source.
      {"multi-tap, null source", false, true, Vector2f(4, 3), true},
  };
  for (const Case& c : cases) {
    // Texture coordinates read back exactly as texels, so each expected colour comes from
    // QuadrantAt.
    RenderTexture* source = QuadrantTexture();
    if (c.flipped) TexelSizeAccess::FlipVertically(*source);
    tap->SetTexture(GetPropertyNameID("_MainTex"), source);
    Texture* given = c.nullSource ? nullptr : source;
    if (c.multiTap)
      ImageFilters::BlitMultiTap(given, nullptr, tap, 1, &c.offset);
    else
      ImageFilters::BlitMaterial(given, nullptr, tap, -1);
    const std::vector<unsigned char> pixels = rig.framebuffer->Read();
    // With a null source the offsets apply nowhere, so the sampled texel is unshifted.
    const int ox = c.nullSource ? 0 : int(c.offset.x), oy = c.nullSource ? 0 : int(c.offset.y);
    // The sample points straddle the borders at 32 and 24, so a shift of even one texel changes
    // colour.
    for (int y : {1, 20, 23, 24, 27, 46})
      for (int x : {1, 28, 31, 32, 35, 62}) {
        // Texel centres: v runs from 1 at the bottom to 0 at the top when
        // flipped, and the vertical tap offset turns round with it.
        const std::array<int, 3> expected = c.flipped ? QuadrantAt(x + ox, kHeight - 1 - y - oy) : QuadrantAt(x + ox, y + oy);
        ASSERT_EQ(Rgb(pixels, x, y), expected) << c.name << " at " << x << ", " << y;
      }
    if (c.multiTap) {
      // The first offset goes into red and green of _BlurOffsets. Alpha is 1 when the source is
      // stored upside down and 0 otherwise.
      const ColorRGBA value = tap->GetColor(blurOffsets);
      EXPECT_EQ(value.r, c.offset.x) << c.name;
      EXPECT_EQ(value.g, c.offset.y) << c.name;
      EXPECT_EQ(value.a, c.flipped ? 1.0f : 0.0f) << c.name;
      EXPECT_EQ(tap->GetTexture(GetPropertyNameID("_MainTex")), source) << c.name;
    }
    // The pool hands the same texture out again: upright for the next case.
    if (c.flipped) TexelSizeAccess::FlipVertically(*source);
    GetRenderBufferManager()->ReleaseTempBuffer(source);
  }
}

// A script may give any number of offsets: the units beyond the device's
// are dropped with one message, and the first offset still decides.
TEST_F(ImageFiltersTest, MultiTapOffsetsBeyondTheTextureUnitsAreDroppedWithOneMessage) {
  // Only the first offset is non-zero, so the draw shows its shift alone. There is one message,
  // and no texcoord-unit error, so the extra offsets are dropped before any unit is set.
  Material* tap = rig.MaterialOf(kTapShader);
  RenderTexture* source = QuadrantTexture();
  tap->SetTexture(GetPropertyNameID("_MainTex"), source);
  std::vector<Vector2f> offsets(100000, Vector2f(0, 0));
  offsets[0] = Vector2f(4, 3);
  ConsoleCapture console;
  ImageFilters::BlitMultiTap(source, nullptr, tap, static_cast<int>(offsets.size()), offsets.data());
  EXPECT_EQ(console.Count("only the first 8 are used"), 1) << console.Text();
  EXPECT_EQ(console.Count("Invalid unit for texcoord"), 0);
  const std::vector<unsigned char> pixels = rig.framebuffer->Read();
  // Pixel (28, 20) shifted by (4, 3) reads texel (32, 23), which is in the green quadrant.
  EXPECT_EQ(Rgb(pixels, 28, 20), QuadrantAt(32, 23));
  GetRenderBufferManager()->ReleaseTempBuffer(source);
}

// A zero count with a null array is refused before any draw call, with one message.
TEST_F(ImageFiltersTest, MultiTapWithoutOffsetsIsRefusedAndDrawsNothing) {
  Material* tap = rig.MaterialOf(kTapShader);
  ConsoleCapture console;
  GLCallRecorder recorder;
  ImageFilters::BlitMultiTap(nullptr, nullptr, tap, 0, nullptr);
  EXPECT_EQ(recorder.Count("DrawArrays") + recorder.Count("DrawElements"), 0);
  EXPECT_EQ(console.Count("Graphics.BlitMultiTap: no offsets given"), 1);
}

}  // namespace
