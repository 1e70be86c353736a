#pragma once
// Drawing the visible renderers with another shader: for each material of
// each renderer the replacement shader's subshader is chosen by a tag of the
// material's own shader, and all of that subshader's passes are drawn with
// the material's values. No lights, lightmaps or renderables. Main thread.
#include <string>
#include <vector>

class Material;
class Shader;
struct SceneSlot;

struct ReplacementEntry {
  float depth;  // view-space z of the renderer's bounds centre (larger is nearer)
  int subShaderIndex;
  Material* material;  // never null: a missing one is the default material
  SceneSlot* slot;
  Shader* replacementShader;
  int materialIndex;
};
typedef std::vector<ReplacementEntry> ReplacementEntries;

// Draws the visible list from the render manager's current camera. An empty
// tag draws every material with subshader 0; otherwise a material whose
// shader's first subshader lacks the tag, or whose value no subshader of the
// replacement shader has, is not drawn.
void RenderWithReplacementShader(const std::vector<SceneSlot*>& visibleList, Shader* replacement,
                                 const std::string& tagName);

// Its two steps. AddReplacementEntry appends nothing when the tag rules
// exclude the material.
void AddReplacementEntry(ReplacementEntries& entries, Material* material, Shader* replacement, bool noTag, int tagID,
                         SceneSlot* slot, float depth, int materialIndex);
// Sorts (smaller subshader first, nearer first within one) and draws.
void DrawReplacementEntries(ReplacementEntries& entries, const class Matrix4x4f& view);
