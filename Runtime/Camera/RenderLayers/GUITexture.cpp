/*
 * Draws a texture as a tinted, nine-sliced rectangle in screen pixels. SetTexture and PostLoad
 * build a private material, the sheet, from the shader of the shared GUI texture material and
 * record the texture size and mip limit it was built for. RenderGUIElement rebuilds the sheet
 * whenever those recorded values go stale. It places the rectangle through GetScreenRect, writes
 * one 16-vertex, 54-index chunk into the device's dynamic VBO and draws it once per pass of the
 * sheet. The sheet is owned by the element and destroyed with it or on each rebuild.
 */
#include "Runtime/Camera/RenderLayers/GUITexture.h"

#include "External/pixwright/Library/ChannelBindingSet.h"
#include "External/pixwright/Library/FastPropertyName.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderLayers/DrawGUITexture.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Serialize/ObjectSerialize.h"
#include "Runtime/Shaders/Material.h"

IMPLEMENT_CLASS_HAS_INIT(GUITexture)
IMPLEMENT_OBJECT_SERIALIZE(GUITexture)

namespace {
enum { kSheetHideFlags = 13 };
// The channels each vertex in the dynamic VBO chunk carries: position, colour and one texture
// coordinate set.
constexpr uint32_t kElementChannels = kVertexMaskPosition | kVertexMaskColor | kVertexMaskTexCoord0;
}  // namespace

// m_Sheet starts null, so the first render builds the sheet whatever this seeded limit is.
GUITexture::GUITexture(BaseAllocator* allocator, ObjectCreationMode mode)
    : GUIElement(allocator, mode), m_LastLimit(Texture::GetMasterTextureLimit()) {}

GUITexture::~GUITexture() {
  if (m_Sheet) DestroySingleObject(m_Sheet);
}

void GUITexture::CleanupClass() { ForgetGUITextureMaterial(); }

// The texture reference is left as it is; only colour, inset and borders return to their defaults.
void GUITexture::Reset() {
  GUIElement::Reset();
  m_Color = ColorRGBA(0.5f, 0.5f, 0.5f, 0.5f);
  m_PixelInset = Rectf{0, 0, 0, 0};
  m_LeftBorder = m_RightBorder = m_TopBorder = m_BottomBorder = 0;
}

void GUITexture::PostLoad(int mode) {
  GUIElement::PostLoad(mode);
  BuildSheet();
}

Texture* GUITexture::GetTexture() const {
  Object* object = m_Texture.Deref();
  // A reference to an object that is not a texture reads as no texture.
  return object && object->IsDerivedFrom(ClassID(Texture)) ? static_cast<Texture*>(object) : nullptr;
}

void GUITexture::SetTexture(Texture* texture) {
  // A null texture stores instance ID 0, so GetTexture returns null and RenderGUIElement draws
  // nothing.
  m_Texture = TextureReference(texture ? texture->GetInstanceID() : 0);
  BuildSheet();
}

void GUITexture::BuildSheet() {
  Texture* texture = GetTexture();
  Material* shared = GetGUITextureMaterial();
  // An early return keeps the old sheet and the old recorded size and limit.
  if (!texture || !shared) return;  // the old sheet stays
  if (m_Sheet) DestroySingleObject(m_Sheet);
  m_Sheet = Material::CreateMaterial(shared->GetShader(), kSheetHideFlags);
  m_LastWidth = texture->GetDataWidth();
  m_LastHeight = texture->GetDataHeight();
  // Non-mipmapped textures record 0, so a change of the master limit only forces a rebuild for
  // mipmapped ones.
  m_LastLimit = texture->HasMipMap() ? Texture::GetMasterTextureLimit() : 0;
  // If creation failed, the !m_Sheet test in RenderGUIElement retries the build on the next frame.
  if (!m_Sheet) return;
  static const int mainTex = GetPropertyNameID("_MainTex");
  float scaleX = 1, scaleY = 1;
  const int width = texture->GetDataWidth(), height = texture->GetDataHeight();
  // x & (x - 1) is zero only for powers of two, for example 128 & 127 = 0 but 100 & 99 = 96, so a
  // 100-pixel side counts as NPOT.
  const bool npot = (width & (width - 1)) != 0 || (height & (height - 1)) != 0;
  // Only NPOT 2D textures get a scale from GetGUITextureScale; every other texture keeps 1 on both
  // axes.
  if (texture->GetDimension() == 2 && npot) GetGUITextureScale(*texture, scaleX, scaleY);
  m_Sheet->SetTexture(mainTex, texture);
  // Components 0 and 1 take the scale and components 2 and 3 take a zero offset.
  m_Sheet->SetTextureScaleOffsetComponent(mainTex, 0, scaleX);
  m_Sheet->SetTextureScaleOffsetComponent(mainTex, 1, scaleY);
  m_Sheet->SetTextureScaleOffsetComponent(mainTex, 2, 0);
  m_Sheet->SetTextureScaleOffsetComponent(mainTex, 3, 0);
}

Rectf GUITexture::GetScreenRect(const Rectf& cameraRect) {
  Vector3f p(0, 0, 0), s(1, 1, 1);
  if (const Transform* transform = GetGameObject().QueryComponent<Transform>()) {
    p = transform->GetPosition();
    s = transform->GetLossyScale();
  }
  const float w = cameraRect.width, h = cameraRect.height;
  const float x = m_PixelInset.x + (p.x - s.x * 0.5f) * w;
  const float right = m_PixelInset.x + m_PixelInset.width + (p.x + s.x * 0.5f) * w;
  const float y = m_PixelInset.y + (p.y - s.y * 0.5f) * h;
  const float top = m_PixelInset.y + m_PixelInset.height + (p.y + s.y * 0.5f) * h;
  return Rectf{x, y, right - x, top - y};
}

void GUITexture::RenderGUIElement(const Rectf& cameraRect) {
  Texture* texture = GetTexture();
  if (!texture) return;
  const int limit = texture->HasMipMap() ? Texture::GetMasterTextureLimit() : 0;
  // The sheet is rebuilt when it is missing or when the texture's size or effective mip limit
  // differs from the values recorded at the last build.
  if (!m_Sheet || texture->GetDataWidth() != m_LastWidth || texture->GetDataHeight() != m_LastHeight ||
      limit != m_LastLimit)
    BuildSheet();
  if (!m_Sheet) return;

  GfxDevice& device = GetGfxDevice();
  DeviceMatrixState saved(device);
  // The pixel matrix spans the camera rect's size, so GetScreenRect's pixel coordinates are used
  // directly.
  LoadPixelMatrix(Rectf{0, 0, cameraRect.width, cameraRect.height}, device, true);
  const Rectf r = GetScreenRect(cameraRect);
  ColorRGBA32 color = m_Color.ToColorRGBA32();
  // Devices that expect BGRA vertex colours get red and blue swapped.
  if (GetGraphicsCaps().needsBGRAVertexColors) std::swap(color.r, color.b);

  DynamicVBO& vbo = device.GetDynamicVBO();
  void* vertexMemory = nullptr;
  void* indexMemory = nullptr;
  // 16 vertices form a 4x4 grid, and 9 cells × 2 triangles × 3 give 54 indices; if no chunk is
  // available, nothing is drawn this frame.
  if (!vbo.GetChunk(kElementChannels, 16, 54, kPrimitiveTriangles, &vertexMemory, &indexMemory)) return;
  BuildNineSliceVertices(r.x, r.y, r.x + r.width, r.y + r.height, 0, 0, 1, 1, m_LeftBorder, m_RightBorder,
                         m_TopBorder, m_BottomBorder, texture->GetDataWidth(), texture->GetDataHeight(), color, true,
                         static_cast<GUITextureVertex*>(vertexMemory));
  std::copy(kNineSliceIndices, kNineSliceIndices + 54, static_cast<uint16_t*>(indexMemory));
  vbo.ReleaseChunk(16, 54);
  Shader* shader = m_Sheet->GetShader();
  const int passes = m_Sheet->GetPassCount();
  // Each pass is drawn as 18 triangles (54 / 3); a pass whose SetPassWithShader returns null is
  // skipped.
  for (int pass = 0; pass < passes; ++pass)
    if (const ChannelBindingSet* channels = m_Sheet->SetPassWithShader(pass, shader, 0)) vbo.DrawChunk(*channels, 18);
}
