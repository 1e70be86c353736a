/*
 * Copying, resetting, child creation and dotted-path lookup for TypeTree nodes. Children live by
 * value in a list, so a copy has to relink every father pointer to its own nodes.
 */
#include "Runtime/Serialize/TypeTree.h"

#include <cstring>

TypeTree::TypeTree(const TypeTree& other) { CopyFrom(other); }

TypeTree& TypeTree::operator=(const TypeTree& other) {
  if (this != &other) CopyFrom(other);
  return *this;
}

void TypeTree::CopyFrom(const TypeTree& other) {
  m_Children = other.m_Children;
  // The copied children still point at other; repointing them makes the copy self-contained.
  // Grandchildren were already relinked by the children's own CopyFrom.
  for (TypeTree& child : m_Children) child.m_Father = this;
  m_Father = nullptr;
  m_Type = other.m_Type;
  m_Name = other.m_Name;
  m_ByteSize = other.m_ByteSize;
  m_Index = other.m_Index;
  m_IsArray = other.m_IsArray;
  m_Version = other.m_Version;
  m_MetaFlag = other.m_MetaFlag;
  m_ByteOffset = other.m_ByteOffset;
  m_DirectPtr = other.m_DirectPtr;
}

// Assigning a fresh node also clears m_Father, so resetting a child detaches it from its father.
void TypeTree::Reset() { *this = TypeTree(); }

TypeTree& TypeTree::AddChild() {
  m_Children.emplace_back();
  TypeTree& child = m_Children.back();
  child.m_Father = this;
  return child;
}

namespace {

template <class Node>
Node* FindByPath(Node& node, const std::string& path) {
  Node* current = &node;
  size_t start = 0;
  while (true) {
    const size_t dot = path.find('.', start);
    // For "m_LocalPosition.x", the first pass matches 15 characters, start moves to 16, and the
    // second pass matches "x" with no dot left.
    const size_t length = (dot == std::string::npos ? path.size() : dot) - start;
    Node* found = nullptr;
    for (auto& child : current->m_Children) {
      // The first child with the name wins when names repeat.
      if (child.m_Name.size() == length && std::memcmp(child.m_Name.data(), path.data() + start, length) == 0) {
        found = &child;
        break;
      }
    }
    if (found == nullptr) return nullptr;
    current = found;
    if (dot == std::string::npos) return current;
    start = dot + 1;
  }
}

}  // namespace

const TypeTree* FindTypeTreeNodeByPath(const TypeTree& node, const std::string& path) { return FindByPath(node, path); }

TypeTree* FindTypeTreeNodeByPath(TypeTree& node, const std::string& path) { return FindByPath(node, path); }
