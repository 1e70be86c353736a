/*
 * Declares a sheet of shader property values keyed by integer property id, with floats, vectors,
 * matrices and texture entries each kept in its own ordered map. Setters overwrite any earlier
 * value with the same id. Copying is only possible through CopyFrom. The free functions give one
 * process-wide global sheet with its own start-up and clean-up, plus lookups that take a sheet
 * pointer. The file also declares the create, apply and delete steps for texture combiners, which
 * are built from a pass's stages together with a sheet.
 */
#pragma once
// PROVISIONAL until the property sheets land: the sheet operations passes
// and materials use.
#include <map>
#include <memory>

#include "External/pixwright/Library/ParserRecords.h"
#include "External/pixwright/Library/TexEnv.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

class Texture;

namespace Pixwright {

class PropertySheet {
 public:
  // A texture property's slot: the environment plus its scale/offset and texel-size vectors, all
  // null until filled. The builder dereferences texEnv straight after GetOrCreateTexture, so it
  // relies on that call supplying one.
  struct TextureEntry {
    TexEnv* texEnv = nullptr;
    Vector4f* scaleOffset = nullptr;
    Vector4f* texelSize = nullptr;
  };
  // Ordered by id, so the read-only map accessors iterate in ascending property id.
  typedef std::map<int, float> Floats;
  typedef std::map<int, Vector4f> Vectors;
  typedef std::map<int, Matrix4x4f> Matrices;
  typedef std::map<int, TextureEntry> TexEnvs;

  PropertySheet() = default;
  ~PropertySheet();
  // Copy construction and assignment are deleted because entries hold pointers; CopyFrom is the
  // only way to copy a sheet.
  PropertySheet(const PropertySheet&) = delete;
  PropertySheet& operator=(const PropertySheet&) = delete;

  void SetFloat(int id, float value) { m_Floats[id] = value; }
  void SetVector(int id, float x, float y, float z, float w) { m_Vectors[id] = Vector4f(x, y, z, w); }
  void SetVectorComponent(int id, int component, float value);
  void SetMatrix(int id, const Matrix4x4f& matrix) { m_Matrices[id] = matrix; }
  bool HasProperty(int id) const;
  TexEnv* GetTexEnv(int id) const;
  TextureEntry& GetOrCreateTexture(int id);
  void AddTextureFromParser(int id, const ParserTextureProperty& property);
  TexEnv* SetTexture(int id, Texture* texture);
  void SetTextureWithPlacement(int id, Texture* texture, float scaleX, float scaleY, float offsetX, float offsetY,
                               float pivotX, float pivotY, float rotation);
  void SetTextureScaleOffsetComponent(int id, int component, float value);
  void SetTextureRotation(int id, float degrees);
  void CopyFrom(const PropertySheet& other);
  int GetMemorySize() const;
  bool IsTextureCompanionVector(int id) const;

  const Floats& GetFloatsMap() const { return m_Floats; }
  const Vectors& GetVectorMap() const { return m_Vectors; }
  const TexEnvs& GetTexEnvsMap() const { return m_TexEnvs; }

 private:
  Floats m_Floats;
  Vectors m_Vectors;
  Matrices m_Matrices;
  TexEnvs m_TexEnvs;
};

PropertySheet& GetGlobalProperties();
void InitializeGlobalProperties();
void CleanupGlobalProperties();
float GetFloatProperty(const PropertySheet* sheet, int id);
Vector4f GetVectorProperty(const PropertySheet* sheet, int id);
TexEnvInfo GetTexEnvInfo(const PropertySheet* sheet, int id);

}  // namespace Pixwright

// PROVISIONAL until the device's texture combiners land.
struct TextureCombiners {
  int count = 0;
  const Pixwright::TextureStage* stages = nullptr;
};
namespace Pixwright {
TextureCombiners* CreatePassCombiners(int count, const TextureStage* stages, PropertySheet* sheet);
void DeletePassCombiners(TextureCombiners*& combiners);
void ApplyPassCombiners(TextureCombiners* combiners, PropertySheet* sheet);
}  // namespace Pixwright
