/*
 * Draws a textured rectangle in screen pixels, either as one quad or, when any border is non-zero,
 * as a nine-slice grid whose border cells keep their pixel size while the middle stretches.
 * DrawGUITexture snaps the rectangle to whole pixels and writes vertices and indices into a chunk
 * of the device's dynamic VBO. It then sets the texture and its scale on the material and draws
 * the chunk once per pass. The shared GUI texture material is created on first use by
 * GetGUITextureMaterial and cached in a file-level reference that ForgetGUITextureMaterial clears.
 */
#include "Runtime/Camera/RenderLayers/DrawGUITexture.h"
#include "Runtime/Graphics/TextureFormat.h"

#include <cmath>

#include "External/pixwright/Library/ChannelBindingSet.h"
#include "External/pixwright/Library/FastPropertyName.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/LogAssert.h"

namespace {

enum { kHideAndDontSave = 13 };
constexpr uint32_t kGUIChannels = kVertexMaskPosition | kVertexMaskColor | kVertexMaskTexCoord0;
// Vertices 0 and 1 are the bottom corners and 2 and 3 the top ones, so (0,2,1) and (1,2,3) cover
// the quad with two triangles.
const uint16_t kQuadIndices[6] = {0, 2, 1, 1, 2, 3};

PPtr<Material> gGUITextureMaterial;

// Rounds half up: 2.4 becomes 2, 2.5 becomes 3 and -0.5 becomes 0.
float SnapToWholePixel(float value) { return std::floor(value + 0.5f); }

}  // namespace

// Two triangles for each of the nine cells of the 4 x 4 grid, with vertex index row * 4 + column;
// 9 * 6 = 54.
const uint16_t kNineSliceIndices[54] = {
    0, 4, 1, 1, 4, 5,  1, 5,  2,  2,  5,  6,  2,  6,  3,  3,  6,  7,
    4, 8, 5, 5, 8, 9,  5, 9,  6,  6,  9,  10, 6,  10, 7,  7,  10, 11,
    8, 12, 9, 9, 12, 13, 9, 13, 10, 10, 13, 14, 10, 14, 11, 11, 14, 15,
};

Material* GetGUITextureMaterial() {
  // The cached reference is checked first, so a material that has been destroyed is created again
  // on the next call.
  if (Material* material = gGUITextureMaterial.Deref()) return material;
  Object* shader = GetBuiltinShader("Internal-GUITexture.shader");
  // Null when the built-in shader is missing or is not a Shader; nothing is cached then, so later
  // calls try again.
  if (!shader || !shader->IsDerivedFrom(ClassID(Shader))) return nullptr;
  gGUITextureMaterial = PPtr<Material>(Material::CreateMaterial(static_cast<Shader*>(shader), kHideAndDontSave));
  return gGUITextureMaterial.Deref();
}

void ForgetGUITextureMaterial() { gGUITextureMaterial = PPtr<Material>(); }

void GetGUITextureScale(const Texture& texture, float& scaleX, float& scaleY) {
  scaleX = texture.GetUVScaleX();
  scaleY = texture.GetUVScaleY();
  const int width = texture.GetDataWidth(), height = texture.GetDataHeight();
  // Textures that are not 2D, or whose data sides are both powers of two, keep their UV scale
  // alone.
  if (texture.GetDimension() != 2 || (IsPowerOfTwo(width) && IsPowerOfTwo(height))) return;
  // With mipmaps, sizes are taken at the master texture limit level. Example: data 100 x 60 in a
  // 128 x 64 device texture at level 0 gives 100/128 = 0.78125 and 60/64 = 0.9375, each times the
  // UV scale.
  const int level = texture.HasMipMap() ? Texture::GetMasterTextureLimit() : 0;
  const int deviceWidth = texture.GetDeviceWidth() >> level, deviceHeight = texture.GetDeviceHeight() >> level;
  // A device side of zero leaves that axis at its UV scale.
  scaleX *= deviceWidth != 0 ? static_cast<float>(width >> level) / static_cast<float>(deviceWidth) : 1.0f;
  scaleY *= deviceHeight != 0 ? static_cast<float>(height >> level) / static_cast<float>(deviceHeight) : 1.0f;
}

void BuildNineSliceVertices(float x0, float y0, float x1, float y1, float uMin, float vMin, float uMax, float vMax,
                            int left, int right, int top, int bottom, int textureWidth, int textureHeight,
                            ColorRGBA32 color, bool yUp, GUITextureVertex* out) {
  const float tw = static_cast<float>(textureWidth), th = static_cast<float>(textureHeight);
  // Borders are in pixels: positions move by the border itself and texture coordinates by border /
  // texture size, so left 10 on a 100-wide texture moves u from 0 to 0.1.
  const float xs[4] = {x0, x0 + left, x1 - right, x1};
  const float us[4] = {uMin, uMin + left / tw, uMax - right / tw, uMax};
  // Rows from the texture's bottom (vMin) to its top (vMax).
  float rows[4];
  // With yUp false, which is what DrawGUITexture passes, y1 (the rectangle's bottom edge) takes
  // the bottom texture row.
  if (yUp) {
    rows[0] = y0; rows[1] = y0 + bottom; rows[2] = y1 - top; rows[3] = y1;
  } else {
    rows[0] = y1; rows[1] = y1 - bottom; rows[2] = y0 + top; rows[3] = y0;
  }
  const float vs[4] = {vMin, vMin + bottom / th, vMax - top / th, vMax};
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column)
      out[row * 4 + column] = GUITextureVertex{xs[column], rows[row], 0.0f, color, us[column], vs[row]};
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, int leftBorder,
                    int rightBorder, int topBorder, int bottomBorder, ColorRGBA32 color, Material* material) {
  Material* guiMaterial = GetGUITextureMaterial();
  if (!texture) {
    ErrorString("DrawGUITexture: texture is null");
    return;
  }
  // Some devices read vertex colours as BGRA, so red and blue trade places.
  if (GetGraphicsCaps().needsBGRAVertexColors) std::swap(color.r, color.b);
  const float x0 = SnapToWholePixel(screenRect.x), x1 = SnapToWholePixel(screenRect.x + screenRect.width);
  const float y0 = SnapToWholePixel(screenRect.y), y1 = SnapToWholePixel(screenRect.y + screenRect.height);
  const float uMin = sourceRect.x, uMax = uMin + sourceRect.width;
  const float vMin = sourceRect.y, vMax = vMin + sourceRect.height;

  GfxDevice& device = GetGfxDevice();
  DynamicVBO& vbo = device.GetDynamicVBO();
  void* vertexMemory = nullptr;
  void* indexMemory = nullptr;
  // Any non-zero border selects the 16-vertex, 54-index grid instead of the 4-vertex, 6-index
  // quad.
  const bool simple = leftBorder == 0 && rightBorder == 0 && topBorder == 0 && bottomBorder == 0;
  const uint32_t vertexCount = simple ? 4 : 16, indexCount = simple ? 6 : 54;
  // Without a chunk nothing is written or drawn.
  if (!vbo.GetChunk(kGUIChannels, vertexCount, indexCount, kPrimitiveTriangles, &vertexMemory, &indexMemory)) return;
  GUITextureVertex* vertices = static_cast<GUITextureVertex*>(vertexMemory);
  if (simple) {
    vertices[0] = GUITextureVertex{x0, y1, 0, color, uMin, vMin};
    vertices[1] = GUITextureVertex{x1, y1, 0, color, uMax, vMin};
    vertices[2] = GUITextureVertex{x0, y0, 0, color, uMin, vMax};
    vertices[3] = GUITextureVertex{x1, y0, 0, color, uMax, vMax};
    std::copy(kQuadIndices, kQuadIndices + 6, static_cast<uint16_t*>(indexMemory));
  } else {
    BuildNineSliceVertices(x0, y0, x1, y1, uMin, vMin, uMax, vMax, leftBorder, rightBorder, topBorder, bottomBorder,
                           texture->GetDataWidth(), texture->GetDataHeight(), color, false, vertices);
    std::copy(kNineSliceIndices, kNineSliceIndices + 54, static_cast<uint16_t*>(indexMemory));
  }
  vbo.ReleaseChunk(vertexCount, indexCount);

  if (!material) material = guiMaterial;
  if (!material) return;
  static const int mainTex = GetPropertyNameID("_MainTex");
  float scaleX = 1, scaleY = 1;
  GetGUITextureScale(*texture, scaleX, scaleY);
  material->SetTexture(mainTex, texture);
  // Components 0 and 1 get the scale from GetGUITextureScale, and 2 and 3 are zeroed.
  material->SetTextureScaleOffsetComponent(mainTex, 0, scaleX);
  material->SetTextureScaleOffsetComponent(mainTex, 1, scaleY);
  material->SetTextureScaleOffsetComponent(mainTex, 2, 0);
  material->SetTextureScaleOffsetComponent(mainTex, 3, 0);
  const int passes = material->GetPassCount();
  for (int pass = 0; pass < passes; ++pass)
    if (const ChannelBindingSet* channels = material->SetPass(pass))
      vbo.DrawChunk(*channels, static_cast<int>(indexCount / 3));
}

void DrawGUITextureBordered(const Rectf& screenRect, Texture* texture, int left, int right, int top, int bottom,
                            ColorRGBA32 color, Material* material) {
  // The whole texture: a source rect at (0,0) sized 1 x 1 in texture coordinates.
  DrawGUITexture(screenRect, texture, Rectf{0, 0, 1, 1}, left, right, top, bottom, color, material);
}

void DrawGUITextureSimple(const Rectf& screenRect, Texture* texture, ColorRGBA32 color, Material* material) {
  DrawGUITexture(screenRect, texture, Rectf{0, 0, 1, 1}, 0, 0, 0, 0, color, material);
}
