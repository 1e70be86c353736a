#pragma once
// The runtime form of a shader: an ordered list of subshaders, each an
// ordered list of passes, with the subshader chosen per render path, the
// render queue and the property defaults. Owned by its Shader asset.
// Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "External/pixwright/Library/ChannelBindingSet.h"
#include "External/pixwright/Library/ParserRecords.h"

namespace Pixwright {

class Pass;
class PropertySheet;

enum RenderPathSlot {
  kRenderPathVertexLit, kRenderPathVertexLitLightmaps, kRenderPathForward, kRenderPathPrePass,
  kRenderPathSlotCount
};

// Named render queues.
enum { kQueueBackground = 1000, kQueueGeometry = 2000, kQueueAlphaTest = 2450, kQueueTransparent = 3000,
       kQueueOverlay = 4000 };

// A queue value ("Transparent", "Transparent+1", "Background-10",
// "Overlay 5"); false when no queue name gives a number.
bool ParseQueueValue(const std::string& value, int* queue);

class SubShader {
 public:
  SubShader() = default;
  // A copy lists the same passes (each gains a reference); the render-path
  // mask and flags start cleared.
  SubShader(const SubShader& other);
  SubShader& operator=(const SubShader&) = delete;
  // Releases every listed pass.
  ~SubShader();

  // Appends a pass this subshader takes over one reference of.
  void AddPass(Pass* pass) { passes.push_back(pass); }
  // Fills renderPathMask and the forward-add flags from the passes' tags.
  void ReadPassTags();
  // Removes what the device cannot run; false when the subshader cannot run.
  bool RemoveUnsupportedPasses(PropertySheet* sheet);
  void ComputeChannels(PropertySheet* sheet);
  // Appends (with a new reference each) every pass named exactly passName
  // to target; returns how many.
  int AppendPassesNamed(const std::string& passName, SubShader& target) const;
  // Puts pass (with a new reference) in front and counts it valid.
  void InsertPassFront(Pass* pass);
  int GetTag(int nameID) const;

  std::vector<Pass*> passes;
  int32_t validPassCount = 0;
  ParserTagMap tags;
  ChannelBindingSet channels;
  int32_t level = 0;
  uint32_t renderPathMask = 0;
  bool hasForwardAddPass = false;
  bool forwardAddUsesShadows = false;
  bool onlyShadowPassesLeft = false;
};

class IntShader {
 public:
  IntShader();
  ~IntShader();
  IntShader(const IntShader&) = delete;
  IntShader& operator=(const IntShader&) = delete;

  void ChooseSubShaders();
  // Stores the level and chooses again when it changed; -1: the global level.
  void SetMaximumLevel(int level);
  int GetMaximumLevel() const { return maximumLevel; }
  // The tag's value id in subshader 0 (firstOnly) or in the first subshader
  // that has it; -1 when none.
  int GetTag(int nameID, bool firstOnly) const;
  void ResolveFallback();
  void ResolveDependencies();

  int GetSubShaderCount() const { return int(subShaders.size()); }
  SubShader& GetSubShader(int index) { return *subShaders[size_t(index)]; }
  const SubShader& GetSubShader(int index) const { return *subShaders[size_t(index)]; }
  PropertySheet& GetProperties() { return *properties; }

  std::vector<std::unique_ptr<SubShader>> subShaders;
  int32_t activeSubShader[kRenderPathSlotCount] = {-1, -1, -1, -1};
  int32_t queue = kQueueGeometry;
  int32_t maximumLevel = -1;
  bool ignoreProjector = false;
  std::unique_ptr<PropertySheet> properties;
  std::string fallbackName;
  std::vector<std::pair<std::string, std::string>> dependencies;
  std::vector<int32_t> referencedShaders;
};

// The level subshaders are chosen below when a shader sets none.
int GetGlobalMaximumLevel();
void SetGlobalMaximumLevel(int level);

}  // namespace Pixwright
