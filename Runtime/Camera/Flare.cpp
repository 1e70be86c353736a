#include "Runtime/Camera/Flare.h"

#include "Runtime/Graphics/Texture.h"
#include "Runtime/Serialize/ObjectSerialize.h"

IMPLEMENT_CLASS(Flare)
IMPLEMENT_OBJECT_SERIALIZE(Flare)

FlareCell GetFlareLayoutCell(int layout, uint32_t imageIndex) {
  // Integer division and remainder on signed values, as the layouts are
  // defined; an index above 2^31 wraps like the stored word would.
  const int k = static_cast<int>(imageIndex);
  FlareCell cell{0, 1, 0, 0.5f, true, true};
  if (layout == 0) {
    if (k == 0) return cell;
    const int j = k - 1;
    cell.x0 = (j % 2) * 0.5f;
    cell.x1 = (j % 2 + 1) * 0.5f;
    cell.y0 = 0.5f + (j / 2) * 0.25f;
    cell.y1 = 0.5f + (j / 2 + 1) * 0.25f;
    return cell;
  }
  if (layout == 1) {
    // The large and the two medium images touch the texture's left edge
    // and are not inset there, nor at their top.
    cell.insetX0 = cell.insetY0 = k >= 3;
    switch (k) {
      case 0: return cell;
      case 1: cell = {0, 0.5f, 0.5f, 0.75f, false, false}; return cell;
      case 2: cell = {0, 0.5f, 0.75f, 1.0f, false, false}; return cell;
      default: break;
    }
    const int j = k - 3;
    cell.x0 = 0.5f + (j % 2) * 0.25f;
    cell.x1 = 0.5f + (j % 2 + 1) * 0.25f;
    cell.y0 = 0.5f + (j / 2) * 0.125f;
    cell.y1 = 0.5f + (j / 2 + 1) * 0.125f;
    return cell;
  }
  // Grids of N x N images. A layout below 0 would give a negative count;
  // it is treated as one image filling the texture.
  const int n = layout - 1;
  if (n <= 0) return FlareCell{0, 1, 0, 1, true, true};
  const int column = k % n, row = k / n;
  cell.x0 = static_cast<float>(column) / static_cast<float>(n);
  cell.x1 = static_cast<float>(column + 1) / static_cast<float>(n);
  cell.y0 = static_cast<float>(row) / static_cast<float>(n);
  cell.y1 = static_cast<float>(row + 1) / static_cast<float>(n);
  return cell;
}

Flare::Flare(BaseAllocator* allocator, ObjectCreationMode mode) : NamedObject(allocator, mode) {}

void Flare::Reset() {
  NamedObject::Reset();
  m_Elements.assign(1, FlareElement());
  m_TextureLayout = 0;
  m_UseFog = true;
  m_HalfTexelX = m_HalfTexelY = -1.0f;
}

void Flare::PostLoad(int mode) {
  NamedObject::PostLoad(mode);
  m_HalfTexelX = m_HalfTexelY = -1.0f;
}

Texture* Flare::GetTexture() const {
  Object* object = m_FlareTexture.Deref();
  return object && object->IsDerivedFrom(ClassID(Texture)) ? static_cast<Texture*>(object) : nullptr;
}

void Flare::SetTexture(Texture* texture) {
  m_FlareTexture = TextureReference(texture ? texture->GetInstanceID() : 0);
  m_HalfTexelX = m_HalfTexelY = -1.0f;
}

void Flare::GetHalfTexelSize(float& x, float& y) {
  if (m_HalfTexelX == -1.0f) {
    const Texture* texture = GetTexture();
    m_HalfTexelX = texture ? texture->GetTexelSizeX() * 0.5f : 0.0f;
    m_HalfTexelY = texture ? texture->GetTexelSizeY() * 0.5f : 0.0f;
  }
  x = m_HalfTexelX;
  y = m_HalfTexelY;
}
