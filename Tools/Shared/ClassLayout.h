#pragma once
// The serialized layout of a registered class, taken from a default object
// of the class: its type tree (GenerateTypeTree) and the values its default
// object writes (WriteObjectToVector, decoded with that tree). The class's
// transfer function is thereby the only source of both.
#include <map>
#include <memory>
#include <string>

#include "Runtime/Serialize/TypeTree.h"
#include "Tools/Shared/TypeTreeValueCodec.h"

struct ClassLayout {
  int classID = 0;
  TypeTree tree;
  OrderedJson defaults;  // JSON object of the default object's fields
};

// Layouts by class id, built on first use (main thread; the class registry
// must be complete).
class ClassLayoutCache {
 public:
  // The layout of classID; null with a reason when the class is not
  // registered, cannot be produced, or its default object's bytes do not
  // decode with its own tree.
  const ClassLayout* Get(int classID, std::string& error);

 private:
  std::map<int, std::unique_ptr<ClassLayout>> m_Layouts;
};
