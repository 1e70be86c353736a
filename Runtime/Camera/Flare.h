#pragma once
// Flare: the asset that describes how a lens flare looks: one texture that
// holds several images in a fixed layout, and the sprites (elements) placed
// along the line from the flare's source through the screen centre. The
// half texel size of the texture is cached in the asset and recomputed on
// the first draw after every load. Main thread only.
#include <cstdint>
#include <type_traits>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Serialize/ClassIDPPtr.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/TransferIntField.h"
#include "Runtime/Serialize/TransferMetaFlags.h"

class Texture;

// One sprite of a flare: 32 bytes, stored in exactly this order so that an
// array of them reads as one block.
struct FlareElement {
  DECLARE_SERIALIZE_RECORD(FlareElement)

  uint32_t m_ImageIndex = 0;  // cell of the texture layout
  float m_Position = 0.0f;    // 0 at the source, 1 at the screen centre, 2 mirrored through it
  float m_Size = 0.5f;
  ColorRGBA m_Color{1, 1, 1, 0};
  bool m_UseLightColor = true;
  bool m_Rotate = false;
  bool m_Zoom = true;
  bool m_Fade = true;
};

template <class TransferFunction>
void FlareElement::Transfer(TransferFunction& transfer) {
  // Stored as "unsigned int" (UInt32 fields are named so elsewhere).
  if constexpr (std::is_same<TransferFunction, TypeTreeTransfer>::value) {
    transfer.BeginTransfer("m_ImageIndex", "unsigned int", &m_ImageIndex, kMetaSetting);
    transfer.TransferBasicData(m_ImageIndex);
    transfer.EndTransfer();
  } else {
    transfer.Transfer(m_ImageIndex, "m_ImageIndex", kMetaSetting);
  }
  transfer.Transfer(m_Position, "m_Position", kMetaSetting);
  transfer.Transfer(m_Size, "m_Size", kMetaSetting);
  transfer.Transfer(m_Color, "m_Color", kMetaSetting);
  transfer.Transfer(m_UseLightColor, "m_UseLightColor");
  transfer.Transfer(m_Rotate, "m_Rotate");
  transfer.Transfer(m_Zoom, "m_Zoom");
  transfer.Transfer(m_Fade, "m_Fade");
}

// A cell of a flare texture layout, as fractions of the texture: x from the
// left, y from the top. insetX0/insetY0 say whether the left and top edges
// are moved in by half a texel (the right and bottom ones always are).
struct FlareCell {
  float x0, x1, y0, y1;
  bool insetX0, insetY0;
};
// The cell of image index k in the layout. Indices beyond the layout's
// cells are not clamped: they address cells outside the texture.
FlareCell GetFlareLayoutCell(int layout, uint32_t k);

class Flare : public NamedObject {
  REGISTER_DERIVED_CLASS(Flare, NamedObject)
  DECLARE_OBJECT_SERIALIZE(Flare)

 public:
  typedef ClassIDPPtr<ClassID(Texture)> TextureReference;

  Flare(BaseAllocator* allocator, ObjectCreationMode mode);
  ~Flare() override = default;

  // One element (image 0, position 0, size 0.5, colour (1, 1, 1, 0), light
  // colour, zoom and fade on), layout 0, fog on.
  void Reset() override;
  // Forgets the cached half texel size.
  void PostLoad(int mode) override;

  // The texture, or null when it does not resolve.
  Texture* GetTexture() const;
  int GetTextureInstanceID() const { return m_FlareTexture.GetInstanceID(); }
  void SetTexture(Texture* texture);
  int GetTextureLayout() const { return m_TextureLayout; }
  void SetTextureLayout(int layout) { m_TextureLayout = layout; }
  const std::vector<FlareElement>& GetElements() const { return m_Elements; }
  std::vector<FlareElement>& GetElements() { return m_Elements; }
  bool GetUseFog() const { return m_UseFog; }
  void SetUseFog(bool useFog) { m_UseFog = useFog; }

  // Half the texture's texel size, computed on first use after a load;
  // (0, 0) without a texture.
  void GetHalfTexelSize(float& x, float& y);

 private:
  TextureReference m_FlareTexture;
  int m_TextureLayout = 0;
  std::vector<FlareElement> m_Elements;
  bool m_UseFog = true;
  float m_HalfTexelX = -1.0f, m_HalfTexelY = -1.0f;
};

template <class TransferFunction>
void Flare::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  transfer.Transfer(m_FlareTexture, "m_FlareTexture", kMetaSetting);
  TransferIntField(transfer, m_TextureLayout, "m_TextureLayout", kMetaSetting);
  transfer.Transfer(m_Elements, "m_Elements", kMetaSetting);
  transfer.Transfer(m_UseFog, "m_UseFog");
  transfer.Align();
}
