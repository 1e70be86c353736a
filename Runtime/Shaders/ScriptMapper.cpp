#include "Runtime/Shaders/ScriptMapper.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/ObjectSerialize.h"

IMPLEMENT_CLASS(ScriptMapper)
IMPLEMENT_OBJECT_SERIALIZE(ScriptMapper)

void NameToObjectMap::RebuildNameIndex() {
  m_NameToObject.clear();
  for (const auto& entry : m_ObjectToName) m_NameToObject.insert(std::make_pair(entry.second, entry.first));
}

ScriptMapper* GetScriptMapper() {
  return static_cast<ScriptMapper*>(GetManagerFromContext(ManagerContext::kScriptMapper));
}
