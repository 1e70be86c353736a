/*
 * Turns parser records into a runtime IntShader. CreateShaderFromSource parses the text, and
 * CreateIntShader copies fallback and dependencies, fills a property sheet with the declared
 * defaults and builds each subshader. CreateSubShader builds normal and grab passes through
 * CreatePass and CreateGrabPass, and it copies passes named by UsePass from another shader found
 * through the lookup host. Initialize and Cleanup set up and tear down the library's globals,
 * guarded by one flag.
 */
#include "External/pixwright/Library/ShaderBuilder.h"

#include "External/pixwright/Library/FastPropertyName.h"
#include "External/pixwright/Library/IntShader.h"
#include "External/pixwright/Library/properties.h"
#include "External/pixwright/Library/RunParser.h"
#include "External/pixwright/Library/ShaderErrors.h"
#include "External/pixwright/Library/ShaderKeywords.h"
#include "External/pixwright/Library/ShaderLookupHost.h"
#include "External/pixwright/Library/ShaderPass.h"
#include "External/pixwright/Library/ShaderPlatform.h"
#include "External/pixwright/Library/ShaderTags.h"
#include "External/pixwright/Library/texenv.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Utilities/Word.h"

#include <limits>

namespace Pixwright {
namespace {

// Set by Initialize and cleared by Cleanup, so a later Initialize runs again.
bool g_Initialized = false;

// Depth-bias units are whole numbers: out-of-range values saturate (a plain
// conversion of 1e11 is undefined and gives INT_MIN here), NaN gives 0.
int SaturateToInt(float value) {
  // A NaN never compares equal to itself.
  if (!(value == value)) return 0;
  // As a float, 2147483647.0f rounds to 2^31, so this catches every value above INT_MAX; for
  // example, 3e9 gives INT_MAX.
  if (value >= 2147483647.0f) return std::numeric_limits<int>::max();
  if (value <= -2147483648.0f) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

// Copies the fixed-function values, then asks the current GfxDevice for blend, depth and raster
// state objects, so a device must exist when a pass is built.
void CopyState(const ParserShaderState& from, ShaderState& to) {
  to.alphaRef = from.alphaRef;
  to.shininess = from.shininess;
  to.color = from.color;
  to.diffuse = from.diffuse;
  to.ambient = from.ambient;
  to.specular = from.specular;
  to.emission = from.emission;
  to.fogStart = from.fogStart;
  to.fogEnd = from.fogEnd;
  to.fogDensity = from.fogDensity;
  to.fogColor = from.fogColor;
  // A reference to a property carries no constant.
  for (FloatRef* ref : {&to.alphaRef, &to.shininess, &to.fogStart, &to.fogEnd, &to.fogDensity})
    if (ref->property != -1) ref->value = 0.0f;
  // Colour references work per component as well: each of x, y, z and w loses its constant when it
  // names a property.
  for (VectorRef* v : {&to.color, &to.diffuse, &to.ambient, &to.specular, &to.emission, &to.fogColor})
    for (FloatRef* ref : {&v->x, &v->y, &v->z, &v->w})
      if (ref->property != -1) ref->value = 0.0f;
  to.lighting = from.lighting;
  to.alphaToMask = from.alphaToMask;
  to.separateSpecular = from.separateSpecular;
  to.fogMode = from.fogMode;
  to.colorMaterial = from.colorMaterial;

  GfxDevice& device = GetGfxDevice();
  BlendStateDesc blend;
  blend.srcBlend = from.blendSrc;
  blend.dstBlend = from.blendDst;
  blend.srcBlendAlpha = from.blendSrcAlpha;
  blend.dstBlendAlpha = from.blendDstAlpha;
  blend.renderTargetWriteMask = from.colorMask;
  blend.alphaTest = from.alphaTest;
  blend.alphaToMask = from.alphaToMask;
  to.blendState = device.CreateBlendState(blend);
  DepthStateDesc depth;
  depth.depthWrite = from.zWrite;
  depth.depthFunc = from.zTest;
  to.depthState = device.CreateDepthState(depth);
  RasterStateDesc raster;
  raster.cullMode = from.cull;
  // Units go through the saturating conversion; the slope factor stays a float.
  raster.depthBias = SaturateToInt(from.offsetUnits);
  raster.slopeScaledDepthBias = from.offsetFactor;
  to.rasterState = device.CreateRasterState(raster);
}

void CopyChannels(const ParserChannels& from, ChannelBindingSet& to) {
  for (int target = 0; target < kShaderChannelTargetCount; ++target) to.source[target] = from.source[target];
  to.targetMask = from.targetMask;
  to.sourceMask = from.sourceMask;
  // Called after the sources and both masks are in place, because it reads them.
  to.UpdateIdentity();
}

// Splits "<shader>/<pass>" at the last slash; false when there is no slash
// or it is the first character.
bool SplitUsePassName(const std::string& name, std::string* shaderName, std::string* passName) {
  // For "a/b/PASS" this gives shader "a/b" and pass "PASS"; "a/" passes with an empty pass name.
  const size_t slash = name.rfind('/');
  if (slash == std::string::npos || slash == 0) return false;
  *shaderName = name.substr(0, slash);
  *passName = name.substr(slash + 1);
  return true;
}

}  // namespace

void Initialize() {
  if (g_Initialized) return;
  g_Initialized = true;
  // This runs only on the first call after start-up or after Cleanup.
  SetGlobalMaximumLevel(2147483647);
  ResetDefaultTexEnvs();
  GetGlobalProperties();
}

// Runs whether or not Initialize ran. Because the registries are emptied, property, tag and
// keyword ids handed out earlier are no longer valid.
void Cleanup() {
  CleanupGlobalProperties();
  ResetDefaultTexEnvs();
  PropertyNameRegistry::Destroy();
  ClearTagRegistry();
  ShaderKeywordTable::Destroy();
  g_Initialized = false;
}

IntShader* CreateShaderFromSource(const char* text, size_t length, std::unique_ptr<ParserShader>& parsed,
                                  ShaderErrors& errors) {
  // Only entries added with keep survive from an earlier build.
  errors.RemoveTransient();
  // The platform code is always the GLES one here.
  parsed = RunParser(text, length, kProgramPlatformGLES, errors);
  // Warnings alone do not stop the build; any error does.
  if (!parsed || errors.HasErrors()) return nullptr;
  std::unique_ptr<IntShader> shader(CreateIntShader(*parsed, errors));
  if (shader->subShaders.empty()) {
    // The message goes in as a warning for the whole shader (line -1), and the empty shader is
    // freed by its unique_ptr. A shader with fallback off fails silently.
    if (!parsed->fallbackOff) errors.AddError("No subshaders can run on this graphics card", -1, true);
    return nullptr;
  }
  return shader.release();
}

IntShader* CreateIntShader(const ParserShader& parsed, ShaderErrors& errors) {
  std::unique_ptr<IntShader> shader(new IntShader());
  // A shader naming itself as fallback gets a line-0 warning and keeps the default fallback name.
  if (parsed.fallbackName.empty() || parsed.fallbackName != parsed.name)
    shader->fallbackName = parsed.fallbackName;
  else
    errors.AddError(Format("can't fallback to the same shader name '%s'", parsed.name.c_str()), 0, true);
  shader->dependencies = parsed.dependencies;

  std::unique_ptr<PropertySheet> properties(new PropertySheet());
  // When a name is declared twice, the later default overwrites the earlier one in the sheet's
  // maps; property types not listed are skipped.
  for (const ParserProperty& property : parsed.properties) {
    const int id = GetPropertyNameID(property.name.c_str());
    switch (property.type) {
      case kParserPropFloat:
      case kParserPropRange:
        properties->SetFloat(id, property.defaultValue[0]);
        break;
      case kParserPropColor:
      case kParserPropVector:
        properties->SetVector(id, Vector4f(property.defaultValue[0], property.defaultValue[1],
                                           property.defaultValue[2], property.defaultValue[3]));
        break;
      case kParserPropTexture:
        // A second declaration of the name takes the entry over.
        properties->GetOrCreateTexture(id).texEnv->InitFromParser(property.texture);
        break;
      default:
        break;
    }
  }
  shader->properties = std::move(properties);

  shader->subShaders.reserve(parsed.subShaders.size());
  // A subshader that fails to build is dropped without stopping the others.
  for (const auto& parsedSub : parsed.subShaders) {
    SubShader* sub = CreateSubShader(*parsedSub, shader->referencedShaders, errors);
    if (sub) shader->subShaders.emplace_back(sub);
  }
  // Runs after the subshaders are built.
  shader->ResolveFallback();
  shader->ResolveDependencies();
  return shader.release();
}

// Builds the passes in order. Any UsePass that cannot be split or matched discards the whole
// subshader by returning null.
SubShader* CreateSubShader(const ParserSubShader& parsed, std::vector<int>& referencedShaders,
                           ShaderErrors& errors) {
  std::unique_ptr<SubShader> sub(new SubShader());
  sub->passes.reserve(parsed.passes.size());
  for (const auto& basePass : parsed.passes) {
    switch (basePass->type) {
      case kParserPassNormal:
        sub->AddPass(CreatePass(static_cast<const ParserPass&>(*basePass), errors));
        ++sub->validPassCount;
        break;
      case kParserPassGrab:
        sub->AddPass(CreateGrabPass(static_cast<const ParserGrabPass&>(*basePass)));
        ++sub->validPassCount;
        break;
      case kParserPassUse: {
        const std::string& name = static_cast<const ParserUsePass&>(*basePass).name;
        std::string shaderName, passName;
        if (!SplitUsePassName(name, &shaderName, &passName)) {
          // The message is recorded as an error (warning is false).
          errors.AddError("UsePass: unable to separate shader/passname part in '" + name + "'", -1, false);
          return nullptr;
        }
        int instanceID = 0;
        IntShader* used = GetShaderLookupHost().FindIntShader(shaderName, &instanceID);
        int appended = 0;
        if (used) {
          // The used shader is recorded as referenced even when no pass of it is copied.
          if (instanceID != 0) referencedShaders.push_back(instanceID);
          // Only the used shader's first subshader is searched for the named pass.
          if (!used->subShaders.empty()) appended = used->subShaders[0]->AppendPassesNamed(passName, *sub);
        }
        // Nothing matched: the subshader is dropped without a message.
        if (appended == 0) return nullptr;
        sub->validPassCount += appended;
        break;
      }
      default:
        break;
    }
  }
  sub->tags = parsed.tags;
  sub->level = parsed.lod;
  return sub.release();
}

Pass* CreateGrabPass(const ParserGrabPass& parsed) {
  Pass* pass = new Pass();
  pass->kind = kPassGrab;
  pass->name = parsed.name;
  pass->tags = parsed.tags;
  // -1 selects the shared grab texture in Pass::ApplyGrabPass.
  pass->grabTextureName = parsed.textureName.empty() ? -1 : GetPropertyNameID(parsed.textureName.c_str());
  return pass;
}

Pass* CreatePass(const ParserPass& parsed, ShaderErrors& errors) {
  (void)errors;
  Pass* pass = new Pass();
  pass->kind = kPassNormal;
  const ParserShaderState& state = parsed.state;
  CopyState(state, pass->state);
  CopyChannels(state.channels, pass->channels);
  pass->tags = state.tags;
  pass->name = state.name;
  // For each program slot, the set gets one extra reference when kept, which Pass::~Pass releases
  // later. The Release at the end drops the builder's own reference, so a rejected set is not kept
  // by the pass.
  for (int kind = 0; kind < kParserProgramSlots; ++kind) {
    if (!parsed.programs[kind]) continue;
    ShaderProgramSet* set = new ShaderProgramSet(*parsed.programs[kind]);
    if (set->IsSupported()) {
      set->AddRef();
      set->UpdateShadowKeywordUse();
      pass->state.programs[kind] = set;
    } else {
      // This flag makes ShaderState::IsSupported, and so Pass::IsSupported, fail.
      pass->state.hasUnsupportedProgram = true;
    }
    set->Release();
  }
  pass->stageCount = int32_t(parsed.stages.size());
  pass->stages.resize(parsed.stages.size());
  for (size_t i = 0; i < parsed.stages.size(); ++i) {
    const TextureStage& from = parsed.stages[i];
    TextureStage& to = pass->stages[i];
    to.textureProperty = from.textureProperty;
    to.matrixProperty = from.matrixProperty;
    to.colorCombiner = from.colorCombiner;
    to.alphaCombiner = from.alphaCombiner;
    // Without a constant colour, the stage keeps the defaults of its TextureStage.
    if (from.hasConstantColor) {
      to.constantColor = from.constantColor;
      to.hasConstantColor = true;
    }
  }
  return pass;
}

}  // namespace Pixwright
