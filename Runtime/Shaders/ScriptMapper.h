#pragma once
// ScriptMapper: the global manager (slot 4) that knows every shader of the
// player data by name. The shader-to-name map is stored; the name index is
// rebuilt from it after every read.
#include <map>
#include <string>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialize/ClassIDPPtr.h"
#include "Runtime/Serialize/SerializeTraitsBase.h"

class Shader;

typedef ClassIDPPtr<ClassID(Shader)> ShaderReference;

// Shaders by reference (at most one name each) and by name (several may
// share one).
class NameToObjectMap {
 public:
  DECLARE_SERIALIZE_RECORD(NameToObjectMap)

  typedef std::map<ShaderReference, std::string> ObjectToName;
  typedef std::multimap<std::string, ShaderReference> NameToObject;

  const ObjectToName& GetObjectToName() const { return m_ObjectToName; }
  const NameToObject& GetNameToObject() const { return m_NameToObject; }
  // What reading does per stored element: a shader already present keeps
  // its name. False when it was present.
  bool Add(const ShaderReference& shader, const std::string& name);
  // Removes every entry of the shader; false when it had none.
  bool Remove(int shaderInstanceID);

 private:
  // Equal names stay side by side in the map's order.
  void RebuildNameIndex();

  ObjectToName m_ObjectToName;
  NameToObject m_NameToObject;
};

template <class TransferFunction>
void NameToObjectMap::Transfer(TransferFunction& transfer) {
  transfer.Transfer(m_ObjectToName, "m_ObjectToName");
  if (transfer.IsReading()) RebuildNameIndex();
}

class ScriptMapper : public GlobalGameManager {
  REGISTER_DERIVED_CLASS(ScriptMapper, GlobalGameManager)
  DECLARE_OBJECT_SERIALIZE(ScriptMapper)

 public:
  ScriptMapper(BaseAllocator* allocator, ObjectCreationMode mode) : GlobalGameManager(allocator, mode) {}
  ~ScriptMapper() override = default;

  // Unloading unused assets marks the manager without following its shaders.
  bool SkipDependencyTracking() const override { return true; }

  const NameToObjectMap& GetShaders() const { return m_Shaders; }
  NameToObjectMap& GetShaders() { return m_Shaders; }

  // The shader of that name: among shaders of one name the last one wins,
  // and one hidden from the scene (hide flags 13) only while nothing else
  // was found; old names of built-in shaders are translated once. Null when
  // nothing matches.
  Shader* FindShader(const std::string& name);
  // Forgets every entry of the shader; false when it was not registered.
  bool RemoveShader(Shader* shader);

 private:
  NameToObjectMap m_Shaders;
};

// The manager of slot 4; null before the global managers are loaded.
ScriptMapper* GetScriptMapper();

namespace Pixwright {
class IntShader;
}
// The runtime shader of the named shader, parsed now when its parse is
// still pending; null when no shader has the name or while the shader is
// being parsed itself (a UsePass or fallback cycle). instanceID receives the
// shader's instance id, 0 when none was found. The name of the shader being
// parsed is kept across the nested parse.
Pixwright::IntShader* FindIntShader(const std::string& name, int* instanceID);
// Lets the shader builder find shaders through the script mapper.
void InstallShaderLookup();

template <class TransferFunction>
void ScriptMapper::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  transfer.Transfer(m_Shaders, "m_Shaders");
}
