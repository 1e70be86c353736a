#pragma once
// Immediate drawing of textured screen rectangles: one quad, or a nine-slice
// grid when borders are given, streamed through the device's dynamic vertex
// buffer and drawn with a material (the GUI texture material by default).
// The rectangle is in the current matrices' pixels, its top edge at y.
#include <cstdint>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"

class Material;
class Shader;
class Texture;

// The 24-byte vertex of a GUI quad.
struct GUITextureVertex {
  float x, y, z;
  ColorRGBA32 color;
  float u, v;
};
static_assert(sizeof(GUITextureVertex) == 24, "GUI texture vertices are 24 bytes");

void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, int leftBorder,
                    int rightBorder, int topBorder, int bottomBorder, ColorRGBA32 color, Material* material);
void DrawGUITextureBordered(const Rectf& screenRect, Texture* texture, int leftBorder, int rightBorder,
                            int topBorder, int bottomBorder, ColorRGBA32 color, Material* material);
void DrawGUITextureSimple(const Rectf& screenRect, Texture* texture, ColorRGBA32 color, Material* material);

// The shared material over "Internal-GUITexture.shader", made on first use;
// null while the shader is missing.
Material* GetGUITextureMaterial();
// Class clean-up: forgets the shared material (it goes with the objects).
void ForgetGUITextureMaterial();

// The texture scale that a texture stored in a larger device texture needs
// (non-power-of-two data in a power-of-two texture), times its own UV scale.
void GetGUITextureScale(const Texture& texture, float& scaleX, float& scaleY);

// Writes the 16 vertices of a nine-slice grid, rows bottom-up when yUp.
void BuildNineSliceVertices(float x0, float y0, float x1, float y1, float uMin, float vMin, float uMax, float vMax,
                            int left, int right, int top, int bottom, int textureWidth, int textureHeight,
                            ColorRGBA32 color, bool yUp, GUITextureVertex* out);
extern const uint16_t kNineSliceIndices[54];
