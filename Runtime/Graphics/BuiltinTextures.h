#pragma once
// The small textures the engine makes for itself once, when the render
// settings class is initialised (a device exists then): the neutral
// textures shaders name ("white", "black", "bump" ...), the defaults of
// texture properties without a texture, the halo falloff and the light
// attenuation lookup. Main thread.
#include <cstdint>

class Texture;
class Texture2D;

// Pixel functions receive the pixel's bytes and its place in the texture.
typedef void (*BuiltinPixelFunction2D)(uint8_t* pixel, int x, int y, int width, int height);
typedef void (*BuiltinPixelFunctionCube)(uint8_t* pixel, float dirX, float dirY, float dirZ);
typedef void (*BuiltinPixelFunction3D)(uint8_t* pixel, int x, int y, int z, int width, int height, int depth);

// Makes every built-in texture; later calls do nothing, and so does a call
// while no device exists.
void InitBuiltinTextures();
// Destroys them (class clean-up); a later InitBuiltinTextures makes them again.
void CleanupBuiltinTextures();

// A texture with hide flags 13, filled pixel by pixel and uploaded. The
// object table owns the result.
Texture2D* CreateBuiltinTexture2D(int width, int height, int format, BuiltinPixelFunction2D fill, bool mipMaps);
// Six faces of size x size; each pixel function call gets the direction of
// the pixel on its face.
Texture2D* CreateBuiltinCubemap(int size, int format, BuiltinPixelFunctionCube fill);
Texture2D* CreateBuiltinTexture3D(int width, int height, int depth, int format, BuiltinPixelFunction3D fill);

// Null (0) before InitBuiltinTextures.
Texture2D* GetBuiltinWhiteTexture();
Texture2D* GetBuiltinHaloTexture();
Texture2D* GetBuiltinAttenuationTexture();
unsigned int GetBuiltinBlackTextureID();
// The defaults by dimension go into the default texture table
// (GetDefaultTextureIDForDimension).
// The texture bound to a built-in texture name (index of the built-in
// texture names: "white" 0 ... "korvo_LightmapInd" 10); null outside the
// table or before InitBuiltinTextures. The render settings bind them into
// the built-in texture environments.
Texture* GetBuiltinTextureForName(int builtinTextureIndex);
