#pragma once
// Material: a shader and values for its properties. The saved properties are
// what the asset stores and what setters persist; the runtime sheet, built
// lazily from the shader's defaults with the saved values over them, is what
// rendering reads. Main thread only.
#include <memory>
#include <string>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/SavedProperties.h"
#include "Runtime/Shaders/Shader.h"

class Matrix4x4f;
class Texture;
struct ChannelBindingSet;

class Material : public NamedObject {
  REGISTER_DERIVED_CLASS(Material, NamedObject)
  DECLARE_OBJECT_SERIALIZE(Material)

 public:
  Material(BaseAllocator* allocator, ObjectCreationMode mode);
  ~Material() override;

  // Drops the runtime sheet and leaves the shader's list; the next use rebuilds.
  void PostLoad(int mode) override;
  // Saved properties back to the shader's defaults.
  void Reset() override;
  int GetRuntimeMemorySize() const override;

  const ShaderPPtr& GetShaderPPtr() const { return m_Shader; }
  // The shader, or the default shader when it has none that resolves.
  Shader* GetShader() const;
  int GetPassCount();
  // The tag's value, or defaultValue when the material's own shader does not
  // resolve or has no such tag.
  std::string GetTag(const std::string& tag, bool firstSubShaderOnly, const std::string& defaultValue);
  int GetRenderQueue();
  // Render queue with bit 31 set: no longer refreshed from the shader.
  void FreezeRenderQueue(int queue) { m_RenderQueue = int(unsigned(queue) | 0x80000000u); }
  int GetRawRenderQueue() const { return m_RenderQueue; }

  bool HasProperty(int id);
  float GetFloat(int id);
  void SetFloat(int id, float value);
  ColorRGBA GetColor(int id);
  void SetColor(int id, const ColorRGBA& color);
  void SetColorIndexed(int id, int component, float value);
  void SetMatrix(int id, const Matrix4x4f& matrix);
  Texture* GetTexture(int id);
  void SetTexture(int id, Texture* texture);
  void SetTextureScaleOffsetComponent(int id, int component, float value);
  void SetTextureRotation(int id, float degrees);

  // Applies pass index of subshader 0 of the shader with the runtime sheet.
  const ChannelBindingSet* SetPass(int passIndex);
  // Applies a pass of another shader with this material's values.
  const ChannelBindingSet* SetPassWithShader(int passIndex, Shader* shader, int subShaderIndex);
  // Packed records (id, kind, payload: 0 float, 1 vector, 2 matrix) into the
  // runtime sheet only; another kind ends the walk.
  void ApplyPropertyBlock(const void* data, size_t usedBytes);

  void BuildProperties();
  // Builds when needed; never null afterwards.
  Pixwright::PropertySheet& GetProperties();
  const KorvoPropertySheet& GetSavedProperties() const { return m_SavedProperties; }
  KorvoPropertySheet& GetSavedProperties() { return m_SavedProperties; }
  int GetOwnerInstanceID() const { return m_Owner; }

  // A new material of the shader with its defaults; the caller owns it.
  static Material* CreateMaterial(Shader* shader, int hideFlags);
  // Parses the text into a new shader and makes a material of it.
  static Material* CreateMaterialFromShaderText(const std::string& text, int hideFlags);
  // The hidden material of renderers without one; made on first use.
  static Material* GetDefault();
  // The renderer's own copy of material (its owner is the renderer); the
  // material itself when it already is that renderer's; null material: the
  // built-in "Default-Diffuse.mat".
  static Material* GetInstantiated(Material* material, Object* renderer, bool quiet);
  // Shutdown: forgets the default material (it is destroyed with the rest).
  static void ForgetDefault();

 private:
  static Material* AllocateMaterial(int hideFlags);
  void EnsureProperties() {
    if (!m_Properties) BuildProperties();
  }

  ShaderPPtr m_Shader;
  std::unique_ptr<Pixwright::PropertySheet> m_Properties;
  int m_RenderQueue = 2000;
  int m_Owner = 0;
  KorvoPropertySheet m_SavedProperties;
  MaterialListNode m_ShaderUserNode;
};

template <class TransferFunction>
void Material::Transfer(TransferFunction& transfer) {
  TransferSetVersion(transfer, 3);
  Super::Transfer(transfer);
  transfer.Transfer(m_Shader, "m_Shader", TransferMetaFlags(2));
  transfer.Transfer(m_SavedProperties, "m_SavedProperties");
}
