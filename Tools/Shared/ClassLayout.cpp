#include "Tools/Shared/ClassLayout.h"

#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Serialize/TransferMetaFlags.h"
#include "Runtime/Serialize/TransferUtility.h"

namespace {

// A new object as authoring creates it (constructed, then reset to its
// defaults: a transform's unit scale, a manager's default settings).
// Destroys it on every path out.
struct DefaultObject {
  Object* object;
  explicit DefaultObject(int classID) : object(Object::CreateInstance(classID)) {
    if (object) object->Reset();
  }
  ~DefaultObject() { DestroySingleObject(object); }
  DefaultObject(const DefaultObject&) = delete;
  DefaultObject& operator=(const DefaultObject&) = delete;
};

}  // namespace

const ClassLayout* ClassLayoutCache::Get(int classID, std::string& error) {
  auto found = m_Layouts.find(classID);
  if (found != m_Layouts.end()) return found->second.get();

  const RTTI* rtti = Object::GetRTTI(classID);
  if (!rtti) {
    error = "class id " + std::to_string(classID) + " is not registered";
    return nullptr;
  }
  if (rtti->isAbstract || !rtti->factory) {
    error = "class " + rtti->className + " is abstract";
    return nullptr;
  }
  DefaultObject defaults(classID);
  if (!defaults.object) {
    error = "class " + rtti->className + " could not be produced";
    return nullptr;
  }

  std::unique_ptr<ClassLayout> layout(new ClassLayout);
  layout->classID = classID;
  GenerateTypeTree(*defaults.object, &layout->tree);
  // File-local references: a default object refers to nothing, and without
  // a file being written every reference is (0, 0).
  std::vector<uint8_t> bytes;
  WriteObjectToVector(*defaults.object, &bytes, kReadWriteFromSerializedFile);
  std::string reason;
  if (!DecodeObjectBytes(layout->tree, bytes.data(), bytes.size(), layout->defaults, reason)) {
    error = "the default " + rtti->className + " does not match its own type tree: " + reason;
    return nullptr;
  }
  return m_Layouts.emplace(classID, std::move(layout)).first->second.get();
}
