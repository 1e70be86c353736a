#pragma once
// Texture environments: how one texture property is bound and placed. A
// TexEnv holds the bound texture (its device name and dimension), the
// placement (scale, offset, rotation about a pivot) with the texture matrix
// derived from it, and the UV scale and mip bias the texture pushes to it.
// It fills the record of one texture unit when a stage is drawn (which
// TextureCombiners hands the device). Also here: the six default
// environments (one per dimension) and the device's built-in texture
// environments ("white", "black", ...). Main thread only.
#include <cstdint>

#include "Runtime/Graphics/TextureEnvironmentLink.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"

class Texture;

namespace Pixwright {

class PropertySheet;
struct ParserTextureProperty;

// Dimensions a TexEnv can carry: the TextureDimension codes with none and 1D.
enum { kTexEnvDimNone = 0, kTexEnvDim1D = 1, kTexEnvDim2D = 2, kTexEnvDim3D = 3, kTexEnvDimCube = 4,
       kTexEnvDimAny = 5, kTexEnvDimensionCount = 6 };
enum { kBuiltinTexEnvCount = 11 };

// "NONE", "1D", "2D", "3D", "cubemap", "any"; "unknown" outside 0..5.
const char* TexEnvDimensionName(int dimension);

// Where a companion vector ("_ST", "_TexelSize") lives: a value stored in a
// sheet's vector map, or one of the device's built-in vectors (reached
// through the current device, so it survives the device being made anew).
class VectorLocation {
 public:
  VectorLocation() = default;
  static VectorLocation Stored(Vector4f* value);
  static VectorLocation Builtin(int index);
  bool IsSet() const { return m_Value != nullptr || m_BuiltinIndex >= 0; }
  // Without a device a built-in location reads zero and ignores writes.
  Vector4f Read() const;
  void Write(const Vector4f& value) const;

 private:
  Vector4f* m_Value = nullptr;
  int m_BuiltinIndex = -1;
};

// What one texture unit gets for a stage: the texture to bind, the property
// it came from, dimension (low 4 bits) and texture-generation mode (high 4
// bits) of the mode byte, the texture matrix and the mip bias.
struct TextureUnitRecord {
  unsigned int textureName = 0;
  int32_t propertyID = -1;
  uint8_t mode = 0;
  bool matrixIsIdentity = true;
  Matrix4x4f matrix = Matrix4x4f::identity;
  float mipBias = 0.0f;

  int Dimension() const { return mode & 0x0F; }
  int TexGenMode() const { return mode >> 4; }
};

class TexEnv final : public TextureEnvironmentListener {
 public:
  TexEnv() : textureLink(this) {}
  // A default environment of one dimension: dimension and property dimension
  // both d, no texture.
  explicit TexEnv(int d) : textureLink(this) { dimension = propertyDimension = d; }
  TexEnv(const TexEnv&) = delete;
  TexEnv& operator=(const TexEnv&) = delete;

  // Every field of other (the companion location excepted); joins the list
  // of the texture other is linked to, right after it.
  void CopyFrom(const TexEnv& other);
  // Back to a default-constructed environment, leaving any texture list.
  void Clear();

  // Binds a texture by name and dimension; without a name (or while the
  // texture object has no image to sample) the effective name comes from the
  // default texture. With a texture object the UV scale and mip bias are
  // taken from it and the environment joins its list.
  void SetTexture(unsigned int name, int dim, Texture* texture, const VectorLocation& scaleOffset);
  // Draws a texture directly by name (no texture object, no list).
  void SetTextureInfo(unsigned int name, float u, float v);
  void InitFromParser(const ParserTextureProperty& property);

  // Placement; each recomputes the matrix (the component setter only writes
  // four elements while the rotation is zero).
  void SetScale(float x, float y);
  void SetOffset(float x, float y);
  void SetPivot(float x, float y);
  void SetRotation(float degrees);
  // 0 scale x, 1 scale y, 2 offset x, 3 offset y; other indices do nothing.
  void SetScaleOffsetComponent(int index, float value);
  void SetMatrix(const Matrix4x4f& m);
  void ResetMatrix();
  void ComputeTextureMatrix();

  // The value "_ST" has for the current placement and UV scale.
  Vector4f ScaleOffsetVector() const {
    return Vector4f(scale.x * uvScaleU, scale.y * uvScaleV, offset.x, offset.y);
  }
  const VectorLocation& GetScaleOffsetLocation() const { return m_ScaleOffset; }

  // Fills the unit record for a stage fed by the property propertyID; an
  // environment without a texture takes the neutral default texture of its
  // property dimension (and keeps it).
  void PrepareStage(int32_t propertyID, const PropertySheet* sheet, TextureUnitRecord& record);

  // For the device's built-in environments: binds the texture (or none),
  // reports a dimension mismatch, fills texelSize when given.
  static void AssignTexture(TexEnv& env, Texture* texture, Vector4f* texelSize);

  // Pushed by the bound texture.
  void SetMipBiasFromTexture(float bias) override { mipBias = bias; }
  void SetUVScaleFromTexture(float u, float v) override;
  void SetSampledFromTexture(bool hasImage) override;
  // The name of the property's declared default texture (0 without one).
  unsigned int DefaultTextureName() const;

  int32_t dimension = kTexEnvDimNone;
  int32_t propertyDimension = kTexEnvDimAny;
  unsigned int textureName = 0;
  unsigned int effectiveTextureName = 0;
  TextureEnvironmentLink textureLink;
  float uvScaleU = 1.0f, uvScaleV = 1.0f;
  float mipBias = 0.0f;
  Matrix4x4f matrix = Matrix4x4f::identity;
  int32_t matrixProperty = -1;
  Vector2f scale = Vector2f(1.0f, 1.0f);
  Vector2f offset = Vector2f(0.0f, 0.0f);
  Vector2f pivot = Vector2f(0.0f, 0.0f);
  float rotation = 0.0f;
  bool matrixIsIdentity = true;
  int32_t texGenMode = 0;
  int32_t defaultTextureName = -1;

 private:
  friend class PropertySheet;
  // The "_ST" value the texture's UV-scale changes rewrite; unset until a
  // texture is bound through a sheet.
  VectorLocation m_ScaleOffset;
};

// The default environment of a dimension (0..5; others give 5's).
TexEnv& GetDefaultTexEnv(int dimension);
// The device's built-in texture environment of a built-in texture index
// (0..10, "white" ... "korvo_LightmapInd"); null outside.
TexEnv* GetBuiltinTexEnv(int index);
// Makes the defaults and the built-ins as freshly constructed (start-up and
// clean-up of the shader library).
void ResetDefaultTexEnvs();

}  // namespace Pixwright
