/*
 * Registers HaloLayer with the class system and the object serializer.
 */
#include "Runtime/Camera/HaloLayer.h"

#include "Runtime/Serialize/ObjectSerialize.h"

IMPLEMENT_CLASS(HaloLayer)
IMPLEMENT_OBJECT_SERIALIZE(HaloLayer)
