#pragma once
// GUITexture: the screen element that shows a texture tinted by a colour,
// placed by its transform in viewport units plus a pixel inset, with
// nine-slice borders in texture pixels (y grows upward). It draws through a
// private material over the GUI texture shader, rebuilt when the texture's
// size or the master texture limit changes. Main thread only.
#include "Runtime/Camera/GUIElement.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Serialize/ClassIDPPtr.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/TransferIntField.h"
#include "Runtime/Serialize/TransferMetaFlags.h"

class Material;
class Texture;

class GUITexture : public GUIElement {
  REGISTER_DERIVED_CLASS(GUITexture, GUIElement)
  DECLARE_OBJECT_SERIALIZE(GUITexture)

 public:
  typedef ClassIDPPtr<ClassID(Texture)> TextureReference;

  GUITexture(BaseAllocator* allocator, ObjectCreationMode mode);
  ~GUITexture() override;
  static void InitializeClass() {}
  static void CleanupClass();

  void Reset() override;
  void PostLoad(int mode) override;

  void RenderGUIElement(const Rectf& cameraRect) override;
  Rectf GetScreenRect(const Rectf& cameraRect) override;

  Texture* GetTexture() const;
  void SetTexture(Texture* texture);
  const ColorRGBA& GetColor() const { return m_Color; }
  void SetColor(const ColorRGBA& color) { m_Color = color; }
  const Rectf& GetPixelInset() const { return m_PixelInset; }
  void SetPixelInset(const Rectf& inset) { m_PixelInset = inset; }
  void SetBorders(int left, int right, int top, int bottom) {
    m_LeftBorder = left;
    m_RightBorder = right;
    m_TopBorder = top;
    m_BottomBorder = bottom;
  }

 private:
  void BuildSheet();

  int m_LeftBorder = 0, m_RightBorder = 0, m_TopBorder = 0, m_BottomBorder = 0;
  TextureReference m_Texture;
  ColorRGBA m_Color{0.5f, 0.5f, 0.5f, 0.5f};
  Rectf m_PixelInset{0, 0, 0, 0};
  Material* m_Sheet = nullptr;  // owned
  int m_LastWidth = 0, m_LastHeight = 0, m_LastLimit = 0;
};

template <class TransferFunction>
void GUITexture::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  transfer.Transfer(m_Texture, "m_Texture", kMetaSetting);
  transfer.Transfer(m_Color, "m_Color", kMetaSetting);
  transfer.Transfer(m_PixelInset, "m_PixelInset");
  TransferIntField(transfer, m_LeftBorder, "m_LeftBorder");
  TransferIntField(transfer, m_RightBorder, "m_RightBorder");
  TransferIntField(transfer, m_TopBorder, "m_TopBorder");
  TransferIntField(transfer, m_BottomBorder, "m_BottomBorder");
}
