/*
 * Stores a sheet's floats, vectors, matrices and texture entries in maps keyed by property-name
 * id. Lookups follow a fixed fallback chain: device built-ins, then the given sheet, then a lazily
 * made global sheet, then a neutral value. Setting a texture goes through GetOrCreateTexture and
 * BindTextureVectors, which locate the "_ST" and "_TexelSize" companions once, before SetTextureAt
 * writes them from the texture. Companion locations are pointers into a sheet's own vector map, so
 * CopyFrom rebinds them against the copy's map. Choosing a stage's texture also checks that a
 * texture is present and of the right dimension.
 */
#include "External/pixwright/Library/properties.h"

#include <string>

#include "External/pixwright/Library/FastPropertyName.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Utilities/LogAssert.h"

namespace Pixwright {

namespace {

const char kSourceName[] = "External/pixwright/Library/properties";
const Vector4f kDefaultScaleOffset(1.0f, 1.0f, 0.0f, 0.0f);
const Vector4f kDefaultTexelSize(1.0f, 1.0f, 1.0f, 1.0f);

// A plain global shared by all sheets; CleanupGlobalProperties does not reset it.
int gGlobalFogMode = 0;

// A function-local static, built on first call. GetGlobalProperties fills it lazily and
// CleanupGlobalProperties empties it.
std::unique_ptr<PropertySheet>& GlobalSheet() {
  static std::unique_ptr<PropertySheet> sheet;
  return sheet;
}

// Both decode an id through FastPropertyName; GetFloatProperty treats a class of 0 as an ordinary
// sheet property.
uint32_t BuiltinClassOf(int32_t id) { return FastPropertyName{id}.BuiltinClass(); }
int BuiltinIndexOf(int32_t id) { return FastPropertyName{id}.BuiltinIndex(); }

// A TexEnv "matches" a stage when it has a texture of the dimension asked
// for (5 takes any).
bool Matches(const TexEnv* env, int requiredDimension) {
  // A TexEnv whose texture was cleared has textureName 0 and never matches, so the search moves on
  // down the chain.
  return env && env->textureName != 0 && (env->dimension == requiredDimension || requiredDimension == kTexEnvDimAny);
}

// Null for any id outside the built-in texture class, so GetTexEnvInfo falls through to the
// sheets.
const TexEnv* BuiltinTexEnvOf(int32_t id) {
  return BuiltinClassOf(id) == kPropertyNameBuiltinTexture ? GetBuiltinTexEnv(BuiltinIndexOf(id)) : nullptr;
}

// A device built-in vector of that name wins and nothing is stored. Otherwise emplace inserts
// initial only when the id is absent, so an existing value is kept and its map node's address is
// returned.
VectorLocation LocateCompanion(PropertySheet::Vectors& vectors, const std::string& name, const Vector4f& initial) {
  int builtin = 0;
  if (FindBuiltinVectorParam(name.c_str(), &builtin)) return VectorLocation::Builtin(builtin);
  const int32_t id = GetPropertyNameID(name.c_str());
  auto inserted = vectors.emplace(id, initial);
  return VectorLocation::Stored(&inserted.first->second);
}

}  // namespace

void PropertySheet::SetVectorComponent(int32_t id, int component, float value) {
  // Out-of-range components return before m_Vectors[id] would create the entry.
  if (component < 0 || component > 3) return;
  m_Vectors[id][component] = value;
}

bool PropertySheet::HasProperty(int32_t id) const {
  // True if the id is in any of the four maps; nothing stops an id from being in more than one of
  // them.
  return m_Floats.count(id) || m_Vectors.count(id) || m_Matrices.count(id) || m_Textures.count(id);
}

const float* PropertySheet::FindFloat(int32_t id) const {
  auto found = m_Floats.find(id);
  return found == m_Floats.end() ? nullptr : &found->second;
}

const Vector4f* PropertySheet::FindVector(int32_t id) const {
  auto found = m_Vectors.find(id);
  return found == m_Vectors.end() ? nullptr : &found->second;
}

const Matrix4x4f* PropertySheet::GetMatrix(int32_t id) const {
  auto found = m_Matrices.find(id);
  return found == m_Matrices.end() ? nullptr : &found->second;
}

TexEnv* PropertySheet::GetTexEnv(int32_t id) const {
  auto found = m_Textures.find(id);
  return found == m_Textures.end() ? nullptr : found->second.texEnv.get();
}

PropertySheet::TextureProperty* PropertySheet::FindTexture(int32_t id) {
  auto found = m_Textures.find(id);
  return found == m_Textures.end() ? nullptr : &found->second;
}

const PropertySheet::TextureProperty* PropertySheet::FindTexture(int32_t id) const {
  auto found = m_Textures.find(id);
  return found == m_Textures.end() ? nullptr : &found->second;
}

PropertySheet::TextureProperty& PropertySheet::GetOrCreateTexture(int32_t id) {
  auto found = m_Textures.find(id);
  if (found != m_Textures.end()) return found->second;
  // operator[] default-constructs an entry whose texEnv is null, so a TexEnv must be made before
  // anything dereferences it.
  TextureProperty& entry = m_Textures[id];
  entry.texEnv.reset(new TexEnv());
  // A new entry gets its companions located at once, so later writes through scaleOffset and
  // texelSize have a target.
  BindTextureVectors(id, entry);
  return entry;
}

void PropertySheet::BindTextureVectors(int32_t id, TextureProperty& entry) {
  // An entry already bound skips the name lookup. Only a missing companion is located, so a
  // location set earlier is never replaced.
  if (entry.scaleOffset.IsSet() && entry.texelSize.IsSet()) return;
  const std::string name = FastPropertyName::GetName(id);
  if (!entry.scaleOffset.IsSet()) entry.scaleOffset = LocateCompanion(m_Vectors, name + "_ST", kDefaultScaleOffset);
  if (!entry.texelSize.IsSet())
    entry.texelSize = LocateCompanion(m_Vectors, name + "_TexelSize", kDefaultTexelSize);
}

// Both setters funnel into SetTextureAt, and the last argument is passed on as the line reported
// with a dimension mismatch. Only the placement form sets scale, offset, pivot and rotation.
TexEnv& PropertySheet::SetTexture(int32_t id, Texture* texture) { return SetTextureAt(id, texture, nullptr, 104); }

TexEnv& PropertySheet::SetTextureWithPlacement(int32_t id, Texture* texture, float scaleX, float scaleY,
                                               float offsetX, float offsetY, float pivotX, float pivotY,
                                               float rotation) {
  // Packed in the order SetTextureAt reads it: 0-1 scale, 2-3 offset, 4-5 pivot, 6 rotation.
  const float placement[7] = {scaleX, scaleY, offsetX, offsetY, pivotX, pivotY, rotation};
  return SetTextureAt(id, texture, placement, 154);
}

TexEnv& PropertySheet::SetTextureAt(int32_t id, Texture* texture, const float* placement, int messageLine) {
  TextureProperty& entry = GetOrCreateTexture(id);
  TexEnv& env = *entry.texEnv;
  // A null texture clears the binding to name 0 with no "_ST" location, and resets the companions
  // to (1, 1, 0, 0) and (1, 1, 1, 1).
  if (!texture) {
    // The TexEnv stays in the old texture's list until another texture is
    // set or that texture dies.
    env.SetTexture(0, kTexEnvDimNone, nullptr, VectorLocation());
    entry.scaleOffset.Write(kDefaultScaleOffset);
    entry.texelSize.Write(kDefaultTexelSize);
    return env;
  }
  // Locates any companion not yet bound before the texture writes through it.
  BindTextureVectors(id, entry);
  const int textureDimension = texture->GetDimension();
  // The TexEnv receives the "_ST" location, the same one CopyFrom later checks through
  // GetScaleOffsetLocation.
  env.SetTexture(texture->GetTextureID(), textureDimension, texture, entry.scaleOffset);
  if (placement) {
    env.SetOffset(placement[2], placement[3]);
    env.SetScale(placement[0], placement[1]);
    env.SetPivot(placement[4], placement[5]);
    env.SetRotation(placement[6]);
  }
  // "_ST" is written after the placement, so it holds the TexEnv's final scale and offset.
  // "_TexelSize" becomes (texel size x, texel size y, device width, device height).
  entry.scaleOffset.Write(env.ScaleOffsetVector());
  entry.texelSize.Write(Vector4f(texture->GetTexelSizeX(), texture->GetTexelSizeY(),
                                 static_cast<float>(texture->GetDeviceWidth()),
                                 static_cast<float>(texture->GetDeviceHeight())));
  // A property of kTexEnvDimAny takes any dimension. Otherwise a mismatch is logged as an error
  // naming both dimensions and the property.
  if (env.propertyDimension != kTexEnvDimAny && env.propertyDimension != textureDimension) {
    const std::string message = std::string("Error assigning ") + TexEnvDimensionName(textureDimension) +
                                " texture to " + TexEnvDimensionName(env.propertyDimension) +
                                " texture property '" + FastPropertyName::GetName(id) +
                                "': Dimensions must match";
    ReportLogMessage(message.c_str(), 0, kSourceName, messageLine, kError);
  }
  return env;
}

void PropertySheet::SetTextureScaleOffsetComponent(int32_t id, int component, float value) {
  // Invalid components return before GetOrCreateTexture, so no entry is created for them.
  if (component < 0 || component > 3) return;
  TextureProperty& entry = GetOrCreateTexture(id);
  TexEnv& env = *entry.texEnv;
  env.SetScaleOffsetComponent(component, value);
  Vector4f st = entry.scaleOffset.Read();
  // The TexEnv keeps the raw value, while the scale components of "_ST" are multiplied by the
  // texture's UV scale. For example, with uvScaleU 0.5, setting component 0 to 2 stores 2 in the
  // TexEnv and 1 in "_ST".x. Offsets pass through unchanged.
  st[component] = component == 0 ? value * env.uvScaleU : component == 1 ? value * env.uvScaleV : value;
  entry.scaleOffset.Write(st);
}

// Only the TexEnv changes; neither companion vector is rewritten here.
void PropertySheet::SetTextureRotation(int32_t id, float degrees) { GetOrCreateTexture(id).texEnv->SetRotation(degrees); }

void PropertySheet::CopyFrom(const PropertySheet& other) {
  // Self-copy must return early: clearing m_Textures would otherwise destroy the entries being
  // read.
  if (&other == this) return;
  // Texture entries are cleared and rebuilt one by one because their unique_ptr TexEnvs cannot be
  // copy-assigned; the plain maps are copied whole.
  m_Textures.clear();
  m_Floats = other.m_Floats;
  m_Vectors = other.m_Vectors;
  m_Matrices = other.m_Matrices;
  for (const auto& source : other.m_Textures) {
    TextureProperty& entry = m_Textures[source.first];
    entry.texEnv.reset(new TexEnv());
    entry.texEnv->CopyFrom(*source.second.texEnv);
    // Binding runs after m_Vectors has been copied, so emplace finds the copied companion values
    // and the locations point into this sheet's map, not the source's.
    BindTextureVectors(source.first, entry);
    // The source's current companion values are then written through the new locations.
    entry.scaleOffset.Write(source.second.scaleOffset.Read());
    entry.texelSize.Write(source.second.texelSize.Read());
    // The copy's "_ST" follows the texture's UV-scale changes as the
    // source's does; a copy that forgot it would keep a stale value.
    if (source.second.texEnv->GetScaleOffsetLocation().IsSet()) entry.texEnv->m_ScaleOffset = entry.scaleOffset;
  }
}

// A rough size from entry counts only: e.g. 2 floats, 1 vector, no matrices and 1 texture give 16
// + 20 + 16 + 96 = 148.
int PropertySheet::GetMemorySize() const {
  return static_cast<int>(m_Floats.size() * 8 + m_Vectors.size() * 20 + m_Matrices.size() * 68 +
                          m_Textures.size() * 16 + 96);
}

int GetGlobalFogMode() { return gGlobalFogMode; }

void SetGlobalFogMode(int mode) { gGlobalFogMode = mode; }

// Built on the first call, and again after CleanupGlobalProperties. Every fallback lookup below
// calls this, so a lookup can create the sheet.
PropertySheet& GetGlobalProperties() {
  std::unique_ptr<PropertySheet>& sheet = GlobalSheet();
  if (!sheet) sheet.reset(new PropertySheet());
  return *sheet;
}

// References into the old global sheet are dangling after this.
void CleanupGlobalProperties() { GlobalSheet().reset(); }

float GetFloatProperty(const PropertySheet* sheet, int32_t id) {
  // -1 marks an unset property and yields 0 without touching any sheet.
  if (id == -1) return 0.0f;
  const uint32_t builtin = BuiltinClassOf(id);
  if (builtin != 0) {
    // Built-in values are vectors and matrices; a float reads a vector's x.
    if (builtin == kPropertyNameBuiltinVector && IsGfxDevice())
      return GetGfxDevice().GetBuiltinParamValues().GetVectorParam(BuiltinIndexOf(id)).x;
    // Built-in matrices and textures, and any built-in when there is no device, read as 0.
    return 0.0f;
  }
  // The given sheet overrides the global one; a null sheet goes straight to the global sheet.
  if (sheet)
    if (const float* value = sheet->FindFloat(id)) return *value;
  if (const float* value = GetGlobalProperties().FindFloat(id)) return *value;
  return 0.0f;
}

Vector4f GetVectorProperty(const PropertySheet* sheet, int32_t id) {
  if (id == -1) return Vector4f();
  // Only the built-in vector class is answered from the device; ids of other built-in classes fall
  // through to the sheet lookups.
  if (BuiltinClassOf(id) == kPropertyNameBuiltinVector)
    return IsGfxDevice() ? GetGfxDevice().GetBuiltinParamValues().GetVectorParam(BuiltinIndexOf(id)) : Vector4f();
  if (sheet)
    if (const Vector4f* value = sheet->FindVector(id)) return *value;
  if (const Vector4f* value = GetGlobalProperties().FindVector(id)) return *value;
  return Vector4f();
}

Matrix4x4f GetMatrixProperty(const PropertySheet* sheet, int32_t id) {
  if (id == -1) return Matrix4x4f::identity;
  // Likewise, only built-in matrices come from the device; identity stands for unset or missing
  // matrices.
  if (BuiltinClassOf(id) == kPropertyNameBuiltinMatrix)
    return IsGfxDevice() ? GetGfxDevice().GetBuiltinParamValues().GetMatrixParam(BuiltinIndexOf(id))
                         : Matrix4x4f::identity;
  if (sheet)
    if (const Matrix4x4f* value = sheet->GetMatrix(id)) return *value;
  if (const Matrix4x4f* value = GetGlobalProperties().GetMatrix(id)) return *value;
  return Matrix4x4f::identity;
}

TexEnvInfo GetTexEnvInfo(const PropertySheet* sheet, int32_t id) {
  // Unlike GetTexEnvForStage, this takes the first TexEnv found whether or not it holds a texture,
  // and never looks at a sheet entry's default texture name.
  const TexEnv* env = BuiltinTexEnvOf(id);
  if (!env && sheet) env = sheet->GetTexEnv(id);
  if (!env) env = GetGlobalProperties().GetTexEnv(id);
  if (!env) return TexEnvInfo{-1, -1};
  return TexEnvInfo{env->dimension, env->texGenMode};
}

TexEnv& GetTexEnvForStage(const PropertySheet* sheet, int32_t id, int requiredDimension) {
  // Each candidate must hold a texture of the required dimension; one that fails does not stop the
  // search.
  if (BuiltinClassOf(id) == kPropertyNameBuiltinTexture) {
    TexEnv* builtin = GetBuiltinTexEnv(BuiltinIndexOf(id));
    if (Matches(builtin, requiredDimension)) return *builtin;
  }
  TexEnv* own = sheet ? sheet->GetTexEnv(id) : nullptr;
  if (Matches(own, requiredDimension)) return *own;
  // The fallback name is looked up among the built-ins or in the global sheet, not in this sheet.
  // For example, an entry with no texture whose default names a built-in texture of the right
  // dimension returns that built-in TexEnv.
  if (own && own->defaultTextureName != -1) {
    const int32_t fallback = own->defaultTextureName;
    TexEnv* named = BuiltinClassOf(fallback) == kPropertyNameBuiltinTexture
                        ? GetBuiltinTexEnv(BuiltinIndexOf(fallback))
                        : GetGlobalProperties().GetTexEnv(fallback);
    if (Matches(named, requiredDimension)) return *named;
  }
  TexEnv* global = GetGlobalProperties().GetTexEnv(id);
  if (Matches(global, requiredDimension)) return *global;
  // Reached when no candidate matched, including when the sheet is null and the global sheet has
  // no entry.
  return GetDefaultTexEnv(requiredDimension);
}

}  // namespace Pixwright
