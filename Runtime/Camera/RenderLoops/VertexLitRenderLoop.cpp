// The vertex-lit loop: pass entries per usable pass, sorted, drawn through a
// pass-state cache so that a run of equal state applies its pass once.
#include "Runtime/Camera/RenderLoops/VertexLitRenderLoop.h"

#include <algorithm>

#include "External/pixwright/Library/IntShader.h"
#include "External/pixwright/Library/ShaderKeywords.h"
#include "External/pixwright/Library/ShaderPass.h"
#include "External/pixwright/Library/texenv.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/RenderLoops/MeshBatcher.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Renderable.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace {

enum { kBuiltinTexBlack = 1, kBuiltinTexLightmap = 9, kBuiltinTexLightmapInd = 10 };

struct LightmapKeywords {
  int off, on;
};

// Both keyword indices are created on first use and then reused.
const LightmapKeywords& GetLightmapKeywords() {
  static const LightmapKeywords keywords = [] {
    LightmapKeywords k;
    k.off = ShaderKeywordTable::GetOrCreate("LIGHTMAP_OFF");
    k.on = ShaderKeywordTable::GetOrCreate("LIGHTMAP_ON");
    return k;
  }();
  return keywords;
}

void SetKeyword(int index, bool enabled) {
  // Only indices 0–30 change the global keyword mask; others are ignored.
  if (index < 0 || index >= 31) return;
  if (enabled)
    GlobalShaderKeywords() |= 1u << index;
  else
    GlobalShaderKeywords() &= ~(1u << index);
}

// Returns 0 for a null or non-texture reference, and callers read 0 as no texture.
unsigned TextureName(const PPtr<Object>& reference) {
  Object* object = reference.Deref();
  if (!object || !object->IsDerivedFrom(ClassID(Texture))) return 0;
  return static_cast<Texture*>(object)->GetTextureID();
}

// What decides whether the next entry can reuse the applied pass.
struct PassState {
  // An invalid state never matches, so after a reset the next entry applies its pass again.
  bool valid = false;
  int transformType = -1;
  Material* material = nullptr;
  Shader* shader = nullptr;
  int subShaderIndex = -1;
  int passIndex = -1;
  LightSetView lights{0, nullptr};
  int lightmapIndex = -1;
  Vector4f tilingOffset{0, 0, 0, 0};
};

bool SameLights(const LightSetView& a, const LightSetView& b) {
  if (a.count != b.count) return false;
  for (int i = 0; i < a.count; ++i)
    if (a.lights[i] != b.lights[i]) return false;
  return true;
}

// Both states must be valid. Lights are compared element by element, and tiling uses exact float
// equality on each component.
bool SameState(const PassState& a, const PassState& b) {
  return a.valid && b.valid && a.transformType == b.transformType && a.material == b.material &&
         a.shader == b.shader && a.subShaderIndex == b.subShaderIndex && a.passIndex == b.passIndex &&
         a.lightmapIndex == b.lightmapIndex && SameLights(a.lights, b.lights) &&
         a.tilingOffset.x == b.tilingOffset.x && a.tilingOffset.y == b.tilingOffset.y &&
         a.tilingOffset.z == b.tilingOffset.z && a.tilingOffset.w == b.tilingOffset.w;
}

// -1, 0 or 1 for a before, tied with, after b on the material keys.
int CompareMaterialKeys(const RenderObject& a, const RenderObject& b) {
  // Batch key comes first. Within unbatched objects (key 0) the material slot decides, then the
  // material's instance ID; for example key 0, slot 1 sorts before key 0, slot 2.
  if (a.staticBatchKey != b.staticBatchKey) return a.staticBatchKey < b.staticBatchKey ? -1 : 1;
  if (a.staticBatchKey == 0 && a.materialIndex != b.materialIndex) return a.materialIndex < b.materialIndex ? -1 : 1;
  if (a.material != b.material) {
    const int ia = a.material->GetInstanceID(), ib = b.material->GetInstanceID();
    if (ia != ib) return ia < ib ? -1 : 1;
  }
  return 0;
}

// Opaque order is queue, first passes ahead of later passes, material keys, pass index, nearer
// first (larger sortDistance), and finally object index so that the order is strict.
struct OpaqueOrder {
  const RenderObjectList& objects;
  bool operator()(const RenderPassEntry& a, const RenderPassEntry& b) const {
    const RenderObject& oa = objects[size_t(a.objectIndex)];
    const RenderObject& ob = objects[size_t(b.objectIndex)];
    if (oa.queue != ob.queue) return oa.queue < ob.queue;
    if (a.firstPass != b.firstPass) return a.firstPass;
    if (const int c = CompareMaterialKeys(oa, ob)) return c < 0;
    if (a.passIndex != b.passIndex) return a.passIndex < b.passIndex;
    if (oa.sortDistance != ob.sortDistance) return oa.sortDistance > ob.sortDistance;
    return a.objectIndex < b.objectIndex;
  }
};

// Transparent order puts farther objects first within a queue (for example -9 before -4), with the
// same tiebreakers after that.
struct TransparentOrder {
  const RenderObjectList& objects;
  bool operator()(const RenderPassEntry& a, const RenderPassEntry& b) const {
    const RenderObject& oa = objects[size_t(a.objectIndex)];
    const RenderObject& ob = objects[size_t(b.objectIndex)];
    if (oa.queue != ob.queue) return oa.queue < ob.queue;
    if (oa.sortDistance != ob.sortDistance) return oa.sortDistance < ob.sortDistance;
    if (a.firstPass != b.firstPass) return a.firstPass;
    if (const int c = CompareMaterialKeys(oa, ob)) return c < 0;
    if (a.passIndex != b.passIndex) return a.passIndex < b.passIndex;
    return a.objectIndex < b.objectIndex;
  }
};

bool RGBMLightmapsAvailable() { return false; }  // the fixed-function device has no RGBM decoding

}  // namespace

// Bit 1 is set when the current quality level enables soft vegetation; otherwise no requirements
// are available.
uint32_t GetAvailablePassRequirements() {
  const QualitySettings* quality = GetQualitySettings();
  return quality && quality->GetCurrent().softVegetation ? 1u : 0u;
}

bool IsPassUsableInVertexLit(uint32_t availableRequirements, uint32_t passRequirements, int lightMode,
                             bool lightmapped, bool rgbmLightmaps) {
  // Every required bit must be available. Example: a pass that requires 1 with 0 available gives 1
  // & ~0 = 1, so the pass is rejected.
  if ((passRequirements & ~availableRequirements) != 0) return false;
  switch (lightMode) {
    case Pixwright::kLightModeAlways:
      return true;
    case Pixwright::kLightModeVertex:
      return !lightmapped;
    case Pixwright::kLightModeVertexLM:
      return lightmapped && !rgbmLightmaps;
    case Pixwright::kLightModeVertexLMRGBM:
      return lightmapped && rgbmLightmaps;
    default:
      return false;
  }
}

// Checks the pass in subshader 0 whatever the active subshader is. A missing shader or an
// out-of-range pass gives false.
bool IsPassAllowedByQuality(int passIndex, Material& material) {
  Shader* shader = material.GetShader();
  Pixwright::IntShader* intShader = shader ? shader->GetIntShader() : nullptr;
  if (!intShader || intShader->GetSubShaderCount() == 0) return false;
  const Pixwright::SubShader& sub = intShader->GetSubShader(0);
  if (passIndex < 0 || passIndex >= int(sub.passes.size())) return false;
  const uint32_t requirements = sub.passes[size_t(passIndex)]->lightModeAndRequirements & 0xFFFFu;
  return (requirements & ~GetAvailablePassRequirements()) == 0;
}

// Both outputs are zeroed first. A null settings object, an index below 0 or at 254 and above, or
// an index past the list all yield 0.
void GetLightmapTextures(const LightmapSettings* settings, int lightmapIndex, unsigned* main, unsigned* indirect) {
  *main = *indirect = 0;
  if (!settings || lightmapIndex < 0 || lightmapIndex >= 254) return;
  const std::vector<LightmapData>& lightmaps = settings->GetLightmaps();
  if (size_t(lightmapIndex) >= lightmaps.size()) return;
  *main = TextureName(lightmaps[size_t(lightmapIndex)].m_Lightmap);
  *indirect = TextureName(lightmaps[size_t(lightmapIndex)].m_IndirectLightmap);
}

// With no main lightmap, sets LIGHTMAP_OFF and returns false. Otherwise it sets LIGHTMAP_ON and
// binds the main lightmap and the indirect one (or the builtin black texture) to the builtin
// lightmap texture slots. It then sets the scale-offset vector, and the lightmap matrix as well
// when setMatrix is true.
bool SetupLightmaps(const LightmapSettings* settings, int lightmapIndex, const Vector4f& tilingOffset,
                    bool setMatrix) {
  unsigned main = 0, indirect = 0;
  GetLightmapTextures(settings, lightmapIndex, &main, &indirect);
  const LightmapKeywords& keywords = GetLightmapKeywords();
  if (main == 0) {
    SetKeyword(keywords.off, true);
    SetKeyword(keywords.on, false);
    return false;
  }
  SetKeyword(keywords.on, true);
  SetKeyword(keywords.off, false);
  if (indirect == 0) {
    const Pixwright::TexEnv* black = Pixwright::GetBuiltinTexEnv(kBuiltinTexBlack);
    indirect = black ? black->effectiveTextureName : 0;
  }
  if (Pixwright::TexEnv* env = Pixwright::GetBuiltinTexEnv(kBuiltinTexLightmap))
    env->SetTexture(main, 2, nullptr, Pixwright::VectorLocation());
  if (Pixwright::TexEnv* env = Pixwright::GetBuiltinTexEnv(kBuiltinTexLightmapInd))
    env->SetTexture(indirect, 2, nullptr, Pixwright::VectorLocation());
  BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
  // -2 means not yet looked up and -1 means not found, so the lookup happens only once.
  static int scaleOffsetIndex = -2;
  if (scaleOffsetIndex == -2 && !FindBuiltinVectorParam("korvo_LightmapST", &scaleOffsetIndex)) scaleOffsetIndex = -1;
  if (scaleOffsetIndex >= 0) values.SetVectorParam(scaleOffsetIndex, tilingOffset);
  if (setMatrix) {
    Matrix4x4f matrix = Matrix4x4f::identity;
    matrix[0] = tilingOffset.x;
    matrix[5] = tilingOffset.y;
    matrix[12] = tilingOffset.z;
    matrix[13] = tilingOffset.w;
    values.SetMatrixParam(kShaderMatLightmapMatrix, matrix);
  }
  return true;
}

// Reserves capacity up front: 256 records, and light buffer and candidate arrays sized to about 8
// KB each.
VertexLitRenderLoop::VertexLitRenderLoop() {
  m_Records.reserve(256);
  m_LightBuffer.reserve(8192 / sizeof(uintptr_t));
  m_Candidates.reserve(8192 / sizeof(LightCandidate));
}

void VertexLitRenderLoop::BuildPassList(RenderLoop& loop, const RenderObjectList& objects) {
  m_Loop = &loop;
  m_Objects = &objects;
  m_Records.clear();
  m_Passes.clear();
  m_LightBuffer.clear();
  m_Candidates.clear();
  const uint32_t available = GetAvailablePassRequirements();
  // RGBMLightmapsAvailable returns false, so rgbm is always false here.
  const bool rgbm = GetGraphicsCaps().maxTexUnits >= 3 && RGBMLightmapsAvailable();
  const LightmapSettings* lightmapSettings = GetLightmapSettings();
  RenderSettings* renderSettings = GetRenderSettings();
  for (size_t k = 0; k < objects.size(); ++k) {
    const RenderObject& object = objects[k];
    // A record is pushed before any skip, so m_Records stays index-aligned with objects; a skipped
    // object keeps subshader -1.
    m_Records.push_back(ObjectRecord{0, -1});
    SceneNode* node = object.slot->node;
    unsigned main = 0, indirect = 0;
    GetLightmapTextures(lightmapSettings, node->renderer->GetLightmapIndexInt(), &main, &indirect);
    const bool lightmapped = main != 0;
    Pixwright::IntShader* shader = object.shader ? object.shader->GetIntShader() : nullptr;
    if (!shader) continue;
    // Lightmapped objects use the active subshader for the lightmapped vertex-lit path; others use
    // the plain vertex-lit one.
    const int sub = shader->activeSubShader[lightmapped ? Pixwright::kRenderPathVertexLitLightmaps
                                                        : Pixwright::kRenderPathVertexLit];
    if (sub < 0 || sub >= shader->GetSubShaderCount()) continue;
    ObjectRecord& record = m_Records.back();
    record.subShaderIndex = sub;
    // Light selection appends this object's lights at lightOffset; without render settings a
    // single 0 is stored instead.
    record.lightOffset = m_LightBuffer.size();
    if (renderSettings)
      renderSettings->GetLightManager().SelectVertexLights(*node, lightmapped, m_LightBuffer, m_Candidates);
    else
      m_LightBuffer.push_back(0);
    const std::vector<Pixwright::Pass*>& passes = shader->GetSubShader(sub).passes;
    // At most 256 passes are considered, because the pass index is stored in a uint8_t.
    const size_t passCount = std::min<size_t>(passes.size(), 256);
    auto usable = [&](size_t p) {
      const uint32_t word = passes[p]->lightModeAndRequirements;
      return IsPassUsableInVertexLit(available, word & 0xFFFFu, int(word >> 16), lightmapped, rgbm);
    };
    int usableCount = 0;
    // Counting stops at 2 usable passes, which is enough to decide multiPass.
    for (size_t p = 0; p < passCount && usableCount < 2; ++p)
      if (usable(p)) ++usableCount;
    const bool multiPass = usableCount >= 2;
    bool first = true;
    for (size_t p = 0; p < passCount; ++p) {
      if (!usable(p)) continue;
      // Only the first usable pass is marked first, and every entry of an object with two or more
      // usable passes is marked multiPass.
      m_Passes.push_back(RenderPassEntry{int32_t(k), uint8_t(p), first, multiPass});
      first = false;
    }
  }
}

void VertexLitRenderLoop::SortPassList(bool opaqueOrder) {
  if (opaqueOrder)
    std::sort(m_Passes.begin(), m_Passes.end(), OpaqueOrder{*m_Objects});
  else
    std::sort(m_Passes.begin(), m_Passes.end(), TransparentOrder{*m_Objects});
}

// Walks the sorted entries and draws the render manager's renderables whenever the queue steps up.
// It reuses the applied pass while the state stays equal, and queued submeshes go to the batcher
// until the next flush.
void VertexLitRenderLoop::DrawPassList() {
  GfxDevice& device = GetGfxDevice();
  const RenderSettings* settings = GetRenderSettings();
  RenderManager* manager = GetRenderManager();
  // Without a render manager an empty list is used, so no renderables are drawn.
  static const RenderManager::Renderables kNoRenderables;
  const RenderManager::Renderables& renderables = manager ? manager->GetRenderables() : kNoRenderables;
  RenderManager::Renderables::const_iterator r = renderables.begin();
  const LightmapSettings* lightmapSettings = GetLightmapSettings();
  const RenderLoop& loop = *m_Loop;
  // Example: with queueStart 0 and a first object at queue 2000, renderables at keys 0–2000 run
  // before that object.
  int currentQueue = loop.queueStart;
  device.SetViewMatrix(loop.viewMatrix);
  PassState cache;
  TextureCombinerCachingEnabled = true;
  int runLength = 0;
  const ChannelBindingSet* lastChannels = nullptr;
  for (const RenderPassEntry& entry : m_Passes) {
    const RenderObject& object = (*m_Objects)[size_t(entry.objectIndex)];
    const ObjectRecord& record = m_Records[size_t(entry.objectIndex)];
    BaseRenderer& renderer = *object.slot->node->renderer;
    if (object.queue > currentQueue) {
      // Queued submeshes are drawn before the renderables, so they keep their queue order.
      m_Batcher.Flush();
      TextureCombinerCachingEnabled = false;
      for (; r != renderables.end() && r->first <= object.queue; ++r)
        if (r->first >= loop.queueStart) {
          device.SetViewMatrix(loop.viewMatrix);
          r->second->Render();
        }
      // A renderable may have changed any device state.
      cache.valid = false;
      TextureCombinerCachingEnabled = true;
      currentQueue = object.queue;
      runLength = 0;
    }
    PassState state;
    state.valid = true;
    state.transformType = object.slot->transformType;
    state.material = object.material;
    state.shader = object.shader;
    state.subShaderIndex = record.subShaderIndex;
    state.passIndex = entry.passIndex;
    state.lights = GetLightSet(m_LightBuffer, record.lightOffset);
    state.lightmapIndex = renderer.GetLightmapIndexInt();
    // Static-batched objects use the identity tiling (1, 1, 0, 0); other objects use the
    // renderer's own tiling and offset.
    state.tilingOffset = object.staticBatchKey != 0 ? Vector4f(1, 1, 0, 0) : renderer.m_LightmapTilingOffset;
    // Any change of lightmap resets the device's texture combiner cache.
    if (state.lightmapIndex != cache.lightmapIndex) device.ResetTextureCombinerCache();
    // Unbatched multi-pass entries always start a new run; other entries start one only when their
    // state differs from the cache.
    if ((object.staticBatchKey == 0 && entry.multiPass) || !SameState(state, cache)) {
      cache = state;
      runLength = 0;
    } else {
      ++runLength;
    }
    if (settings) settings->SetupAmbient();
    bool setUp = runLength == 0;
    // Queued submeshes are drawn with the pass that is applied now.
    if (setUp || renderer.m_RendererKind != kRendererMesh) m_Batcher.Flush();
    // When custom properties are applied, the cached material is cleared so the next entry cannot
    // reuse this pass, and setup is forced now.
    if (renderer.ApplyCustomProperties(object.materialIndex)) {
      cache.material = nullptr;
      runLength = 0;
      setUp = true;
    }
    // After the flush: GL takes the lights through the current modelview,
    // which the flushed draws left at the last object's.
    device.SetWorldMatrix(Matrix4x4f::identity);
    if (setUp) {
      SetupLightmaps(lightmapSettings, state.lightmapIndex, state.tilingOffset, true);
      SetupVertexLights(state.lights);
      lastChannels = object.material->SetPassWithShader(entry.passIndex, object.shader, record.subShaderIndex);
    }
    // If SetPassWithShader returned null, lastChannels stays null for the whole run of equal
    // state, and those entries are not drawn.
    if (lastChannels) {
      m_Batcher.Add(renderer, object.submeshIndex, *lastChannels, object.slot->worldMatrix,
                    object.slot->transformType);
    }
  }
  // A final flush, then the remaining renderables with keys in [queueStart, queueEnd), with the
  // view matrix restored after each.
  m_Batcher.Flush();
  TextureCombinerCachingEnabled = false;
  device.SetViewMatrix(loop.viewMatrix);
  for (; r != renderables.end(); ++r) {
    if (r->first < loop.queueStart) continue;
    if (r->first >= loop.queueEnd) break;
    r->second->Render();
    device.SetViewMatrix(loop.viewMatrix);
  }
}

// The combiner cache is reset, then the pass list is built, sorted and drawn, in that order.
void RunVertexLitLoop(VertexLitRenderLoop& vertexLit, RenderLoop& loop, const RenderObjectList& objects,
                      bool opaqueOrder) {
  GetGfxDevice().ResetTextureCombinerCache();
  vertexLit.BuildPassList(loop, objects);
  vertexLit.SortPassList(opaqueOrder);
  vertexLit.DrawPassList();
}
