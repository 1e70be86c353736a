// The two text layouts: the text mesh layout of screen text (anchors, line
// alignment, tabs, slices of a long text) and the GUI text layout with its
// cache (word wrap, cursor positions and hit tests, alignment, ageing).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/TextMeshGenerator2.h"
#include "Runtime/Filters/Misc/TextMeshSettings.h"
#include "Tests/Filters/MeshTestSupport.h"
#include "Tests/Support/ConsoleCapture.h"

namespace {

std::vector<uint16_t> Units(const char* text) {
  std::vector<uint16_t> units;
  for (const char* c = text; *c; ++c) units.push_back(static_cast<uint8_t>(*c));
  return units;
}

class TextLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureMeshTestClassesRegistered(); }
  void TearDown() override {
    TextMeshGenerator2::Flush();
    for (Object* object : objects) DestroySingleObject(object);
  }
  Font* GridFont() {
    Font* font = static_cast<Font*>(Object::CreateInstance(ClassID(Font)));
    font->Reset();
    font->PostLoad(4);
    objects.push_back(font);
    return font;
  }
  // Every printable ASCII glyph 10 pixels wide and 12 high hanging from the
  // pen; spaces 10, line spacing 16; 'w' is 7 wide.
  Font* PixelFont() {
    Font* font = GridFont();
    font->m_GridFont = false;
    font->m_LineSpacing = 16;
    for (uint32_t c = 32; c < 127; ++c) {
      CharacterInfo info;
      info.index = c;
      const float w = c == 'w' ? 7.0f : 10.0f;
      info.vert = Rectf{0, 0, w, -12};
      info.uv = Rectf{0, 0, 0.1f, 0.1f};
      info.width = w;
      font->m_CharacterRects.push_back(info);
    }
    font->PostLoad(4);
    return font;
  }
  TextMeshGenerator2& Layout(Font* font, const char* text, int alignment, float wrap = 0, float tab = 16) {
    const std::vector<uint16_t> units = Units(text);
    return TextMeshGenerator2::Get(units.data(), units.size(), font, alignment, wrap, tab, 0, 0);
  }
  std::vector<Object*> objects;
};

struct MeshOut {
  std::vector<TextMeshVertex> vertices;
  std::vector<uint16_t> indices;
  int vertexCount = 0, indexCount = 0;
  AABB bounds;
};

MeshOut Generate(const TextMeshSettings& settings) {
  MeshOut out;
  const size_t n = settings.GetText().size();
  out.vertices.resize(4 * n + 4);
  out.indices.resize(6 * n + 6);
  settings.GenerateMesh(out.vertices.data(), out.indices.data(), out.vertexCount, out.indexCount, out.bounds);
  return out;
}

TEST_F(TextLayoutTest, TextMeshBlockAnchoredAtItsCentre) {
  TextMeshSettings settings;
  settings.SetFont(GridFont());
  settings.SetText("ab\ncd");
  settings.anchor = 4;
  settings.lineSpacing = 1;
  const MeshOut out = Generate(settings);
  EXPECT_EQ(out.vertexCount, 20);  // the line feed has its four too
  EXPECT_EQ(out.indexCount, 24);
  EXPECT_FLOAT_EQ(out.bounds.GetCenter().x, 0);
  EXPECT_FLOAT_EQ(out.bounds.GetCenter().y, 0);
  EXPECT_FLOAT_EQ(out.bounds.GetExtent().x, 1);
  EXPECT_FLOAT_EQ(out.bounds.GetExtent().y, 0.1f);
  // 'a' hangs from (x0, y0) = (-1, 0.1); 'c' from the second line.
  EXPECT_FLOAT_EQ(out.vertices[0].position.x, -1);
  EXPECT_FLOAT_EQ(out.vertices[0].position.y, 0.1f);
  EXPECT_FLOAT_EQ(out.vertices[2].position.x, 0);
  EXPECT_FLOAT_EQ(out.vertices[2].position.y, -0.9f);
  EXPECT_FLOAT_EQ(out.vertices[12].position.x, -1);
  EXPECT_NEAR(out.vertices[12].position.y, 0.0f, 1e-6f);
  const uint16_t first[6] = {1, 2, 0, 2, 3, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(out.indices[i], first[i]);
  EXPECT_EQ(out.indices[6], 5);  // 'b' starts at vertex 4
}

TEST_F(TextLayoutTest, TextMeshEdgeCases) {
  Font* font = GridFont();
  {
    TextMeshSettings empty;
    empty.SetFont(font);
    empty.z = 3;
    const MeshOut out = Generate(empty);
    EXPECT_EQ(out.vertexCount, 0);
    EXPECT_EQ(out.bounds.GetExtent().x, 0);
    EXPECT_EQ(out.bounds.GetCenter().z, 3);
  }
  {
    // Right alignment: a trailing space does not widen its line.
    TextMeshSettings right;
    right.SetFont(font);
    right.SetText("a \nbb");
    right.alignment = 2;
    right.lineSpacing = 1;
    const MeshOut out = Generate(right);
    EXPECT_FLOAT_EQ(out.vertices[0].position.x, 1);
    EXPECT_FLOAT_EQ(out.vertices[12].position.x, 0);
  }
  {
    // A tab at x0 + 10 with tab width 10 moves the pen to x0 + 20.
    TextMeshSettings tabs;
    tabs.SetFont(font);
    tabs.SetText("abcdefghij\tk");
    tabs.tabWidth = 10;
    const MeshOut out = Generate(tabs);
    EXPECT_FLOAT_EQ(out.vertices[40].position.x, 20);
    EXPECT_FLOAT_EQ(out.vertices[44].position.x, 20);
    // A tab width of 0 advances nothing and leaves every position finite.
    tabs.tabWidth = 0;
    const MeshOut none = Generate(tabs);
    EXPECT_FLOAT_EQ(none.vertices[44].position.x, 10);
    for (int i = 0; i < none.vertexCount; ++i) EXPECT_TRUE(std::isfinite(none.vertices[i].position.x)) << i;
  }
  {
    TextMeshSettings invalid;
    invalid.SetText(std::string("a\xC0\x80"));
    EXPECT_TRUE(invalid.GetText().empty());
  }
}

// A text longer than 16-bit indices can reach is laid out in slices, each
// with indices from its own first vertex.
TEST_F(TextLayoutTest, TextMeshSlicesOfALongText) {
  TextMeshSettings settings;
  settings.SetFont(GridFont());
  settings.SetUnits(std::vector<uint16_t>(20000, 'x'));
  std::vector<TextMeshVertex> vertices(4 * TextMeshSettings::kMaxUnitsPerSlice);
  std::vector<uint16_t> indices(6 * TextMeshSettings::kMaxUnitsPerSlice);
  TextMeshSettings::Cursor cursor;
  std::vector<int> slices;
  float lastX = 0;
  bool done = false;
  while (!done) {
    int vertexCount = 0, indexCount = 0;
    AABB bounds;
    done = settings.GenerateMesh(vertices.data(), indices.data(), 100000, cursor, vertexCount, indexCount, bounds);
    slices.push_back(vertexCount / 4);
    for (int i = 0; i < indexCount; ++i) ASSERT_LT(indices[i], vertexCount);
    lastX = vertices[vertexCount - 4].position.x;
  }
  EXPECT_EQ(slices, (std::vector<int>{16383, 3617}));
  EXPECT_FLOAT_EQ(lastX, 19999);  // the pen carries on across slices
}

TEST_F(TextLayoutTest, GuiLayoutLinesAndRectangles) {
  Font* font = PixelFont();
  const TextMeshGenerator2& empty = Layout(font, "", 0);
  EXPECT_EQ(empty.GetRect().height, 16);
  EXPECT_EQ(empty.GetRect().width, 0);
  EXPECT_EQ(empty.GetCursorPositions().size(), 1u);
  EXPECT_EQ(Layout(font, "a\n", 0).GetRect().height, 32);  // the end closes a second, empty line
  // Centre alignment of a 7-pixel line: shifted by floor(0.5 - 3.5) = -3.
  const TextMeshGenerator2& centre = Layout(font, "w", 1);
  EXPECT_EQ(centre.GetCursorPositions()[0].x, -3);
  EXPECT_EQ(centre.GetRect().x, -4);
  EXPECT_EQ(centre.GetRect().width, 7);
  const TextMeshGenerator2& right = Layout(font, "ab", 2);
  EXPECT_EQ(right.GetCursorPositions()[0].x, -20);
  EXPECT_EQ(right.GetRect().x, -20);
}

TEST_F(TextLayoutTest, GuiWordWrap) {
  Font* font = PixelFont();
  struct Case {
    const char* text;
    float wrap;
    int alignment;
    std::vector<Vector2f> cursors;  // expected positions of the first units
  } cases[] = {
      // The second word moves down; right-aligned, the first line by its first
      // word's width only.
      {"abc def", 55, 2, {{-30, 0}, {-20, 0}, {-10, 0}, {0, 0}, {-30, 16}, {-20, 16}, {-10, 16}, {0, 16}}},
      // One word too wide breaks before the first glyph that does not fit.
      {"abcdef", 35, 0, {{0, 0}, {10, 0}, {20, 0}, {0, 16}, {10, 16}, {20, 16}, {30, 16}}},
      // Not even the first glyph fits: it moves down below an empty line.
      {"ab", 5, 0, {{0, 16}, {0, 32}, {10, 32}}},
      // A tab that would pass the wrap width starts a line at the tab size.
      {"ab\tc", 30, 0, {{0, 0}, {10, 0}, {20, 0}, {16, 16}, {26, 16}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const TextMeshGenerator2& g = Layout(font, c.text, c.alignment, c.wrap);
    ASSERT_EQ(g.GetCursorPositions().size(), c.cursors.size());
    for (size_t i = 0; i < c.cursors.size(); ++i) {
      EXPECT_EQ(g.GetCursorPositions()[i].x, c.cursors[i].x) << i;
      EXPECT_EQ(g.GetCursorPositions()[i].y, c.cursors[i].y) << i;
    }
  }
}

TEST_F(TextLayoutTest, GuiCursorHitsAndOffsets) {
  Font* font = PixelFont();
  const TextMeshGenerator2& g = Layout(font, "ab\ncd", 0);
  const Rectf rect{100, 50, 200, 100};
  const Vector2f origin = g.GetTextOffset(rect);
  EXPECT_EQ(origin.x, 100);
  EXPECT_EQ(origin.y, 50);
  struct Hit {
    float x, y;
    int index;
  } hits[] = {
      {-5, 5, 0},   // left of the first character
      {11, 5, 1},   // nearer b's left edge
      {80, 5, 2},   // right of a line ending in a line feed: the line feed
      {-5, 20, 3},  // second line, left
      {80, 20, 5},  // the end of the text
      {5, 90, 5},   // below the last line
  };
  for (const Hit& hit : hits)
    EXPECT_EQ(g.GetCursorIndex(rect, Vector2f(origin.x + hit.x, origin.y + hit.y)), hit.index) << hit.x << "," << hit.y;
  const Vector2f cursor = g.GetCursorPosition(rect, 4);
  EXPECT_EQ(cursor.x, 110);
  EXPECT_EQ(cursor.y, 66);
  // Vertical placement rows: middle and bottom of the rectangle.
  EXPECT_EQ(Layout(font, "ab\ncd", 3).GetTextOffset(rect).y, std::floor(0.5f + (50 + 150 - 32) * 0.5f));
  EXPECT_EQ(Layout(font, "ab\ncd", 8).GetTextOffset(rect).y, 150 - 32);
  EXPECT_EQ(Layout(font, "ab\ncd", 8).GetTextOffset(rect).x, 300);
}

// A text longer than a generator keeps is cut at 16382 units; cursor
// positions past the cut clamp to the last one laid out.
TEST_F(TextLayoutTest, GuiLongTextsAreCutAndCursorsClamped) {
  Font* font = PixelFont();
  const std::vector<uint16_t> text(20000, 'a');
  const TextMeshGenerator2& g = TextMeshGenerator2::Get(text.data(), text.size(), font, 0, 0, 16, 0, 0);
  ASSERT_EQ(g.GetCursorPositions().size(), 16383u);
  const Vector2f end = g.GetCursorPosition(Rectf{0, 0, 10, 10}, 19000);
  EXPECT_EQ(end.x, 163820);
}

TEST_F(TextLayoutTest, GuiCacheLookupsAndAgeing) {
  Font* font = PixelFont();
  TextMeshGenerator2& first = Layout(font, "label", 4);
  EXPECT_EQ(&Layout(font, "label", 4), &first);
  EXPECT_EQ(&Layout(font, "label", TextMeshGenerator2::kAnyAlignment), &first);
  EXPECT_NE(&Layout(font, "label", 3), &first);
  EXPECT_NE(&Layout(font, "label", 4, 100), &first);
  EXPECT_NE(&Layout(font, "labels", 4), &first);
  TextMeshGenerator2& any = Layout(font, "other", TextMeshGenerator2::kAnyAlignment);
  EXPECT_EQ(any.GetAlignment(), 0);
  {
    ConsoleCapture console;
    const std::vector<uint16_t> units = Units("sized");
    TextMeshGenerator2::Get(units.data(), units.size(), font, 0, 0, 16, 20, 0);
    TextMeshGenerator2::Get(units.data(), units.size(), font, 0, 0, 16, 20, 0);
    EXPECT_EQ(console.Count("Font size and style overrides are only supported for dynamic fonts."), 1);
  }
  TextMeshGenerator2::Flush();
  TextMeshGenerator2& drawn = Layout(font, "drawn", 0);
  drawn.SetLastUsedFrame(100);
  Layout(font, "new", 0);  // never drawn: last used 0
  TextMeshGenerator2::GarbageCollect(105);
  EXPECT_EQ(TextMeshGenerator2::GetCacheSizeForTests(), 1u);
  EXPECT_EQ(&Layout(font, "drawn", 0), &drawn);
  drawn.SetLastUsedFrame(100);
  TextMeshGenerator2::GarbageCollect(106);
  EXPECT_EQ(TextMeshGenerator2::GetCacheSizeForTests(), 0u);
}

}  // namespace
