#include "Tests/Settings/SettingsTestHelpers.h"

#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/LogAssert.h"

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

std::vector<std::string> TypeTreeLines(const TypeTree& root) {
  std::vector<std::string> lines;
  AppendLines(root, 0, lines);
  return lines;
}

uint32_t OwnMetaFlags(const TypeTree& node) { return node.m_MetaFlag & ~(kMetaAlignAfter | kMetaChildAligns); }

