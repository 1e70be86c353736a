#pragma once
// A reference to an object of an engine class that this program does not
// declare (yet): shaders, materials, textures, scripts, renderers. In memory
// it is one instance id like PPtr<Object>; it is serialized exactly like
// PPtr of that class, under "PPtr<" + the class table's name + ">". Once the
// class exists, PPtr<Class> takes its place with the same stored form.
#include <cstddef>
#include <string>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/SerializeTraitsBase.h"

// The class table's name of an engine class id; null for other ids.
constexpr const char* EngineClassName(int classID) {
  for (const EngineClassInfo& row : kEngineClassTable)
    if (row.classID == classID) return row.name;
  return nullptr;
}

template <int kClassID>
class ClassIDPPtr : public PPtr<Object> {
  static_assert(EngineClassName(kClassID) != nullptr, "not an engine class id");

 public:
  using PPtr<Object>::PPtr;

  static const char* GetTypeString() {
    static const std::string name = std::string("PPtr<") + EngineClassName(kClassID) + ">";
    return name.c_str();
  }
};

template <int kClassID>
struct SerializeTraits<ClassIDPPtr<kClassID>> {
  static const char* GetTypeString() { return ClassIDPPtr<kClassID>::GetTypeString(); }
  template <class TransferFunction>
  static void Transfer(ClassIDPPtr<kClassID>& data, TransferFunction& transfer) {
    transfer.TransferPPtr(data);
  }
  static constexpr bool kMightContainPPtr = true;
  static constexpr bool kIsBasicType = false;
  static constexpr size_t kMinimumByteSize = 8;
};
