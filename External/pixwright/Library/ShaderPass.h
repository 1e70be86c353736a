#pragma once
// One rendering pass of a subshader: a complete fixed-function state with
// its texture stages and vertex channel assignments (a normal pass), or a
// copy of the screen published as a texture property (a grab pass). Passes
// are shared between subshaders by reference count: a subshader holds one
// reference per listed pass, and the last Release destroys the pass.
#include <cstdint>
#include <string>
#include <vector>

#include "External/pixwright/Library/ChannelBindingSet.h"
#include "External/pixwright/Library/ParserRecords.h"

struct GfxBlendState;
struct GfxDepthState;
struct GfxRasterState;
struct TextureCombiners;

namespace Pixwright {

class PropertySheet;

// The GPU program variants of one Program block. This device runs no GPU
// programs, so a set is never supported; it records why.
class ShaderProgramSet {
 public:
  explicit ShaderProgramSet(const ParserProgram& program);
  bool IsSupported() const { return m_AnyAdded && !m_SomeUnsupported; }
  bool UsesShadowKeywords() const { return m_UsesShadowKeywords; }
  void UpdateShadowKeywordUse();
  void AddRef() { ++m_RefCount; }
  void Release();
  int GetVariantCount() const { return int(m_KeywordMasks.size()); }

 private:
  ~ShaderProgramSet() = default;
  std::vector<uint32_t> m_KeywordMasks;  // of the kept variants
  int m_RefCount = 1;
  bool m_AnyAdded = false;
  bool m_SomeUnsupported = false;
  bool m_UsesShadowKeywords = false;
};

struct ShaderState {
  const GfxBlendState* blendState = nullptr;
  const GfxDepthState* depthState = nullptr;
  const GfxRasterState* rasterState = nullptr;
  FloatRef alphaRef;
  FloatRef shininess;
  bool lighting = false;
  bool alphaToMask = false;
  VectorRef color, diffuse, ambient, specular, emission;
  bool separateSpecular = false;
  FloatRef fogStart, fogEnd, fogDensity;
  VectorRef fogColor;
  int32_t fogMode = 0;
  int32_t colorMaterial = 0;
  ShaderProgramSet* programs[kParserProgramSlots] = {nullptr, nullptr, nullptr};
  bool hasUnsupportedProgram = false;

  ShaderState();
  // Whether the device can blend as this state asks.
  bool IsSupported() const;
  bool HasVertexProgram() const { return programs[1] != nullptr; }
  bool HasFragmentProgram() const { return programs[2] != nullptr; }
};

// Light modes (the LIGHTMODE tag), in the order of their names.
enum LightMode {
  kLightModeAlways, kLightModeVertex, kLightModeVertexLM, kLightModeVertexLMRGBM, kLightModeForwardBase,
  kLightModeForwardAdd, kLightModePrePassBase, kLightModePrePassFinal, kLightModeShadowCaster,
  kLightModeShadowCollector, kLightModeCount
};
enum PassKind { kPassNormal = 0, kPassUse = 1, kPassGrab = 2 };

class Pass {
 public:
  Pass();
  Pass(const Pass&) = delete;
  Pass& operator=(const Pass&) = delete;

  void AddRef() { ++refCount; }
  // Drops one reference; destroys the pass at zero.
  void Release();

  // Reads LIGHTMODE and REQUIREOPTIONS; stores and returns the light mode
  // (0 when the value names none, which is reported).
  int ReadTags();
  int GetLightMode() const { return int(lightModeAndRequirements >> 16); }
  // Whether the device can run the pass; the first success creates the
  // texture combiners.
  bool IsSupported(PropertySheet* sheet);
  // Computes this pass's vertex channels and merges them into subShaderChannels.
  void ComputeChannels(ChannelBindingSet& subShaderChannels, PropertySheet* sheet);
  // Applies the pass to the device with the sheet's values: the channel
  // assignments to draw with, or null when nothing is to be drawn (grab
  // passes, a pass without combiners).
  const ChannelBindingSet* ApplyPass(PropertySheet* sheet);
  // Whether the pass has a tag of that name with that value.
  bool HasTagValue(int nameID, int valueID) const;

  int32_t refCount = 1;
  ShaderState state;
  ChannelBindingSet channels;
  std::string name;
  int32_t kind = kPassNormal;
  int32_t stageCount = 0;
  std::vector<TextureStage> stages;
  TextureCombiners* combiners = nullptr;
  uint32_t lightModeAndRequirements = 0;
  ParserTagMap tags;
  int32_t grabTextureName = -1;

 private:
  ~Pass();
  void ApplyGrabPass();
};

// Returns every grab texture to the temporary pool (end of a camera).
void ReleaseGrabTextures();
// Forgets the grab textures without returning them (the pool was emptied).
void ResetGrabTextures();

}  // namespace Pixwright
