#pragma once
// The description of a serialized class: a tree of named, typed fields with
// their byte sizes, meta flags and (for a tree generated from a live object)
// their offsets inside the object. Built by TypeTreeTransfer.
#include <cstdint>
#include <list>
#include <string>

#include "Runtime/Serialize/TransferMetaFlags.h"

class TypeTree {
 public:
  typedef std::list<TypeTree> TypeTreeList;

  TypeTree() = default;
  // Copies carry no father (the copy is a root); their children point at the
  // copied parents.
  TypeTree(const TypeTree& other);
  TypeTree& operator=(const TypeTree& other);

  // Back to a fresh node: empty names, byte size -1, no children.
  void Reset();
  // Appends a fresh child whose father is this node; the address stays valid
  // while the tree grows.
  TypeTree& AddChild();

  // A node stores its children by value (a list keeps their addresses).
  TypeTreeList m_Children;
  TypeTree* m_Father = nullptr;
  std::string m_Type;
  std::string m_Name;
  int32_t m_ByteSize = -1;  // -1 when the size varies
  int32_t m_Index = -1;
  int32_t m_IsArray = 0;
  int32_t m_Version = 1;
  TransferMetaFlags m_MetaFlag = 0;
  int32_t m_ByteOffset = -1;      // inside the described object, -1 when unknown or outside
  void* m_DirectPtr = nullptr;    // the field's storage during the transfer

 private:
  void CopyFrom(const TypeTree& other);
};

// The node reached from node's children by field names separated by "."
// ("m_LocalPosition.x"); null when a component names no child.
const TypeTree* FindTypeTreeNodeByPath(const TypeTree& node, const std::string& path);
TypeTree* FindTypeTreeNodeByPath(TypeTree& node, const std::string& path);
