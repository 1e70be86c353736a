/*
 * Builds the engine's small built-in textures and publishes them in three ways: in the gBindings
 * slots read by GetBuiltinTextureForName, in the default texture table by dimension, and through
 * getters for the white, halo and attenuation textures and the black texture's id. Each Create
 * function makes an object, gives it an instance id and hide flags through PrepareBuiltin, fills
 * its raw pixels with a per-pixel function and uploads it. The ids kept in gCreated let
 * CleanupBuiltinTextures destroy every texture made and reset all shared state, after which
 * InitBuiltinTextures may build them again.
 */
#include "Runtime/Graphics/BuiltinTextures.h"

#include <cmath>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/CubemapTexture.h"
#include "Runtime/Graphics/DefaultTextureTable.h"
#include "Runtime/Graphics/LightAttenuation.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Utilities/KorvoDefaultAllocator.h"

namespace {

constexpr int kHideFlagsBuiltin = 13;

// Set by InitBuiltinTextures and cleared only by CleanupBuiltinTextures, so repeated init calls
// make no duplicate textures.
bool gInitialized = false;
std::vector<int> gCreated;  // instance ids, for the clean-up
Texture2D* gWhite = nullptr;
Texture2D* gHalo = nullptr;
Texture2D* gAttenuation = nullptr;
unsigned int gBlackID = 0;
// Indexed by built-in texture name index; slots that InitBuiltinTextures does not bind stay null.
Texture* gBindings[kBuiltinTextureParamCount] = {};

void SetRGBA(uint8_t* pixel, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  pixel[0] = r;
  pixel[1] = g;
  pixel[2] = b;
  pixel[3] = a;
}

// The constant fills ignore the pixel's position and write four bytes, so they suit only four-byte
// formats such as RGBA32.
void FlatNormal(uint8_t* p, int, int, int, int) { SetRGBA(p, 127, 127, 255, 127); }
void White(uint8_t* p, int, int, int, int) { SetRGBA(p, 255, 255, 255, 255); }
void Black(uint8_t* p, int, int, int, int) { SetRGBA(p, 0, 0, 0, 0); }
void Red(uint8_t* p, int, int, int, int) { SetRGBA(p, 255, 0, 0, 0); }
void Grey(uint8_t* p, int, int, int, int) { SetRGBA(p, 127, 127, 127, 127); }
void MidGrey(uint8_t* p, int, int, int, int) { SetRGBA(p, 128, 128, 128, 128); }
void MidGreyCube(uint8_t* p, float, float, float) { SetRGBA(p, 128, 128, 128, 128); }
void MidGreyVolume(uint8_t* p, int, int, int, int, int, int) { SetRGBA(p, 128, 128, 128, 128); }

// The ramp is made 256 wide, so x runs over 0..255 and every byte value appears once; for example
// x = 200 writes 200 to all four channels.
void Ramp(uint8_t* p, int x, int, int, int) {
  const uint8_t v = static_cast<uint8_t>(x);
  SetRGBA(p, v, v, v, v);
}

// Writes one byte, for Alpha8, falling off with squared distance from the centre and clamped to 0
// outside the unit circle; on 64x64 the centre is 32, and x = 48, y = 32 gives dx = 0.5, d = 0.25,
// floor(0.5 + 0.75 * 255) = 191.
void HaloFalloff(uint8_t* p, int x, int y, int width, int height) {
  const int halfWidth = width >> 1, halfHeight = height >> 1;
  const float dx = static_cast<float>(x - halfWidth) / static_cast<float>(halfWidth);
  const float dy = static_cast<float>(y - halfHeight) / static_cast<float>(halfHeight);
  const float d = dx * dx + dy * dy;
  p[0] = d > 1.0f ? 0 : static_cast<uint8_t>(std::floor(0.5f + (1.0f - d) * 255.0f));
}

// Samples LightAttenuation at x / width, which lies in [0, 1) and never reaches 1; for example x =
// 512 of 1024 reads LightAttenuation(0.5), rounded to the nearest byte.
void Attenuation8(uint8_t* p, int x, int, int width, int) {
  p[0] = static_cast<uint8_t>(std::floor(0.5f + LightAttenuation(static_cast<float>(x) / width) * 255.0f));
}

// Same curve scaled to 16 bits and stored low byte first; v = 0x1234 writes 0x34 then 0x12.
void Attenuation16(uint8_t* p, int x, int, int width, int) {
  const uint16_t v =
      static_cast<uint16_t>(std::floor(0.5f + LightAttenuation(static_cast<float>(x) / width) * 65535.0f));
  p[0] = static_cast<uint8_t>(v & 0xFF);
  p[1] = static_cast<uint8_t>(v >> 8);
}

// Construction, identity and pixels of every built-in texture.
bool PrepareBuiltin(Texture2D* texture, int width, int height, int format, bool mipMaps, int imageCount) {
  // The id is recorded before InitTexture can fail, so even a texture left unfilled is destroyed
  // by the clean-up.
  Object::AllocateInstanceID(texture);
  gCreated.push_back(texture->GetInstanceID());
  texture->Reset();
  texture->PostLoad(kPostLoadCreated);
  texture->SetHideFlags(kHideFlagsBuiltin);
  if (!texture->InitTexture(width, height, format, mipMaps ? 1 : 0, imageCount)) return false;
  texture->GetSettings().m_Aniso = 0;
  return true;
}

// Sets wrap mode 1 and pushes the settings to the texture; it is called after the pixels are
// uploaded.
void ClampAndApply(Texture2D* texture) {
  texture->GetSettings().m_WrapMode = 1;
  texture->ApplySettings();
}

void Bind(int builtinIndex, Texture* texture) { gBindings[builtinIndex] = texture; }

}  // namespace

// Returns null only when Produce fails; if PrepareBuiltin fails the texture is returned without
// pixels or upload.
Texture2D* CreateBuiltinTexture2D(int width, int height, int format, BuiltinPixelFunction2D fill, bool mipMaps) {
  Texture2D* texture = Texture2D::Produce(&GetDefaultAllocator(), kCreateObjectDefault);
  if (!texture) return nullptr;
  if (!PrepareBuiltin(texture, width, height, format, mipMaps, 1)) return texture;
  const int bytes = GetBytesPerPixel(format);
  uint8_t* pixel = texture->GetRawImageData();
  // Walks the device size reported after InitTexture and advances by the format's byte count, so
  // pixels are written densely, row after row.
  for (int y = 0; y < texture->GetDeviceHeight(); ++y)
    for (int x = 0; x < texture->GetDeviceWidth(); ++x, pixel += bytes)
      fill(pixel, x, y, texture->GetDeviceWidth(), texture->GetDeviceHeight());
  // With mipMaps the full image update runs; without them the existing mip levels are kept.
  if (mipMaps)
    texture->UpdateImageData();
  else
    texture->UpdateImageDataKeepMipmaps();
  return texture;
}

// Faces are stored one after another, each size * size pixels, and the Cubemap is returned through
// its Texture2D base.
Texture2D* CreateBuiltinCubemap(int size, int format, BuiltinPixelFunctionCube fill) {
  Cubemap* texture = Cubemap::Produce(&GetDefaultAllocator(), kCreateObjectDefault);
  if (!texture) return nullptr;
  if (!PrepareBuiltin(texture, size, size, format, false, 6)) return texture;
  const int bytes = GetBytesPerPixel(format);
  uint8_t* pixel = texture->GetRawImageData();
  for (int face = 0; face < 6; ++face)
    for (int row = 0; row < size; ++row)
      for (int column = 0; column < size; ++column, pixel += bytes) {
        // Column 0 maps to u = -1 and u never reaches 1; for size 1, u = v = -1 and face 0 passes
        // the unnormalised direction (1, 1, 1).
        const float u = static_cast<float>(column) / size * 2.0f - 1.0f;
        const float v = static_cast<float>(row) / size * 2.0f - 1.0f;
        static const float kFaces[6][9] = {
            // x = a + b u + c v, y likewise, z likewise: (constant, u, v) per axis.
            {1, 0, 0, 0, 0, -1, 0, -1, 0},  {-1, 0, 0, 0, 0, -1, 0, 1, 0}, {0, 1, 0, 1, 0, 0, 0, 0, 1},
            {0, 1, 0, -1, 0, 0, 0, 0, -1}, {0, 1, 0, 0, 0, -1, 1, 0, 0},  {0, -1, 0, 0, 0, -1, -1, 0, 0}};
        const float* f = kFaces[face];
        fill(pixel, f[0] + f[1] * u + f[2] * v, f[3] + f[4] * u + f[5] * v, f[6] + f[7] * u + f[8] * v);
      }
  texture->UpdateImageDataKeepMipmaps();
  ClampAndApply(texture);
  return texture;
}

Texture2D* CreateBuiltinTexture3D(int width, int height, int depth, int format, BuiltinPixelFunction3D fill) {
  Texture3D* texture = Texture3D::Produce(&GetDefaultAllocator(), kCreateObjectDefault);
  if (!texture) return nullptr;
  // The depth goes in as the image count, one slice per z.
  if (!PrepareBuiltin(texture, width, height, format, false, depth)) return texture;
  const int bytes = GetBytesPerPixel(format);
  uint8_t* pixel = texture->GetRawImageData();
  // Slices are filled z-major, each slice row by row.
  for (int z = 0; z < depth; ++z)
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x, pixel += bytes) fill(pixel, x, y, z, width, height, depth);
  texture->UpdateImageDataKeepMipmaps();
  return texture;
}

void InitBuiltinTextures() {
  // Without a device (tools, class start-up in tests) there is nothing to
  // make them on: a later call with a device makes them.
  if (gInitialized || !IsGfxDevice()) return;
  // Set before any texture is made, so a failure part-way still blocks a second build until
  // clean-up.
  gInitialized = true;
  const GraphicsCaps& caps = GetGraphicsCaps();

  Texture2D* bump = CreateBuiltinTexture2D(4, 4, kTexFormatRGBA32, &FlatNormal, false);
  Bind(7, bump);
  gWhite = CreateBuiltinTexture2D(4, 4, kTexFormatRGBA32, &White, false);
  Bind(0, gWhite);
  Texture2D* black = CreateBuiltinTexture2D(4, 4, kTexFormatRGBA32, &Black, false);
  gBlackID = black->GetTextureID();
  // One black texture serves four slots, and its id is also kept for GetBuiltinBlackTextureID.
  for (int index : {1, 8, 9, 10}) Bind(index, black);
  // Only this red texture is made with mipmaps.
  Bind(2, CreateBuiltinTexture2D(4, 4, kTexFormatRGBA32, &Red, true));
  Texture2D* grey = CreateBuiltinTexture2D(4, 4, kTexFormatRGBA32, &Grey, false);
  Bind(3, grey);
  Bind(4, grey);
  Texture2D* ramp = CreateBuiltinTexture2D(256, 2, kTexFormatRGBA32, &Ramp, false);
  ClampAndApply(ramp);
  Bind(5, ramp);
  Bind(6, ramp);
  gHalo = CreateBuiltinTexture2D(64, 64, kTexFormatAlpha8, &HaloFalloff, false);
  ClampAndApply(gHalo);
  // The 16-bit attenuation table is used only when the device supports AlphaLum16; otherwise an
  // 8-bit one of the same width is made.
  const bool wide = caps.supportsTextureFormat[kTexFormatAlphaLum16];
  gAttenuation = wide ? CreateBuiltinTexture2D(1024, 1, kTexFormatAlphaLum16, &Attenuation16, false)
                      : CreateBuiltinTexture2D(1024, 1, kTexFormatAlpha8, &Attenuation8, false);
  ClampAndApply(gAttenuation);
  Texture2D* default2D = CreateBuiltinTexture2D(16, 16, kTexFormatRGBA32, &MidGrey, false);
  // One mid-grey texture is the default for both dimension 2 and dimension 5.
  SetDefaultTextureIDForDimension(2, default2D->GetTextureID());
  SetDefaultTextureIDForDimension(5, default2D->GetTextureID());
  // Cube and volume defaults are made only when the caps allow, so otherwise those dimensions keep
  // id 0.
  if (caps.hasCubeMaps)
    SetDefaultTextureIDForDimension(4, CreateBuiltinCubemap(1, kTexFormatRGBA32, &MidGreyCube)->GetTextureID());
  if (caps.has3DTextures)
    SetDefaultTextureIDForDimension(3,
                                    CreateBuiltinTexture3D(1, 1, 1, kTexFormatRGBA32, &MidGreyVolume)->GetTextureID());
}

void CleanupBuiltinTextures() {
  // Ids that no longer resolve to an object are skipped, so textures already destroyed elsewhere
  // cause no double destroy.
  for (int id : gCreated)
    if (Object* texture = InstanceIDToObject(id)) DestroySingleObject(texture);
  gCreated.clear();
  gWhite = gHalo = gAttenuation = nullptr;
  gBlackID = 0;
  // All six dimensions are zeroed, including any this file never set.
  for (int dimension = 0; dimension < 6; ++dimension) SetDefaultTextureIDForDimension(dimension, 0);
  for (Texture*& binding : gBindings) binding = nullptr;
  gInitialized = false;
}

Texture2D* GetBuiltinWhiteTexture() { return gWhite; }
Texture2D* GetBuiltinHaloTexture() { return gHalo; }
Texture2D* GetBuiltinAttenuationTexture() { return gAttenuation; }
unsigned int GetBuiltinBlackTextureID() { return gBlackID; }

Texture* GetBuiltinTextureForName(int builtinTextureIndex) {
  // Indices outside 0..kBuiltinTextureParamCount-1 return null rather than reading past the table.
  return builtinTextureIndex >= 0 && builtinTextureIndex < kBuiltinTextureParamCount ? gBindings[builtinTextureIndex]
                                                                                       : nullptr;
}
