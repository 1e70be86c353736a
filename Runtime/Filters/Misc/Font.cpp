/*
 * Answers glyph queries for text layout from tables that PostLoad rebuilds from the serialized
 * fields: per-glyph advance factors, pair kerning sorted by code units, and, via CacheRects, a
 * 256-entry table of plain glyphs plus a sorted cache for the rest. GetGlyphNo turns a character
 * into a glyph number; grid fonts then compute its texture cell from that number, while other
 * fonts look it up with FindGlyph after NormalizeSizeAndStyle has folded the request.
 */
#include "Runtime/Filters/Misc/Font.h"

#include <algorithm>
#include <cstring>

#include "External/pixwright/Library/FastPropertyName.h"
#include "Runtime/Filters/Misc/TextMeshGenerator2.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Serialize/ObjectSerialize.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_CLASS(Font)
IMPLEMENT_OBJECT_SERIALIZE(Font)

namespace {

// In member functions: the message with this font's instance id and the line.
#define FONT_ERROR(message) \
  ReportLogMessageString(message, 0, "Runtime/Filters/Misc/Font", __LINE__, kError, GetInstanceID())

const char kSizeStyleMessage[] = "Font size and style overrides are only supported for dynamic fonts.";

// Orders by glyph, then size, then style taken unsigned; m_GlyphCache must stay sorted by this key
// for the binary searches in FindGlyph and CacheRects.
bool GlyphKeyLess(const CharacterInfo& a, uint32_t glyph, int size, uint32_t style) {
  if (a.index != glyph) return a.index < glyph;
  if (a.size != size) return a.size < size;
  return static_cast<uint32_t>(a.style) < style;
}

bool KerningKeyLess(const KerningEntry& a, const std::pair<uint16_t, uint16_t>& key) { return a.first < key; }

}  // namespace

// Sized at 256 so FindGlyph's direct index is in range before CacheRects runs; default entries
// have empty rectangles and zero width.
Font::Font(BaseAllocator* allocator, ObjectCreationMode mode) : NamedObject(allocator, mode), m_GlyphTable(256) {}

void Font::Reset() {
  NamedObject::Reset();
  m_Kerning = 1.0f;
  m_LineSpacing = 0.1f;
  m_AsciiStartOffset = 0;
  m_FontCountX = 16;
  m_FontCountY = 16;
  m_ConvertCase = 0;
}

void Font::PostLoad(int mode) {
  NamedObject::PostLoad(mode);
  if (m_GridFont && (m_FontCountX < 1 || m_FontCountY < 1))
    FONT_ERROR("Font grid counts below 1 are read as 1.");

  m_KerningFactors.clear();
  for (const PerCharacterKerning& pair : m_PerCharacterKerning) {
    // Wraps like the 32-bit word it is, for any stored pair of values.
    const int glyph = static_cast<int>(static_cast<uint32_t>(pair.first) - static_cast<uint32_t>(m_AsciiStartOffset));
    auto at = std::lower_bound(m_KerningFactors.begin(), m_KerningFactors.end(), glyph,
                               [](const std::pair<int, float>& e, int g) { return e.first < g; });
    // Inserting at the lower bound keeps the table sorted and skips a glyph already present, so
    // the first stored pair wins; offset 32 and first 65 give glyph 33.
    if (at == m_KerningFactors.end() || at->first != glyph) m_KerningFactors.insert(at, {glyph, pair.second});
  }
  // Searched on whole code units; m_KerningValues keeps the stored order.
  m_KerningSorted.assign(m_KerningValues.begin(), m_KerningValues.end());
  // Stable, so for a duplicated pair FindKerningPair's lower bound finds the first stored value.
  std::stable_sort(m_KerningSorted.begin(), m_KerningSorted.end(),
                   [](const KerningEntry& a, const KerningEntry& b) { return a.first < b.first; });

  CacheRects();

  if (IsDynamic()) {
    if (m_FontNames.empty()) {
      FONT_ERROR("Font does not contain font names!");
      m_FontNames.push_back("Arial");
    }
    FONT_ERROR("Dynamic Font Rendering is not supported on this platform!");
    ResetCachedTexture();
  }
}

// Example, m_ConvertCase 1 and offset 32: 'b' (98) becomes 'B' (66), glyph 34. Codes below the
// offset wrap to negative numbers, which FindGlyph then reads unsigned.
int Font::GetGlyphNo(int character) const {
  // ASCII letters only; every other code is left whole.
  if (m_ConvertCase == 1 && character >= 'a' && character <= 'z')
    character -= 'a' - 'A';
  else if (m_ConvertCase == 2 && character >= 'A' && character <= 'Z')
    character += 'a' - 'A';
  return static_cast<int>(static_cast<uint32_t>(character) - static_cast<uint32_t>(m_AsciiStartOffset));
}

void Font::NormalizeSizeAndStyle(int& size, int& style) const {
  // A size equal to the font's own becomes 0 so it shares the plain entries; fonts that are not
  // dynamic report any other override and drop it.
  if (size == m_FontSize) size = 0;
  if (!IsDynamic() && (size != 0 || style != 0)) {
    FONT_ERROR(kSizeStyleMessage);
    size = style = 0;
  }
}

const CharacterInfo* Font::FindGlyph(int glyph, int size, int style) const {
  const uint32_t g = static_cast<uint32_t>(glyph);
  // Plain glyphs 0 to 255 come straight from the table, even from an empty slot; anything else
  // needs an exact cache match or gets null.
  if (g <= 255 && size == 0 && style == 0) return &m_GlyphTable[g];
  auto at = std::lower_bound(m_GlyphCache.begin(), m_GlyphCache.end(), 0, [&](const CharacterInfo& e, int) {
    return GlyphKeyLess(e, g, size, static_cast<uint32_t>(style));
  });
  if (at == m_GlyphCache.end() || at->index != g || at->size != size || at->style != style) return nullptr;
  return &*at;
}

void Font::GetCharacterRenderInfo(int character, int size, int style, Rectf& vert, Rectf& uv, bool& flipped) const {
  const int g = GetGlyphNo(character);
  if (m_GridFont) {
    // A grid glyph's quad is always the unit rectangle with height -1. Example, 16 by 16 grid,
    // glyph 33: column 1, row 2, fx = fy = 0.0625, so uv.x = 0.0625, t = 0.875, uv.y = 0.8125;
    // rows count from the texture's top.
    vert = Rectf{0, 0, 1, -1};
    const uint32_t glyph = static_cast<uint32_t>(g);
    const uint32_t countX = static_cast<uint32_t>(CountX());
    const int column = static_cast<int16_t>(glyph % countX);
    const int row = static_cast<int16_t>(glyph / countX);
    const float fx = 1.0f / static_cast<float>(CountX());
    const float fy = 1.0f / static_cast<float>(CountY());
    uv.x = static_cast<float>(column) * fx;
    const float t = 1.0f - static_cast<float>(row) * fy;
    uv.y = t - fy;
    uv.height = t - uv.y;
    uv.width = (fx + uv.x) - uv.x;
    flipped = false;
    return;
  }
  NormalizeSizeAndStyle(size, style);
  const CharacterInfo* info = FindGlyph(g, size, style);
  if (!info) {
    vert = uv = Rectf{0, 0, 0, 0};
    flipped = false;
    return;
  }
  vert = info->vert;
  uv = info->uv;
  flipped = info->flipped;
}

float Font::GetCharacterWidth(int character, int size, int style) const {
  const int g = GetGlyphNo(character);
  // Grid fonts advance m_Kerning times the glyph's factor, or plain m_Kerning without one: kerning
  // 2 and factor 0.5 give 1.
  if (m_GridFont) {
    auto at = std::lower_bound(m_KerningFactors.begin(), m_KerningFactors.end(), g,
                               [](const std::pair<int, float>& e, int glyph) { return e.first < glyph; });
    return at != m_KerningFactors.end() && at->first == g ? at->second * m_Kerning : m_Kerning;
  }
  NormalizeSizeAndStyle(size, style);
  const CharacterInfo* info = FindGlyph(g, size, style);
  return info ? info->width * m_Kerning : 0.0f;
}

float Font::GetTabWidth() const { return GetCharacterWidth(m_GridFont ? 9 : 32, 0, 0); }

float Font::GetLineSpacing(int size) const {
  // Scaled by the requested size over the font's: spacing 20, font size 16 and size 32 give 40.
  if (size != 0 && m_FontSize != 0)
    return m_LineSpacing * static_cast<float>(size) / static_cast<float>(m_FontSize);
  return m_LineSpacing;
}

Texture* Font::GetTexture() const {
  Object* object = m_Texture.Deref();
  return object && object->IsDerivedFrom(ClassID(Texture)) ? static_cast<Texture*>(object) : nullptr;
}

void Font::SetTexture(Texture* texture) { m_Texture = TextureReference(texture ? texture->GetInstanceID() : 0); }

Material* Font::GetMaterial() const {
  Object* object = m_DefaultMaterial.Deref();
  return object && object->IsDerivedFrom(ClassID(Material)) ? static_cast<Material*>(object) : nullptr;
}

void Font::SetMaterial(Material* material) {
  m_DefaultMaterial = MaterialReference(material ? material->GetInstanceID() : 0);
}

float Font::GetUnitsPerPixel() const {
  if (!m_GridFont) return 1.0f;
  Texture* texture = GetTexture();
  if (!texture) {
    // Grid fonts without their own texture fall back to the material's main texture.
    static const int mainTex = GetPropertyNameID("_MainTex");
    if (Material* material = GetMaterial()) texture = material->GetTexture(mainTex);
  }
  if (!texture) {
    FONT_ERROR("Unable to find texture for font");
    return 1.0f;
  }
  // A texture narrower than the grid has no whole pixel per cell.
  const int pixelsPerCell = texture->GetDataWidth() / CountX();
  // Example: 256 pixels wide and 16 columns give 16 pixels per cell, 0.0625 units per pixel.
  return pixelsPerCell > 0 ? 1.0f / static_cast<float>(pixelsPerCell) : 1.0f;
}

bool Font::FindKerningPair(uint16_t left, uint16_t right, float& value) const {
  const std::pair<uint16_t, uint16_t> key(left, right);
  auto at = std::lower_bound(m_KerningSorted.begin(), m_KerningSorted.end(), key, KerningKeyLess);
  if (at == m_KerningSorted.end() || at->first != key) return false;
  value = at->second;
  return true;
}

void Font::CacheRects() {
  // Every slot becomes an empty entry with an all-ones index, so glyphs not listed stay blank.
  m_GlyphTable.assign(256, CharacterInfo());
  for (CharacterInfo& empty : m_GlyphTable) empty.index = 0xFFFFFFFFu;
  m_GlyphCache.clear();
  for (size_t i = 0; i < m_CharacterRects.size(); ++i) {
    CharacterInfo& entry = m_CharacterRects[i];
    // An unnumbered entry takes its position as glyph number, written back into m_CharacterRects.
    if (entry.index == 0xFFFFFFFFu) entry.index = static_cast<uint32_t>(i);
    if (entry.index <= 255 && entry.size == 0 && entry.style == 0) {
      // A plain glyph listed twice keeps the later entry here, while the cache below keeps the
      // earlier one.
      m_GlyphTable[entry.index] = entry;
      continue;
    }
    auto at = std::lower_bound(m_GlyphCache.begin(), m_GlyphCache.end(), 0, [&](const CharacterInfo& e, int) {
      return GlyphKeyLess(e, entry.index, entry.size, static_cast<uint32_t>(entry.style));
    });
    if (at == m_GlyphCache.end() || at->index != entry.index || at->size != entry.size || at->style != entry.style)
      m_GlyphCache.insert(at, entry);
  }
}

bool Font::ResetCachedTexture() {
  m_CharacterRects.clear();
  CacheRects();
  Object* object = m_Texture.Deref();
  if (!object || !object->IsDerivedFrom(ClassID(Texture2D))) return false;
  Texture2D& texture = *static_cast<Texture2D*>(object);
  if (texture.GetDataWidth() != 256 || texture.GetDataHeight() != 256 ||
      texture.GetTextureFormat() != kTexFormatAlpha8) {
    // Otherwise reinitialised to 256 by 256 alpha, one byte per pixel, as the row clear below
    // assumes.
    if (!texture.InitTexture(256, 256, kTexFormatAlpha8, 0, 1)) return false;
  }
  ImageReference image;
  if (texture.GetImageReference(&image, 0, 0))
    for (int y = 0; y < image.GetHeight(); ++y) std::memset(image.GetRowPtr(y), 0, static_cast<size_t>(image.GetWidth()));
  texture.UpdateImageData();
  // Deletes every cached text mesh, whose texture coordinates came from the glyphs just dropped.
  TextMeshGenerator2::Flush();
  return true;
}

bool Font::CacheFontForText(const uint16_t*, int, int, int) {
  if (!IsDynamic()) return true;
  // A dynamic font resets its texture only when that texture is missing.
  if (!m_Texture.Deref()) return ResetCachedTexture();
  return true;
}
