/*
 * Builds and chooses a parsed shader's subshaders. ResolveFallback appends copies of the fallback
 * shader's subshaders after the shader's own. ResolveDependencies records the referenced shaders,
 * destroys subshaders the device cannot run and computes the survivors' channel bindings.
 * ChooseSubShaders picks, for each render-path slot, the first subshader within the maximum level,
 * and takes the queue and projector flag from the first subshader. Passes are reference-counted
 * and shared, so every holder adds a reference and releases it when it lets go.
 */
#include "External/pixwright/Library/IntShader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <climits>
#include <cstdlib>

#include "External/pixwright/Library/properties.h"
#include "External/pixwright/Library/RunParser.h"
#include "External/pixwright/Library/ShaderLookupHost.h"
#include "External/pixwright/Library/ShaderPass.h"
#include "External/pixwright/Library/ShaderTags.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace Pixwright {
namespace {

// INT_MAX lets every level through until SetGlobalMaximumLevel lowers it; shaders whose own
// maximum is -1 follow this value.
int g_GlobalMaximumLevel = INT_MAX;

const struct {
  const char* name;
  int queue;
} kNamedQueues[] = {{"BACKGROUND", kQueueBackground}, {"GEOMETRY", kQueueGeometry},
                    {"ALPHATEST", kQueueAlphaTest},   {"TRANSPARENT", kQueueTransparent},
                    {"OVERLAY", kQueueOverlay}};

// The render-path bit each light mode gives its subshader.
const uint32_t kLightModePathBits[kLightModeCount] = {0, 1, 2, 2, 4, 0, 8, 8, 0, 0};

// Compares tag ids directly, unlike IsVertexLMRGBMPass, which compares the tag's text ignoring
// case.
bool IsShadowPass(const Pass& pass) {
  const auto found = pass.tags.find(GetTagID("LIGHTMODE"));
  if (found == pass.tags.end()) return false;
  return found->second == GetTagID("SHADOWCASTER") || found->second == GetTagID("SHADOWCOLLECTOR");
}

bool IsVertexLMRGBMPass(const Pass& pass) {
  const auto found = pass.tags.find(GetTagID("LIGHTMODE"));
  return found != pass.tags.end() && StrICmp(GetTagName(found->second).c_str(), "VertexLMRGBM") == 0;
}

bool HasShadowKeywordPrograms(const Pass& pass) {
  for (const ShaderProgramSet* set : pass.state.programs)
    if (set && set->UsesShadowKeywords()) return true;
  return false;
}

}  // namespace

int GetGlobalMaximumLevel() { return g_GlobalMaximumLevel; }
void SetGlobalMaximumLevel(int level) { g_GlobalMaximumLevel = level; }

// Accepts a named queue in any case, alone or followed by a signed offset. "Geometry+10"
// upper-cases to "GEOMETRY+10", leaving "+10" after the name, which gives kQueueGeometry plus 10.
// Text after the number is ignored, and a name followed by something that is not a number fails.
bool ParseQueueValue(const std::string& value, int* queue) {
  const std::string upper = ToUpper(value);
  for (const auto& named : kNamedQueues) {
    if (!BeginsWith(upper, named.name)) continue;
    const char* rest = upper.c_str() + strlen(named.name);
    if (*rest == '\0') {
      *queue = named.queue;
      return true;
    }
    char* end = nullptr;
    errno = 0;
    const long offset = strtol(rest, &end, 10);
    if (end == rest) continue;
    // Out-of-range offsets saturate so that the sum stays a valid queue number.
    long long sum = (long long)named.queue + (long long)offset;
    if (sum > INT_MAX) sum = INT_MAX;
    if (sum < INT_MIN) sum = INT_MIN;
    *queue = int(sum);
    return true;
  }
  return false;
}

// --- SubShader ---

SubShader::SubShader(const SubShader& other)
    : passes(other.passes),
      validPassCount(int32_t(other.passes.size())),
      tags(other.tags),
      channels(other.channels),
      level(other.level) {
  // The copy shares the source's passes, so it takes its own reference on each, matched by the
  // destructor's release.
  for (Pass* pass : passes) pass->AddRef();
}

SubShader::~SubShader() {
  for (Pass* pass : passes) pass->Release();
}

// Starts the mask and the shadow flag afresh, then ORs in the path bits of each pass's light mode;
// modes outside the table add nothing.
void SubShader::ReadPassTags() {
  renderPathMask = 0;
  forwardAddUsesShadows = false;
  bool anyAlways = false;
  for (Pass* pass : passes) {
    const int mode = pass->ReadTags();
    if (mode < 0 || mode >= kLightModeCount) continue;
    renderPathMask |= kLightModePathBits[mode];
    if (mode == kLightModeAlways) anyAlways = true;
    if (mode == kLightModeForwardAdd) {
      hasForwardAddPass = true;
      if (HasShadowKeywordPrograms(*pass)) forwardAddUsesShadows = true;
    }
  }
  // When no pass's mode gave a path bit but some pass is Always, a fixed mask is used so that the
  // subshader still serves some paths.
  if (renderPathMask == 0 && anyAlways) renderPathMask = 5;
}

// Returns whether the subshader may be kept. Supported passes stay. An unsupported shadow pass
// stays but stops counting as valid. An unsupported pass on a device without fixed function, or an
// unsupported VertexLMRGBM pass, is released and dropped. Any other unsupported pass refuses the
// subshader. A subshader that lost passes without fixed function is kept only if every remaining
// pass is a shadow pass.
bool SubShader::RemoveUnsupportedPasses(PropertySheet* sheet) {
  const bool fixedFunction = GetGraphicsCaps().hasFixedFunction;
  bool removed = false;
  // Compacted in one pass: kept passes move down over released ones.
  size_t kept = 0;
  for (size_t i = 0; i < passes.size(); ++i) {
    Pass* pass = passes[i];
    if (pass->IsSupported(sheet)) {
      passes[kept++] = pass;
      continue;
    }
    if (IsShadowPass(*pass)) {
      --validPassCount;
      passes[kept++] = pass;
      continue;
    }
    if (!fixedFunction || IsVertexLMRGBMPass(*pass)) {
      if (!fixedFunction) removed = true;
      pass->Release();
      --validPassCount;
      continue;
    }
    // Refused: the passes not yet looked at stay as they are.
    passes.erase(std::copy(passes.begin() + std::ptrdiff_t(i), passes.end(), passes.begin() + std::ptrdiff_t(kept)),
                 passes.end());
    // The copy has already moved the unexamined passes over the slots of dropped ones, so the
    // destructor releases each pass still held exactly once.
    return false;
  }
  passes.resize(kept);
  // Example without fixed function: [supported shadow, unsupported forward] becomes [shadow] and
  // is kept with onlyShadowPassesLeft set, while [unsupported base, supported add] becomes [add]
  // and is refused.
  if (!removed) return true;
  if (passes.empty()) return false;
  for (const Pass* pass : passes)
    if (!IsShadowPass(*pass)) return false;
  onlyShadowPassesLeft = true;
  return true;
}

void SubShader::ComputeChannels(PropertySheet* sheet) {
  channels = ChannelBindingSet();
  for (Pass* pass : passes) pass->ComputeChannels(channels, sheet);
}

int SubShader::AppendPassesNamed(const std::string& passName, SubShader& target) const {
  int appended = 0;
  for (Pass* pass : passes) {
    if (pass->name != passName) continue;
    pass->AddRef();
    target.passes.push_back(pass);
    ++appended;
  }
  return appended;
}

void SubShader::InsertPassFront(Pass* pass) {
  pass->AddRef();
  passes.insert(passes.begin(), pass);
  ++validPassCount;
}

int SubShader::GetTag(int nameID) const {
  const auto found = tags.find(nameID);
  return found == tags.end() ? -1 : found->second;
}

// --- IntShader ---

IntShader::IntShader() = default;
IntShader::~IntShader() = default;

void IntShader::ChooseSubShaders() {
  for (auto& subShader : subShaders) subShader->ReadPassTags();
  const int maxLevel = maximumLevel == -1 ? g_GlobalMaximumLevel : maximumLevel;
  for (int slot = 0; slot < kRenderPathSlotCount; ++slot) {
    activeSubShader[slot] = -1;
    // The first subshader in list order that is within the level and serves this slot wins, so the
    // shader's own subshaders come before appended fallback copies.
    for (size_t i = 0; i < subShaders.size(); ++i) {
      const SubShader& sub = *subShaders[i];
      if (sub.level <= maxLevel && (sub.renderPathMask & (1u << slot))) {
        activeSubShader[slot] = int32_t(i);
        break;
      }
    }
    // Forward and pre-pass only take a subshader that no lower path beat.
    if (slot >= kRenderPathForward && activeSubShader[slot] != -1) {
      for (int earlier = 0; earlier < slot; ++earlier) {
        // Example: if slot 0 chose subshader 0 and a forward slot chose subshader 1, the forward
        // slot is cleared to -1.
        if (activeSubShader[earlier] != -1 && activeSubShader[earlier] < activeSubShader[slot]) {
          activeSubShader[slot] = -1;
          break;
        }
      }
    }
  }

  queue = kQueueGeometry;
  ignoreProjector = false;
  if (subShaders.empty()) return;
  const SubShader& first = *subShaders[0];
  const int queueValue = first.GetTag(GetTagID("QUEUE"));
  if (queueValue != -1) {
    const std::string& text = GetTagName(queueValue);
    int parsed = 0;
    if (ParseQueueValue(text, &parsed))
      queue = parsed;
    else
      ReportLogMessageString("Undefined Queue: '" + text + "'", 0, "External/pixwright/Library/intshader", 183,
                             kError);
  }
  const int projector = first.GetTag(GetTagID("IGNOREPROJECTOR"));
  if (projector != -1 && projector == GetTagID("true")) ignoreProjector = true;
}

void IntShader::SetMaximumLevel(int level) {
  if (level == maximumLevel) return;
  maximumLevel = level;
  ChooseSubShaders();
}

int IntShader::GetTag(int nameID, bool firstOnly) const {
  if (firstOnly) return subShaders.empty() ? -1 : subShaders[0]->GetTag(nameID);
  for (const auto& sub : subShaders) {
    const int value = sub->GetTag(nameID);
    if (value != -1) return value;
  }
  return -1;
}

// Each copy takes its own references on the fallback's passes through SubShader's copy
// constructor; the fallback's instance id goes into referencedShaders.
void IntShader::ResolveFallback() {
  if (fallbackName.empty()) return;
  int instanceID = 0;
  IntShader* fallback = GetShaderLookupHost().FindIntShader(fallbackName, &instanceID);
  if (!fallback) {
    ConsolePrintf("Shader '%s': fallback shader '%s' not found\n", GetParsingShaderName().c_str(),
                  fallbackName.c_str());
    return;
  }
  subShaders.reserve(subShaders.size() + fallback->subShaders.size());
  for (const auto& sub : fallback->subShaders) subShaders.push_back(std::make_unique<SubShader>(*sub));
  referencedShaders.push_back(instanceID);
}

void IntShader::ResolveDependencies() {
  for (const auto& dependency : dependencies) {
    int instanceID = 0;
    if (GetShaderLookupHost().FindIntShader(dependency.second, &instanceID))
      referencedShaders.push_back(instanceID);
    else
      ConsolePrintf("Shader '%s': dependency '%s' shader '%s' not found\n", GetParsingShaderName().c_str(),
                    dependency.first.c_str(), dependency.second.c_str());
  }
  // Looked at last first as before, each refused subshader destroyed at
  // once; the survivors are then closed up in one pass, in their order.
  for (size_t i = subShaders.size(); i-- > 0;) {
    // A refused subshader is destroyed at once, which releases the passes it still holds.
    if (!subShaders[i]->RemoveUnsupportedPasses(properties.get())) subShaders[i].reset();
  }
  subShaders.erase(std::remove(subShaders.begin(), subShaders.end(), nullptr), subShaders.end());
  for (auto& sub : subShaders) sub->ComputeChannels(properties.get());
}

}  // namespace Pixwright
