/*
 * Holds a shader reference, the saved property values the asset stores and a runtime property
 * sheet that rendering reads. BuildProperties copies the shader's default sheet, lays the saved
 * values over it and joins the shader's user list. PostLoad, Reset and the destructor drop the
 * sheet, and every accessor rebuilds it lazily through EnsureProperties. Setters write the runtime
 * sheet and also the saved entry, but only when one exists for that id. Factory functions create
 * materials from a shader, from shader text, as a process-wide default, or as a per-renderer copy.
 */
#include "Runtime/Shaders/Material.h"

#include <cstring>
#include <set>

#include "External/pixwright/Library/FastPropertyName.h"
#include "External/pixwright/Library/IntShader.h"
#include "External/pixwright/Library/properties.h"
#include "External/pixwright/Library/ShaderTags.h"
#include "External/pixwright/Library/texenv.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Serialize/ObjectSerialize.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

IMPLEMENT_CLASS(Material)
IMPLEMENT_OBJECT_SERIALIZE(Material)

namespace {

Material* g_DefaultMaterial = nullptr;

// Returns null when the slot's reference does not resolve, or when it resolves to an object that
// is not a Texture.
Texture* ResolveTexture(const KorvoTexEnv& env) {
  Object* object = env.m_Texture.Deref();
  return object && object->IsDerivedFrom(ClassID(Texture)) ? static_cast<Texture*>(object) : nullptr;
}

}  // namespace

// --- saved properties ---

int RegisterStoredPropertyName(const std::string& name) { return GetPropertyNameID(name.c_str()); }
const char* StoredPropertyNameOf(int id) { return FastPropertyName::GetName(id); }

// FromStored calls this when one stored list exceeds kMaxSavedPropertiesPerKind; Transfer then
// clears the whole sheet.
void KorvoPropertySheet::ReportTooManyProperties(size_t count) {
  ErrorString(Format("A material's saved properties hold %zu entries of one kind, more than the %d a material can "
                     "have; the saved properties are not loaded",
                     count, int(kMaxSavedPropertiesPerKind)));
}

void KorvoPropertySheet::Clear() {
  m_TexEnvs.clear();
  m_Floats.clear();
  m_Colors.clear();
}

void KorvoPropertySheet::AddDefaultsFrom(const Pixwright::PropertySheet& defaults) {
  // insert never replaces, so a float this sheet already holds keeps its saved value; the same
  // holds for colours and textures below.
  for (const auto& entry : defaults.GetFloats()) m_Floats.insert(std::make_pair(entry.first, entry.second));
  // The companions of the texture properties are derived, not saved.
  std::set<int> companions;
  // Example: a texture _MainTex marks _MainTex_ST and _MainTex_TexelSize, so those vectors are not
  // copied as colours.
  for (const auto& entry : defaults.GetTextures()) {
    const std::string name = FastPropertyName::GetName(entry.first);
    companions.insert(GetPropertyNameID((name + "_ST").c_str()));
    companions.insert(GetPropertyNameID((name + "_TexelSize").c_str()));
  }
  for (const auto& entry : defaults.GetVectors()) {
    if (companions.count(entry.first)) continue;
    const Vector4f& v = entry.second;
    m_Colors.insert(std::make_pair(entry.first, ColorRGBA(v.x, v.y, v.z, v.w)));
  }
  for (const auto& entry : defaults.GetTextures()) {
    if (m_TexEnvs.count(entry.first)) continue;
    const Pixwright::TexEnv& env = *entry.second.texEnv;
    KorvoTexEnv saved;
    // Entries 0 and 5 of the placement matrix (its diagonal) become the scale, and entries 12 and
    // 13 become the offset; pivot and rotation keep their defaults.
    saved.m_Scale = Vector2f(env.matrix.m_Data[0], env.matrix.m_Data[5]);
    saved.m_Offset = Vector2f(env.matrix.m_Data[12], env.matrix.m_Data[13]);
    m_TexEnvs.insert(std::make_pair(entry.first, saved));
  }
}

void KorvoPropertySheet::ApplyTo(Pixwright::PropertySheet& sheet) const {
  // Ids are gathered before any Set call, so no sheet map is walked while the sheet is being
  // written. Saved values whose id the sheet lacks are ignored, not added.
  std::vector<int> floatIDs;
  for (const auto& entry : sheet.GetFloats()) floatIDs.push_back(entry.first);
  for (int id : floatIDs) {
    const auto saved = m_Floats.find(id);
    if (saved != m_Floats.end()) sheet.SetFloat(id, saved->second);
  }
  // Setting a vector never adds one here: only ids the sheet already has.
  std::vector<int> vectorIDs;
  for (const auto& entry : sheet.GetVectors()) vectorIDs.push_back(entry.first);
  for (int id : vectorIDs) {
    const auto saved = m_Colors.find(id);
    if (saved != m_Colors.end())
      sheet.SetVector(id, Vector4f(saved->second.r, saved->second.g, saved->second.b, saved->second.a));
  }
  std::vector<int> textureIDs;
  for (const auto& entry : sheet.GetTextures()) textureIDs.push_back(entry.first);
  for (int id : textureIDs) {
    const auto saved = m_TexEnvs.find(id);
    if (saved == m_TexEnvs.end()) continue;
    const KorvoTexEnv& env = saved->second;
    // Pivot and rotation are not written by KorvoTexEnv::Transfer; they live in memory only, yet
    // each rebuild applies them again.
    sheet.SetTextureWithPlacement(id, ResolveTexture(env), env.m_Scale.x, env.m_Scale.y, env.m_Offset.x,
                                  env.m_Offset.y, env.pivot.x, env.pivot.y, env.rotation);
  }
}

// --- material ---

Material::Material(BaseAllocator* allocator, ObjectCreationMode mode)
    : NamedObject(allocator, mode), m_ShaderUserNode(this) {}

// Clears the default pointer so GetDefault makes a new material instead of returning this
// destroyed one.
Material::~Material() {
  m_Properties.reset();
  m_ShaderUserNode.RemoveFromList();
  if (g_DefaultMaterial == this) g_DefaultMaterial = nullptr;
}

// Leaving the user list here pairs with BuildProperties joining it again on the next
// EnsureProperties.
void Material::PostLoad(int) {
  m_Properties.reset();
  m_ShaderUserNode.RemoveFromList();
}

// Order matters. Dropping the sheet and clearing the saved values first means the defaults and the
// rebuild come only from the current shader.
void Material::Reset() {
  NamedObject::Reset();
  PostLoad(kPostLoadDefault);
  m_SavedProperties.Clear();
  Shader* shader = GetShader();
  if (shader && shader->GetIntShader()) m_SavedProperties.AddDefaultsFrom(*shader->GetIntShader()->properties);
  BuildProperties();
}

int Material::GetRuntimeMemorySize() const {
  return int(sizeof(Material)) + (m_Properties ? m_Properties->GetMemorySize() : 0);
}

Shader* Material::GetShader() const {
  // The cast is checked on the next line: a null reference or a non-Shader object both fall back
  // to the default shader.
  Shader* shader = static_cast<Shader*>(m_Shader.Deref());
  if (shader && shader->IsDerivedFrom(ClassID(Shader))) return shader;
  return Shader::GetDefault();
}

void Material::BuildProperties() {
  m_Properties.reset();
  Shader* shader = GetShader();
  Pixwright::IntShader* runtime = shader->GetIntShader();
  // Bit 31 set means FreezeRenderQueue pinned the queue. Otherwise each rebuild takes the runtime
  // shader's queue, and without a runtime shader the old value stays.
  if (!(unsigned(m_RenderQueue) & 0x80000000u) && runtime) m_RenderQueue = runtime->queue;
  m_Properties.reset(shader->CreatePropertySheetCopy());
  m_SavedProperties.ApplyTo(*m_Properties);
  // Only a resolving own shader gets the user node; a material running on the fallback default
  // shader joins no list.
  Object* own = m_Shader.Deref();
  if (own && own->IsDerivedFrom(ClassID(Shader))) static_cast<Shader*>(own)->AddMaterialUser(m_ShaderUserNode);
}

Pixwright::PropertySheet& Material::GetProperties() {
  EnsureProperties();
  return *m_Properties;
}

int Material::GetPassCount() {
  Pixwright::IntShader* runtime = GetShader()->GetIntShader();
  // Returns 0 without a runtime shader or subshaders; otherwise it returns only subshader 0's
  // valid pass count, which matches SetPass.
  if (!runtime || runtime->subShaders.empty()) return 0;
  return runtime->GetSubShader(0).validPassCount;
}

std::string Material::GetTag(const std::string& tag, bool firstSubShaderOnly, const std::string& defaultValue) {
  Object* own = m_Shader.Deref();
  // Unlike GetShader there is no fallback here: a missing or non-Shader reference yields
  // defaultValue.
  if (!own || !own->IsDerivedFrom(ClassID(Shader))) return defaultValue;
  Pixwright::IntShader* runtime = static_cast<Shader*>(own)->GetIntShader();
  if (!runtime) return defaultValue;
  const int value = runtime->GetTag(Pixwright::GetTagID(tag), firstSubShaderOnly);
  return value >= 0 ? Pixwright::GetTagName(value) : defaultValue;
}

int Material::GetRenderQueue() {
  EnsureProperties();
  // Masks off the freeze bit: a frozen queue of 3000 is held as 0x80000BB8 and read back as 3000.
  return int(unsigned(m_RenderQueue) & 0x7FFFFFFFu);
}

bool Material::HasProperty(int id) {
  EnsureProperties();
  return m_Properties->HasProperty(id);
}

float Material::GetFloat(int id) {
  EnsureProperties();
  // An id the sheet lacks reads as 0, not as an error.
  const float* value = m_Properties->FindFloat(id);
  return value ? *value : 0.0f;
}

void Material::SetFloat(int id, float value) {
  EnsureProperties();
  // Only ids already in the saved floats are persisted. Any other id changes the runtime sheet
  // alone and is lost at the next rebuild.
  auto saved = m_SavedProperties.m_Floats.find(id);
  if (saved != m_SavedProperties.m_Floats.end()) saved->second = value;
  m_Properties->SetFloat(id, value);
}

ColorRGBA Material::GetColor(int id) {
  EnsureProperties();
  const Vector4f* value = m_Properties->FindVector(id);
  return value ? ColorRGBA(value->x, value->y, value->z, value->w) : ColorRGBA(0, 0, 0, 0);
}

void Material::SetColor(int id, const ColorRGBA& color) {
  EnsureProperties();
  auto saved = m_SavedProperties.m_Colors.find(id);
  if (saved != m_SavedProperties.m_Colors.end()) saved->second = color;
  m_Properties->SetVector(id, Vector4f(color.r, color.g, color.b, color.a));
}

void Material::SetColorIndexed(int id, int component, float value) {
  // Out-of-range components return before anything is built; components 0 to 3 pick r, g, b and a
  // through GetPtr.
  if (component < 0 || component > 3) return;
  EnsureProperties();
  auto saved = m_SavedProperties.m_Colors.find(id);
  if (saved != m_SavedProperties.m_Colors.end()) saved->second.GetPtr()[component] = value;
  m_Properties->SetVectorComponent(id, component, value);
}

void Material::SetMatrix(int id, const Matrix4x4f& matrix) {
  EnsureProperties();
  // Matrices have no saved form, so this value lasts only until the next rebuild.
  m_Properties->SetMatrix(id, matrix);
}

Texture* Material::GetTexture(int id) {
  EnsureProperties();
  // Answers from the saved slot, not the runtime sheet, so a texture set on an id with no saved
  // slot reads back as null.
  const auto saved = m_SavedProperties.m_TexEnvs.find(id);
  return saved == m_SavedProperties.m_TexEnvs.end() ? nullptr : ResolveTexture(saved->second);
}

void Material::SetTexture(int id, Texture* texture) {
  EnsureProperties();
  auto saved = m_SavedProperties.m_TexEnvs.find(id);
  if (saved != m_SavedProperties.m_TexEnvs.end())
    saved->second.m_Texture = ClassIDPPtr<ClassID(Texture)>(texture ? texture->GetInstanceID() : 0);
  m_Properties->SetTexture(id, texture);
}

void Material::SetTextureScaleOffsetComponent(int id, int component, float value) {
  if (component < 0 || component > 3) return;
  EnsureProperties();
  auto saved = m_SavedProperties.m_TexEnvs.find(id);
  if (saved != m_SavedProperties.m_TexEnvs.end()) {
    KorvoTexEnv& env = saved->second;
    // Components 0 and 1 are scale x and y, 2 and 3 are offset x and y; e.g. component 2 with
    // value 0.5 sets m_Offset.x to 0.5.
    float* values[4] = {&env.m_Scale.x, &env.m_Scale.y, &env.m_Offset.x, &env.m_Offset.y};
    *values[component] = value;
  }
  m_Properties->SetTextureScaleOffsetComponent(id, component, value);
}

void Material::SetTextureRotation(int id, float degrees) {
  EnsureProperties();
  auto saved = m_SavedProperties.m_TexEnvs.find(id);
  // KorvoTexEnv::Transfer does not write rotation, so this value is kept in memory only.
  if (saved != m_SavedProperties.m_TexEnvs.end()) saved->second.rotation = degrees;
  m_Properties->SetTextureRotation(id, degrees);
}

const ChannelBindingSet* Material::SetPass(int passIndex) {
  EnsureProperties();
  // Always uses subshader 0 of GetShader, which may be the default shader.
  return GetShader()->SetPass(0, passIndex, m_Properties.get());
}

const ChannelBindingSet* Material::SetPassWithShader(int passIndex, Shader* shader, int subShaderIndex) {
  EnsureProperties();
  return shader->SetPass(subShaderIndex, passIndex, m_Properties.get());
}

void Material::ApplyPropertyBlock(const void* data, size_t usedBytes) {
  EnsureProperties();
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  size_t position = 0;
  // Records are read only while they lie wholly inside the used bytes.
  while (position + 8 <= usedBytes) {
    int32_t id = 0, kind = 0;
    std::memcpy(&id, bytes + position, 4);
    std::memcpy(&kind, bytes + position + 4, 4);
    // Each record is a 4-byte id, a 4-byte kind and 4, 16 or 64 bytes of floats, read with memcpy
    // so no alignment is needed. Example: usedBytes 36 holding a float record and then a vector
    // record walks positions 0, 12 and 36, then stops. An unknown kind or a cut-off record ends
    // the walk, and the records before it stay applied.
    const size_t payload = kind == 0 ? 4 : kind == 1 ? 16 : kind == 2 ? 64 : 0;
    if (payload == 0 || position + 8 + payload > usedBytes) break;
    // Sixteen floats fit the largest payload, a matrix's 64 bytes.
    float values[16];
    std::memcpy(values, bytes + position + 8, payload);
    if (kind == 0) {
      m_Properties->SetFloat(id, values[0]);
    } else if (kind == 1) {
      m_Properties->SetVector(id, Vector4f(values[0], values[1], values[2], values[3]));
    } else {
      Matrix4x4f matrix;
      std::memcpy(matrix.m_Data, values, sizeof(values));
      m_Properties->SetMatrix(id, matrix);
    }
    position += 8 + payload;
  }
}

Material* Material::AllocateMaterial(int hideFlags) {
  // Reset builds against the default shader because no shader is set yet; PostLoad then drops that
  // sheet so the first real use rebuilds it.
  Material* material = static_cast<Material*>(Object::CreateInstance(ClassID(Material)));
  material->SetHideFlags(hideFlags);
  material->Reset();
  material->PostLoad(kPostLoadCreated);
  return material;
}

Material* Material::CreateMaterial(Shader* shader, int hideFlags) {
  Material* material = AllocateMaterial(hideFlags);
  material->SetHideFlags(hideFlags);
  if (shader) {
    material->SetName(shader->GetName());
    material->m_Shader = ShaderPPtr(shader->GetInstanceID());
  }
  Shader* used = material->GetShader();
  // GetShader falls back to the default shader when shader is null; AddDefaultsFrom only adds ids
  // missing from what Reset already saved.
  if (used->GetIntShader()) material->m_SavedProperties.AddDefaultsFrom(*used->GetIntShader()->properties);
  material->BuildProperties();
  return material;
}

Material* Material::CreateMaterialFromShaderText(const std::string& text, int hideFlags) {
  Shader* shader = static_cast<Shader*>(Object::CreateInstance(ClassID(Shader)));
  shader->Reset();
  shader->SetHideFlags(hideFlags);
  // SetScript must come before PostLoad, the call FindIntShader also makes to parse a pending
  // shader.
  shader->SetScript(text);
  shader->PostLoad(kPostLoadCreated);
  return CreateMaterial(shader, hideFlags);
}

Material* Material::GetDefault() {
  // Made lazily and kept until the destructor or ForgetDefault clears the pointer; ForgetDefault
  // deletes nothing.
  if (!g_DefaultMaterial) g_DefaultMaterial = AllocateMaterial(13);
  return g_DefaultMaterial;
}

void Material::ForgetDefault() { g_DefaultMaterial = nullptr; }

Material* Material::GetInstantiated(Material* material, Object* renderer, bool quiet) {
  if (!material) {
    Object* builtin = GetBuiltinMaterial("Default-Diffuse.mat");
    material = builtin && builtin->IsDerivedFrom(ClassID(Material)) ? static_cast<Material*>(builtin) : nullptr;
    if (!material) return nullptr;
  }
  const int owner = renderer ? renderer->GetInstanceID() : 0;
  // Owner 0 stands for no renderer, so an unowned material passed with a null renderer comes back
  // unchanged.
  if (material->m_Owner == owner) return material;
  if (!quiet && !IsWorldPlaying())
    ReportLogMessage(
        "Instantiating material due to calling renderer.material during edit mode. This will leak materials into "
        "the scene. You most likely want to use renderer.sharedMaterial instead.",
        0, KORVO_FILE, __LINE__, kError, owner);

  Material* instance = AllocateMaterial(0);
  instance->SetName((std::string(material->GetName()) + " (Instance)").c_str());
  instance->m_Shader = material->m_Shader;
  instance->m_Owner = owner;
  instance->m_Properties.reset();
  // The sheet is deep-copied when the source has one; otherwise the copy builds its own on first
  // use. The saved properties and the raw render queue, freeze bit included, are copied as well.
  if (material->m_Properties) {
    instance->m_Properties.reset(new Pixwright::PropertySheet());
    instance->m_Properties->CopyFrom(*material->m_Properties);
  }
  instance->m_RenderQueue = material->m_RenderQueue;
  instance->m_SavedProperties = material->m_SavedProperties;
  // Moves the node onto the copied shader's user list, and only when that shader resolves.
  instance->m_ShaderUserNode.RemoveFromList();
  Object* own = instance->m_Shader.Deref();
  if (own && own->IsDerivedFrom(ClassID(Shader))) static_cast<Shader*>(own)->AddMaterialUser(instance->m_ShaderUserNode);
  return instance;
}
