/*
 * Draws the visible renderers with a replacement shader while keeping each material's property
 * values. RenderWithReplacementShader computes a view-space depth for each renderer from the
 * current camera, or from identity when there is none. It asks AddReplacementEntry for one entry
 * per material slot, and the tag rules may drop a slot. DrawReplacementEntries then sorts the
 * entries by subshader and depth and draws every pass of the chosen subshader. Before each
 * renderer's custom properties are applied, the builtin korvo_Scale vector is reset.
 */
#include "Runtime/Camera/RenderLoops/ReplacementRenderLoop.h"

#include <algorithm>

#include "External/pixwright/Library/IntShader.h"
#include "External/pixwright/Library/ShaderTags.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace {

// The lookup runs once; the index stays -1 when the parameter is not found.
int ScaleParamIndex() {
  static const int index = [] {
    int found = -1;
    FindBuiltinVectorParam("korvo_Scale", &found);
    return found;
  }();
  return index;
}

// Unlike the render loop's version, this returns null for a missing material; AddReplacementEntry
// substitutes the default.
Material* ResolveMaterial(const PPtr<Material>& reference) {
  Object* object = reference.Deref();
  return object && object->IsDerivedFrom(ClassID(Material)) ? static_cast<Material*>(object) : nullptr;
}

}  // namespace

void AddReplacementEntry(ReplacementEntries& entries, Material* material, Shader* replacement, bool noTag, int tagID,
                         SceneSlot* slot, float depth, int materialIndex) {
  if (!material) material = Material::GetDefault();
  // An entry is added only when both a material (or the default) and a replacement shader exist.
  if (!material || !replacement) return;
  int subShaderIndex = 0;
  // With a tag, the material shader's value for it must be non-negative, and the replacement
  // shader needs a subshader with that same value. Without a tag, subshader 0 is used.
  if (!noTag) {
    const Shader* own = material->GetShader();
    const Pixwright::IntShader* ownRuntime = own ? own->GetIntShader() : nullptr;
    const int value = ownRuntime ? ownRuntime->GetTag(tagID, true) : -1;
    if (value < 0) return;
    subShaderIndex = replacement->FindSubShaderWithTag(tagID, value);
    if (subShaderIndex < 0) return;
  }
  entries.push_back(ReplacementEntry{depth, subShaderIndex, material, slot, replacement, materialIndex});
}

void DrawReplacementEntries(ReplacementEntries& entries, const Matrix4x4f& view) {
  // Example: (sub 1, depth -2), (sub 0, depth -10), (sub 0, depth -3) are drawn in the order (0,
  // -3), (0, -10), (1, -2).
  std::sort(entries.begin(), entries.end(), [](const ReplacementEntry& a, const ReplacementEntry& b) {
    if (a.subShaderIndex != b.subShaderIndex) return a.subShaderIndex < b.subShaderIndex;
    return a.depth > b.depth;
  });
  GfxDevice& device = GetGfxDevice();
  device.SetViewMatrix(view);
  BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
  for (const ReplacementEntry& entry : entries) {
    SceneNode* node = entry.slot->node;
    // Slots whose renderer went away after collection are skipped here as well.
    if (!node || !node->renderer) continue;
    BaseRenderer& renderer = *node->renderer;
    const int scale = ScaleParamIndex();
    if (scale >= 0) values.SetVectorParam(scale, Vector4f(0, 0, 0, 1));
    renderer.ApplyCustomProperties(entry.materialIndex);
    Pixwright::IntShader* runtime = entry.replacementShader->GetIntShader();
    // An index beyond the replacement shader's subshaders skips the entry.
    if (!runtime || entry.subShaderIndex >= runtime->GetSubShaderCount()) continue;
    const int passCount = static_cast<int>(runtime->GetSubShader(entry.subShaderIndex).passes.size());
    for (int pass = 0; pass < passCount; ++pass) {
      const ChannelBindingSet* channels =
          entry.material->SetPassWithShader(pass, entry.replacementShader, entry.subShaderIndex);
      if (!channels) continue;
      // The world matrix is set for each pass after SetPassWithShader, just before the submesh is
      // rendered.
      SetupObjectMatrix(entry.slot->worldMatrix, entry.slot->transformType);
      renderer.Render(renderer.GetSubmeshIndex(entry.materialIndex), *channels);
    }
  }
}

void RenderWithReplacementShader(const std::vector<SceneSlot*>& visibleList, Shader* replacement,
                                 const std::string& tagName) {
  if (!replacement) return;
  const bool noTag = tagName.empty();
  // The tag name is resolved to an ID once per call; an empty name skips tag matching.
  const int tagID = noTag ? -1 : Pixwright::GetTagID(tagName);
  RenderManager* manager = GetRenderManager();
  Camera* camera = manager ? manager->GetCurrentCamera() : nullptr;
  const Matrix4x4f view = camera ? camera->GetWorldToCameraMatrix() : Matrix4x4f::identity;
  ReplacementEntries entries;
  entries.reserve(visibleList.size());
  for (SceneSlot* slot : visibleList) {
    SceneNode* node = slot->node;
    if (!node || !node->renderer) continue;
    const Vector3f c = node->bounds.GetCenter();
    // Depth is row 2 of the view matrix applied to the bounds centre, the same measure the
    // orthographic render loop uses.
    const float depth = view.Get(2, 0) * c.x + view.Get(2, 1) * c.y + view.Get(2, 2) * c.z + view.Get(2, 3);
    BaseRenderer& renderer = *node->renderer;
    for (int i = 0; i < renderer.GetMaterialCount(); ++i)
      AddReplacementEntry(entries, ResolveMaterial(renderer.GetMaterial(i)), replacement, noTag, tagID, slot, depth, i);
  }
  DrawReplacementEntries(entries, view);
}
