// Font: grid and glyph-rectangle lookups, case conversion, pair kerning,
// line spacing, the stored form (exact bytes and round trips) and what
// reading does with counts and sizes that a font cannot use.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Tests/Filters/MeshTestSupport.h"
#include "Tests/Support/ByteBuilder.h"
#include "Tests/Support/ConsoleCapture.h"

namespace {

// Every object made through MakeFont or MakeTexture is recorded and destroyed in TearDown, so the
// tests never free them.
class FontTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureMeshTestClassesRegistered(); }
  void TearDown() override {
    for (Object* object : objects) DestroySingleObject(object);
  }
  Font* MakeFont() {
    Font* font = static_cast<Font*>(Object::CreateInstance(ClassID(Font)));
    // Reset gives the default grid font; PostLoad then prepares it from those fields, as it would
    // a loaded font.
    font->Reset();
    font->PostLoad(4);
    objects.push_back(font);
    return font;
  }
  // A glyph-rectangle font with glyphs of the given index, vert x and width.
  Font* RectFont(std::vector<CharacterInfo> glyphs) {
    Font* font = MakeFont();
    font->m_GridFont = false;
    font->m_CharacterRects = std::move(glyphs);
    // PostLoad runs again because the glyph list was replaced after the first call; the lookup
    // test shows it rewriting entries (index -1 becomes the entry's position).
    font->PostLoad(4);
    return font;
  }
  Texture2D* MakeTexture(int width, int height) {
    Texture2D* texture = static_cast<Texture2D*>(Object::CreateInstance(ClassID(Texture2D)));
    texture->Reset();
    // EXPECT rather than ASSERT, because an ASSERT cannot be used in a function that returns a
    // pointer; the texture is still recorded for teardown.
    EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatAlpha8));
    objects.push_back(texture);
    return texture;
  }
  std::vector<Object*> objects;
};

// Every glyph shares one 4 by -8 rectangle and one uv rectangle; only vert.x and the advance vary,
// so a lookup shows which entry it found.
CharacterInfo Glyph(uint32_t index, float x, float width) {
  CharacterInfo info;
  info.index = index;
  info.vert = Rectf{x, 0, 4, -8};
  info.uv = Rectf{0.25f, 0.5f, 0.125f, 0.25f};
  info.width = width;
  return info;
}

// Size 0 and style 0 request the font's stored size and style, so no override warning is printed.
float Advance(const Font& font, int c) { return font.GetCharacterWidth(c, 0, 0); }

TEST_F(FontTest, GridFontCellsAdvancesAndTabs) {
  Font* font = MakeFont();
  EXPECT_TRUE(font->IsGridFont());
  EXPECT_EQ(font->m_FontCountX, 16);
  EXPECT_EQ(font->m_FontCountY, 16);
  EXPECT_FLOAT_EQ(Advance(*font, 'x'), 1.0f);
  EXPECT_FLOAT_EQ(font->GetLineSpacing(0), 0.1f);

  // ASCII offset 32 is subtracted from every code before the cell is chosen, and kerning 0.8
  // scales each advance.
  font->m_AsciiStartOffset = 32;
  font->m_Kerning = 0.8f;
  font->m_PerCharacterKerning = {{'i', 0.5f}, {'i', 0.25f}};
  font->PostLoad(4);
  Rectf vert, uv;
  bool flipped = true;
  font->GetCharacterRenderInfo('A', 0, 0, vert, uv, flipped);
  // Glyph 33: column 1, row 2; row 0 is the texture's top.
  EXPECT_FLOAT_EQ(uv.x, 0.0625f);
  EXPECT_NEAR(uv.y, 0.8125f, 1e-6f);
  EXPECT_NEAR(uv.width, 0.0625f, 1e-6f);
  EXPECT_NEAR(uv.height, 0.0625f, 1e-6f);
  EXPECT_EQ(vert.x, 0);
  EXPECT_EQ(vert.y, 0);
  EXPECT_EQ(vert.width, 1);
  EXPECT_EQ(vert.height, -1);
  EXPECT_FALSE(flipped);
  // The first factor of a repeated code is kept.
  EXPECT_FLOAT_EQ(Advance(*font, 'i'), 0.4f);
  EXPECT_FLOAT_EQ(Advance(*font, 'j'), 0.8f);
  EXPECT_FLOAT_EQ(font->GetTabWidth(), 0.8f);
}

TEST_F(FontTest, GlyphTableAndCacheLookups) {
  // 0xFFFFFFFF is the index that PostLoad replaces with the entry's position, here 7.
  CharacterInfo unnumbered = Glyph(0xFFFFFFFFu, 7, 7);
  Font* font = RectFont({Glyph(65, 1, 10), Glyph(65, 2, 12), Glyph(300, 3, 5), Glyph(300, 4, 6), Glyph(1, 0, 1),
                         Glyph(2, 0, 1), Glyph(3, 0, 1), unnumbered});
  Rectf vert, uv;
  bool flipped = false;
  font->GetCharacterRenderInfo(65, 0, 0, vert, uv, flipped);
  EXPECT_EQ(vert.x, 2);  // a later table entry wins
  EXPECT_FLOAT_EQ(Advance(*font, 65), 12);
  font->GetCharacterRenderInfo(300, 0, 0, vert, uv, flipped);
  EXPECT_EQ(vert.x, 3);  // the first cache entry of a key wins
  EXPECT_FLOAT_EQ(Advance(*font, 300), 5);
  // Index -1 at position 7 becomes 7, in the list itself.
  EXPECT_EQ(font->m_CharacterRects[7].index, 7u);
  font->GetCharacterRenderInfo(7, 0, 0, vert, uv, flipped);
  EXPECT_EQ(vert.x, 7);
  // Never filled, in the table and in the cache: zero rectangles and advance.
  for (int missing : {66, 301}) {
    font->GetCharacterRenderInfo(missing, 0, 0, vert, uv, flipped);
    EXPECT_EQ(vert.width, 0) << missing;
    EXPECT_EQ(uv.width, 0) << missing;
    EXPECT_EQ(Advance(*font, missing), 0) << missing;
  }
}

TEST_F(FontTest, SizeAndStyleOverridesOnAStaticFont) {
  Font* font = RectFont({Glyph(65, 1, 10)});
  // The static font stores size 12: asking for 12 is silent, while any other size or a non-zero
  // style prints one warning each and falls back to the stored glyphs.
  font->m_FontSize = 12;
  Rectf vert, uv;
  bool flipped = false;
  {
    ConsoleCapture console;
    font->GetCharacterRenderInfo(65, 12, 0, vert, uv, flipped);
    EXPECT_EQ(console.Text(), "");
  }
  ConsoleCapture console;
  font->GetCharacterRenderInfo(65, 20, 0, vert, uv, flipped);
  EXPECT_EQ(vert.x, 1);  // read at size 0
  EXPECT_FLOAT_EQ(font->GetCharacterWidth(65, 0, 1), 10);
  // Two warnings: one for size 20 and one for style 1.
  EXPECT_EQ(console.Count("Font size and style overrides are only supported for dynamic fonts."), 2);
}

// Case conversion touches ASCII letters only: other codes keep their glyphs.
TEST_F(FontTest, CaseConversionKeepsNonAsciiCodesWhole) {
  Font* font = MakeFont();
  struct Case {
    // As the cases show, convert 1 upper-cases, 2 lower-cases and 0 leaves codes as they are.
    int convert, code, glyph;
  } cases[] = {
      {1, 'a', 'A'}, {1, 'z', 'Z'}, {1, 'A', 'A'}, {1, 0xE9, 0xE9}, {1, 0x141, 0x141}, {1, '{', '{'},
      {2, 'A', 'a'}, {2, 'Z', 'z'}, {2, 0xC9, 0xC9}, {2, 0x141, 0x141}, {0, 'a', 'a'},  {0, 0x1E9, 0x1E9},
  };
  for (const Case& c : cases) {
    font->m_ConvertCase = c.convert;
    EXPECT_EQ(font->GetGlyphNo(c.code), c.glyph) << c.convert << " " << c.code;
  }
  Font* latin = RectFont({Glyph(0xE9, 5, 5), Glyph('A', 1, 1)});
  latin->m_ConvertCase = 1;
  EXPECT_FLOAT_EQ(Advance(*latin, 0xE9), 5);  // U+00E9 finds its own glyph
  EXPECT_FLOAT_EQ(Advance(*latin, 0x141), 0);  // U+0141 is not drawn as 'A'
  // 'a' converts to 'A', whose advance is 1.
  EXPECT_FLOAT_EQ(Advance(*latin, 'a'), 1);
}

TEST_F(FontTest, KerningPairsMatchWholeCodeUnitsInAnyStoredOrder) {
  Font* font = MakeFont();
  // Deliberately unsorted, and two pairs sharing their low bytes.
  font->m_KerningValues.insert({{'V', 'A'}, -1.5f});
  font->m_KerningValues.insert({{0x0141, 'V'}, -3.0f});
  font->m_KerningValues.insert({{'A', 'V'}, -2.0f});
  font->m_KerningValues.insert({{0x00E9, 'a'}, 0.5f});
  font->PostLoad(4);
  struct Case {
    uint16_t left, right;
    bool found;
    float value;
  } cases[] = {{'A', 'V', true, -2}, {0x0141, 'V', true, -3}, {'V', 'A', true, -1.5f},
               {0xE9, 'a', true, 0.5f}, {0x1E9, 'a', false, 0}, {'A', 'W', false, 0}, {0, 0, false, 0}};
  for (const Case& c : cases) {
    // value starts at 99 and is checked only when a pair is found; {0, 0}, 'A','W' and the wider
    // 0x1E9 code must all miss, so lookup compares both full 16-bit codes.
    float value = 99;
    EXPECT_EQ(font->FindKerningPair(c.left, c.right, value), c.found) << c.left << "," << c.right;
    if (c.found) {
      EXPECT_EQ(value, c.value);
    }
  }
  // The stored order is kept: a round trip writes the same bytes.
  std::vector<uint8_t> bytes, again;
  WriteObjectToVector(*font, &bytes);
  Font* copy = MakeFont();
  ASSERT_TRUE(ReadObjectFromVector(copy, bytes));
  copy->PostLoad(0);
  WriteObjectToVector(*copy, &again);
  EXPECT_EQ(bytes, again);
  // Lookups work on the unsorted list, and after the round trip the copy still holds the pairs in
  // insertion order, with 'V','A' first.
  EXPECT_EQ(copy->m_KerningValues[0].first.first, 'V');
}

TEST_F(FontTest, LineSpacingBySize) {
  Font* font = MakeFont();
  font->m_LineSpacing = 15;
  font->m_FontSize = 12;
  // Spacing scales by the requested size over the stored size: 15 × 24 / 12 = 30. Size 0 keeps 15,
  // and a stored size of 0 turns the scaling off.
  EXPECT_FLOAT_EQ(font->GetLineSpacing(24), 30);
  EXPECT_FLOAT_EQ(font->GetLineSpacing(0), 15);
  font->m_FontSize = 0;
  EXPECT_FLOAT_EQ(font->GetLineSpacing(24), 15);
}

// Writes a Font field by field in stored order, varying countX, the font size, the grid flag and
// the rectangle count. A record follows only when the count is exactly 1, so any other count
// claims records the bytes do not hold.
void StoredFont(ByteBuilder& b, int countX, float fontSize, bool grid, int rectCount) {
  b.String("F");
  b.Int32(32).Int32(countX).Int32(8).Float(0.75f).Float(15);  // offset, counts, kerning, line spacing
  b.Int32(1).Int32('i').Float(0.5f);                           // m_PerCharacterKerning
  b.Int32(0);                                                  // m_ConvertCase
  b.Int32(0).Int32(0);                                         // m_DefaultMaterial
  // For 0 this is a true empty list; for 0x7FFFFFF0 it claims far more records than the bytes that
  // follow.
  b.Int32(rectCount);
  if (rectCount == 1)
    b.Int32(65).Float(0.25f).Float(0.5f).Float(0.125f).Float(0.25f).Float(1).Float(2).Float(4).Float(-8).Float(5);
  b.Int32(0).Int32(0);                        // m_Texture
  b.Int32(1).UInt16('A').UInt16('V').Float(-2);  // m_KerningValues
  b.Byte(grid ? 1 : 0).Align();
  b.Int32(3).Byte(1).Byte(2).Byte(3).Align();  // m_FontData
  b.Float(fontSize).Float(11).Int32(0);        // m_FontSize, m_Ascent, m_DefaultStyle
  b.Int32(1).String("Sans");                   // m_FontNames
}

TEST_F(FontTest, StoredFormBytesAndFontSizeTruncation) {
  ByteBuilder stored;
  // 12.9 is stored as a float but read as a whole 12, so the bytes written back match a font built
  // with 12.0.
  StoredFont(stored, 16, 12.9f, false, 1);
  Font* font = MakeFont();
  ASSERT_TRUE(ReadObjectFromVector(font, stored.Bytes()));
  font->PostLoad(0);
  EXPECT_EQ(font->GetName(), std::string("F"));
  EXPECT_EQ(font->m_AsciiStartOffset, 32);
  EXPECT_EQ(font->GetFontSize(), 12);
  EXPECT_FALSE(font->IsGridFont());
  ASSERT_EQ(font->m_CharacterRects.size(), 1u);
  EXPECT_EQ(font->m_CharacterRects[0].vert.height, -8);
  EXPECT_EQ(font->m_FontData.size(), 3u);
  ASSERT_EQ(font->m_FontNames.size(), 1u);
  Rectf vert, uv;
  bool flipped = false;
  font->GetCharacterRenderInfo('a', 0, 0, vert, uv, flipped);  // 'a' - 32 = glyph 65
  EXPECT_EQ(vert.width, 4);
  // The stored advance of 5 is scaled by kerning 0.75 to 3.75.
  EXPECT_FLOAT_EQ(Advance(*font, 'a'), 5 * 0.75f);

  ByteBuilder expected;
  StoredFont(expected, 16, 12.0f, false, 1);
  std::vector<uint8_t> written;
  WriteObjectToVector(*font, &written);
  EXPECT_EQ(HexDump(written), HexDump(expected.Bytes()));
}

TEST_F(FontTest, UnusableGridCountsAndNarrowTextures) {
  ByteBuilder stored;
  // Grid counts of 0 on a grid font: reading warns once and uses one column, so the cell
  // arithmetic below divides by 1 instead of 0.
  StoredFont(stored, 0, 0, true, 0);
  Font* font = MakeFont();
  ConsoleCapture console;
  ASSERT_TRUE(ReadObjectFromVector(font, stored.Bytes()));
  font->PostLoad(0);
  EXPECT_EQ(console.Count("Font grid counts below 1 are read as 1."), 1);
  Rectf vert, uv;
  bool flipped = false;
  font->GetCharacterRenderInfo('A', 0, 0, vert, uv, flipped);  // one column: column 0, row 33
  EXPECT_TRUE(std::isfinite(uv.x) && std::isfinite(uv.y));
  EXPECT_EQ(uv.x, 0);
  EXPECT_FLOAT_EQ(uv.width, 1);
  // Without a texture, units per pixel fall back to 1 and the missing texture is reported once.
  EXPECT_FLOAT_EQ(font->GetUnitsPerPixel(), 1);
  EXPECT_EQ(console.Count("Unable to find texture for font"), 1);
  // A texture narrower than the grid: one unit per pixel; else the cell width.
  font->m_FontCountX = 16;
  font->SetTexture(MakeTexture(8, 8));
  EXPECT_FLOAT_EQ(font->GetUnitsPerPixel(), 1);
  font->SetTexture(MakeTexture(128, 128));
  // 128 pixels over 16 columns gives 8-pixel cells, so one unit spans 1/8 of a pixel; the 8-pixel
  // texture would give half-pixel cells, so 1 is used there.
  EXPECT_FLOAT_EQ(font->GetUnitsPerPixel(), 1.0f / 8);
}

TEST_F(FontTest, CountsBeyondTheBytesLeftAreRefused) {
  ByteBuilder stored;
  // Each record is ten 4-byte values, so this count far exceeds the bytes left; the test checks
  // only the resulting empty list, not the read's result.
  StoredFont(stored, 16, 0, false, 0x7FFFFFF0);
  Font* font = MakeFont();
  ConsoleCapture console;
  ReadObjectFromVector(font, stored.Bytes());
  EXPECT_TRUE(font->m_CharacterRects.empty());
}

TEST_F(FontTest, DynamicFontLoadsWithoutGlyphs) {
  Font* font = RectFont({Glyph(65, 1, 10)});
  font->m_ConvertCase = Font::kDynamicFont;
  std::vector<uint8_t> bytes;
  WriteObjectToVector(*font, &bytes);
  Font* copy = MakeFont();
  ConsoleCapture console;
  ASSERT_TRUE(ReadObjectFromVector(copy, bytes));
  copy->PostLoad(0);
  EXPECT_TRUE(copy->m_CharacterRects.empty());  // written empty, and read so
  // The rectangle font had no font names, so the copy warns and receives one default name.
  EXPECT_EQ(console.Count("Font does not contain font names!"), 1);
  EXPECT_EQ(console.Count("Dynamic Font Rendering is not supported on this platform!"), 1);
  ASSERT_EQ(copy->m_FontNames.size(), 1u);
  EXPECT_EQ(copy->m_FontNames[0], "Arial");
  EXPECT_FLOAT_EQ(Advance(*copy, 65), 0);
  // No texture: preparing a text fails; with one it becomes a 256 x 256 alpha texture.
  EXPECT_FALSE(copy->CacheFontForText(nullptr, 0, 0, 0));
  Texture2D* texture = MakeTexture(16, 16);
  copy->SetTexture(texture);
  // ResetCachedTexture reshapes the assigned 16 by 16 texture to 256 pixels wide in Alpha8.
  EXPECT_TRUE(copy->ResetCachedTexture());
  EXPECT_EQ(texture->GetDataWidth(), 256);
  EXPECT_EQ(texture->GetTextureFormat(), kTexFormatAlpha8);
}

}  // namespace
