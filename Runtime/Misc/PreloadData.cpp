/*
 * Registers PreloadData and instantiates its object serialization of the m_Assets list.
 */
#include "Runtime/Misc/PreloadData.h"

#include "Runtime/Serialize/ObjectSerialize.h"

IMPLEMENT_CLASS(PreloadData)
IMPLEMENT_OBJECT_SERIALIZE(PreloadData)
