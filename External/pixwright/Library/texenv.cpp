/*
 * Implements TexEnv, the binding of one texture property, along with the shared default and
 * built-in environments. SetTexture or AssignTexture binds a texture: it fixes the effective name,
 * falling back to the property's default texture, and links the environment into the texture's
 * list. The texture then pushes its UV scale, mip bias and image availability back through the
 * listener overrides. Placement setters rebuild the texture matrix. PrepareStage finally folds the
 * matrix, UV scale, dimension and texgen mode into one TextureUnitRecord.
 */
#include "External/pixwright/Library/texenv.h"

#include <cmath>
#include <string>

#include "External/pixwright/Library/FastPropertyName.h"
#include "External/pixwright/Library/ParserRecords.h"
#include "External/pixwright/Library/properties.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/DefaultTextureTable.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Utilities/LogAssert.h"

namespace Pixwright {

namespace {

// Passed to ReportLogMessage as the source of the dimension-mismatch error.
const char kSourceName[] = "External/pixwright/Library/texenv";

// Each entry's dimension and property dimension equal its index, so GetDefaultTexEnv(d) can index
// by dimension directly.
TexEnv gDefaultTexEnvs[kTexEnvDimensionCount] = {TexEnv(0), TexEnv(1), TexEnv(2), TexEnv(3), TexEnv(4), TexEnv(5)};
TexEnv gBuiltinTexEnvs[kBuiltinTexEnvCount];

// Absolute tolerance, so 1.0000005 counts as 1 and the placement setters snap it to exactly 1.
bool NearlyEqual(float a, float b) { return std::fabs(a - b) <= 1e-6f; }

}  // namespace

const char* TexEnvDimensionName(int dimension) {
  static const char* const kNames[kTexEnvDimensionCount] = {"NONE", "1D", "2D", "3D", "cubemap", "any"};
  return dimension >= 0 && dimension < kTexEnvDimensionCount ? kNames[dimension] : "unknown";
}

VectorLocation VectorLocation::Stored(Vector4f* value) {
  VectorLocation location;
  location.m_Value = value;
  return location;
}

VectorLocation VectorLocation::Builtin(int index) {
  VectorLocation location;
  location.m_BuiltinIndex = index;
  return location;
}

// A stored pointer wins over a built-in index. Only one of them can be set by the two factories.
// The device is looked up on each read.
Vector4f VectorLocation::Read() const {
  if (m_Value) return *m_Value;
  if (m_BuiltinIndex >= 0 && IsGfxDevice()) return GetGfxDevice().GetBuiltinParamValues().GetVectorParam(m_BuiltinIndex);
  return Vector4f();
}

void VectorLocation::Write(const Vector4f& value) const {
  if (m_Value)
    *m_Value = value;
  else if (m_BuiltinIndex >= 0 && IsGfxDevice())
    GetGfxDevice().GetBuiltinParamValues().SetVectorParam(m_BuiltinIndex, value);
}

// The _ST location is not carried over. The copy therefore never rewrites the vector that other's
// texture pushes update.
void TexEnv::CopyFrom(const TexEnv& other) {
  // Without this guard the list step below would move the link relative to itself.
  if (&other == this) return;
  dimension = other.dimension;
  propertyDimension = other.propertyDimension;
  textureName = other.textureName;
  effectiveTextureName = other.effectiveTextureName;
  uvScaleU = other.uvScaleU;
  uvScaleV = other.uvScaleV;
  mipBias = other.mipBias;
  matrix = other.matrix;
  matrixProperty = other.matrixProperty;
  scale = other.scale;
  offset = other.offset;
  pivot = other.pivot;
  rotation = other.rotation;
  matrixIsIdentity = other.matrixIsIdentity;
  texGenMode = other.texGenMode;
  defaultTextureName = other.defaultTextureName;
  // Left unset so SetUVScaleFromTexture on the copy does not write into the sheet slot of other.
  m_ScaleOffset = VectorLocation();
  if (other.textureLink.IsInList())
    ListElement::InsertBefore(*other.textureLink.GetNext(), textureLink);
  else
    textureLink.RemoveFromList();
}

// A fresh TexEnv is in no list, so CopyFrom also unlinks this one from any texture.
void TexEnv::Clear() {
  TexEnv fresh;
  CopyFrom(fresh);
}

// -1 means no declared default. A built-in texture name resolves through the built-in environment
// table. Any other name resolves through the global property sheet. A missing environment gives 0.
unsigned int TexEnv::DefaultTextureName() const {
  if (defaultTextureName == -1) return 0;
  const FastPropertyName fallback{defaultTextureName};
  if (fallback.BuiltinClass() == kPropertyNameBuiltinTexture) {
    const TexEnv* builtin = GetBuiltinTexEnv(fallback.BuiltinIndex());
    return builtin ? builtin->effectiveTextureName : 0;
  }
  const TexEnv* global = GetGlobalProperties().GetTexEnv(defaultTextureName);
  return global ? global->effectiveTextureName : 0;
}

// The UV scale and mip bias are reset to neutral first, so a bind without a texture object never
// keeps the values of a previous texture.
void TexEnv::SetTexture(unsigned int name, int dim, Texture* texture, const VectorLocation& scaleOffset) {
  textureName = name;
  m_ScaleOffset = scaleOffset;
  // A texture without an image yet (a render texture before its first
  // render) samples as the property's default until it has one.
  effectiveTextureName = name != 0 && (!texture || texture->HasImageForSampling()) ? name : DefaultTextureName();
  uvScaleU = uvScaleV = 1.0f;
  dimension = dim;
  mipBias = 0.0f;
  if (texture) {
    uvScaleU = texture->GetUVScaleX();
    uvScaleV = texture->GetUVScaleY();
    mipBias = texture->GetSettings().m_MipBias;
    // Linking lets the texture later call SetUVScaleFromTexture, SetMipBiasFromTexture and
    // SetSampledFromTexture on this environment.
    texture->GetEnvironments().PushBack(textureLink);
  }
}

// textureName is left unchanged, and the link and _ST location are dropped, so no texture pushes
// reach this environment afterwards.
void TexEnv::SetTextureInfo(unsigned int name, float u, float v) {
  mipBias = 0.0f;
  effectiveTextureName = name;
  textureLink.RemoveFromList();
  m_ScaleOffset = VectorLocation();
  uvScaleU = u;
  uvScaleV = v;
}

void TexEnv::InitFromParser(const ParserTextureProperty& property) {
  defaultTextureName = GetPropertyNameID(property.defaultName.c_str());
  textureName = 0;
  effectiveTextureName = 0;
  textureLink.RemoveFromList();
  m_ScaleOffset = VectorLocation();
  matrix = Matrix4x4f::identity;
  // Without a matrix name the placement matrix is used. With one, PrepareStage reads the matrix
  // from the sheet instead.
  matrixProperty = property.matrixName.empty() ? -1 : GetPropertyNameID(property.matrixName.c_str());
  matrixIsIdentity = property.matrixName.empty();
  scale = Vector2f(1.0f, 1.0f);
  offset = pivot = Vector2f(0.0f, 0.0f);
  rotation = 0.0f;
  uvScaleU = uvScaleV = 1.0f;
  mipBias = 0.0f;
  texGenMode = property.texGenMode;
  dimension = propertyDimension = property.dimension;
}

// A near-identity scale snaps to (1, 1) without touching matrixIsIdentity. These setters only ever
// clear that flag; only ResetMatrix sets it back.
void TexEnv::SetScale(float x, float y) {
  if (NearlyEqual(x, 1.0f) && NearlyEqual(y, 1.0f)) {
    scale = Vector2f(1.0f, 1.0f);
  } else {
    scale = Vector2f(x, y);
    matrixIsIdentity = false;
  }
  ComputeTextureMatrix();
}

void TexEnv::SetOffset(float x, float y) {
  if (NearlyEqual(x, 0.0f) && NearlyEqual(y, 0.0f)) {
    offset = Vector2f(0.0f, 0.0f);
  } else {
    offset = Vector2f(x, y);
    matrixIsIdentity = false;
  }
  ComputeTextureMatrix();
}

void TexEnv::SetPivot(float x, float y) {
  pivot = Vector2f(x, y);
  ComputeTextureMatrix();
}

// Any rotation of a millionth of a degree or more marks the matrix as non-identity.
void TexEnv::SetRotation(float degrees) {
  rotation = degrees;
  if (std::fabs(degrees) >= 1e-6f) matrixIsIdentity = false;
  ComputeTextureMatrix();
}

// With zero rotation the pivot is not applied: only the four scale and
// offset elements are written.
void TexEnv::SetScaleOffsetComponent(int index, float value) {
  // Out-of-range indices return before matrixIsIdentity is cleared.
  if (index < 0 || index > 3) return;
  matrixIsIdentity = false;
  switch (index) {
    case 0: scale.x = value; break;
    case 1: scale.y = value; break;
    case 2: offset.x = value; break;
    default: offset.y = value; break;
  }
  if (rotation != 0.0f) {
    ComputeTextureMatrix();
    return;
  }
  // The matrix is column-major: elements 0 and 5 are the diagonal scale, and 12 and 13 the
  // translation. All other elements keep their current values.
  matrix[0] = scale.x;
  matrix[5] = scale.y;
  matrix[12] = offset.x;
  matrix[13] = offset.y;
}

// Clearing matrixProperty makes PrepareStage use this matrix rather than a sheet property.
void TexEnv::SetMatrix(const Matrix4x4f& m) {
  matrix = m;
  matrixProperty = -1;
  matrixIsIdentity = false;
}

void TexEnv::ResetMatrix() {
  matrixProperty = -1;
  matrix = Matrix4x4f::identity;
  matrixIsIdentity = true;
  scale = Vector2f(1.0f, 1.0f);
  offset = pivot = Vector2f(0.0f, 0.0f);
  rotation = 0.0f;
}

// u' = c sx (u - px) + s sy (v - py) + px + ox
// v' = -s sx (u - px) + c sy (v - py) + py + oy
void TexEnv::ComputeTextureMatrix() {
  float c = 1.0f, s = 0.0f;
  if (rotation != 0.0f) {
    const float radians = rotation / 360.0f * 2.0f * 3.1415927f;
    c = std::cos(radians);
    s = std::sin(radians);
  }
  const float sx = scale.x, sy = scale.y, px = pivot.x, py = pivot.y;
  // Every element is zeroed so nothing from SetMatrix or a component write survives.
  for (float& element : matrix.m_Data) element = 0.0f;
  matrix[0] = sx * c;
  matrix[1] = -sx * s;
  matrix[4] = sy * s;
  matrix[5] = sy * c;
  matrix[10] = 1.0f;
  matrix[12] = px + offset.x - px * sx * c - py * sy * s;
  matrix[13] = py + offset.y + px * sx * s - py * sy * c;
  matrix[15] = 1.0f;
}

// Only a bound texture is switched between its own name and the default. Environments bound by
// SetTextureInfo, or without a texture, keep their name.
void TexEnv::SetSampledFromTexture(bool hasImage) {
  if (textureName != 0) effectiveTextureName = hasImage ? textureName : DefaultTextureName();
}

// Example: scale (2, 1) with a pushed U scale of 0.5 writes (1, 1, offset.x, offset.y) to _ST.
void TexEnv::SetUVScaleFromTexture(float u, float v) {
  uvScaleU = u;
  uvScaleV = v;
  if (m_ScaleOffset.IsSet()) m_ScaleOffset.Write(ScaleOffsetVector());
}

void TexEnv::PrepareStage(int32_t propertyID, const PropertySheet* sheet, TextureUnitRecord& record) {
  // The fallback is stored in the member, so later stages keep it until a texture is bound. A
  // dimension of none or any is turned into 2D so the unit gets a concrete target.
  if (effectiveTextureName == 0) {
    effectiveTextureName = GetDefaultTextureIDForDimension(propertyDimension);
    if (dimension == kTexEnvDimNone || dimension == kTexEnvDimAny) dimension = kTexEnvDim2D;
  }
  record.textureName = effectiveTextureName;
  record.propertyID = propertyID;
  // Only the low four bits of the dimension fit. The texgen mode fills the high four bits below.
  record.mode = static_cast<uint8_t>(dimension & 0x0F);
  if (matrixProperty != -1) {
    record.matrix = GetMatrixProperty(sheet, matrixProperty);
    record.matrixIsIdentity = false;
  } else {
    record.matrix = matrix;
    record.matrixIsIdentity = matrixIsIdentity;
  }
  // The matrix is column-major, so rows 0 and 1 of every column, translation included, are scaled.
  // Example: uvScaleU 0.5 halves elements 0, 4, 8 and 12.
  if (uvScaleU != 1.0f || uvScaleV != 1.0f) {
    record.matrixIsIdentity = false;
    for (int column = 0; column < 4; ++column) {
      record.matrix[column * 4] *= uvScaleU;
      record.matrix[column * 4 + 1] *= uvScaleV;
    }
  }
  record.mode = static_cast<uint8_t>(record.mode | ((texGenMode & 0x0F) << 4));
  record.mipBias = mipBias;
}

// A null texture binds name 0 with dimension none. SetTexture then takes the effective name from
// the property's default.
void TexEnv::AssignTexture(TexEnv& env, Texture* texture, Vector4f* texelSize) {
  if (!texture) {
    env.SetTexture(0, kTexEnvDimNone, nullptr, VectorLocation());
    return;
  }
  const int textureDimension = texture->GetDimension();
  env.SetTexture(texture->GetTextureID(), textureDimension, texture, VectorLocation());
  // The texture stays bound even when the dimensions differ. The mismatch is only logged.
  if (env.propertyDimension != kTexEnvDimAny && env.propertyDimension != textureDimension) {
    const std::string message = std::string("Error assigning ") + TexEnvDimensionName(textureDimension) +
                                " texture to " + TexEnvDimensionName(env.propertyDimension) +
                                " texture property: Dimensions must match";
    ReportLogMessage(message.c_str(), 0, kSourceName, 318, kError);
  }
  // The texelSize vector holds the texel size in x and y, then the device width and height in
  // pixels.
  if (texelSize)
    *texelSize = Vector4f(texture->GetTexelSizeX(), texture->GetTexelSizeY(),
                          static_cast<float>(texture->GetDeviceWidth()),
                          static_cast<float>(texture->GetDeviceHeight()));
}

TexEnv& GetDefaultTexEnv(int dimension) {
  // Any out-of-range dimension falls back to the "any" environment.
  if (dimension < 0 || dimension >= kTexEnvDimensionCount) dimension = kTexEnvDimAny;
  return gDefaultTexEnvs[dimension];
}

TexEnv* GetBuiltinTexEnv(int index) {
  return index >= 0 && index < kBuiltinTexEnvCount ? &gBuiltinTexEnvs[index] : nullptr;
}

// Clear resets the dimensions to those of a default-constructed TexEnv, so each default gets its
// own index back afterwards.
void ResetDefaultTexEnvs() {
  for (int d = 0; d < kTexEnvDimensionCount; ++d) {
    gDefaultTexEnvs[d].Clear();
    gDefaultTexEnvs[d].dimension = gDefaultTexEnvs[d].propertyDimension = d;
  }
  for (TexEnv& env : gBuiltinTexEnvs) env.Clear();
}

// A matrix property on the stage overrides the environment's own, so PrepareStage reads the matrix
// from the sheet.
TexEnv& TextureStage::GetTexEnv(const PropertySheet* sheet) const {
  TexEnv& env = GetTexEnvForStage(sheet, textureProperty, kTexEnvDimAny);
  if (matrixProperty != -1) {
    env.matrixProperty = matrixProperty;
    env.matrixIsIdentity = false;
  }
  return env;
}

}  // namespace Pixwright
