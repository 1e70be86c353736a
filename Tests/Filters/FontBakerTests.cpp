// The bundle builder's baked font: what it stores against what FreeType
// reports for the same face and size, the atlas against the rendered
// bitmaps, and a round trip through the dump.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/HexDigits.h"
#include "Tests/Filters/MeshTestSupport.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tools/BundleBuilder/SceneDescription.h"
#include "Tools/Dump/SerializedFileDump.h"
#include "Tools/Shared/ClassLayout.h"

namespace {

// The builder bakes from the same face file that FreeType opens in SetUp, so both sides measure
// the same outlines; if the file is missing, SetUp fails before any test body runs.
const char kFace[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Only FreeType's pixel size comes from this constant; Description writes "size": 16 as literal
// text and the glyph test compares m_FontSize with 16, so all three must change together.
const int kSize = 16;

// Describes one Font at path ID 10102 whose bake block names the face, the size, one extra
// character (U+20AC) and the path IDs for the texture, material and glyph table the builder
// creates; the tests look up each of these IDs in the dump.
std::string Description() {
  return std::string(R"({"objects": [{"class": "Font", "pathID": 10102, "fields": {"m_Name": "Arial"},
      "bake": {"face": ")") +
         kFace + R"(", "size": 16, "extraCharacters": "\u20ac",
      "texture": 10103, "material": 10100, "glyphTable": 10104,
      "shader": {"m_FileID": 0, "m_PathID": 10101}}}]})";
}

// Each pair of characters becomes one byte: the first character's HexValue times 16 plus the
// second's. A trailing odd character is dropped because the size is halved by integer division.
std::vector<uint8_t> FromHex(const std::string& hex) {
  std::vector<uint8_t> bytes(hex.size() / 2);
  for (size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<uint8_t>(HexValue(hex[2 * i]) * 16 + HexValue(hex[2 * i + 1]));
  return bytes;
}

// Returns the first object whose pathID matches, and objects without one count as 0; the pointer
// is valid only while the description it points into lives.
const OrderedJson* FindObject(const OrderedJson& description, int pathID) {
  for (const OrderedJson& object : description["objects"])
    if (object.value("pathID", 0) == pathID) return &object;
  return nullptr;
}

class FontBakerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureMeshTestClassesRegistered();
    // The tests read `described`, the file parsed back from disk, rather than the builder's input,
    // so every check also covers the writer and the reader.
    ASSERT_TRUE(BuildSerializedFileFromText(Description(), layouts, bytes, error)) << error;
    path = TestTemporaryPath("baked-font.assets");
    ASSERT_TRUE(WriteBytesToFile(bytes.data(), static_cast<int>(bytes.size()), path));
    ASSERT_TRUE(DescribeSerializedFile(path, layouts, described, error)) << error;
    // FreeType is opened after the file is built; if an earlier assertion stops SetUp, library and
    // face stay null and TearDown skips them.
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    ASSERT_EQ(FT_New_Face(library, kFace, 0, &face), 0);
    // A pixel width of 0 means the same as the height, which gives FreeType the square 16-pixel
    // size the bake used.
    ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, kSize), 0);
  }
  void TearDown() override {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
  ClassLayoutCache layouts;
  std::vector<uint8_t> bytes;
  std::string error, path;
  OrderedJson described;
  FT_Library library = nullptr;
  FT_Face face = nullptr;
};

TEST_F(FontBakerTest, WrittenDumpedAndWrittenAgainGivesTheSameBytes) {
  std::vector<uint8_t> again;
  // Feeding the dump back to the builder and getting identical bytes shows the dump keeps every
  // field the writer needs, the baked glyphs and atlas included.
  ASSERT_TRUE(BuildSerializedFileFromText(described.dump(), layouts, again, error)) << error;
  EXPECT_EQ(again, bytes);
  ASSERT_NE(FindObject(described, 10102), nullptr);
  ASSERT_NE(FindObject(described, 10103), nullptr);
  const OrderedJson* material = FindObject(described, 10100);
  ASSERT_NE(material, nullptr);
  // The material created by the bake must refer to the shader reference given in the bake block.
  EXPECT_EQ((*material)["fields"]["m_Shader"]["m_PathID"], 10101);
}

TEST_F(FontBakerTest, GlyphsMatchWhatFreeTypeReports) {
  const OrderedJson& font = (*FindObject(described, 10102))["fields"];
  const OrderedJson& texture = (*FindObject(described, 10103))["fields"];
  const int width = texture["m_Width"], height = texture["m_Height"];
  EXPECT_EQ(texture["m_TextureFormat"], 1);  // 8-bit alpha
  // With format 1 the atlas holds one byte per pixel, so width times height bytes are expected.
  const std::vector<uint8_t> atlas = FromHex(texture["image data"].get<std::string>());
  ASSERT_EQ(atlas.size(), static_cast<size_t>(width) * height);
  // FreeType metrics are 26.6 fixed point; the shift drops the six fraction bits, so an ascender
  // of 960 gives 15 pixels.
  const int ascender = static_cast<int>(face->size->metrics.ascender >> 6);
  EXPECT_FLOAT_EQ(font["m_LineSpacing"].get<float>(), face->size->metrics.height / 64.0f);
  EXPECT_EQ(font["m_GridFont"], false);
  EXPECT_EQ(font["m_FontSize"].get<float>(), 16.0f);

  // Two ASCII letters, one Latin-1 code and the extra character requested in Description.
  for (uint32_t code : {uint32_t('A'), uint32_t('g'), uint32_t(0xE9), uint32_t(0x20AC)}) {
    SCOPED_TRACE(code);
    const OrderedJson* glyph = nullptr;
    for (const OrderedJson& entry : font["m_CharacterRects"])
      if (entry["index"] == code) glyph = &entry;
    ASSERT_NE(glyph, nullptr);
    // FT_LOAD_RENDER leaves an antialiased 8-bit bitmap in face->glyph, which is compared byte for
    // byte with the atlas below.
    ASSERT_EQ(FT_Load_Char(face, code, FT_LOAD_RENDER), 0);
    const FT_GlyphSlot slot = face->glyph;
    const OrderedJson& vert = (*glyph)["vert"];
    EXPECT_EQ(vert["x"].get<float>(), slot->bitmap_left);
    // Vertical offsets are measured from the ascender line: a bitmap top of 12 under an ascender
    // of 15 is stored as -3, and the negative height makes the rectangle extend downward.
    EXPECT_EQ(vert["y"].get<float>(), slot->bitmap_top - ascender);
    EXPECT_EQ(vert["width"].get<float>(), static_cast<float>(slot->bitmap.width));
    EXPECT_EQ(vert["height"].get<float>(), -static_cast<float>(slot->bitmap.rows));
    EXPECT_EQ((*glyph)["width"].get<float>(), static_cast<float>(slot->advance.x >> 6));
    // The atlas holds the bitmap, its top row at the rectangle's top.
    const OrderedJson& uv = (*glyph)["uv"];
    // UVs are fractions of the atlas size; multiplying back and adding 0.5 rounds to the nearest
    // pixel, so 0.25 on a 256-wide atlas gives column 64.
    const int x0 = static_cast<int>(uv["x"].get<float>() * width + 0.5f);
    const int y0 = static_cast<int>(uv["y"].get<float>() * height + 0.5f);
    EXPECT_EQ(static_cast<int>(uv["width"].get<float>() * width + 0.5f), static_cast<int>(slot->bitmap.width));
    EXPECT_EQ(static_cast<int>(uv["height"].get<float>() * height + 0.5f), static_cast<int>(slot->bitmap.rows));
    int mismatches = 0;
    for (unsigned row = 0; row < slot->bitmap.rows; ++row)
      for (unsigned column = 0; column < slot->bitmap.width; ++column) {
        const uint8_t expected = slot->bitmap.buffer[row * slot->bitmap.pitch + column];
        // Bitmap row 0 lands on atlas row y0 + rows - 1, so with y0 20 and 10 rows it goes to row
        // 29 and bitmap row 9 goes to row 20. The source is indexed by pitch because bitmap rows
        // can be padded.
        const size_t at = static_cast<size_t>(y0 + slot->bitmap.rows - 1 - row) * width + x0 + column;
        // Counting mismatches instead of asserting each pixel gives one failure per glyph instead
        // of hundreds.
        mismatches += atlas[at] != expected;
      }
    EXPECT_EQ(mismatches, 0);
  }
  // Pair kerning exactly as the face gives it.
  if (FT_HAS_KERNING(face)) {
    FT_Vector delta{0, 0};
    ASSERT_EQ(FT_Get_Kerning(face, FT_Get_Char_Index(face, 'A'), FT_Get_Char_Index(face, 'V'), FT_KERNING_DEFAULT,
                             &delta),
              0);
    bool found = false;
    for (const OrderedJson& pair : font["m_KerningValues"])
      if (pair["first"]["first"] == 'A' && pair["first"]["second"] == 'V') {
        found = true;
        // FT_Get_Kerning reports 26.6 units, so dividing by 64 gives pixels.
        EXPECT_FLOAT_EQ(pair["second"].get<float>(), delta.x / 64.0f);
      }
    // A pair is expected only when the face gives a non-zero value, so zero pairs must not be
    // stored.
    EXPECT_EQ(found, delta.x != 0);
  }
}

// The glyph table text holds the font's own records, every one, exactly.
TEST_F(FontBakerTest, GlyphTableRepeatsTheFontsRecords) {
  const OrderedJson& font = (*FindObject(described, 10102))["fields"];
  const OrderedJson* asset = FindObject(described, 10104);
  ASSERT_NE(asset, nullptr);
  EXPECT_EQ((*asset)["fields"]["m_Name"], "Arial glyphs");
  // The script text starts with the word "glyphs" and the line spacing, then has one record per
  // glyph rectangle: the code followed by nine numbers in the order of `expected` below.
  std::istringstream text((*asset)["fields"]["m_Script"].get<std::string>());
  std::string word;
  float spacing = 0;
  text >> word >> spacing;
  EXPECT_EQ(word, "glyphs");
  EXPECT_EQ(spacing, font["m_LineSpacing"].get<float>());
  size_t count = 0;
  for (const OrderedJson& entry : font["m_CharacterRects"]) {
    SCOPED_TRACE(entry["index"].get<int>());
    int code = -1;
    float v[9] = {};
    text >> code;
    for (float& value : v) text >> value;
    // Stops at the first record that fails to parse, because every later record would be read out
    // of step.
    ASSERT_TRUE(text) << "line " << count;
    EXPECT_EQ(code, entry["index"].get<int>());
    const float expected[9] = {entry["uv"]["x"],    entry["uv"]["y"],    entry["uv"]["width"],
                               entry["uv"]["height"], entry["vert"]["x"], entry["vert"]["y"],
                               entry["vert"]["width"], entry["vert"]["height"], entry["width"]};
    // Exact float equality: the text must carry every value without rounding loss.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(v[i], expected[i]) << "value " << i;
    ++count;
  }
  // The loop runs once per stored rectangle, so this fails if the bake stored 190 or fewer.
  EXPECT_GT(count, 190u);
  text >> word;
  // Extraction skips whitespace, so trailing blanks still reach end of file; any further word
  // fails this check.
  EXPECT_TRUE(text.eof()) << "nothing after the last record";
}

TEST_F(FontBakerTest, BadDescriptionsAreRefused) {
  struct Case {
    const char* bake;
    const char* reason;
  } cases[] = {
      {R"({"face": "/nonexistent.ttf", "texture": 2, "material": 3})", "cannot read the font face"},
      {R"({"texture": 2, "material": 3})", "needs \"face\""},
      {R"({"face": "x", "size": 1, "texture": 2, "material": 3})", "\"size\" must be 4..256"},
      {R"({"face": "x", "material": 3})", "\"texture\" must be a path id"},
      {R"({"face": "x", "texture": 2, "material": 3, "glyphTable": "t"})", "\"glyphTable\" must be a path id"},
  };
  for (const Case& c : cases) {
    // Each bake block is wrapped in a one-object Font description. "face": "x" in the later cases
    // only fills the required key, and each case expects the message for its own bad field.
    const std::string text = std::string(R"({"objects": [{"class": "Font", "pathID": 1, "bake": )") + c.bake + "}]}";
    std::vector<uint8_t> out;
    std::string reason;
    EXPECT_FALSE(BuildSerializedFileFromText(text, layouts, out, reason));
    // A substring check, so the builder's message may carry more context around the expected
    // reason.
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
  }
}

}  // namespace
