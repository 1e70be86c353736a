// The transfer entry points of the object classes that live in the core
// library: their bodies are instantiated here, beside the backends.
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Serialize/ObjectSerialize.h"

IMPLEMENT_OBJECT_SERIALIZE(NamedObject)
