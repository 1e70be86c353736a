/*
 * Runtime pass behaviour. Program sets hold the keyword masks of the program variants the device
 * accepts. IsSupported checks device caps and creates the texture combiners once, which ApplyPass
 * needs before it sets any state. ComputeChannels decides vertex channel bindings and merges them
 * into the subshader's set. ApplyPass resolves property references through the sheet and pushes
 * fog, material, colour, blend, depth, raster and combiner state to the device. Grab passes share
 * a static store of grabbed textures that ReleaseGrabTextures returns to the host's pool.
 */
#include "External/pixwright/Library/ShaderPass.h"

#include <utility>

#include "External/pixwright/Library/FastPropertyName.h"
#include "External/pixwright/Library/PassRenderHost.h"
#include "External/pixwright/Library/properties.h"
#include "External/pixwright/Library/ShaderKeywords.h"
#include "External/pixwright/Library/ShaderTags.h"
#include "External/pixwright/Library/TextureCombiners.h"
#include "External/pixwright/Library/texenv.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace Pixwright {
namespace {

// A name's position is its light-mode number in ReadTags, so the order must match the light-mode
// constants.
const char* const kLightModeNames[kLightModeCount] = {
    "ALWAYS",      "VERTEX",       "VERTEXLM",      "VERTEXLMRGBM", "FORWARDBASE",
    "FORWARDADD",  "PREPASSBASE",  "PREPASSFINAL",  "SHADOWCASTER", "SHADOWCOLLECTOR"};

// A property of -1 means the constant in value is used.
float Evaluate(const FloatRef& ref, const PropertySheet* sheet) {
  return ref.property == -1 ? ref.value : GetFloatProperty(sheet, ref.property);
}

// A whole-vector property wins; otherwise each component is its own constant or float property.
ColorRGBA Evaluate(const VectorRef& ref, const PropertySheet* sheet) {
  if (ref.property != -1) {
    const Vector4f v = GetVectorProperty(sheet, ref.property);
    return ColorRGBA(v.x, v.y, v.z, v.w);
  }
  return ColorRGBA(Evaluate(ref.x, sheet), Evaluate(ref.y, sheet), Evaluate(ref.z, sheet), Evaluate(ref.w, sheet));
}

// The channel a stage's texture coordinates need under its generation mode:
// the normal for the reflection modes, nothing for object-linear, texcoord0
// otherwise.
void BindStageChannel(ChannelBindingSet& channels, int stage, int texGenMode) {
  switch (texGenMode) {
    case kTexGenSphereMap:
    case kTexGenCubeReflect:
    case kTexGenCubeNormal:
      channels.Bind(kVertexChannelNormal, kShaderChannelNormal);
      break;
    case kTexGenObject:
      break;
    default:
      // Texcoord0 feeds the stage's own target; for example, stage 2 binds to
      // kShaderChannelTexCoord0 + 2.
      channels.Bind(kVertexChannelTexCoord0, kShaderChannelTexCoord0 + stage);
      break;
  }
}

// Grab textures of the camera being rendered.
struct GrabTextures {
  Texture* shared = nullptr;
  // Pairs of property id and texture; the texture is null when the pool request for that name
  // failed.
  std::vector<std::pair<int, Texture*>> named;
};
GrabTextures& GetGrabTextures() {
  static GrabTextures textures;
  return textures;
}

// Looked up per grab: the name registry starts again after a library clean-up.
int GrabTexturePropertyID() { return GetPropertyNameID("_GrabTexture"); }

}  // namespace

// --- program sets ---

ShaderProgramSet::ShaderProgramSet(const ParserProgram& program) {
  m_KeywordMasks.reserve(program.subPrograms.size());
  for (const auto& sub : program.subPrograms) {
    // A text of a kind this device rejects outright is no variant at all.
    if (IsUnrecognizedProgramText(sub->text)) continue;
    // Set for every recognised text, even one the device then rejects.
    m_AnyAdded = true;
    GpuProgram* gpu = CreateGpuProgram(sub->text, nullptr);
    if (gpu && IsGpuProgramSupported()) {
      m_KeywordMasks.push_back(sub->keywordMask);
    } else {
      m_SomeUnsupported = true;
    }
    if (gpu) gpu->Release();
  }
}

void ShaderProgramSet::UpdateShadowKeywordUse() {
  // Computed once per process. These are built-in keywords, so their indices are fixed by the seed
  // order (6, 7 and 8) even after the table is rebuilt, giving the bits 0x1C0.
  static const uint32_t shadowBits = [] {
    uint32_t bits = 0;
    for (const char* name : {"SHADOWS_DEPTH", "SHADOWS_CUBE", "SHADOWS_SCREEN"}) {
      const int index = ShaderKeywordTable::GetOrCreate(name);
      if (index >= 0 && index < 32) bits |= 1u << index;
    }
    return bits;
  }();
  m_UsesShadowKeywords = false;
  for (uint32_t mask : m_KeywordMasks)
    if (mask & shadowBits) m_UsesShadowKeywords = true;
}

void ShaderProgramSet::Release() {
  if (--m_RefCount == 0) delete this;
}

// --- state ---

ShaderState::ShaderState() {
  for (VectorRef* v : {&color, &diffuse, &ambient, &specular, &emission}) v->w.value = 1.0f;
  fogEnd.value = 1.0f;
  fogDensity.value = 1.0f;
}

// A pass with an unsupported program fails, and a pass without a blend state passes. Colour blend
// factors need caps support. Without separate alpha blending, the alpha factors must equal the
// colour ones.
bool ShaderState::IsSupported() const {
  if (hasUnsupportedProgram) return false;
  if (!blendState) return true;
  const BlendStateDesc& blend = blendState->desc;
  const GraphicsCaps& caps = GetGraphicsCaps();
  const bool colorFactors = blend.srcBlend == kBlendSrcColor || blend.srcBlend == kBlendOneMinusSrcColor ||
                            blend.dstBlend == kBlendDstColor || blend.dstBlend == kBlendOneMinusDstColor;
  if (colorFactors && !caps.hasBlendFactorsEverywhere) return false;
  if (caps.hasSeparateAlphaBlend) return true;
  return blend.srcBlendAlpha == blend.srcBlend && blend.dstBlendAlpha == blend.dstBlend;
}

// --- pass ---

Pass::Pass() = default;

Pass::~Pass() {
  if (combiners) DeleteTextureCombiners(combiners);
  for (ShaderProgramSet*& set : state.programs) {
    if (set) set->Release();
    set = nullptr;
  }
}

void Pass::Release() {
  if (--refCount == 0) delete this;
}

bool Pass::HasTagValue(int nameID, int valueID) const {
  const auto found = tags.find(nameID);
  return found != tags.end() && found->second == valueID;
}

int Pass::ReadTags() {
  // Lit passes default to the Vertex mode and unlit ones to Always. A LIGHTMODE tag overrides that
  // by case-insensitive name; an unknown name is logged and falls back to Always.
  int mode = state.lighting ? kLightModeVertex : kLightModeAlways;
  const auto lightMode = tags.find(GetTagID("LIGHTMODE"));
  if (lightMode != tags.end()) {
    const std::string& value = GetTagName(lightMode->second);
    mode = -1;
    for (int i = 0; i < kLightModeCount && mode == -1; ++i)
      if (StrICmp(value.c_str(), kLightModeNames[i]) == 0) mode = i;
    if (mode == -1) {
      ReportLogMessageString("Invalid lightMode: " + value, 0, "External/pixwright/Library/pass", 446, kError);
      mode = kLightModeAlways;
    }
  }
  uint32_t requirements = 0;
  const auto options = tags.find(GetTagID("REQUIREOPTIONS"));
  if (options != tags.end() && ToUpper(GetTagName(options->second)).find("SOFTVEGETATION") != std::string::npos)
    requirements |= 1u;
  // The mode sits in bits 16 and up, and SOFTVEGETATION is bit 0; for example, FORWARDADD (index
  // 5) with that option gives 0x50001.
  lightModeAndRequirements = (uint32_t(mode) << 16) | requirements;
  return mode;
}

bool Pass::IsSupported(PropertySheet* sheet) {
  const GraphicsCaps& caps = GetGraphicsCaps();
  if (kind == kPassGrab) return caps.hasRenderToTexture && caps.npotSupport > 0;
  if (kind != kPassNormal) return false;
  // Without fixed-function support, a pass needs both a vertex and a fragment program.
  if (!caps.hasFixedFunction && (!state.HasVertexProgram() || !state.HasFragmentProgram())) return false;
  if (!state.IsSupported()) return false;
  // Combiners are created once and then cached; a failed creation leaves null, so the next call
  // tries again.
  if (combiners) return true;
  const bool varyingColor = state.lighting || state.HasVertexProgram() ||
                            channels.source[kShaderChannelColor] != -1 || state.colorMaterial != 0;
  combiners = CreateTextureCombiners(GetGfxDevice(), stageCount, stages.data(), sheet, varyingColor,
                                     state.separateSpecular);
  return combiners != nullptr;
}

void Pass::ComputeChannels(ChannelBindingSet& subShaderChannels, PropertySheet* sheet) {
  if (channels.targetMask != 0) {
    // Explicit bindings: the generic texture-coordinate target stands for
    // every stage that does not generate its own coordinates.
    if (state.HasVertexProgram()) {
      channels.Unbind(kShaderChannelTexCoordAll);
    } else {
      const int source = channels.source[kShaderChannelTexCoordAll];
      if (source != -1) {
        // Only stages whose environment exists in the sheet and has texGenNone get the source; for
        // example, if stages 0 and 2 qualify, targets texcoord0 and texcoord2 are bound.
        for (int i = 0; i < stageCount; ++i) {
          const TexEnv* env = sheet ? sheet->GetTexEnv(stages[size_t(i)].textureProperty) : nullptr;
          if (env && env->texGenMode == kTexGenNone) channels.Bind(source, kShaderChannelTexCoord0 + i);
        }
        channels.Unbind(kShaderChannelTexCoordAll);
      }
    }
  } else {
    // Without explicit bindings, the channels are inferred from lighting, colour material and each
    // stage's coordinate generation.
    channels.Bind(kVertexChannelPosition, kShaderChannelVertex);
    if (state.lighting) channels.Bind(kVertexChannelNormal, kShaderChannelNormal);
    if (state.colorMaterial != 0) channels.Bind(kVertexChannelColor, kShaderChannelColor);
    for (int i = 0; i < stageCount; ++i)
      BindStageChannel(channels, i, GetTexEnvInfo(sheet, stages[size_t(i)].textureProperty).texGenMode);
  }
  // The pass's bindings are merged into the subshader's set.
  subShaderChannels.MergeFrom(channels);
}

const ChannelBindingSet* Pass::ApplyPass(PropertySheet* sheet) {
  if (kind == kPassGrab) {
    ApplyGrabPass();
    return nullptr;
  }
  // A shadow pass kept although the device cannot run it has no combiners:
  // nothing is drawn with it.
  if (kind != kPassNormal || !combiners) return nullptr;
  GfxDevice& device = GetGfxDevice();

  int fogMode = state.fogMode;
  // A pass set to global fog takes the current global fog mode.
  if (fogMode == kFogGlobal) fogMode = GetGlobalFogMode();
  if (fogMode != kFogOff) {
    GfxFogParams fog;
    fog.mode = fogMode;
    fog.color = Evaluate(state.fogColor, sheet);
    fog.start = Evaluate(state.fogStart, sheet);
    fog.end = Evaluate(state.fogEnd, sheet);
    fog.density = Evaluate(state.fogDensity, sheet);
    device.SetFog(fog);
  } else {
    device.DisableFog();
  }

  device.SetLightingAndColorMaterial(state.lighting, state.separateSpecular, state.colorMaterial);
  // Material values are sent only when lighting or a vertex program can read them.
  if (state.lighting || state.HasVertexProgram())
    device.SetMaterial(Evaluate(state.ambient, sheet), Evaluate(state.diffuse, sheet),
                       Evaluate(state.specular, sheet), Evaluate(state.emission, sheet),
                       Evaluate(state.shininess, sheet));
  device.SetColor(Evaluate(state.color, sheet));
  device.SetBlendState(state.blendState, Evaluate(state.alphaRef, sheet));
  device.SetDepthState(state.depthState);
  device.SetRasterState(state.rasterState);
  SetTextureCombiners(device, combiners, sheet);
  // The caller gets the channel bindings to use for the draw.
  return &channels;
}

void Pass::ApplyGrabPass() {
  PassRenderHost& host = GetPassRenderHost();
  int width = 0, height = 0;
  // When the host reports no grab size, nothing is grabbed or published.
  if (!host.GetGrabSize(&width, &height)) return;
  GrabTextures& grabs = GetGrabTextures();
  Texture* texture = nullptr;
  int propertyID = grabTextureName;
  if (grabTextureName == -1) {
    propertyID = GrabTexturePropertyID();
    // The shared texture is returned and grabbed again on every unnamed grab pass, so it always
    // holds the latest screen.
    if (grabs.shared) host.ReleaseTemporaryTexture(grabs.shared);
    grabs.shared = texture = host.GetTemporaryTexture(width, height);
    if (texture) host.GrabScreen(texture);
  } else {
    // A name that already has a texture reuses it without grabbing again, so each name is grabbed
    // once until ReleaseGrabTextures.
    for (const auto& entry : grabs.named) {
      if (entry.first != grabTextureName) continue;
      if (entry.second) {
        texture = entry.second;
        break;
      }
    }
    if (!texture) {
      texture = host.GetTemporaryTexture(width, height);
      grabs.named.emplace_back(grabTextureName, texture);
      // A name whose earlier pool request failed grabs now as well: a texture
      // published without the screen in it would show stale pixels.
      if (texture) host.GrabScreen(texture);
    }
  }
  if (texture) host.PublishGrabTexture(texture, propertyID);
}

// Returns every grabbed texture to the host's pool and forgets them.
void ReleaseGrabTextures() {
  GrabTextures& grabs = GetGrabTextures();
  PassRenderHost& host = GetPassRenderHost();
  if (grabs.shared) host.ReleaseTemporaryTexture(grabs.shared);
  grabs.shared = nullptr;
  for (const auto& entry : grabs.named)
    if (entry.second) host.ReleaseTemporaryTexture(entry.second);
  grabs.named.clear();
}

// Forgets the textures without returning them to the host.
void ResetGrabTextures() {
  GetGrabTextures().shared = nullptr;
  GetGrabTextures().named.clear();
}

}  // namespace Pixwright
