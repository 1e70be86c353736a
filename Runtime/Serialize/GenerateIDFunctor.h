#pragma once
// What the remap backend hands every object reference to.
#include "Runtime/Serialize/TransferMetaFlags.h"

class GenerateIDFunctor {
 public:
  virtual ~GenerateIDFunctor() = default;
  // The instance id to store for a reference holding instanceID, visited
  // with the given (accumulated) meta flags.
  virtual int GenerateInstanceID(int instanceID, TransferMetaFlags metaFlags) = 0;
};
