#pragma once
// Property sheets: the current values of a shader's properties for one user
// (a runtime shader's defaults, a material's values, the one global sheet
// every shader falls back to). Values are keyed by property-name id; a
// texture property is a TexEnv plus the two companion vectors shaders read,
// "<name>_ST" (scale and offset) and "<name>_TexelSize", which are located
// once per entry and written on every texture change. Main thread only; the
// global sheet is not locked.
#include <cstdint>
#include <map>
#include <memory>

#include "External/pixwright/Library/texenv.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

class Texture;

namespace Pixwright {

class PropertySheet {
 public:
  struct TextureProperty {
    std::unique_ptr<TexEnv> texEnv;
    VectorLocation scaleOffset;  // "_ST"
    VectorLocation texelSize;    // "_TexelSize"
  };
  typedef std::map<int32_t, float> Floats;
  // Entries never move while they exist: companion locations point into it.
  typedef std::map<int32_t, Vector4f> Vectors;
  typedef std::map<int32_t, Matrix4x4f> Matrices;
  typedef std::map<int32_t, TextureProperty> Textures;

  PropertySheet() = default;
  // Every TexEnv leaves its texture's list.
  ~PropertySheet() = default;
  PropertySheet(const PropertySheet&) = delete;
  PropertySheet& operator=(const PropertySheet&) = delete;

  void SetFloat(int32_t id, float value) { m_Floats[id] = value; }
  void SetVector(int32_t id, const Vector4f& value) { m_Vectors[id] = value; }
  void SetMatrix(int32_t id, const Matrix4x4f& value) { m_Matrices[id] = value; }
  // A new entry starts as (0, 0, 0, 0); components outside 0..3 do nothing.
  void SetVectorComponent(int32_t id, int component, float value);
  bool HasProperty(int32_t id) const;

  // Stored values or null; the sheet keeps ownership.
  const float* FindFloat(int32_t id) const;
  const Vector4f* FindVector(int32_t id) const;
  const Matrix4x4f* GetMatrix(int32_t id) const;
  TexEnv* GetTexEnv(int32_t id) const;
  TextureProperty* FindTexture(int32_t id);
  const TextureProperty* FindTexture(int32_t id) const;
  // Creates the entry with a default TexEnv and its companion vectors bound.
  TextureProperty& GetOrCreateTexture(int32_t id);

  // Binds the texture (null forgets it) and fills the companion vectors. A
  // texture whose dimension the property does not take is reported and
  // bound anyway.
  TexEnv& SetTexture(int32_t id, Texture* texture);
  TexEnv& SetTextureWithPlacement(int32_t id, Texture* texture, float scaleX, float scaleY, float offsetX,
                                  float offsetY, float pivotX, float pivotY, float rotation);
  // 0 scale x, 1 scale y, 2 offset x, 3 offset y; also written into "_ST".
  void SetTextureScaleOffsetComponent(int32_t id, int component, float value);
  void SetTextureRotation(int32_t id, float degrees);

  // Deep copy: this sheet's old contents are dropped.
  void CopyFrom(const PropertySheet& other);
  int GetMemorySize() const;

  const Floats& GetFloats() const { return m_Floats; }
  const Vectors& GetVectors() const { return m_Vectors; }
  const Matrices& GetMatrices() const { return m_Matrices; }
  const Textures& GetTextures() const { return m_Textures; }

 private:
  // Locates the entry's "_ST" and "_TexelSize" when not yet located: a
  // device built-in vector of that name, else a value of this sheet
  // (inserted with its default when absent).
  void BindTextureVectors(int32_t id, TextureProperty& entry);
  TexEnv& SetTextureAt(int32_t id, Texture* texture, const float* placement, int messageLine);

  Floats m_Floats;
  Vectors m_Vectors;
  Matrices m_Matrices;
  Textures m_Textures;
};

// The scene's fog mode (0 off, 1 linear, 2 exp, 3 exp2) that passes whose
// fog mode is global use; the render settings write it when they load.
int GetGlobalFogMode();
void SetGlobalFogMode(int mode);

// The process-wide sheet; made on first use, freed by CleanupGlobalProperties.
PropertySheet& GetGlobalProperties();
void CleanupGlobalProperties();

// Lookups with fallback: -1 gives the neutral value; a built-in id the
// device's value; otherwise the sheet (may be null), then the global sheet,
// then 0, (0, 0, 0, 0) or identity. Nothing is reported.
float GetFloatProperty(const PropertySheet* sheet, int32_t id);
Vector4f GetVectorProperty(const PropertySheet* sheet, int32_t id);
Matrix4x4f GetMatrixProperty(const PropertySheet* sheet, int32_t id);

struct TexEnvInfo {
  int dimension;
  int texGenMode;
};
// The dimension and texture-generation mode of a texture property: the
// device's built-in TexEnv, the sheet's, the global sheet's; (-1, -1) when
// none has it.
TexEnvInfo GetTexEnvInfo(const PropertySheet* sheet, int32_t id);
// The TexEnv that feeds a stage of property id: one with a texture of the
// required dimension (5: any) from the built-ins, the sheet, the sheet's
// default texture name, the global sheet; else the default TexEnv of d.
// Never null.
TexEnv& GetTexEnvForStage(const PropertySheet* sheet, int32_t id, int requiredDimension);

}  // namespace Pixwright
