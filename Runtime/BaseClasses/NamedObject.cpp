/*
 * Registers the named-asset base class and implements its setter, which treats null as empty.
 */
#include "Runtime/BaseClasses/NamedObject.h"

#include <cstring>

#include "Runtime/Serialize/ObjectSerialize.h"

IMPLEMENT_CLASS(NamedObject)

void NamedObject::SetName(const char* name) {
  if (name == nullptr) name = "";
  if (std::strcmp(m_Name.c_str(), name) == 0) return;
  m_Name.assign(name, std::strlen(name));
}

IMPLEMENT_OBJECT_SERIALIZE(NamedObject)
