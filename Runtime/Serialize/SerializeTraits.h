#pragma once
// Every field type the backends know: basic values and standard containers,
// the math value types and object references.
#include "Runtime/Serialize/SerializeTraitsBase.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"
