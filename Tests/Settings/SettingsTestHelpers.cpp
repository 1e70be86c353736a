/*
 * Supports the settings tests with three tools: byte round trips of an object through the transfer
 * utility, a one-object serialized file read back by its own persistent manager, and type trees
 * rendered as indented text. StoredObjectFile writes its file in the constructor. Loading and
 * destruction then both find the object again by the file path and path id 1.
 */
#include "Tests/Settings/SettingsTestHelpers.h"

#include <atomic>

#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace {

void AppendLines(const TypeTree& node, int depth, std::vector<std::string>& lines) {
  for (const TypeTree& child : node.m_Children) {
    lines.push_back(std::string(2 * depth, ' ') + child.m_Name + " " + child.m_Type);
    if (child.m_Type != "string") AppendLines(child, depth + 1, lines);
  }
}

}  // namespace

std::vector<uint8_t> WriteToBytes(Object& object) {
  std::vector<uint8_t> bytes;
  WriteObjectToVector(object, &bytes, 0);
  return bytes;
}

bool ReadFromBytes(Object& object, const std::vector<uint8_t>& bytes) {
  return ReadObjectFromVector(&object, bytes, 0);
}

StoredObjectFile::StoredObjectFile(int classID, const std::vector<uint8_t>& bytes)
    : m_Manager((EnsureSettingsClassesRegistered(), new PathNamePersistentManager(2))) {
  // The shared counter gives each file its own name, such as stored1.assets and then
  // stored2.assets, so files written in one run do not overwrite each other.
  static std::atomic<int> counter(0);
  m_Path = TestTemporaryPath("stored" + std::to_string(++counter) + ".assets");
  SerializedFileWriter writer;
  // Path id 1 is the id that LoadObject and the destructor look up.
  writer.AddObject(1, static_cast<int16_t>(classID), classID, bytes);
  std::string error;
  // A failed write is only logged, and the object is still constructed.
  if (!writer.WriteToFile(m_Path, &error)) ErrorString("StoredObjectFile: " + error);
}

StoredObjectFile::~StoredObjectFile() {
  // The instance ID is resolved through the manager, so the object is destroyed before the manager
  // is reset.
  const int instanceID = m_Manager->GetInstanceIDFromPathAndPathID(m_Path, 1);
  if (Object* object = IDToPointer(instanceID)) DestroySingleObject(object);
  m_Manager.reset();
}

Object* StoredObjectFile::LoadObject() {
  return m_Manager->ReadObject(m_Manager->GetInstanceIDFromPathAndPathID(m_Path, 1));
}

bool StoredObjectFile::Reload(Object& object) { return m_Manager->ReloadFromDisk(&object); }

std::vector<std::string> TypeTreeLines(const TypeTree& root) {
  std::vector<std::string> lines;
  AppendLines(root, 0, lines);
  return lines;
}

// Only the node's own bits remain, without the two alignment bits.
uint32_t OwnMetaFlags(const TypeTree& node) { return node.m_MetaFlag & ~(kMetaAlignAfter | kMetaChildAligns); }

