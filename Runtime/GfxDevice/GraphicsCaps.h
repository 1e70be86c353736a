#pragma once
// The process-wide record of what the graphics device can do. Made at static
// initialisation with conservative values; InitGraphicsCapsGLES overwrites
// it from the current OpenGL ES context before the device is constructed.
#include <string>

// Texture format values that the capability switches are indexed by.
enum { kTextureFormatCount = 37 };
// Render-texture formats: ARGB32 0 ... RGB565 4, ARGB4444 5, ARGB1555 6.
enum { kRenderTextureFormatCount = 7 };

struct GraphicsCaps {
  std::string rendererString;
  std::string vendorString;
  std::string versionString;
  std::string driverVersionString;
  int shaderCaps = 0;
  int maxLights = 0;
  int maxAnisoLevel = 1;
  int maxTexUnitsGPU = 0;
  int maxTexUnits = 1;
  int maxTextureSize = 256;
  int maxRenderTextureSize = 128;
  bool hasAnisoFilter = false;
  bool hasMipLevelBias = false;
  bool hasBlendFactorsEverywhere = false;
  bool hasSeparateAlphaBlend = false;
  bool hasMipMaxLevel = false;
  bool supportsTextureFormat[kTextureFormatCount] = {};
  bool supportsRenderTextureFormat[kRenderTextureFormatCount] = {};
  bool hasCubeMaps = false;
  bool has3DTextures = false;
  // 0 none, 1 restricted, 2 full.
  int npotSupport = 0;
  bool hasRenderToTexture = false;
  bool needsBGRAVertexColors = false;
  bool hasVertexArrayObjects = false;
  bool hasDepth24 = false;
  bool isPowerVR = false;
  // Fixed-function rendering (always on OpenGL ES 1.1).
  bool hasFixedFunction = true;
};

GraphicsCaps& GetGraphicsCaps();

// Fills the record from the current context's strings and limits, prints
// the renderer, vendor, version and extension lines, and probes which
// render-texture formats a framebuffer accepts. Needs a current context.
void InitGraphicsCapsGLES();
