#pragma once
// GUIText: the screen element that shows a string at its transform's
// position (viewport units) plus a pixel offset, in a font and material,
// laid out anew at every draw by the text mesh layout and streamed through
// the device's dynamic vertex buffer. Texts longer than 16-bit indices reach
// are drawn in slices. Main thread only.
#include <string>

#include "Runtime/Camera/GUIElement.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/ClassIDPPtr.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/TransferIntField.h"
#include "Runtime/Serialize/TransferMetaFlags.h"

class Font;
class Material;
class TextMeshSettings;

class GUIText : public GUIElement {
  REGISTER_DERIVED_CLASS(GUIText, GUIElement)
  DECLARE_OBJECT_SERIALIZE(GUIText)

 public:
  typedef ClassIDPPtr<ClassID(Font)> FontReference;
  typedef ClassIDPPtr<ClassID(Material)> MaterialReference;

  GUIText(BaseAllocator* allocator, ObjectCreationMode mode);
  ~GUIText() override = default;

  void Reset() override;
  // An anchor outside 0..8 has no placement: repaired to 0 with one message.
  void PostLoad(int mode) override;

  void RenderGUIElement(const Rectf& cameraRect) override;
  Rectf GetScreenRect(const Rectf& cameraRect) override;

  void SetText(const std::string& text) { m_Text = text; }
  const std::string& GetText() const { return m_Text; }
  void SetMaterial(Material* material);
  void SetFont(Font* font);
  // m_Font and m_Material with their fallbacks (the font's material, the
  // default font and its material); both null when nothing is found.
  void GetFontAndMaterial(Font*& font, Material*& material);
  Material* GetMaterial();
  Font* GetFont();
  void SetupTextMeshSettings(TextMeshSettings& settings, Font& font) const;

  std::string m_Text;
  int16_t m_Anchor = 0;
  int16_t m_Alignment = 0;
  Vector2f m_PixelOffset{0, 0};
  float m_LineSpacing = 1.0f;
  float m_TabSize = 4.0f;
  FontReference m_Font;
  MaterialReference m_Material;
  int m_FontSize = 0;
  int m_FontStyle = 0;
  bool m_PixelCorrect = true;
};

template <class TransferFunction>
void GUIText::Transfer(TransferFunction& transfer) {
  TransferSetVersion(transfer, 3);
  Super::Transfer(transfer);
  transfer.Transfer(m_Text, "m_Text", kMetaSetting);
  transfer.Transfer(m_Anchor, "m_Anchor", kMetaSetting);
  transfer.Transfer(m_Alignment, "m_Alignment", kMetaSetting);
  transfer.Transfer(m_PixelOffset, "m_PixelOffset");
  transfer.Transfer(m_LineSpacing, "m_LineSpacing");
  transfer.Transfer(m_TabSize, "m_TabSize");
  transfer.Transfer(m_Font, "m_Font");
  transfer.Transfer(m_Material, "m_Material");
  TransferIntField(transfer, m_FontSize, "m_FontSize");
  TransferIntField(transfer, m_FontStyle, "m_FontStyle");
  transfer.Transfer(m_PixelCorrect, "m_PixelCorrect");
}
