#pragma once
// Helpers of the settings tests: managers owned by the test, stored bytes
// built field by field in the engine's binary layout, and type trees as
// lines of text.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Settings/SettingsTestEnvironment.h"
#include "Tests/Support/ConsoleCapture.h"

struct ObjectDestroyer {
  void operator()(Object* object) const { DestroySingleObject(object); }
};
template <class T>
using ManagerPtr = std::unique_ptr<T, ObjectDestroyer>;

// A manager made as the global manager loading makes a missing one.
template <class T>
ManagerPtr<T> MakeManager() {
  return ManagerPtr<T>(static_cast<T*>(CreateManagerForTest(T::GetClassIDStatic())));
}

// Little-endian bytes in the stored layout: strings are a length, the
// characters and padding to 4; Align pads to 4 from the start.
class StoredBytes {
 public:
  StoredBytes& Int32(int32_t value) { return Raw(&value, 4); }
  StoredBytes& UInt32(uint32_t value) { return Raw(&value, 4); }
  StoredBytes& Float(float value) { return Raw(&value, 4); }
  StoredBytes& Bool(bool value) {
    m_Bytes.push_back(value ? 1 : 0);
    return *this;
  }
  StoredBytes& String(const std::string& text) {
    Int32(static_cast<int32_t>(text.size()));
    Raw(text.data(), text.size());
    return Align();
  }
  StoredBytes& Align() {
    while (m_Bytes.size() % 4 != 0) m_Bytes.push_back(0);
    return *this;
  }
  const std::vector<uint8_t>& Bytes() const { return m_Bytes; }

 private:
  StoredBytes& Raw(const void* data, size_t size) {
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    m_Bytes.insert(m_Bytes.end(), bytes, bytes + size);
    return *this;
  }
  std::vector<uint8_t> m_Bytes;
};

// The object's stored bytes (WriteObjectToVector, options 0).
std::vector<uint8_t> WriteToBytes(Object& object);
// Reads the object from the bytes (options 0); false when more was read than given.
bool ReadFromBytes(Object& object, const std::vector<uint8_t>& bytes);

class PathNamePersistentManager;

// One object's bytes stored at path id 1 of a serialized file of their own,
// read through a persistent manager of its own the way every stored object is
// read (read, CheckConsistency, PostLoad). The manager, and the objects it
// read, live as long as this.
class StoredObjectFile {
 public:
  StoredObjectFile(int classID, const std::vector<uint8_t>& bytes);
  ~StoredObjectFile();
  StoredObjectFile(const StoredObjectFile&) = delete;
  StoredObjectFile& operator=(const StoredObjectFile&) = delete;

  // The object read from the file; null when it cannot be read.
  template <class T>
  T* Load() {
    return static_cast<T*>(LoadObject());
  }
  // Reads the file's bytes again into the loaded object.
  bool Reload(Object& object);

 private:
  Object* LoadObject();
  std::unique_ptr<PathNamePersistentManager> m_Manager;
  std::string m_Path;
};

// One line per node below the root in depth-first order: two blanks per
// depth, then "name type". The insides of strings (always "Array" with
// "size" and "data") are left out.
std::vector<std::string> TypeTreeLines(const TypeTree& root);
// The node's own meta flags without the two alignment bits.
uint32_t OwnMetaFlags(const TypeTree& node);

