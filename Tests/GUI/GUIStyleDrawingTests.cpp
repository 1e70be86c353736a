// Drawing and measuring with a style, on a fixture font whose glyphs are
// 10 pixels wide with 16-pixel lines: the two snapping rules, content
// placement per image position and alignment, clipping at equal size and
// one pixel wider, cursor and selection rectangles, the measurements, and
// the font fallbacks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/TextMeshGenerator2.h"
#include "Runtime/GUI/GUIClipRect.h"
#include "Runtime/GUI/GUIStyle.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Tests/GUI/GUITestClasses.h"
#include "Tests/Support/ConsoleCapture.h"

namespace {

// Checks a style's layout and measuring against a fixture font in which every printable ASCII
// glyph advances 10 pixels and lines are 16 pixels apart, so each expected rectangle can be worked
// out by hand. The fixture builds that font, gives it to the style and opens a wide GUI clip. Each
// test then sets style fields and compares the rectangles or sizes the style returns, using
// ExpectRect, which checks all four fields with float tolerance. TearDown flushes cached text
// meshes and clears the default font before it destroys the created objects.
void ExpectRect(const Rectf& r, float x, float y, float w, float h) {
  EXPECT_FLOAT_EQ(r.x, x);
  EXPECT_FLOAT_EQ(r.y, y);
  EXPECT_FLOAT_EQ(r.width, w);
  EXPECT_FLOAT_EQ(r.height, h);
}

class GUIStyleDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGUITestClassesRegistered();
    font = static_cast<Font*>(Object::CreateInstance(ClassID(Font)));
    font->Reset();
    font->m_GridFont = false;
    font->m_LineSpacing = 16;
    // This adds glyphs for codes 32 through 126, each 10 wide with a vertex rect of height -12.
    // With m_LineSpacing 16 that gives the 10 x 16 cell the expectations use, so "ab" measures 20
    // x 16.
    for (uint32_t c = 32; c < 127; ++c) {
      CharacterInfo info;
      info.index = c;
      info.vert = Rectf{0, 0, 10, -12};
      info.uv = Rectf{0, 0, 0.1f, 0.1f};
      info.width = 10;
      font->m_CharacterRects.push_back(info);
    }
    font->PostLoad(4);
    objects.push_back(font);
    style.m_Font = font->GetInstanceID();
    // The clip is far larger than any rectangle the tests use, so clipping only shows up where a
    // test narrows it itself.
    SetGUIClipRect(Rectf(-1000, -1000, 4000, 4000));
  }
  void TearDown() override {
    TextMeshGenerator2::Flush();
    SetGUIDefaultFont(nullptr);
    // Objects are destroyed newest first. FontFallbacks destroys the fixture font itself and
    // erases it from this list, so it is not destroyed twice.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) DestroySingleObject(*it);
  }
  Texture2D* Image(int width, int height) {
    Texture2D* texture = static_cast<Texture2D*>(Object::CreateInstance(ClassID(Texture2D)));
    texture->Reset();
    EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA32));
    objects.push_back(texture);
    return texture;
  }
  // Each char is widened into the shared units buffer, and the returned WideText points into that
  // buffer. A later Text call reassigns the buffer, so an earlier WideText must not be used after
  // it.
  WideText Text(const char* text) {
    units.assign(text, text + std::char_traits<char>::length(text));
    return WideText(units.data(), static_cast<int>(units.size()));
  }
  Font* font = nullptr;
  GUIStyle style;
  std::vector<uint16_t> units;
  std::vector<Object*> objects;
};

// SnapRectEdges rounds the two edges on their own: x 0.4 becomes 0 and the right edge 10.6 becomes
// 11, giving width 11. SnapRectValues rounds each field: 10.2 becomes 10. A fixed width replaces
// only the width in GetDrawRect.
TEST_F(GUIStyleDrawingTest, SnappingByEdgesAndByValues) {
  ExpectRect(SnapRectEdges(Rectf(0.4f, 0.4f, 10.2f, 10.2f)), 0, 0, 11, 11);
  ExpectRect(SnapRectValues(Rectf(0.4f, 0.4f, 10.2f, 10.2f)), 0, 0, 10, 10);
  style.m_FixedWidth = 30;
  ExpectRect(style.GetDrawRect(Rectf(1, 2, 3, 4)), 1, 2, 30, 4);
}

TEST_F(GUIStyleDrawingTest, ContentPlacement) {
  style.m_Padding = RectInsets{2, 2, 2, 2};
  Texture2D* small = Image(20, 10);
  Texture2D* large = Image(200, 100);
  // r (0, 0, 100, 50), content (2, 2, 96, 46); "ab" is 20 x 16.
  struct Case {
    int imagePosition, alignment;
    Texture2D* image;
    Rectf text, image_;
  } cases[] = {
      {GUIStyle::kTextOnly, 0, small, Rectf(2, 2, 20, 16), Rectf(2, 2, 0, 0)},  // the image is left out
      {GUIStyle::kTextOnly, 4, nullptr, Rectf(40, 17, 20, 16), Rectf(40, 17, 0, 0)},
      {GUIStyle::kTextOnly, 8, nullptr, Rectf(78, 32, 20, 16), Rectf(78, 32, 0, 0)},
      {GUIStyle::kImageLeft, 0, small, Rectf(23, 2, 20, 16), Rectf(2, 5, 20, 10)},
      {GUIStyle::kImageLeft, 0, nullptr, Rectf(2, 2, 20, 16), Rectf(2, 10, 0, 0)},
      {GUIStyle::kImageAbove, 0, small, Rectf(2, 12, 20, 16), Rectf(2, 2, 20, 10)},
      {GUIStyle::kImageOnly, 4, small, Rectf(40, 20, 0, 0), Rectf(40, 20, 20, 10)},
      // Too large: scaled down with its aspect kept, never enlarged.
      {GUIStyle::kImageLeft, 0, large, Rectf(79, 13, 20, 16), Rectf(2, 2, 76, 38)},
      {GUIStyle::kImageOnly, 0, large, Rectf(2, 2, 0, 0), Rectf(2, 2, 92, 46)},
  };
  // Worked case: alignment 4 centres "ab" in the content rect at x 2 + (96 - 20) / 2 = 40 and y 2
  // + (46 - 16) / 2 = 17. For the large image beside the text, the image gets 96 - 20 = 76 pixels
  // of width, and keeping its 2:1 aspect gives a height of 38.
  for (const Case& c : cases) {
    // A failing case is labelled imagePosition * 10 + alignment. Every alignment here is below 10,
    // so the last digit is the alignment.
    SCOPED_TRACE(c.imagePosition * 10 + c.alignment);
    style.m_ImagePosition = c.imagePosition;
    style.m_Alignment = c.alignment;
    const GUIStyle::ContentPlacement placed = style.PlaceContent(Rectf(0, 0, 100, 50), Text("ab"), c.image);
    ExpectRect(placed.textRect, c.text.x, c.text.y, c.text.width, c.text.height);
    ExpectRect(placed.imageRect, c.image_.x, c.image_.y, c.image_.width, c.image_.height);
  }
}

// "abc" is exactly 30 wide, so a 30-pixel rect holds it and a 29-pixel rect clips. The clip rect
// (0, 0, 29, 16) shifts by the content offset in x and the clip offset in y, giving (1, 2, 29,
// 16).
TEST_F(GUIStyleDrawingTest, ClippingAtEqualSizeAndOnePixelWider) {
  style.m_TextClipping = GUIStyle::kClip;
  style.m_ContentOffset = Vector2f(1, 0);
  style.m_ClipOffset = Vector2f(0, 2);
  EXPECT_FALSE(style.PlaceContent(Rectf(0, 0, 30, 16), Text("abc"), nullptr).clips);
  GUIStyle::ContentPlacement wider = style.PlaceContent(Rectf(0, 0, 29, 16), Text("abc"), nullptr);
  EXPECT_TRUE(wider.clips);
  ExpectRect(wider.clipRect, 1, 2, 29, 16);
  // Intersected with (5, 0, 10, 10), x runs from 5 to 15 and y from 2 to 10, which gives (5, 2,
  // 10, 8).
  SetGUIClipRect(Rectf(5, 0, 10, 10));  // intersected with the current clip
  wider = style.PlaceContent(Rectf(0, 0, 29, 16), Text("abc"), nullptr);
  ExpectRect(wider.clipRect, 5, 2, 10, 8);
  // When the current clip is disjoint from the box, the result is an empty rect at the current
  // clip's origin.
  SetGUIClipRect(Rectf(100, 100, 10, 10));
  ExpectRect(style.PlaceContent(Rectf(0, 0, 29, 16), Text("abc"), nullptr).clipRect, 100, 100, 0, 0);
  style.m_TextClipping = GUIStyle::kOverflow;
  EXPECT_FALSE(style.PlaceContent(Rectf(0, 0, 29, 16), Text("abc"), nullptr).clips);
}

// In "aaa\nbbb\nccc", indices 0-2, 4-6 and 8-10 are the letters. The selection is given end first
// (9, 1) and still yields the same three pieces.
TEST_F(GUIStyleDrawingTest, CursorAndSelectionRectangles) {
  const Rectf r(0, 0, 100, 60);
  const Rectf c = GUIStyle::ContentRect(r, style.m_Padding);
  const WideText text = Text("aaa\nbbb\nccc");
  // Three lines: the rest of the first, the block between, the start of the last.
  std::vector<Rectf> rects = style.GetSelectionRects(r, c, text, nullptr, 9, 1);
  ASSERT_EQ(rects.size(), 3u);
  ExpectRect(rects[0], 10, 0, 90, 16);
  ExpectRect(rects[1], 0, 16, 100, 16);
  // The last piece ends at index 9, x 10, plus a one-pixel cursor width, giving 11. The first
  // piece runs to the right edge with no extra pixel.
  ExpectRect(rects[2], 0, 32, 11, 16);
  // Ending at the start of a line: two.
  rects = style.GetSelectionRects(r, c, text, nullptr, 1, 8);
  ASSERT_EQ(rects.size(), 2u);
  ExpectRect(rects[1], 0, 16, 100, 16);
  // On one line.
  rects = style.GetSelectionRects(r, c, text, nullptr, 1, 3);
  ASSERT_EQ(rects.size(), 1u);
  // Indices 1 to 3 span x 10 to 30, and the end adds one pixel, giving width 21.
  ExpectRect(rects[0], 10, 0, 21, 16);
  // A cursor at the end of a line flush with the right edge moves 1 left.
  const Rectf flush(0, 0, 30, 16);
  rects = style.GetSelectionRects(flush, flush, Text("abc"), nullptr, 3, 3);
  ASSERT_EQ(rects.size(), 1u);
  ExpectRect(rects[0], 29, 0, 1, 16);
  rects = style.GetSelectionRects(flush, flush, Text("abc"), nullptr, 2, 2);
  ExpectRect(rects[0], 20, 0, 1, 16);
  // The composition underline: one piece per line.
  const std::vector<Rectf> under = style.GetCompositionUnderline(r, c, Text("aaa\nbbb\nccc"), nullptr, 1, 9);
  ASSERT_EQ(under.size(), 3u);
  EXPECT_FLOAT_EQ(under[0].x, 10);
  // Unlike the selection, the first underline piece gets the extra pixel: 90 + 1.
  EXPECT_FLOAT_EQ(under[0].width, 91);
  EXPECT_FLOAT_EQ(under[2].width, 11);
  EXPECT_FLOAT_EQ(under[0].height, 1);
}

// The first two insets sum to 7 and the last two to 11, which matches the horizontal and vertical
// padding the expectations add.
TEST_F(GUIStyleDrawingTest, Measurements) {
  style.m_Padding = RectInsets{3, 4, 5, 6};
  style.m_WordWrap = true;
  float minWidth = 0, maxWidth = 0;
  style.CalcMinMaxWidth(Text("aaaaaaaaaaaaaaaaaaaa"), nullptr, minWidth, maxWidth);  // 200 pixels
  EXPECT_FLOAT_EQ(minWidth, 32 + 7);
  EXPECT_FLOAT_EQ(maxWidth, 200 + 7);
  style.m_WordWrap = false;
  const Vector2f empty = style.CalcSize(WideText(), nullptr);
  EXPECT_FLOAT_EQ(empty.x, 7);
  // Empty text still takes one 16-pixel line.
  EXPECT_FLOAT_EQ(empty.y, 16 + 11);
  const Vector2f sized = style.CalcSize(Text("abc"), Image(8, 40));
  EXPECT_FLOAT_EQ(sized.x, 7 + 8 + 30);  // image left of the text
  // The 40-pixel image is taller than the 16-pixel line, so it sets the height.
  EXPECT_FLOAT_EQ(sized.y, 11 + 40);
  style.m_WordWrap = true;
  // Content width 57 - 7 = 50 holds one 40-pixel word but not the 90-pixel "aaaa aaaa", so the
  // text wraps to two lines of 16.
  EXPECT_FLOAT_EQ(style.CalcHeight(Text("aaaa aaaa"), nullptr, 50 + 7), 11 + 32);  // wraps to two lines
  style.m_FixedHeight = 9;
  EXPECT_FLOAT_EQ(style.CalcHeight(Text("aaaa aaaa"), nullptr, 57), 9);
  // The line height stays the font's spacing even with a fixed height set.
  EXPECT_FLOAT_EQ(style.GetLineHeight(), 16);
  style.m_FixedWidth = 12;
  EXPECT_FLOAT_EQ(style.CalcSize(Text("abc"), nullptr).x, 12);
  EXPECT_FLOAT_EQ(style.CalcSize(Text("abc"), nullptr).y, 9);
  const Vector2f cursor = style.GetCursorPixelPosition(Rectf(0, 0, 100, 50), Text("abc"), nullptr, 2);
  EXPECT_FLOAT_EQ(cursor.x, 3 + 20);
  // x 24 lies one pixel past the boundary at 3 + 20, which maps back to index 2.
  EXPECT_EQ(style.GetCursorStringIndex(Rectf(0, 0, 100, 50), Text("abc"), nullptr, Vector2f(3 + 21, 6)), 2);
}

TEST_F(GUIStyleDrawingTest, FontFallbacks) {
  EXPECT_EQ(style.GetFont(), font);
  Font* chosen = static_cast<Font*>(Object::CreateInstance(ClassID(Font)));
  chosen->Reset();
  objects.push_back(chosen);
  SetGUIDefaultFont(chosen);
  DestroySingleObject(font);  // the style's own font is gone: the default
  // The fixture font was the first object pushed in SetUp.
  objects.erase(objects.begin());
  EXPECT_EQ(style.GetFont(), chosen);
}

}  // namespace
