#pragma once
// ScriptMapper: the global manager (slot 4) that knows every shader of the
// player data by name. The shader-to-name map is stored; the name index is
// rebuilt from it after every read.
#include <map>
#include <string>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialize/ClassIDPPtr.h"
#include "Runtime/Serialize/SerializeTraitsBase.h"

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

 private:
  NameToObjectMap m_Shaders;
};

// The manager of slot 4; null before the global managers are loaded.
ScriptMapper* GetScriptMapper();

template <class TransferFunction>
void ScriptMapper::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  transfer.Transfer(m_Shaders, "m_Shaders");
}
