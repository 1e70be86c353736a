// Internal calls of KorvoEngine.Texture and KorvoEngine.Texture2D. Pixel
// calls refuse unreadable textures with a script exception; the native
// operations report their own failures.
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingUtility.h"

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
    RaiseKorvoException("No read access to the texture data: %s", texture.GetName());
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

void Texture2D_INTERNAL_CALL_ReadPixels(MonoObject* self, const Rectf* source, int destinationX, int destinationY,
                                        bool recalculateMipMaps) {
  // Float rectangles are truncated; the device never reports a flipped screen.
  Readable(self, false).ReadPixels(0, static_cast<int>(source->x), static_cast<int>(source->y),
                                   static_cast<int>(source->width), static_cast<int>(source->height), destinationX,
                                   destinationY, false, recalculateMipMaps);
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

#define TEXTURE_CALL(name) {"KorvoEngine.Texture::" #name, reinterpret_cast<const void*>(&Texture_##name)}
const InternalCall kTextureCalls[] = {
    TEXTURE_CALL(set_filterMode),    TEXTURE_CALL(set_anisoLevel),     TEXTURE_CALL(set_wrapMode),
    TEXTURE_CALL(Internal_GetWidth), TEXTURE_CALL(Internal_GetHeight), TEXTURE_CALL(Internal_GetTexelSize),
};

#define TEXTURE2D_CALL(name) {"KorvoEngine.Texture2D::" #name, reinterpret_cast<const void*>(&Texture2D_##name)}
const InternalCall kTexture2DCalls[] = {
    TEXTURE2D_CALL(Internal_Create),       TEXTURE2D_CALL(GetPixel),
    TEXTURE2D_CALL(GetPixelBilinear),      TEXTURE2D_CALL(INTERNAL_CALL_SetPixel),
    TEXTURE2D_CALL(INTERNAL_CALL_ReadPixels), TEXTURE2D_CALL(Apply),
    TEXTURE2D_CALL(EncodeToPNG),
};

}  // namespace

InternalCallTable GetTextureBindings() { return MakeInternalCallTable(kTextureCalls); }
InternalCallTable GetTexture2DBindings() { return MakeInternalCallTable(kTexture2DCalls); }
