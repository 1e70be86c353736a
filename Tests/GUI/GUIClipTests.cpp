// The GUI clip stack: cutting pushed rectangles at their parent, the mouse
// in local coordinates under offsets and the GUI matrix, the messages of
// unbalanced use, and the repaint projection and clip texture matrix on a
// headless 480 x 320 frame.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include "External/pixwright/Library/FastPropertyName.h"
#include "External/pixwright/Library/properties.h"
#include "External/pixwright/Library/texenv.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "Runtime/Camera/RenderLayers/DrawGUITexture.h"
#include "Runtime/GUI/GUIClip.h"
#include "Runtime/GUI/GUIClipRect.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Math/Vector4.h"
#include "Tests/GLSupport/CameraFrameRig.h"
#include "Tests/GUI/GUITestClasses.h"
#include "Tests/Support/ConsoleCapture.h"

namespace {

GUIInputEvent MouseEvent(int type, float x, float y, float dx = 0, float dy = 0) {
  GUIInputEvent e;
  e.type = type;
  e.mousePositionX = x;
  e.mousePositionY = y;
  e.deltaX = dx;
  e.deltaY = dy;
  return e;
}

// One EXPECT per field, so a failure names the field that differs.
void ExpectRect(const Rectf& r, float x, float y, float w, float h) {
  EXPECT_FLOAT_EQ(r.x, x);
  EXPECT_FLOAT_EQ(r.y, y);
  EXPECT_FLOAT_EQ(r.width, w);
  EXPECT_FLOAT_EQ(r.height, h);
}

// A pure scale matrix. A 0 z scale makes it singular, and SetMatrix refuses singular matrices.
Matrix4x4f Scale(float x, float y, float z) {
  Matrix4x4f m;
  m.SetScale(Vector3f(x, y, z));
  return m;
}

const int kMouseMove = GUIInputEvent::kMouseMove;

TEST(GUIClipTest, PushesAreCutAtTheirParent) {
  GUIClipState clip;
  GUIInputEvent e = MouseEvent(kMouseMove, 25, 15);
  clip.Begin(e, kMouseMove);
  // Begin pushes a root entry at (-10000, -10000) of size 40000, so ordinary rectangles are never
  // cut by it. The mouse position stays where it was.
  ExpectRect(clip.GetStack().back().physicalRect, -10000, -10000, 40000, 40000);
  EXPECT_FLOAT_EQ(e.mousePositionX, 25);

  // Inside the root nothing is cut.
  clip.Push(e, kMouseMove, Rectf(-20, 10, 100, 50), Vector2f(), Vector2f(), false);
  ExpectRect(clip.GetStack().back().physicalRect, -20, 10, 100, 50);
  EXPECT_FLOAT_EQ(clip.GetStack().back().scrollOffset.x, 0);
  // The mouse becomes local to the pushed rect: 25 - (-20) = 45 and 15 - 10 = 5.
  EXPECT_FLOAT_EQ(e.mousePositionX, 45);
  EXPECT_FLOAT_EQ(e.mousePositionY, 5);
  clip.Pop(e, kMouseMove);

  // Inside (0, 0, 60, 60) the left 20 are cut off; local x 20 is the left edge.
  clip.Push(e, kMouseMove, Rectf(0, 0, 60, 60), Vector2f(), Vector2f(), false);
  clip.Push(e, kMouseMove, Rectf(-20, 10, 100, 50), Vector2f(), Vector2f(), false);
  const GUIClipEntry& cut = clip.GetStack().back();
  // The parent (0, 0, 60, 60) cuts the child (-20, 10, 100, 50) to x 0..60 and y 10..60. The 20
  // cut off on the left becomes a scroll offset of -20.
  ExpectRect(cut.physicalRect, 0, 10, 60, 50);
  EXPECT_FLOAT_EQ(cut.scrollOffset.x, -20);
  // Unclip goes back through the offsets: physical x 0 + scroll -20 + local 20 = 0. For the rect,
  // the y is 10 + 0 = 10.
  EXPECT_FLOAT_EQ(clip.Unclip(Vector2f(20, 0)).x, 0);
  ExpectRect(clip.Unclip(Rectf(20, 0, 5, 6)), 0, 10, 5, 6);
  // The scroll offset makes up for the cut: 25 - 0 + 20 = 45.
  EXPECT_FLOAT_EQ(e.mousePositionX, 45);  // the same local space as before the cut
  EXPECT_FLOAT_EQ(e.mousePositionY, 5);
  EXPECT_TRUE(clip.GetEnabled());
  // The visible rect is in local coordinates: the part that survives starts at local x 20 and is
  // 60 by 50.
  ExpectRect(clip.GetVisibleRect(), 20, 0, 60, 50);

  // Entirely outside: no area, and the mouse is never inside, not even on
  // the entry's own corner.
  GUIInputEvent corner = MouseEvent(kMouseMove, 60, 10);
  clip.Begin(corner, kMouseMove);
  clip.Push(corner, kMouseMove, Rectf(0, 0, 60, 60), Vector2f(), Vector2f(), false);
  // (60, 10, 30, 30) starts exactly at the parent's right edge, x 60, so its width is cut to 0.
  // Its y range 10..40 lies inside the parent, so the height stays 30.
  clip.Push(corner, kMouseMove, Rectf(60, 10, 30, 30), Vector2f(), Vector2f(), false);
  EXPECT_FLOAT_EQ(clip.GetStack().back().physicalRect.width, 0);
  EXPECT_FLOAT_EQ(clip.GetStack().back().physicalRect.height, 30);
  EXPECT_FALSE(clip.GetEnabled());
  // Pushed inside the zero-width entry, this rect also lies above it, so its height drops to 0 as
  // well.
  clip.Push(corner, kMouseMove, Rectf(-50, -50, 10, 10), Vector2f(), Vector2f(), false);
  EXPECT_FLOAT_EQ(clip.GetStack().back().physicalRect.height, 0);
  EXPECT_FALSE(clip.GetEnabled());
}

TEST(GUIClipTest, ScrollAndRenderOffsets) {
  GUIClipState clip;
  GUIInputEvent e = MouseEvent(kMouseMove, 110, 60);
  clip.Begin(e, kMouseMove);
  clip.Push(e, kMouseMove, Rectf(100, 50, 40, 40), Vector2f(-30, -5), Vector2f(), false);
  EXPECT_FLOAT_EQ(e.mousePositionX, 40);  // 110 - 100 + 30
  EXPECT_FLOAT_EQ(e.mousePositionY, 15);
  EXPECT_FLOAT_EQ(clip.GetStack().back().renderOffset.x, 0);  // inherited
  // The final true makes this entry take its render offset from its absolute position: 100 - 30 +
  // 10 = 80 in x and 50 - 5 + 10 = 55 in y, plus the (3, 4) passed in.
  clip.Push(e, kMouseMove, Rectf(10, 10, 10, 10), Vector2f(), Vector2f(3, 4), true);
  const GUIClipEntry& top = clip.GetStack().back();
  EXPECT_FLOAT_EQ(top.renderOffset.x, 80 + 3);  // x 80 plus scroll 0 plus 3
  EXPECT_FLOAT_EQ(top.renderOffset.y, 55 + 4);
}

TEST(GUIClipTest, MatrixAndDeltas) {
  GUIClipState clip;
  GUIInputEvent e = MouseEvent(kMouseMove, 200, 100, 20, 10);
  clip.Begin(e, kMouseMove);
  // The mouse is mapped through the inverse matrix: 200 / 2 = 100 and 100 / 2 = 50.
  clip.SetMatrix(e, kMouseMove, Scale(2, 2, 1));
  EXPECT_FLOAT_EQ(e.mousePositionX, 100);
  EXPECT_FLOAT_EQ(e.mousePositionY, 50);
  EXPECT_FLOAT_EQ(e.deltaX, 10);  // into the scaled space as well
  EXPECT_FLOAT_EQ(e.deltaY, 5);
  // Unclip maps back out through the matrix: 100 * 2 = 200. The absolute position is the mouse
  // before any transform.
  EXPECT_FLOAT_EQ(clip.Unclip(Vector2f(100, 50)).x, 200);
  EXPECT_FLOAT_EQ(clip.GetAbsoluteMousePosition().x, 200);

  // A matrix without an inverse is refused; the previous one stays.
  {
    ConsoleCapture console;
    // A zero z scale gives a determinant of 0, so the matrix has no inverse. Exactly one warning
    // is printed for the refused matrix.
    clip.SetMatrix(e, kMouseMove, Scale(3, 3, 0));
    EXPECT_EQ(console.Count("Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. "
                            "Did you scale by 0 on Z-axis?"),
              1);
  }
  EXPECT_FLOAT_EQ(clip.GetMatrix().Get(0, 0), 2);
  // The 2x scale is still in effect: 200 clips to 100.
  EXPECT_FLOAT_EQ(clip.Clip(Vector2f(200, 100)).x, 100);

  // A scroll-wheel delta is a scroll amount: a push leaves it alone.
  GUIInputEvent wheel = MouseEvent(GUIInputEvent::kScrollWheel, 50, 50, 0, 3);
  // The position is still made local (50 - 10 = 40), but the wheel delta keeps its value.
  clip.Begin(wheel, GUIInputEvent::kScrollWheel);
  clip.Push(wheel, GUIInputEvent::kScrollWheel, Rectf(10, 10, 100, 100), Vector2f(), Vector2f(), false);
  EXPECT_FLOAT_EQ(wheel.deltaY, 3);
  EXPECT_FLOAT_EQ(wheel.mousePositionX, 40);
}

TEST(GUIClipTest, UnbalancedUseIsReported) {
  const char* pushingMore =
      "GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced (type:";
  const char* poppingMore =
      "GUI Error: You are popping more GUIClips than you are pushing. Make sure they are balanced (type:";
  // The balanced case removes the root silently; "pushing more" names the type.
  struct Case {
    int pushes, type;
    bool reported;
    // In every row, left equals pushes: End removes one entry, so the root only goes when nothing
    // else was pushed.
    size_t left;
  } cases[] = {
      {0, GUIInputEvent::kRepaint, false, 0},   {1, GUIInputEvent::kRepaint, true, 1},
      {2, GUIInputEvent::kMouseDown, true, 2},  {1, GUIInputEvent::kUsed, false, 1},
      {1, GUIInputEvent::kIgnore, false, 1},
  };
  for (const Case& c : cases) {
    // The trace key packs both fields: 2 pushes of type t show as 200 + t.
    SCOPED_TRACE(c.pushes * 100 + c.type);
    GUIClipState clip;
    GUIInputEvent e = MouseEvent(c.type, 0, 0);
    clip.Begin(e, c.type);
    for (int i = 0; i < c.pushes; ++i) clip.Push(e, c.type, Rectf(0, 0, 10, 10), Vector2f(), Vector2f(), false);
    ConsoleCapture console;
    clip.End(c.type);
    // The message ends with the numeric type and a closing parenthesis. The kUsed and kIgnore rows
    // print nothing.
    EXPECT_EQ(console.Count(std::string(pushingMore) + std::to_string(c.type) + ")"), c.reported ? 1 : 0);
    // The "pushing more" line is the only GUI Error printed.
    EXPECT_EQ(console.Count("GUI Error"), c.reported ? 1 : 0);
    EXPECT_EQ(clip.GetStack().size(), c.left);
  }

  GUIClipState clip;
  GUIInputEvent e = MouseEvent(GUIInputEvent::kRepaint, 0, 0);
  ConsoleCapture console;
  // A Push before any Begin is refused with a message and adds nothing.
  clip.Push(e, 7, Rectf(0, 0, 1, 1), Vector2f(), Vector2f(), false);
  EXPECT_EQ(console.Count("GUIClip pushing empty stack not allowed."), 1);
  EXPECT_TRUE(clip.GetStack().empty());
  // With an empty stack, Clip gives 0 instead of a transformed point.
  EXPECT_FLOAT_EQ(clip.Clip(Vector2f(5, 5)).x, 0);
  clip.End(7);  // an emptied stack: popping more, nothing removed
  EXPECT_EQ(console.Count(std::string(poppingMore) + "7)"), 1);
  clip.Begin(e, 7);
  // Popping the lone root is refused, and the root stays.
  clip.Pop(e, 7);
  EXPECT_EQ(console.Count("Invalid GUIClip stack popping"), 1);
  EXPECT_EQ(clip.GetStack().size(), 1u);
  clip.Push(e, 7, Rectf(0, 0, 1, 1), Vector2f(), Vector2f(), false);
  // EndThroughException empties the whole stack, root and extra push alike, without the
  // unbalanced-use message.
  clip.EndThroughException();
  EXPECT_TRUE(clip.GetStack().empty());
  EXPECT_EQ(console.Count("GUI Error: You are pushing"), 0);
}

TEST(GUIClipTest, ClipTextureMatrix) {
  // x 10..110 and y 20..70 map to 0.0625..0.9375, that is 1/16..15/16: the inner texels of the
  // 16-wide clip texture, leaving one border texel on each side. z maps to 1.
  const Matrix4x4f m = CalculateGUIClipTextureMatrix(Rectf(10, 20, 100, 50));
  const Vector3f low = m.MultiplyPoint3(Vector3f(10, 20, 5));
  const Vector3f high = m.MultiplyPoint3(Vector3f(110, 70, 5));
  EXPECT_FLOAT_EQ(low.x, 0.0625f);
  EXPECT_FLOAT_EQ(low.y, 0.0625f);
  EXPECT_FLOAT_EQ(low.z, 1);
  EXPECT_FLOAT_EQ(high.x, 0.9375f);
  EXPECT_FLOAT_EQ(high.y, 0.9375f);
  // Without area: finite, and every point on the blank ring's corner texel.
  for (const Rectf& empty : {Rectf(10, 20, 0, 50), Rectf(10, 20, 100, 0), Rectf(0, 0, -5, -5)}) {
    const Matrix4x4f z = CalculateGUIClipTextureMatrix(empty);
    for (int i = 0; i < 16; ++i) EXPECT_TRUE(std::isfinite(z[i]));
    for (const Vector3f& p : {Vector3f(10, 20, 0), Vector3f(60, 45, 0), Vector3f(-1e6f, 1e6f, 0)}) {
      const Vector3f t = z.MultiplyPoint3(p);
      EXPECT_LT(t.x, 1.0f / 16);
      EXPECT_LT(t.y, 1.0f / 16);
      EXPECT_GE(t.x, 0);
    }
  }
}

// Each test gets a fresh 480 x 320 frame from the rig and a screen manager of the same size.
// TearDown frees the clip texture, then the screen manager, then the rig, which is the reverse of
// setup.
class GUIClipFrameTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 480, kHeight = 320;
  void SetUp() override {
    EnsureGUITestClassesRegistered();
    // If the rig fails to set up, the rest of SetUp and the test body are skipped.
    ASSERT_NO_FATAL_FAILURE(rig.SetUp(kWidth, kHeight));
    CreateScreenManager();
    GetScreenManager().SetSize(kWidth, kHeight);
  }
  void TearDown() override {
    CleanupGUIClipTexture();
    ReleaseScreenManager();
    rig.TearDown();
  }
  // The pixel (from the top left) the device's projection puts a point on.
  static Vector2f PixelOf(const Vector2f& local) {
    const Matrix4x4f& p = GetGfxDevice().GetProjectionMatrix();
    const Vector3f ndc = p.MultiplyPoint3(Vector3f(local.x, local.y, 0));
    // NDC x -1..1 spans pixels 0..480. y is flipped so that pixel row 0 is the top: NDC y 1 gives
    // 0 and -1 gives 320.
    return Vector2f((ndc.x + 1) * 0.5f * kWidth, (1 - ndc.y) * 0.5f * kHeight);
  }
  CameraFrameRig rig;
};

TEST_F(GUIClipFrameTest, RepaintLandsLocalPointsOnTheirPixels) {
  GUIClipState clip;
  const int repaint = GUIInputEvent::kRepaint;
  GUIInputEvent e = MouseEvent(repaint, 0, 0);
  clip.Begin(e, repaint);
  // Right after Begin, local (0, 0) is the top-left pixel and (480, 320) the bottom-right corner.
  EXPECT_NEAR(PixelOf(Vector2f(0, 0)).x, 0, 1e-3);
  EXPECT_NEAR(PixelOf(Vector2f(480, 320)).y, 320, 1e-3);

  clip.Push(e, repaint, Rectf(100.3f, 50, 200, 100), Vector2f(-30, -5), Vector2f(), false);
  // Pixel = round(physical x) + scroll + local.
  const Vector2f at = PixelOf(Vector2f(40, 10));
  // 100.3 rounds to 100, so local (40, 10) lands on 100 - 30 + 40 = 110 and 50 - 5 + 10 = 55.
  EXPECT_NEAR(at.x, 100 - 30 + 40, 1e-3);
  EXPECT_NEAR(at.y, 50 - 5 + 10, 1e-3);
  int viewport[4];
  GetGfxDevice().GetViewport(viewport);
  // The clip does not shrink the viewport; it stays 480 x 320.
  EXPECT_EQ(viewport[2], kWidth);
  EXPECT_EQ(viewport[3], kHeight);
  // The clip rect is in the entry's local space: minus the scroll gives (30, 5), and the size is
  // the pushed 200 x 100.
  ExpectRect(GetGUIClipRect(), 30, 5, 200, 100);
  // The device's built-in clip texture matrix is the one computed for that same local rect.
  const Matrix4x4f& deviceClip = GetGfxDevice().GetBuiltinParamValues().GetMatrixParam(kShaderMatGUIClipTextureMatrix);
  EXPECT_TRUE(CompareApproximately(deviceClip, CalculateGUIClipTextureMatrix(Rectf(30, 5, 200, 100)), 1e-6f));

  // Under the GUI matrix the same local point is scaled about the screen's origin.
  clip.SetMatrix(e, repaint, Scale(2, 2, 1));
  const Vector2f scaled = PixelOf(Vector2f(40, 10));
  // Each coordinate of (110, 55) doubles, giving 220 and 110.
  EXPECT_NEAR(scaled.x, 2 * (100 - 30 + 40), 1e-2);
  EXPECT_NEAR(scaled.y, 2 * (50 - 5 + 10), 1e-2);

  // An entry without area still gets finite device state.
  clip.Push(e, repaint, Rectf(5000, 5000, 10, 10), Vector2f(), Vector2f(), false);
  EXPECT_FLOAT_EQ(clip.GetStack().back().physicalRect.width, 0);
  const Matrix4x4f& projection = GetGfxDevice().GetProjectionMatrix();
  const Matrix4x4f& emptyClip = GetGfxDevice().GetBuiltinParamValues().GetMatrixParam(kShaderMatGUIClipTextureMatrix);
  for (int i = 0; i < 16; ++i) {
    EXPECT_TRUE(std::isfinite(projection[i]));
    EXPECT_TRUE(std::isfinite(emptyClip[i]));
  }
  // Empties the stack despite the two pushes still on it, so no unbalanced-use message is printed.
  clip.EndThroughException();
}

TEST_F(GUIClipFrameTest, ClipTextureIsPublishedOnce) {
  InitializeGUIClipTexture();
  Texture2D* texture = GetGUIClipTexture();
  ASSERT_NE(texture, nullptr);
  // A second initialization makes no new texture; the same pointer comes back.
  InitializeGUIClipTexture();
  EXPECT_EQ(GetGUIClipTexture(), texture);
  EXPECT_EQ(texture->GetTextureFormat(), kTexFormatAlpha8);
  EXPECT_EQ(texture->GetDataWidth(), 16);
  const uint8_t* texels = texture->GetRawImageData();
  struct {
    int x, y, value;
  } cases[] = {{0, 0, 0}, {15, 7, 0}, {7, 15, 0}, {0, 8, 0}, {1, 1, 255}, {14, 14, 255}, {8, 3, 255}};
  // The border texels (row and column 0 and 15) are 0 and the inner ones are 255. A clip matrix
  // that maps the rect into 1/16..15/16 therefore samples 255 inside and 0 outside.
  for (const auto& c : cases) EXPECT_EQ(texels[c.y * 16 + c.x], c.value) << c.x << "," << c.y;
  EXPECT_EQ(texture->GetSettings().m_FilterMode, 0);
  EXPECT_EQ(texture->GetSettings().m_WrapMode, 1);
  // The texture is published as the global property _GUIClipTexture, and its texture environment
  // takes its matrix from _GUIClipTextureMatrix.
  const Pixwright::TexEnv* env = Pixwright::GetGlobalProperties().GetTexEnv(GetPropertyNameID("_GUIClipTexture"));
  ASSERT_NE(env, nullptr);
  EXPECT_EQ(env->texGenMode, 3);
  EXPECT_EQ(env->matrixProperty, GetPropertyNameID("_GUIClipTextureMatrix"));
}

// A white texture drawn white far beyond a group's edges through the clip
// material lights the group's pixels only.
TEST_F(GUIClipFrameTest, DrawingStopsAtTheGroupEdge) {
  // Reads the clip shader from the source tree. An empty result means the file could not be read,
  // and the ASSERT ends the test.
  std::ifstream in(std::string(KORVO_SOURCE_DIR) + "/Tools/BundleBuilder/resources/Internal-GUITextureClip.shader");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(text.empty());
  Material* material = rig.MaterialOf(text);
  // A 4 x 4 all-white RGBA32 texture, handed to the rig's object list.
  Texture2D* white = static_cast<Texture2D*>(Object::CreateInstance(ClassID(Texture2D)));
  white->Reset();
  ASSERT_TRUE(white->InitTexture(4, 4, kTexFormatRGBA32));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) white->SetPixel(0, x, y, ColorRGBA(1, 1, 1, 1));
  white->Apply(false, false);
  rig.objects.push_back(white);
  GetGfxDevice().SetViewport(0, 0, kWidth, kHeight);
  // Clears to opaque black, so only pixels the clipped draw reaches come out lit.
  GetGfxDevice().Clear(1, ColorRGBA(0, 0, 0, 1), 1, 0);
  // The clip material samples the clip texture, so the texture must exist before the draw.
  InitializeGUIClipTexture();

  GUIClipState clip;
  const int repaint = GUIInputEvent::kRepaint;
  GUIInputEvent e = MouseEvent(repaint, 0, 0);
  clip.Begin(e, repaint);
  clip.Push(e, repaint, Rectf(100, 50, 60, 40), Vector2f(), Vector2f(), false);
  // The quad spans -50..250 on both axes, far beyond the 60 x 40 group at (100, 50).
  DrawGUITextureSimple(Rectf(-50, -50, 300, 300), white, ColorRGBA32(255, 255, 255, 255),
                       material);
  clip.End(repaint);
  const std::vector<unsigned char> pixels = rig.framebuffer->Read();
  auto lit = [&](int x, int yFromTop) {
    // Read returns the bottom row first, so row y from the top is kHeight - 1 - y. A red value
    // above 200 counts as lit.
    return TestFramebuffer::Pixel(pixels, kWidth, x, kHeight - 1 - yFromTop)[0] > 200;
  };
  struct {
    int x, y;
    bool lit;
  } cases[] = {{100, 50, true},  {159, 89, true},  {130, 70, true},  {99, 70, false},
               {160, 70, false}, {130, 49, false}, {130, 90, false}, {60, 20, false}};
  for (const auto& c : cases) EXPECT_EQ(lit(c.x, c.y), c.lit) << c.x << "," << c.y;
  int count = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) count += lit(x, y);
  // Exactly 60 x 40 = 2400 pixels are lit in the whole frame, so nothing leaks past any edge.
  EXPECT_EQ(count, 60 * 40);
}

}  // namespace
