// PROVISIONAL until the property sheets and the device's combiners land.
#include "External/pixwright/Library/PropertySheet.h"

#include <string>

#include "External/pixwright/Library/FastPropertyName.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace Pixwright {
namespace {
// Null until InitializeGlobalProperties runs, and GetGlobalProperties dereferences it, so that
// initialisation must come first.
PropertySheet* g_Global = nullptr;
}

void TexEnv::InitFromParser(const ParserTextureProperty& property) {
  // An empty name maps to -1 without registering anything; a missing matrix name also marks the
  // matrix as identity.
  defaultTextureName = property.defaultName.empty() ? -1 : GetPropertyNameID(property.defaultName.c_str());
  matrixProperty = property.matrixName.empty() ? -1 : GetPropertyNameID(property.matrixName.c_str());
  matrixIsIdentity = property.matrixName.empty();
  texGenMode = property.texGenMode;
  dimension = propertyDimension = property.dimension;
}

PropertySheet::~PropertySheet() {
  // The sheet owns every TexEnv it created.
  for (auto& entry : m_TexEnvs) delete entry.second.texEnv;
}

void PropertySheet::SetVectorComponent(int id, int component, float value) {
  auto it = m_Vectors.find(id);
  // A missing vector is created with Vector4f's default value before the one component is written;
  // component must be 0 to 3.
  if (it == m_Vectors.end()) it = m_Vectors.emplace(id, Vector4f()).first;
  it->second[component] = value;
}

bool PropertySheet::HasProperty(int id) const {
  return m_Floats.count(id) || m_Vectors.count(id) || m_Matrices.count(id) || m_TexEnvs.count(id);
}

TexEnv* PropertySheet::GetTexEnv(int id) const {
  const auto it = m_TexEnvs.find(id);
  return it == m_TexEnvs.end() ? nullptr : it->second.texEnv;
}

PropertySheet::TextureEntry& PropertySheet::GetOrCreateTexture(int id) {
  TextureEntry& entry = m_TexEnvs[id];
  if (!entry.texEnv) {
    entry.texEnv = new TexEnv();
    // On first use the texture's companion vectors are registered as "<name>_ST" (1,1,0,0) and
    // "<name>_TexelSize" (1,1,1,1). emplace leaves an existing value untouched, and the entry
    // keeps pointers to the stored vectors.
    const std::string name = FastPropertyName::GetName(id);
    const int st = GetPropertyNameID((name + "_ST").c_str());
    const int texel = GetPropertyNameID((name + "_TexelSize").c_str());
    entry.scaleOffset = &m_Vectors.emplace(st, Vector4f(1, 1, 0, 0)).first->second;
    entry.texelSize = &m_Vectors.emplace(texel, Vector4f(1, 1, 1, 1)).first->second;
  }
  return entry;
}

void PropertySheet::AddTextureFromParser(int id, const ParserTextureProperty& property) {
  GetOrCreateTexture(id).texEnv->InitFromParser(property);
}

TexEnv* PropertySheet::SetTexture(int id, Texture* texture) {
  TexEnv* env = GetOrCreateTexture(id).texEnv;
  env->texture = texture;
  return env;
}

void PropertySheet::SetTextureWithPlacement(int id, Texture* texture, float scaleX, float scaleY, float offsetX,
                                            float offsetY, float pivotX, float pivotY, float rotation) {
  TexEnv* env = SetTexture(id, texture);
  env->scale[0] = scaleX;
  env->scale[1] = scaleY;
  env->offset[0] = offsetX;
  env->offset[1] = offsetY;
  env->pivot[0] = pivotX;
  env->pivot[1] = pivotY;
  env->rotation = rotation;
}

void PropertySheet::SetTextureScaleOffsetComponent(int id, int component, float value) {
  // Components 0 and 1 select scale, 2 and 3 offset, and the low bit picks x or y: component 3
  // writes offset[1].
  TexEnv* env = GetOrCreateTexture(id).texEnv;
  (component < 2 ? env->scale : env->offset)[component & 1] = value;
}

void PropertySheet::SetTextureRotation(int id, float degrees) { GetOrCreateTexture(id).texEnv->rotation = degrees; }

void PropertySheet::CopyFrom(const PropertySheet& other) {
  // The plain maps are copied before the textures, so emplace in GetOrCreateTexture finds the
  // copied _ST and _TexelSize values instead of inserting defaults. TexEnv contents then go into
  // this sheet's own objects, and textures only this sheet has are kept.
  m_Floats = other.m_Floats;
  m_Vectors = other.m_Vectors;
  m_Matrices = other.m_Matrices;
  for (const auto& entry : other.m_TexEnvs) {
    TextureEntry& mine = GetOrCreateTexture(entry.first);
    *mine.texEnv = *entry.second.texEnv;
  }
}

int PropertySheet::GetMemorySize() const {
  // A size estimate from per-entry weights plus a fixed 96: 2 floats, 3 vectors and 1 texture give
  // 16 + 60 + 16 + 96 = 188.
  return int(8 * m_Floats.size() + 20 * m_Vectors.size() + 68 * m_Matrices.size() + 16 * m_TexEnvs.size() + 96);
}

bool PropertySheet::IsTextureCompanionVector(int id) const {
  for (const auto& entry : m_TexEnvs) {
    // True when the id's vector is the one a texture entry points at as its scale-offset or
    // texel-size vector.
    const auto it = m_Vectors.find(id);
    if (it != m_Vectors.end() && (&it->second == entry.second.scaleOffset || &it->second == entry.second.texelSize))
      return true;
  }
  return false;
}

PropertySheet& GetGlobalProperties() { return *g_Global; }
void InitializeGlobalProperties() {
  if (!g_Global) g_Global = new PropertySheet();
}
void CleanupGlobalProperties() {
  delete g_Global;
  g_Global = nullptr;
}

float GetFloatProperty(const PropertySheet* sheet, int id) {
  // The given sheet wins over the global one; either may be null, and an id found in neither reads
  // as 0.
  for (const PropertySheet* s : {sheet, static_cast<const PropertySheet*>(g_Global)}) {
    if (!s) continue;
    const auto it = s->GetFloatsMap().find(id);
    if (it != s->GetFloatsMap().end()) return it->second;
  }
  return 0.0f;
}

Vector4f GetVectorProperty(const PropertySheet* sheet, int id) {
  for (const PropertySheet* s : {sheet, static_cast<const PropertySheet*>(g_Global)}) {
    if (!s) continue;
    const auto it = s->GetVectorMap().find(id);
    if (it != s->GetVectorMap().end()) return it->second;
  }
  return Vector4f();
}

TexEnvInfo GetTexEnvInfo(const PropertySheet* sheet, int id) {
  TexEnvInfo info;
  for (const PropertySheet* s : {sheet, static_cast<const PropertySheet*>(g_Global)}) {
    if (!s) continue;
    // Dimension and texgen mode come from the first sheet holding the texture; otherwise
    // TexEnvInfo's defaults are returned.
    if (const TexEnv* env = s->GetTexEnv(id)) {
      info.dimension = env->dimension;
      info.texGenMode = env->texGenMode;
      return info;
    }
  }
  return info;
}

TextureCombiners* CreatePassCombiners(int count, const TextureStage* stages, PropertySheet*) {
  // More stages than the device has texture units yields null; the stages array is kept by
  // pointer, so it must outlive the combiners.
  if (count > GetGraphicsCaps().maxTexUnits) return nullptr;
  TextureCombiners* combiners = new TextureCombiners();
  combiners->count = count;
  combiners->stages = stages;
  return combiners;
}
void DeletePassCombiners(TextureCombiners*& combiners) {
  // The caller's pointer is reset to null together with the delete.
  delete combiners;
  combiners = nullptr;
}
void ApplyPassCombiners(TextureCombiners*, PropertySheet*) {}

}  // namespace Pixwright
