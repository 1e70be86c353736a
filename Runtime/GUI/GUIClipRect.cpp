/*
 * Holds the current GUI clip rectangle, turns it into the clip texture matrix loaded into the
 * graphics device, and owns the 16 x 16 clip texture. The texture is kept by instance id, so a
 * texture destroyed elsewhere shows up as a failed Deref rather than a stale pointer.
 * InitializeGUIClipTexture needs a device and can be called again to rebuild or rebind.
 * CleanupGUIClipTexture unbinds the texture before destroying it.
 */
#include "Runtime/GUI/GUIClipRect.h"

#include <cstdint>

#include "External/pixwright/Library/FastPropertyName.h"
#include "External/pixwright/Library/properties.h"
#include "External/pixwright/Library/texenv.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"

namespace {

Rectf gClipRect;
int gClipTextureID = 0;

// Alpha is 0 on the outermost ring of texels and 255 everywhere inside, so anything mapped onto
// the ring is clipped away.
void ClipTexel(uint8_t* pixel, int x, int y, int width, int height) {
  pixel[0] = (x == 0 || y == 0 || x == width - 1 || y == height - 1) ? 0 : 255;
}

}  // namespace

Matrix4x4f CalculateGUIClipTextureMatrix(const Rectf& rect) {
  Matrix4x4f m;
  m.SetIdentity();
  if (rect.width > 0.0f && rect.height > 0.0f) {
    // Worked example: x = 10 and width = 200 give sx = 0.004375. Then x = 10 maps to 0.0625 (1/16,
    // the inner edge of the first texel) and x = 210 maps to 0.9375 (15/16), so the rectangle
    // covers exactly the 14 inner texels.
    const float sx = 0.875f / rect.width;
    const float sy = 0.875f / rect.height;
    m.Get(0, 0) = sx;
    m.Get(1, 1) = sy;
    m.Get(0, 3) = 0.0625f - rect.x * sx;
    m.Get(1, 3) = 0.0625f - rect.y * sy;
  } else {
    // The centre of the corner texel, on the blank ring, for every point.
    m.Get(0, 0) = 0.0f;
    m.Get(1, 1) = 0.0f;
    m.Get(0, 3) = 1.0f / 32.0f;
    m.Get(1, 3) = 1.0f / 32.0f;
  }
  m.Get(2, 2) = 0.0f;
  m.Get(2, 3) = 1.0f;
  return m;
}

void SetGUIClipRect(const Rectf& rect) {
  gClipRect = rect;
  // The rectangle is stored even without a device, so GetGUIClipRect still answers; only the
  // matrix upload needs the device.
  if (!IsGfxDevice()) return;
  GetGfxDevice().GetBuiltinParamValues().SetMatrixParam(kShaderMatGUIClipTextureMatrix,
                                                        CalculateGUIClipTextureMatrix(rect));
}

const Rectf& GetGUIClipRect() { return gClipRect; }

Texture2D* GetGUIClipTexture() {
  if (!gClipTextureID) return nullptr;
  // Deref answers null once the object is gone, and the type check rejects any object that is not
  // a Texture2D.
  Object* object = PPtr<Object>(gClipTextureID).Deref();
  return object && object->IsDerivedFrom(ClassID(Texture2D)) ? static_cast<Texture2D*>(object) : nullptr;
}

void CleanupGUIClipTexture() {
  if (Texture2D* texture = GetGUIClipTexture()) {
    // The global binding is cleared first so the property never points at the destroyed texture.
    const int32_t textureID = GetPropertyNameID("_GUIClipTexture");
    Pixwright::GetGlobalProperties().SetTexture(textureID, nullptr);
    DestroySingleObject(texture);
  }
  // Reset even when the texture was already gone, so the next initialize makes a new one.
  gClipTextureID = 0;
}

void InitializeGUIClipTexture() {
  if (!IsGfxDevice()) return;
  const int32_t textureID = GetPropertyNameID("_GUIClipTexture");
  const int32_t matrixID = GetPropertyNameID("_GUIClipTextureMatrix");
  Texture2D* texture = GetGUIClipTexture();
  // A live texture that is still bound needs nothing. A live texture that lost its binding is only
  // rebound below, not recreated.
  if (texture && Pixwright::GetGlobalProperties().GetTexEnv(textureID)) return;
  if (!texture) {
    texture = CreateBuiltinTexture2D(16, 16, kTexFormatAlpha8, &ClipTexel, false);
    // On failure the id stays 0, so the next call tries again.
    if (!texture) return;
    texture->SetFilterMode(0);
    texture->SetWrapMode(1);
    gClipTextureID = texture->GetInstanceID();
  }
  // Coordinates are generated from geometry and pass through the matrix named
  // "_GUIClipTextureMatrix", which SetGUIClipRect fills. Because matrixIsIdentity is false, that
  // matrix is actually applied.
  Pixwright::TexEnv& env = Pixwright::GetGlobalProperties().SetTexture(textureID, texture);
  env.matrixProperty = matrixID;
  env.matrixIsIdentity = false;
  env.texGenMode = 3;
}
