/*
 * Finds shaders by name for the shader parser. NameToObjectMap keeps a reference-to-name map and a
 * name-to-reference multimap in step: Add and Remove edit both, and RebuildNameIndex regenerates
 * the multimap from the first. FindShader tries the exact name, then a fixed table of old built-in
 * names. FindIntShader is reached through the lookup host that InstallShaderLookup registers, and
 * it parses a pending shader on demand while limiting nesting depth.
 */
#include "Runtime/Shaders/ScriptMapper.h"

#include "External/pixwright/Library/RunParser.h"
#include "External/pixwright/Library/ShaderLookupHost.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/ObjectSerialize.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_CLASS(ScriptMapper)
IMPLEMENT_OBJECT_SERIALIZE(ScriptMapper)

namespace {

// Old names of built-in shaders and their current names, compared exactly.
const char* const kOldShaderNames[][2] = {
    {" VertexLit", "VertexLit"},
    {" Diffuse", "Diffuse"},
    {" Glossy", "Specular"},
    {" Bumped", "Bumped Diffuse"},
    {" BumpedSpecular", "Bumped Specular"},
    {"ParallaxBump/Diffuse", "Parallax Diffuse"},
    {"ParallaxBump/Specular", "Parallax Specular"},
    {"Alpha/VertexLit", "Transparent/VertexLit"},
    {"Alpha/Diffuse", "Transparent/Diffuse"},
    {"Alpha/Glossy", "Transparent/Specular"},
    {"Alpha/Bumped", "Transparent/Bumped Diffuse"},
    {"Alpha/BumpedSpecular", "Transparent/Bumped Specular"},
    {"ParallaxBump/AlphaDiffuse", "Transparent/Parallax Diffuse"},
    {"ParallaxBump/AlphaSpecular", "Transparent/Parallax Specular"},
    {"Reflective/Glossy", "Reflective/Specular"},
    {"Reflective/Bumped", "Reflective/Bumped Diffuse"},
    {"Reflective/BumpedSpecular", "Reflective/Bumped Specular"},
    {"ParallaxBump/ReflectDiffuse", "Reflective/Parallax Diffuse"},
    {"ParallaxBump/ReflectSpecular", "Reflective/Parallax Specular"},
    {"Lightmapped/Glossy", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/BumpedSpecular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Lightmapped/VertexLit", "Legacy Shaders/Lightmapped/VertexLit"},
    {"Lightmapped/Diffuse", "Legacy Shaders/Lightmapped/Diffuse"},
    {"Lightmapped/Specular", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped Diffuse", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/Bumped Specular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Diffuse Fast", "Legacy Shaders/Diffuse Fast"},
    {"Self-Illumin/Glossy", "Self-Illumin/Specular"},
    {"Self-Illumin/Bumped", "Self-Illumin/Bumped Diffuse"},
    {"Self-Illumin/BumpedSpecular", "Self-Illumin/Bumped Specular"},
    {"ParallaxBump/IlluminDiffuse", "Self-Illumin/Parallax Diffuse"},
    {"ParallaxBump/IlluminSpecular", "Self-Illumin/Parallax Specular"},
    {" DiffuseDetail", "Diffuse Detail"},
    {" Diffuse (fast)", "Legacy Shaders/Diffuse Fast"},
    {" Decal", "Decal"},
};

const int kHiddenFlags = 13;

// Prefers shaders without every kHiddenFlags bit set: the last such match wins, and only when
// there is none does the first hidden match win. Example: hidden A, visible B, visible C gives C;
// hidden A alone gives A.
Shader* FindByName(const NameToObjectMap::NameToObject& index, const std::string& name) {
  Shader* result = nullptr;
  const auto range = index.equal_range(name);
  for (auto it = range.first; it != range.second; ++it) {
    Object* object = it->second.Deref();
    if (!object || !object->IsDerivedFrom(ClassID(Shader))) continue;
    const bool hidden = (object->GetHideFlags() & kHiddenFlags) == kHiddenFlags;
    if (!hidden || !result) result = static_cast<Shader*>(object);
  }
  return result;
}

class ScriptMapperShaderLookup : public Pixwright::ShaderLookupHost {
 public:
  Pixwright::IntShader* FindIntShader(const std::string& name, int* instanceID) override {
    // The :: reaches the global FindIntShader; unqualified, the name would mean this member and
    // call itself.
    return ::FindIntShader(name, instanceID);
  }
};

}  // namespace

void NameToObjectMap::RebuildNameIndex() {
  m_NameToObject.clear();
  // Iterating the reference map gives each name's references to the multimap in ascending order.
  for (const auto& entry : m_ObjectToName) m_NameToObject.insert(std::make_pair(entry.second, entry.first));
}

bool NameToObjectMap::Add(const ShaderReference& shader, const std::string& name) {
  // A reference that is already mapped leaves both maps untouched and returns false.
  if (!m_ObjectToName.insert(std::make_pair(shader, name)).second) return false;
  // Among equal names the index keeps the references' order, as a rebuild
  // would: the new entry goes before the first larger reference.
  auto [at, end] = m_NameToObject.equal_range(name);
  while (at != end && !(shader < at->second)) ++at;
  // The hint places the entry just before the first larger reference, keeping the order that
  // FindByName's last-visible rule depends on.
  m_NameToObject.insert(at, std::make_pair(name, shader));
  return true;
}

bool NameToObjectMap::Remove(int shaderInstanceID) {
  const ShaderReference shader(shaderInstanceID);
  const auto found = m_ObjectToName.find(shader);
  if (found == m_ObjectToName.end()) return false;
  auto [at, end] = m_NameToObject.equal_range(found->second);
  while (at != end) at = (!(at->second < shader) && !(shader < at->second)) ? m_NameToObject.erase(at) : std::next(at);
  m_ObjectToName.erase(found);
  return true;
}

Shader* ScriptMapper::FindShader(const std::string& name) {
  Shader* shader = FindByName(m_Shaders.GetNameToObject(), name);
  if (shader) return shader;
  // The old-name table is consulted only after an exact miss; a matched old name returns the
  // lookup of the current name, which may be null.
  for (const auto& row : kOldShaderNames)
    if (name == row[0]) return FindByName(m_Shaders.GetNameToObject(), row[1]);
  return nullptr;
}

// A null shader returns false without touching the maps.
bool ScriptMapper::RemoveShader(Shader* shader) { return shader && m_Shaders.Remove(shader->GetInstanceID()); }

ScriptMapper* GetScriptMapper() {
  return static_cast<ScriptMapper*>(GetManagerFromContext(ManagerContext::kScriptMapper));
}

namespace {
// Parses started by lookups and still running (main thread only, as
// parsing is). A UsePass or fallback chain parses one shader per link.
int g_NestedLookupParses = 0;
const int kMaxNestedLookupParses = 64;
}  // namespace

Pixwright::IntShader* FindIntShader(const std::string& name, int* instanceID) {
  *instanceID = 0;
  ScriptMapper* mapper = GetScriptMapper();
  if (!mapper) return nullptr;
  // The name of the parse in progress is saved and restored after FindShader and after a nested
  // parse, so the outer parse sees its own name again.
  const std::string parsing = Pixwright::GetParsingShaderName();
  Shader* shader = mapper->FindShader(name);
  Pixwright::SetParsingShaderName(parsing);
  if (!shader) return nullptr;
  // The pending flag, not a missing runtime shader, says whether to parse: a
  // shader whose parse is running has none either, and parsing it again
  // would never end.
  if (shader->IsParsePending()) {
    // A chain longer than the stack holds is answered as a cycle is.
    if (g_NestedLookupParses >= kMaxNestedLookupParses) {
      // Refusing here returns null, the same answer a cycle gets, instead of deepening the stack.
      ConsolePrintf("Shader '%s': shader '%s' not parsed, lookups nest deeper than %d\n", parsing.c_str(), name.c_str(),
                    kMaxNestedLookupParses);
      return nullptr;
    }
    // The counter brackets the nested PostLoad, which may itself look up further shaders.
    ++g_NestedLookupParses;
    shader->PostLoad(kPostLoadDefault);
    --g_NestedLookupParses;
    Pixwright::SetParsingShaderName(parsing);
  }
  *instanceID = shader->GetInstanceID();
  // This may still be null when the parse produced no runtime shader; instanceID is set even then.
  return shader->GetIntShader();
}

void InstallShaderLookup() {
  // A function-local static, so the registered host pointer stays valid for the rest of the
  // program.
  static ScriptMapperShaderLookup lookup;
  Pixwright::SetShaderLookupHost(&lookup);
}
