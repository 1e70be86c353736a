#pragma once
// The device's cache of the GL state it has set. Every value has a sentinel
// that GfxDevice::InvalidateState writes, so that the next request always
// reaches GL. Texture units, the dynamic vertex buffer and immediate mode
// join it with the device operations that use them.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <tuple>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/opengles/ImmediateModeGLES.h"
#include "Runtime/Math/Matrix4x4.h"

// Marks a cached four-float value (a colour) as unknown, so the next set
// reaches GL whatever it holds.
inline void ForgetCachedValue(float* cached) {
  for (int i = 0; i < 4; ++i) cached[i] = -1.0f;
}

struct BlendStateDescLess {
  bool operator()(const BlendStateDesc& a, const BlendStateDesc& b) const {
    return std::tie(a.srcBlend, a.dstBlend, a.srcBlendAlpha, a.dstBlendAlpha, a.renderTargetWriteMask, a.alphaTest,
                    a.alphaToMask) < std::tie(b.srcBlend, b.dstBlend, b.srcBlendAlpha, b.dstBlendAlpha,
                                              b.renderTargetWriteMask, b.alphaTest, b.alphaToMask);
  }
};
struct DepthStateDescLess {
  bool operator()(const DepthStateDesc& a, const DepthStateDesc& b) const {
    return std::tie(a.depthWrite, a.depthFunc) < std::tie(b.depthWrite, b.depthFunc);
  }
};
// Bias values compare by value: equal descriptions give one object.
struct RasterStateDescLess {
  bool operator()(const RasterStateDesc& a, const RasterStateDesc& b) const {
    return std::tie(a.cullMode, a.depthBias, a.slopeScaledDepthBias) <
           std::tie(b.cullMode, b.depthBias, b.slopeScaledDepthBias);
  }
};

// What the device last set on one texture unit.
struct TextureUnitStateGLES {
  int texID = -1;  // bound GL texture name
  uint32_t colorCombiner = 0xFFFFFFFFu, alphaCombiner = 0xFFFFFFFFu;
  int texGen = -1;
  Matrix4x4f matrix = Matrix4x4f::identity;
  float bias = 1000000.0f;
  float constantColor[4] = {-1, -1, -1, -1};
  uint8_t identityMatrix = 1;
  uint8_t identityLoaded = 0;  // GL's texture matrix is known to be identity
  uint8_t enabled = 0;         // GL_TEXTURE_2D enabled on the unit
  uint8_t texGenFromPosition = 0, texGenFromNormal = 0;
};

struct DeviceStateGLES {
  static constexpr int kMaxTextureUnits = 8;

  struct LightState {
    int enabled = -1;
    float quadAtten = -1.0f;
    float spotAngle = -1000.0f;
  };

  // Never reset: texture ids stay unique for the process.
  std::atomic<int> textureIDCounter{0};

  int depthFunc = -1;
  int depthWrite = -1;
  int blending = -1;
  int srcBlend = -1, destBlend = -1, srcBlendAlpha = -1, destBlendAlpha = -1;
  int alphaFunc = -1;
  float alphaValue = -1.0f;
  int culling = -1;
  bool appBackfaceMode = false;
  bool userBackfaceMode = false;
  int normalization = -1;
  int scissor = -1;
  int lighting = -1;
  float matDiffuse[4] = {-1, -1, -1, -1};
  float matAmbient[4] = {-1, -1, -1, -1};
  float matSpecular[4] = {-1, -1, -1, -1};
  float matEmissive[4] = {-1, -1, -1, -1};
  float ambient[4] = {-1, -1, -1, -1};
  float matShininess = -1.0f;
  int colorMaterial = -1;
  float offsetFactor = -1000.0f, offsetUnits = -1000.0f;
  int colorWriteMask = -1;
  float color[4] = {-1, -1, -1, -1};
  int activeTextureUnit = -1;
  unsigned texGenFromPosition = 0, texGenFromNormal = 0;
  LightState lights[8];
  TextureUnitStateGLES textureUnits[kMaxTextureUnits];
  // What SetTextureStages applied last (never dereferenced).
  const void* lastTextureCombiners = nullptr;
  const void* lastTextureSheet = nullptr;
  int viewport[4] = {0, 0, 0, 0};
  int scissorRect[4] = {0, 0, 0, 0};

  std::map<BlendStateDesc, std::unique_ptr<GfxBlendState>, BlendStateDescLess> blendStates;
  std::map<DepthStateDesc, std::unique_ptr<GfxDepthState>, DepthStateDescLess> depthStates;
  std::map<RasterStateDesc, std::unique_ptr<GfxRasterState>, RasterStateDescLess> rasterStates;
  const GfxBlendState* currentBlendState = nullptr;
  const GfxDepthState* currentDepthState = nullptr;
  const GfxRasterState* currentRasterState = nullptr;

  Matrix4x4f viewMatrix = Matrix4x4f::identity;
  Matrix4x4f worldMatrix = Matrix4x4f::identity;
  Matrix4x4f projectionMatrix = Matrix4x4f::identity;

  // Kept by Reset: collected vertices and the current vertex survive.
  ImmediateModeGLES immediate;

  // Writes every sentinel (the counter and the state maps are kept).
  void Reset();
  // Makes the unit GL's active texture unit, sending the switch only when
  // the cache says another one is active.
  void ActivateTextureUnit(int unit);

  // Copies a unit's generation sources into the masks of units generating
  // from positions and normals.
  void RefreshTexGenMasks(int unit) {
    const TextureUnitStateGLES& cached = textureUnits[unit];
    const unsigned bit = 1u << unit;
    texGenFromPosition = cached.texGenFromPosition ? (texGenFromPosition | bit) : (texGenFromPosition & ~bit);
    texGenFromNormal = cached.texGenFromNormal ? (texGenFromNormal | bit) : (texGenFromNormal & ~bit);
  }
};
