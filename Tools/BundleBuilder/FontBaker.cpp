/*
 * Expands object entries of class Font that carry "bake" into the objects a baked font needs.
 * FreeType renders a fixed set of characters plus any extra ones, and the glyph bitmaps are packed
 * into an Alpha8 atlas. The output is the Font, with fields filled from metrics, glyph rectangles
 * and kerning pairs. It also includes a Texture2D holding the atlas, a Material that points at
 * that texture and, when asked for, a TextAsset listing the same glyph numbers. ExpandBakedFonts
 * replaces the objects array only when every baked entry succeeds.
 */
#include "Tools/BundleBuilder/FontBaker.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Utilities/HexDigits.h"
#include "Runtime/Utilities/UTF8.h"

namespace {

// Ends the FreeType library instance on every return path out of Bake.
struct FaceDeleter {
  void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};

// left and top are the bitmap's offsets from the pen position, and advance is the horizontal pen
// step, all in whole pixels.
struct BakedGlyph {
  uint32_t code;
  int left, top, width, height, advance;
  std::vector<uint8_t> coverage;  // rows top first
  int atlasX = 0, atlasY = 0;     // atlas pixel of the glyph's bottom-left, rows from the bottom
};

OrderedJson Rect(float x, float y, float width, float height) {
  return OrderedJson{{"x", x}, {"y", y}, {"width", width}, {"height", height}};
}

OrderedJson Reference(int pathID) { return OrderedJson{{"m_FileID", 0}, {"m_PathID", pathID}}; }

// Shortest text that reads back as the same float (the C locale's digits).
std::string FloatText(float value) {
  char text[32];
  // Tries 6, 7, 8 and then 9 significant digits and stops at the first text that reads back equal;
  // 9 digits are enough for any finite float.
  for (int digits = 6; digits <= 9; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
    if (std::strtof(text, nullptr) == value) break;
  }
  return text;
}

bool ReadPathID(const OrderedJson& bake, const char* key, int& out, std::string& error) {
  const auto value = bake.find(key);
  // Only JSON integers are accepted, so a value such as 4.0 or a string is rejected.
  if (value == bake.end() || !value->is_number_integer()) {
    error = std::string("\"bake\": \"") + key + "\" must be a path id";
    return false;
  }
  out = value->get<int>();
  return true;
}

// Shelves of glyphs, one pixel apart, in an atlas 256 wide (wider when a
// glyph needs it) and a power of two high.
void PackAtlas(std::vector<BakedGlyph>& glyphs, int& width, int& height) {
  width = 256;
  // The atlas doubles until the widest glyph fits with a one-pixel margin on each side; for
  // example, a 300-pixel glyph makes it 512 wide.
  for (const BakedGlyph& g : glyphs)
    while (g.width + 2 > width) width *= 2;
  int x = 1, top = 1, shelf = 0;
  for (BakedGlyph& g : glyphs) {
    // A glyph that would cross the right margin starts a new shelf, placed one pixel below the
    // tallest glyph of the current shelf.
    if (x + g.width + 1 > width) {
      x = 1;
      top += shelf + 1;
      shelf = 0;
    }
    g.atlasX = x;
    g.atlasY = top;  // from the top for now
    x += g.width + 1;
    shelf = std::max(shelf, g.height);
  }
  const int used = top + shelf + 1;
  height = 1;
  while (height < used) height *= 2;
  for (BakedGlyph& g : glyphs) g.atlasY = height - (g.atlasY + g.height);  // bottom row, counted from the bottom
}

bool Bake(const OrderedJson& entry, OrderedJson& out, std::string& error) {
  const OrderedJson& bake = entry["bake"];
  if (!bake.is_object() || !bake.contains("face") || !bake["face"].is_string()) {
    error = "\"bake\" needs \"face\", the path of a font file";
    return false;
  }
  // The size defaults to 16 pixels.
  const int size = bake.value("size", 16);
  if (size < 4 || size > 256) {
    error = "\"bake\": \"size\" must be 4..256 pixels";
    return false;
  }
  int texturePath = 0, materialPath = 0, glyphTablePath = 0;
  if (!ReadPathID(bake, "texture", texturePath, error) || !ReadPathID(bake, "material", materialPath, error))
    return false;
  const bool withGlyphTable = bake.contains("glyphTable");
  if (withGlyphTable && !ReadPathID(bake, "glyphTable", glyphTablePath, error)) return false;
  // Without "shader", the material refers to path id 0 in its own file.
  const OrderedJson shader = bake.value("shader", Reference(0));

  std::vector<uint32_t> codes;
  // Printable ASCII 32..126 and Latin-1 160..255 are always baked. Extra characters are added once
  // each and the list is sorted, so glyphs are processed in code order.
  for (uint32_t c = 32; c <= 126; ++c) codes.push_back(c);
  for (uint32_t c = 160; c <= 255; ++c) codes.push_back(c);
  std::vector<UTF16> extra;
  if (!UTF8ToUTF16String(bake.value("extraCharacters", std::string()), extra)) {
    error = "\"bake\": \"extraCharacters\" must be UTF-8";
    return false;
  }
  for (UTF16 c : extra)
    if (std::find(codes.begin(), codes.end(), c) == codes.end()) codes.push_back(c);
  std::sort(codes.begin(), codes.end());

  FT_Library raw = nullptr;
  if (FT_Init_FreeType(&raw) != 0) {
    error = "FreeType cannot start";
    return false;
  }
  std::unique_ptr<FT_LibraryRec_, FaceDeleter> library(raw);
  FT_Face face = nullptr;
  const std::string path = bake["face"].get<std::string>();
  if (FT_New_Face(raw, path.c_str(), 0, &face) != 0) {
    error = "cannot read the font face '" + path + "'";
    return false;
  }
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)) != 0) {
    error = "the face '" + path + "' has no size of " + std::to_string(size) + " pixels";
    return false;
  }
  // FreeType metrics are 26.6 fixed point: the ascender drops its fraction with the shift, while
  // the line height keeps its fraction by dividing by 64.
  const int ascender = static_cast<int>(face->size->metrics.ascender >> 6);
  const float lineHeight = static_cast<float>(face->size->metrics.height) / 64.0f;

  std::vector<BakedGlyph> glyphs;
  for (uint32_t code : codes) {
    // Characters the face cannot load are skipped rather than failing the bake.
    if (FT_Load_Char(face, code, FT_LOAD_RENDER) != 0) continue;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    // Bitmaps that are not grey are skipped unless they have no rows, so a space still keeps its
    // advance.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.rows > 0) continue;
    BakedGlyph g;
    g.code = code;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = static_cast<int>(bitmap.width);
    g.height = static_cast<int>(bitmap.rows);
    g.advance = static_cast<int>(slot->advance.x >> 6);
    g.coverage.resize(static_cast<size_t>(g.width) * g.height);
    for (int y = 0; y < g.height; ++y)
      std::memcpy(&g.coverage[static_cast<size_t>(y) * g.width], bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch,
                  static_cast<size_t>(g.width));
    glyphs.push_back(std::move(g));
  }

  OrderedJson kerning = OrderedJson::array();
  // Kerning is queried for every ordered pair of baked glyphs, so n glyphs cost n*n lookups; only
  // nonzero offsets are kept, converted to pixels.
  if (FT_HAS_KERNING(face)) {
    for (const BakedGlyph& left : glyphs)
      for (const BakedGlyph& right : glyphs) {
        FT_Vector delta{0, 0};
        if (FT_Get_Kerning(face, FT_Get_Char_Index(face, left.code), FT_Get_Char_Index(face, right.code),
                           FT_KERNING_DEFAULT, &delta) != 0 || delta.x == 0)
          continue;
        kerning.push_back({{"first", {{"first", left.code}, {"second", right.code}}},
                           {"second", static_cast<float>(delta.x) / 64.0f}});
      }
  }
  // The face is no longer needed once the bitmaps and kerning have been copied out.
  FT_Done_Face(face);

  int width = 0, height = 0;
  PackAtlas(glyphs, width, height);
  std::vector<uint8_t> atlas(static_cast<size_t>(width) * height, 0);
  OrderedJson rects = OrderedJson::array();
  std::string table = "glyphs " + FloatText(lineHeight) + "\n";
  for (const BakedGlyph& g : glyphs) {
    for (int y = 0; y < g.height; ++y) {
      // Glyph row y (from the top) lies at atlas row atlasY + height - 1 - y.
      const int row = g.atlasY + g.height - 1 - y;
      std::memcpy(&atlas[static_cast<size_t>(row) * width + g.atlasX], &g.coverage[static_cast<size_t>(y) * g.width],
                  static_cast<size_t>(g.width));
    }
    // uv is the glyph's atlas rectangle as fractions of the atlas size, measured from the
    // bottom-left. vert places the glyph relative to the ascender line, with a negative height
    // because its rows run downward. width is the advance.
    rects.push_back({{"index", g.code},
                     {"uv", Rect(static_cast<float>(g.atlasX) / width, static_cast<float>(g.atlasY) / height,
                                 static_cast<float>(g.width) / width, static_cast<float>(g.height) / height)},
                     {"vert", Rect(static_cast<float>(g.left), static_cast<float>(g.top - ascender),
                                   static_cast<float>(g.width), -static_cast<float>(g.height))},
                     {"width", static_cast<float>(g.advance)}});
    // Each line of the glyph table gives the code followed by these nine numbers: uv x, y, width,
    // height, then vert x, y, width, height, then the advance.
    const float cells[] = {static_cast<float>(g.atlasX) / width,  static_cast<float>(g.atlasY) / height,
                           static_cast<float>(g.width) / width,   static_cast<float>(g.height) / height,
                           static_cast<float>(g.left),            static_cast<float>(g.top - ascender),
                           static_cast<float>(g.width),           -static_cast<float>(g.height),
                           static_cast<float>(g.advance)};
    table += std::to_string(g.code);
    for (float cell : cells) table += " " + FloatText(cell);
    table += "\n";
  }

  OrderedJson fields = entry.value("fields", OrderedJson::object());
  if (!fields.is_object()) {
    error = "\"fields\" must be an object";
    return false;
  }
  // The name defaults to "Font" and also names the atlas texture, the material and the glyph
  // table.
  const std::string name = fields.value("m_Name", std::string("Font"));
  // Values the bake computes overwrite any given under the same keys; all other given fields are
  // kept.
  fields["m_AsciiStartOffset"] = 0;
  fields["m_Kerning"] = 1.0f;
  fields["m_LineSpacing"] = lineHeight;
  fields["m_ConvertCase"] = 0;
  fields["m_DefaultMaterial"] = Reference(materialPath);
  fields["m_CharacterRects"] = rects;
  fields["m_Texture"] = Reference(texturePath);
  fields["m_KerningValues"] = kerning;
  fields["m_GridFont"] = false;
  fields["m_FontSize"] = static_cast<float>(size);
  fields["m_Ascent"] = static_cast<float>(ascender);

  // The Font keeps every key of the entry except "bake", with its fields replaced by the computed
  // ones.
  OrderedJson font = entry;
  font.erase("bake");
  font["fields"] = fields;
  OrderedJson texture = {{"class", "Texture2D"},
                         {"pathID", texturePath},
                         {"fields",
                          {{"m_Name", name},
                           {"m_Width", width},
                           {"m_Height", height},
                           {"m_CompleteImageSize", static_cast<int64_t>(atlas.size())},
                           {"m_TextureFormat", kTexFormatAlpha8},
                           {"m_MipMap", false},
                           {"m_ImageCount", 1},
                           {"m_TextureDimension", 2},
                           {"image data", BytesToHex(atlas.data(), atlas.size())}}}};
  OrderedJson mainTex = {{"first", {{"name", "_MainTex"}}},
                         {"second",
                          {{"m_Texture", Reference(texturePath)},
                           {"m_Scale", {{"x", 1}, {"y", 1}}},
                           {"m_Offset", {{"x", 0}, {"y", 0}}}}}};
  OrderedJson color = {{"first", {{"name", "_Color"}}}, {"second", {{"r", 1}, {"g", 1}, {"b", 1}, {"a", 1}}}};
  // The material binds the atlas as _MainTex with unit scale and zero offset, and sets _Color to
  // opaque white.
  OrderedJson material = {
      {"class", "Material"},
      {"pathID", materialPath},
      {"fields",
       {{"m_Name", name},
        {"m_Shader", shader},
        {"m_SavedProperties",
         {{"m_TexEnvs", OrderedJson::array({mainTex})}, {"m_Floats", OrderedJson::array()},
          {"m_Colors", OrderedJson::array({color})}}}}}};
  out.push_back(font);
  out.push_back(texture);
  out.push_back(material);
  // The glyph table is added only when "glyphTable" gives its path id.
  if (withGlyphTable)
    out.push_back({{"class", "TextAsset"}, {"pathID", glyphTablePath}, {"fields", {{"m_Name", name + " glyphs"}, {"m_Script", table}}}});
  return true;
}

}  // namespace

bool HasBakedFonts(const OrderedJson& objects) {
  if (!objects.is_array()) return false;
  for (const OrderedJson& entry : objects)
    if (entry.is_object() && entry.contains("bake")) return true;
  return false;
}

bool ExpandBakedFonts(OrderedJson& objects, std::string& error) {
  // Returning early leaves arrays without baked entries untouched.
  if (!HasBakedFonts(objects)) return true;
  OrderedJson expanded = OrderedJson::array();
  for (size_t i = 0; i < objects.size(); ++i) {
    const OrderedJson& entry = objects[i];
    if (!entry.is_object() || !entry.contains("bake")) {
      expanded.push_back(entry);
      continue;
    }
    if (entry.value("class", std::string()) != "Font") {
      // Error indices count positions in the input array, not in the expanded one.
      error = "objects[" + std::to_string(i) + "]: \"bake\" is only for Font";
      return false;
    }
    if (!Bake(entry, expanded, error)) {
      error = "objects[" + std::to_string(i) + "] (Font): " + error;
      return false;
    }
  }
  // objects is replaced only after every entry has succeeded, so a failure leaves it unchanged.
  objects = expanded;
  return true;
}
