#pragma once
// The vertex-lit loop over one list of render objects: per object the
// lightmap, the subshader of its lighting situation, its light set and its
// usable passes become pass entries, which are sorted (opaque: front to
// back within equal state; transparent: back to front) and drawn through a
// pass-state cache, with the render manager's renderables between queues.
#include <cstdint>
#include <vector>

#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/RenderLoops/MeshBatcher.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Math/Vector4.h"

class LightmapSettings;

struct RenderPassEntry {
  int32_t objectIndex;
  uint8_t passIndex;
  bool firstPass;
  bool multiPass;
};

class VertexLitRenderLoop {
 public:
  VertexLitRenderLoop();

  // Fills the pass list of the list without drawing (also what the
  // benchmark measures), then sorts it.
  void BuildPassList(RenderLoop& loop, const RenderObjectList& objects);
  void SortPassList(bool opaqueOrder);
  void DrawPassList();

  struct ObjectRecord {
    size_t lightOffset;
    int32_t subShaderIndex;
  };
  const std::vector<RenderPassEntry>& GetPassList() const { return m_Passes; }

 private:
  RenderLoop* m_Loop = nullptr;
  const RenderObjectList* m_Objects = nullptr;
  std::vector<ObjectRecord> m_Records;
  LightBuffer m_LightBuffer;
  std::vector<LightCandidate> m_Candidates;
  std::vector<RenderPassEntry> m_Passes;
  MeshBatcher m_Batcher;
};

// Builds, sorts and draws the pass list of one object list.
void RunVertexLitLoop(VertexLitRenderLoop& vertexLit, RenderLoop& loop, const RenderObjectList& objects,
                      bool opaqueOrder);

// "ALWAYS" always; "VERTEX" unlit by lightmaps; "VERTEXLM" / "VERTEXLMRGBM"
// lightmapped without / with RGBM lightmaps; nothing else; and only when
// the device offers every requirement bit of the pass.
bool IsPassUsableInVertexLit(uint32_t availableRequirements, uint32_t passRequirements, int lightMode,
                             bool lightmapped, bool rgbmLightmaps);
// 1 (soft vegetation) when the quality level enables it, else 0.
uint32_t GetAvailablePassRequirements();
// Every requirement bit of pass index of subshader 0 is available.
bool IsPassAllowedByQuality(int passIndex, Material& material);

// Binds the object's lightmaps (and the "LIGHTMAP_ON"/"LIGHTMAP_OFF"
// keywords); false when the index has no main lightmap.
bool SetupLightmaps(const LightmapSettings* settings, int lightmapIndex, const Vector4f& tilingOffset,
                    bool setMatrix);
// The texture names of the lightmap pair at the index (0 for none).
void GetLightmapTextures(const LightmapSettings* settings, int lightmapIndex, unsigned* main, unsigned* indirect);
