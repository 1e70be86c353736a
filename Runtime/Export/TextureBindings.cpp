// Internal calls of KorvoEngine.Texture and KorvoEngine.Texture2D. Pixel
// calls refuse unreadable textures with a script exception; the native
// operations report their own failures.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingArrays.h"
#include "Runtime/Scripting/ScriptingCallBarrier.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/LogAssert.h"

namespace {

Texture& SelfTexture(MonoObject* self) {
  Texture* texture = ScriptingObjectTo<Texture>(self);
  if (!texture) RaiseNullExceptionObject(self);
  return *texture;
}

Texture2D& Self(MonoObject* self) {
  Texture2D* texture = ScriptingObjectTo<Texture2D>(self);
  if (!texture) RaiseNullExceptionObject(self);
  return *texture;
}

// The pixel calls' checks: raises when the texture is not readable (and,
// with readAccess, when reading is not allowed).
Texture2D& Readable(MonoObject* self, bool readAccess) {
  Texture2D& texture = Self(self);
  if (!texture.IsReadable())
    RaiseKorvoException("Texture '%s' is not readable, the texture memory can not be accessed from scripts. You can "
                        "make the texture readable in the Texture Import Settings.",
                        texture.GetName());
  if (readAccess && !texture.GetReadAllowed())
    RaiseSecurityException("No read access to the texture data: %s", texture.GetName());
  return texture;
}

void Texture_set_filterMode(MonoObject* self, int mode) { SelfTexture(self).SetFilterMode(mode); }
void Texture_set_anisoLevel(MonoObject* self, int level) { SelfTexture(self).SetAnisoLevel(level); }
void Texture_set_wrapMode(MonoObject* self, int mode) { SelfTexture(self).SetWrapMode(mode); }
int Texture_Internal_GetWidth(MonoObject* texture) { return SelfTexture(texture).GetDataWidth(); }
int Texture_Internal_GetHeight(MonoObject* texture) { return SelfTexture(texture).GetDataHeight(); }
void Texture_Internal_GetTexelSize(MonoObject* texture, Vector2f* size) {
  const Texture& self = SelfTexture(texture);
  *size = Vector2f(self.GetTexelSizeX(), self.GetTexelSizeY());
}

void Texture2D_Internal_Create(MonoObject* self, int width, int height, int format, bool mipMaps) {
  Texture2D* texture = static_cast<Texture2D*>(Object::CreateInstance(ClassID(Texture2D)));
  texture->Reset();
  if (!texture->InitTexture(width, height, format, mipMaps ? 1 : 0, 1)) {
    DestroySingleObject(texture);
    RaiseKorvoException("Failed to create texture because of invalid parameters.");
  }
  BindScriptingWrapper(self, texture);
  texture->PostLoad(kPostLoadCreated);
}

ColorRGBA Texture2D_GetPixel(MonoObject* self, int x, int y) { return Readable(self, true).GetPixel(0, x, y); }

ColorRGBA Texture2D_GetPixelBilinear(MonoObject* self, float u, float v) {
  return Readable(self, true).GetPixelBilinear(0, u, v);
}

void Texture2D_INTERNAL_CALL_SetPixel(MonoObject* self, int x, int y, const ColorRGBA* color) {
  Readable(self, false).SetPixel(0, x, y, *color);
}

// A script's rectangle in whole pixels (truncated); false for a value that
// is no finite number. Values far outside any target are held at +-2^30 so
// that no sum below can overflow.
bool ToPixel(float value, int& pixel) {
  if (!std::isfinite(value)) return false;
  const float limit = 1073741824.0f;
  pixel = static_cast<int>(std::max(-limit, std::min(value, limit)));
  return true;
}

// The size of what ReadPixels reads from, in the script's coordinates
// (the window rectangle's origin is added later): the active render
// texture, or the screen's window. False when nothing is known of it.
bool ReadTargetSize(int& width, int& height) {
  if (const RenderTexture* target = RenderTexture::GetActive()) {
    width = target->GetWidth();
    height = target->GetHeight();
    return true;
  }
  const RenderManager* manager = GetRenderManager();
  if (!manager) return false;
  const Rectf& window = manager->GetWindowRect();
  return ToPixel(window.width, width) && ToPixel(window.height, height);
}

// Nothing a script passes reads outside the render target or writes
// outside the texture: the source is cut at the target's right and top
// edges (a negative origin is cut by the texture, which keeps the
// destination where it was given), and a destination outside the texture
// reads nothing.
void Texture2D_INTERNAL_CALL_ReadPixels(MonoObject* self, const Rectf* source, int destinationX, int destinationY,
                                        bool recalculateMipMaps) {
  Texture2D& texture = Readable(self, false);
  int x = 0, y = 0, width = 0, height = 0, targetWidth = 0, targetHeight = 0;
  if (!ToPixel(source->x, x) || !ToPixel(source->y, y) || !ToPixel(source->width, width) ||
      !ToPixel(source->height, height) || !ReadTargetSize(targetWidth, targetHeight)) {
    ErrorStringObject("ReadPixels: the source rectangle is not a rectangle of the render target", &texture);
    return;
  }
  if (width <= 0 || height <= 0) return;
  const int64_t right = std::min<int64_t>(static_cast<int64_t>(x) + width, targetWidth);
  const int64_t top = std::min<int64_t>(static_cast<int64_t>(y) + height, targetHeight);
  if (right <= 0 || top <= 0 || x >= targetWidth || y >= targetHeight) {
    ErrorStringObject("ReadPixels: the source rectangle lies outside the render target", &texture);
    return;
  }
  width = static_cast<int>(right - x);
  height = static_cast<int>(top - y);
  if (destinationX <= -texture.GetDataWidth() || destinationX >= texture.GetDataWidth() ||
      destinationY <= -texture.GetDataHeight() || destinationY >= texture.GetDataHeight()) {
    ErrorStringObject("ReadPixels: the destination lies outside the texture", &texture);
    return;
  }
  // The device never reports a flipped screen.
  texture.ReadPixels(0, x, y, width, height, destinationX, destinationY, false, recalculateMipMaps);
}

void Texture2D_Apply(MonoObject* self, bool updateMipmaps, bool makeNoLongerReadable) {
  Readable(self, false).Apply(updateMipmaps, makeNoLongerReadable);
}

MonoArray* Texture2D_EncodeToPNG(MonoObject* self) {
  Texture2D& texture = Readable(self, true);
  std::vector<uint8_t> png;
  if (!texture.EncodeToPNG(png)) return nullptr;
  return CreateScriptingArrayFromBuffer(png.data(), png.size(), mono_get_byte_class());
}

#define TEXTURE_CALL(name) {"KorvoEngine.Texture::" #name, SCRIPTING_CALL(Texture_##name)}
const InternalCall kTextureCalls[] = {
    TEXTURE_CALL(set_filterMode),    TEXTURE_CALL(set_anisoLevel),     TEXTURE_CALL(set_wrapMode),
    TEXTURE_CALL(Internal_GetWidth), TEXTURE_CALL(Internal_GetHeight), TEXTURE_CALL(Internal_GetTexelSize),
};

#define TEXTURE2D_CALL(name) {"KorvoEngine.Texture2D::" #name, SCRIPTING_CALL(Texture2D_##name)}
const InternalCall kTexture2DCalls[] = {
    TEXTURE2D_CALL(Internal_Create),       TEXTURE2D_CALL(GetPixel),
    TEXTURE2D_CALL(GetPixelBilinear),      TEXTURE2D_CALL(INTERNAL_CALL_SetPixel),
    TEXTURE2D_CALL(INTERNAL_CALL_ReadPixels), TEXTURE2D_CALL(Apply),
    TEXTURE2D_CALL(EncodeToPNG),
};

}  // namespace

InternalCallTable GetTextureBindings() { return MakeInternalCallTable(kTextureCalls); }
InternalCallTable GetTexture2DBindings() { return MakeInternalCallTable(kTexture2DCalls); }
