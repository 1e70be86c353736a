#pragma once
// Font: a glyph texture and the table that says, per character, which part
// of the texture to sample, where the glyph's quad lies relative to the pen
// and how far the pen advances. Glyph-rectangle fonts read their glyphs from
// m_CharacterRects; grid fonts cut the texture into m_FontCountX by
// m_FontCountY cells of one unit each. Dynamic fonts (m_ConvertCase -2) load
// but draw nothing: glyph rasterisation is not available on this platform.
// The lookup tables are rebuilt by PostLoad. Main thread only.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Serialize/ClassIDPPtr.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/TransferIntField.h"
#include "Runtime/Serialize/TransferMetaFlags.h"

class Material;
class Texture;

struct CharacterInfo {
  DECLARE_SERIALIZE_RECORD(CharacterInfo)

  uint32_t index = 0xFFFFFFFFu;  // glyph number; all ones (-1) = the entry's position
  Rectf uv{0, 0, 0, 0};
  Rectf vert{0, 0, 0, 0};
  float width = 0.0f;
  // In memory only.
  int size = 0;   // 0 = the font's own size
  int style = 0;  // 0 = normal
  bool flipped = false;
};

// Stored as "unsigned int" (plain UInt32 fields are named otherwise).
template <class TransferFunction>
void TransferUIntField(TransferFunction& transfer, uint32_t& value, const char* name,
                       TransferMetaFlags metaFlags = kNoTransferFlags) {
  if constexpr (std::is_same<TransferFunction, TypeTreeTransfer>::value) {
    transfer.BeginTransfer(name, "unsigned int", &value, metaFlags);
    transfer.TransferBasicData(value);
    transfer.EndTransfer();
  } else {
    transfer.Transfer(value, name, metaFlags);
  }
}

template <class TransferFunction>
void CharacterInfo::Transfer(TransferFunction& transfer) {
  TransferSetVersion(transfer, 2);
  TransferUIntField(transfer, index, "index");
  transfer.Transfer(uv, "uv");
  transfer.Transfer(vert, "vert");
  transfer.Transfer(width, "width");
}

// A grid font's advance factor of one character code.
struct PerCharacterKerning {
  static const char* GetTypeString() { return "pair"; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    TransferIntField(transfer, first, "first");
    transfer.Transfer(second, "second");
  }
  int first = 0;
  float second = 0.0f;
};

// Both records hold no references and have a fixed stored size, so the
// readers bound their counts by the bytes left before allocating.
template <>
struct SerializeTraits<CharacterInfo> : SerializeTraits<CharacterInfo, int> {
  static constexpr bool kMightContainPPtr = false;
  static constexpr size_t kMinimumByteSize = 44;
};
template <>
struct SerializeTraits<PerCharacterKerning> : SerializeTraits<PerCharacterKerning, int> {
  static constexpr bool kMightContainPPtr = false;
  static constexpr size_t kMinimumByteSize = 8;
};

// Pair kerning entries in their stored order: a "map" whose reader keeps
// every entry where the file put it, so that a round trip writes the same
// bytes.
typedef std::pair<std::pair<uint16_t, uint16_t>, float> KerningEntry;
struct KerningList : std::vector<KerningEntry> {
  typedef std::pair<uint16_t, uint16_t> key_type;
  typedef float mapped_type;
  void insert(KerningEntry entry) { push_back(std::move(entry)); }
};
template <>
struct NonConstContainerValueType<KerningList> {
  typedef KerningEntry value_type;
};
template <>
struct SerializeTraits<KerningList> : MapSerializeTraits<KerningList, std::pair<uint16_t, uint16_t>, float> {};

class Font : public NamedObject {
  REGISTER_DERIVED_CLASS(Font, NamedObject)
  DECLARE_OBJECT_SERIALIZE(Font)

 public:
  typedef ClassIDPPtr<ClassID(Texture)> TextureReference;
  typedef ClassIDPPtr<ClassID(Material)> MaterialReference;
  static constexpr int kDynamicFont = -2;

  Font(BaseAllocator* allocator, ObjectCreationMode mode);
  ~Font() override = default;

  // A 16 x 16 grid font advancing 1 with line spacing 0.1.
  void Reset() override;
  // Rebuilds the per-character kerning table and the glyph tables; counts
  // of a grid font below 1 are read as 1.
  void PostLoad(int mode) override;

  // The character's glyph number: ASCII case conversion, then the offset.
  int GetGlyphNo(int character) const;
  void GetCharacterRenderInfo(int character, int size, int style, Rectf& vert, Rectf& uv, bool& flipped) const;
  float GetCharacterWidth(int character, int size = 0, int style = 0) const;
  float GetTabWidth() const;
  float GetLineSpacing(int size = 0) const;
  // Size of one texture pixel in glyph units (1 outside grid fonts).
  float GetUnitsPerPixel() const;
  // Extra advance between two code units; false when the pair has none.
  bool FindKerningPair(uint16_t left, uint16_t right, float& value) const;
  bool HasKerning() const { return !m_KerningValues.empty(); }
  // Prepares a dynamic font for a text; true for every other font.
  bool CacheFontForText(const uint16_t* characters, int count, int size, int style);
  void CacheRects();
  // Dynamic fonts: drops the glyphs and leaves an empty 256 x 256 alpha texture.
  bool ResetCachedTexture();

  bool IsDynamic() const { return m_ConvertCase == kDynamicFont; }
  bool IsGridFont() const { return m_GridFont; }
  Texture* GetTexture() const;
  void SetTexture(Texture* texture);
  Material* GetMaterial() const;
  void SetMaterial(Material* material);
  int GetFontSize() const { return m_FontSize; }

  // The serialized fields, for tools and tests; PostLoad after changing them.
  int m_AsciiStartOffset = 0;
  int m_FontCountX = 16;
  int m_FontCountY = 16;
  float m_Kerning = 1.0f;
  float m_LineSpacing = 0.1f;
  std::vector<PerCharacterKerning> m_PerCharacterKerning;
  int m_ConvertCase = 0;
  MaterialReference m_DefaultMaterial;
  std::vector<CharacterInfo> m_CharacterRects;
  TextureReference m_Texture;
  KerningList m_KerningValues;
  bool m_GridFont = true;
  std::vector<char> m_FontData;
  int m_FontSize = 0;
  float m_Ascent = 0.0f;
  uint32_t m_DefaultStyle = 0;
  std::vector<std::string> m_FontNames;

 private:
  const CharacterInfo* FindGlyph(int glyph, int size, int style) const;
  void NormalizeSizeAndStyle(int& size, int& style) const;
  int CountX() const { return m_FontCountX < 1 ? 1 : m_FontCountX; }
  int CountY() const { return m_FontCountY < 1 ? 1 : m_FontCountY; }

  std::vector<CharacterInfo> m_GlyphTable;             // 256 entries, size 0 and style 0
  std::vector<CharacterInfo> m_GlyphCache;             // sorted by (glyph, size, style)
  std::vector<std::pair<int, float>> m_KerningFactors;  // sorted by glyph number
  std::vector<KerningEntry> m_KerningSorted;           // sorted by whole 16-bit units
};

template <class TransferFunction>
void Font::Transfer(TransferFunction& transfer) {
  TransferSetVersion(transfer, 3);
  Super::Transfer(transfer);
  TransferIntField(transfer, m_AsciiStartOffset, "m_AsciiStartOffset");
  TransferIntField(transfer, m_FontCountX, "m_FontCountX");
  TransferIntField(transfer, m_FontCountY, "m_FontCountY");
  transfer.Transfer(m_Kerning, "m_Kerning");
  transfer.Transfer(m_LineSpacing, "m_LineSpacing");
  transfer.Transfer(m_PerCharacterKerning, "m_PerCharacterKerning", 0x40000);
  TransferIntField(transfer, m_ConvertCase, "m_ConvertCase");
  transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
  if (transfer.IsWriting() && IsDynamic()) {
    // A dynamic font never keeps glyph rectangles.
    std::vector<CharacterInfo> none;
    TransferStandIn(transfer, none, "m_CharacterRects", kHideInEditorMask);
  } else {
    transfer.Transfer(m_CharacterRects, "m_CharacterRects", kHideInEditorMask);
    if (transfer.IsReading() && IsDynamic()) m_CharacterRects.clear();
  }
  transfer.Transfer(m_Texture, "m_Texture", kHideInEditorMask);
  transfer.Transfer(m_KerningValues, "m_KerningValues", kHideInEditorMask);
  transfer.Transfer(m_GridFont, "m_GridFont", kHideInEditorMask);
  transfer.Align();
  transfer.Transfer(m_FontData, "m_FontData", kHideInEditorMask);
  transfer.Align();
  float fontSize = static_cast<float>(m_FontSize);
  TransferStandIn(transfer, fontSize, "m_FontSize", kHideInEditorMask);
  if (transfer.IsReading()) {
    // Truncated toward zero; a value no int holds (or NaN) reads as 0.
    m_FontSize = fontSize > -2147483520.0f && fontSize < 2147483520.0f ? static_cast<int>(fontSize) : 0;
  }
  transfer.Transfer(m_Ascent, "m_Ascent", kHideInEditorMask);
  TransferUIntField(transfer, m_DefaultStyle, "m_DefaultStyle", kHideInEditorMask);
  transfer.Transfer(m_FontNames, "m_FontNames", kHideInEditorMask);
}
