/*
 * Tests the TypeTree that GenerateTypeTree and TypeTreeTransfer build for an object: field types,
 * names, byte sizes, meta flags, versions, node indices, byte offsets and direct pointers.
 * Describe renders a subtree as indented text, so a whole shape can be checked with one string
 * comparison. FindTypeTreeNodeByPath finds a node by dot-separated field names below the root.
 * Test objects come from the fixture's Make.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/TextAsset.h"
#include "Runtime/Serialize/ObjectSerialize.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Serialize/SerializeTestClasses.h"
#include "Tests/Serialize/SerializeTestEnvironment.h"

namespace {

// One line per node: type, name, byte size, meta flags, "[]" for arrays.
void Describe(const TypeTree& node, int depth, std::string& out) {
  // 16 chars hold "0x", up to eight hex digits of a 32-bit flag and the terminator.
  char flags[16];
  std::snprintf(flags, sizeof(flags), "0x%x", node.m_MetaFlag);
  // Indents two spaces per depth level, so a grandchild line starts with four spaces, matching the
  // expected strings.
  out += std::string(depth * 2, ' ') + node.m_Type + " " + node.m_Name + " " + std::to_string(node.m_ByteSize) + " " +
         flags + (node.m_IsArray ? " []" : "") + "\n";
  for (const TypeTree& child : node.m_Children) Describe(child, depth + 1, out);
}

std::string Describe(const TypeTree* node) {
  std::string out;
  // A null node gives an empty string, so a failed path lookup fails the string comparison instead
  // of dereferencing null.
  if (node) Describe(*node, 0, out);
  return out;
}

// The byte distance from the object start to a member, compared against m_ByteOffset.
ptrdiff_t OffsetOf(const void* object, const void* field) {
  return static_cast<const char*>(field) - static_cast<const char*>(object);
}

// Adds nothing to SerializeObjectTest; it only gives these tests their own name.
class TypeTreeTest : public SerializeObjectTest {
 protected:

};

TEST_F(TypeTreeTest, StandardShapesOfFieldTypes) {
  ShapeTestObject* object = Make<ShapeTestObject>();
  TypeTree tree;
  GenerateTypeTree(*object, &tree);
  struct Case {
    const char* path;
    const char* shape;
  };
  // Both m_Color and m_Tint are typed ColorRGBA; they differ only in size and children (one UInt32
  // against four floats). 0x2000 marks every node of the vector, quaternion, 32-bit color and
  // plane types.
  const Case cases[] = {
      {"m_Int", "SInt32 m_Int 4 0x0\n"},
      {"m_Position", "Vector3f m_Position 12 0x2000\n  float x 4 0x2000\n  float y 4 0x2000\n  float z 4 0x2000\n"},
      {"m_Rotation",
       "Quaternionf m_Rotation 16 0x2000\n  float x 4 0x2000\n  float y 4 0x2000\n  float z 4 0x2000\n"
       "  float w 4 0x2000\n"},
      {"m_Color", "ColorRGBA m_Color 4 0x2000\n  UInt32 rgba 4 0x2000\n"},
      {"m_Bounds",
       "AABB m_Bounds 24 0x0\n  Vector3f m_Center 12 0x2000\n    float x 4 0x2000\n    float y 4 0x2000\n"
       "    float z 4 0x2000\n  Vector3f m_Extent 12 0x2000\n    float x 4 0x2000\n    float y 4 0x2000\n"
       "    float z 4 0x2000\n"},
      {"m_Ints", "vector m_Ints -1 0x0\n  Array Array -1 0x0 []\n    SInt32 size 4 0x0\n    SInt32 data 4 0x0\n"},
      {"m_Label",
       "string m_Label -1 0x8000\n  Array Array -1 0x4000 []\n    SInt32 size 4 0x0\n    char data 1 0x0\n"},
      // The pair opened before its string aligned, and "second" is opened below
      // a node carrying 0x8000 without inheriting it.
      {"m_Lookup",
       "map m_Lookup -1 0x8000\n  Array Array -1 0x8000 []\n    SInt32 size 4 0x0\n    pair data -1 0x8000\n"
       "      string first -1 0x8000\n        Array Array -1 0x4000 []\n          SInt32 size 4 0x0\n"
       "          char data 1 0x0\n      SInt32 second 4 0x0\n"},
      {"m_Pair", "pair m_Pair 8 0x0\n  SInt32 first 4 0x0\n  float second 4 0x0\n"},
      {"m_Text", "PPtr<TextAsset> m_Text 8 0x0\n  SInt32 m_FileID 4 0x1\n  SInt32 m_PathID 4 0x1\n"},
      {"m_Rect", "Rectf m_Rect 16 0x0\n  float x 4 0x0\n  float y 4 0x0\n  float width 4 0x0\n  float height 4 0x0\n"},
      {"m_Tint", "ColorRGBA m_Tint 16 0x0\n  float r 4 0x0\n  float g 4 0x0\n  float b 4 0x0\n  float a 4 0x0\n"},
      {"m_Uv", "Vector2f m_Uv 8 0x0\n  float x 4 0x0\n  float y 4 0x0\n"},
      {"m_Plane.w", "float w 4 0x2000\n"},
      {"m_Double", "double m_Double 8 0x0\n"},
      {"m_Short", "SInt16 m_Short 2 0x0\n"},
      {"m_UShort", "UInt16 m_UShort 2 0x0\n"},
      {"m_Char", "char m_Char 1 0x0\n"},
      {"m_SignedEnum", "int m_SignedEnum 4 0x0\n"},
      {"m_UnsignedEnum", "unsigned int m_UnsignedEnum 4 0x0\n"},
      {"m_Unnumbered", "UInt32 m_Unnumbered 4 0x1000\n"},
  };
  // Each failure is labelled with its path.
  for (const Case& c : cases) EXPECT_EQ(Describe(FindTypeTreeNodeByPath(tree, c.path)), c.shape) << c.path;

  // The matrix is checked by its ends rather than by Describe. Its 16 children are named by row
  // and column, so e01, the second child, is Get(0, 1).
  const TypeTree* matrix = FindTypeTreeNodeByPath(tree, "m_Matrix");
  ASSERT_NE(matrix, nullptr);
  EXPECT_EQ(matrix->m_Type, "Matrix4x4f");
  EXPECT_EQ(matrix->m_ByteSize, 64);
  ASSERT_EQ(matrix->m_Children.size(), 16u);
  EXPECT_EQ(matrix->m_Children.front().m_Name, "e00");
  EXPECT_EQ(std::next(matrix->m_Children.begin())->m_Name, "e01");
  EXPECT_EQ(matrix->m_Children.back().m_Name, "e33");

  EXPECT_EQ(tree.m_Type, "ShapeTestObject");
  EXPECT_EQ(tree.m_Name, "Base");
  EXPECT_EQ(tree.m_ByteSize, -1);  // strings and containers vary
  // The root's flag is exactly kMetaChildAligns, with no other bit, because some field below it
  // aligns.
  EXPECT_EQ(tree.m_MetaFlag, kMetaChildAligns);
  EXPECT_EQ(tree.m_Father, nullptr);
}

TEST_F(TypeTreeTest, FixedSizeClassSumsItsLeavesAndRecordsVersionAndAlignment) {
  FixedTestObject* object = Make<FixedTestObject>();
  TypeTree tree;
  GenerateTypeTree(*object, &tree);
  // The size 21 is 4 + 4 + 12 + 1; the alignment after the bool (0x4000 on it, 0x8000 on the root)
  // adds no padding to the size.
  EXPECT_EQ(Describe(&tree),
            "FixedTestObject Base 21 0x8000\n  SInt32 m_A 4 0x0\n  float m_B 4 0x0\n"
            "  Vector3f m_Position 12 0x2000\n    float x 4 0x2000\n    float y 4 0x2000\n    float z 4 0x2000\n"
            "  bool m_Flag 1 0x4000\n");
  EXPECT_EQ(tree.m_Version, 5);
  // The root is numbered 0 and its first child 1; a child without its own version keeps 1.
  EXPECT_EQ(tree.m_Index, 0);
  EXPECT_EQ(tree.m_Children.front().m_Index, 1);
  EXPECT_EQ(tree.m_Children.front().m_Version, 1);
}

// Offsets are relative to the object; they serve every object of the class.
// A field stored outside the object has offset -1 and only a direct pointer.
TEST_F(TypeTreeTest, FieldOffsetsAndDirectPointers) {
  ShapeTestObject* object = Make<ShapeTestObject>();
  TypeTree tree;
  GenerateTypeTree(*object, &tree);
  EXPECT_EQ(tree.m_ByteOffset, 0);

  const TypeTree* y = FindTypeTreeNodeByPath(tree, "m_Position.y");
  ASSERT_NE(y, nullptr);
  EXPECT_EQ(y->m_ByteOffset, OffsetOf(object, &object->m_Position.y));
  // The direct pointer is an address in this instance only, whereas the offset applies to any
  // instance.
  EXPECT_EQ(y->m_DirectPtr, &object->m_Position.y);
  const TypeTree* e01 = FindTypeTreeNodeByPath(tree, "m_Matrix.e01");
  ASSERT_NE(e01, nullptr);
  EXPECT_EQ(e01->m_ByteOffset, OffsetOf(object, &object->m_Matrix.Get(0, 1)));

  ShapeTestObject* other = Make<ShapeTestObject>();
  float* animated = reinterpret_cast<float*>(reinterpret_cast<char*>(other) + y->m_ByteOffset);
  EXPECT_EQ(animated, &other->m_Position.y);

  const TypeTree* heap = FindTypeTreeNodeByPath(tree, "m_Heap.x");
  ASSERT_NE(heap, nullptr);
  // m_Heap points to storage outside the object, so its fields can only be reached through this
  // instance's direct pointer.
  EXPECT_EQ(heap->m_ByteOffset, -1);
  EXPECT_EQ(heap->m_DirectPtr, &object->m_Heap->x);

  const TypeTree* array = FindTypeTreeNodeByPath(tree, "m_Ints.Array");
  ASSERT_NE(array, nullptr);
  // The vector's Array node and its element node get neither an offset nor a pointer.
  EXPECT_EQ(array->m_ByteOffset, -1);
  EXPECT_EQ(array->m_DirectPtr, nullptr);
  EXPECT_EQ(FindTypeTreeNodeByPath(tree, "m_Ints.Array.data")->m_ByteOffset, -1);  // a stand-in element
}

// Values a transfer body makes up for the stored form live in frames that
// end with the transfer: their nodes (and everything inside them) carry no
// offset and no direct pointer, so nothing can write through them later.
// Every other direct pointer points into the described fields.
TEST_F(TypeTreeTest, StandInValuesGetNoOffsetAndNoDirectPointer) {
  struct Fields {
    ColorRGBA32 color;
    PPtr<Object> reference;
    std::vector<Vector3f> points;
    std::vector<uint8_t> blob;
  } fields;
  TypeTree tree;
  // The object address and size given here are what offsets are measured against; fields outside
  // this range get -1.
  TypeTreeTransfer transfer(tree, 0, &fields, sizeof(fields));
  transfer.BeginTransfer("Base", "Fields", &fields, 0);
  transfer.Transfer(fields.color, "m_Color");
  transfer.Transfer(fields.reference, "m_Reference");
  transfer.Transfer(fields.points, "m_Points");
  int32_t blobSize = 0;
  // The blob's size lives in a local variable, not in fields, so no node refers to it.
  transfer.TransferTypeless(&blobSize, "m_Blob");
  transfer.EndTransfer();

  // Nodes inside the color, the PPtr, the vector's elements and the typeless blob describe values
  // created only during the transfer.
  for (const char* path : {"m_Color.rgba", "m_Reference.m_FileID", "m_Reference.m_PathID", "m_Points.Array.data",
                           "m_Points.Array.data.x", "m_Points.Array.data.z", "m_Blob.data"}) {
    const TypeTree* node = FindTypeTreeNodeByPath(tree, path);
    ASSERT_NE(node, nullptr) << path;
    EXPECT_EQ(node->m_ByteOffset, -1) << path;
    EXPECT_EQ(node->m_DirectPtr, nullptr) << path;
  }
  // The top-level fields themselves keep both an offset and a pointer into fields.
  const std::pair<const char*, const void*> real[] = {
      {"m_Color", &fields.color}, {"m_Reference", &fields.reference}, {"m_Points", &fields.points}};
  for (const auto& field : real) {
    const TypeTree* node = FindTypeTreeNodeByPath(tree, field.first);
    ASSERT_NE(node, nullptr) << field.first;
    EXPECT_EQ(node->m_DirectPtr, field.second) << field.first;
    EXPECT_EQ(node->m_ByteOffset, OffsetOf(&fields, field.second)) << field.first;
  }
}

TEST_F(TypeTreeTest, UnnumberedNodesWithOption0x20GiveTheirNumberToTheNextNode) {
  ShapeTestObject* object = Make<ShapeTestObject>();
  TypeTree numbered;
  GenerateTypeTree(*object, &numbered);
  TypeTree unnumbered;
  // kTypeTreeUnnumberedNodes makes flagged nodes such as m_Unnumbered (0x1000) take index -1 and
  // pass their number on. Example: if m_Unnumbered is 30 in the numbered tree, then m_Heap is 31
  // there but 30 here, and m_Heap.z, after m_Heap, x and y, is 33.
  GenerateTypeTree(*object, &unnumbered, kTypeTreeUnnumberedNodes);
  const int index = FindTypeTreeNodeByPath(numbered, "m_Unnumbered")->m_Index;
  EXPECT_GT(index, 0);
  EXPECT_EQ(FindTypeTreeNodeByPath(numbered, "m_Heap")->m_Index, index + 1);
  EXPECT_EQ(FindTypeTreeNodeByPath(unnumbered, "m_Unnumbered")->m_Index, -1);
  EXPECT_EQ(FindTypeTreeNodeByPath(unnumbered, "m_Heap")->m_Index, index);
  EXPECT_EQ(FindTypeTreeNodeByPath(unnumbered, "m_Heap.z")->m_Index, index + 3);
}

TEST_F(TypeTreeTest, TextAssetAndTypelessDataShapes) {
  TextAsset* asset = Make<TextAsset>();
  TypeTree tree;
  GenerateTypeTree(*asset, &tree);
  // The low bit set on each string reappears on every node below it, while 0x4000 stays only on
  // the Array node.
  const std::string kArray = "    Array Array -1 0x4001 []\n      SInt32 size 4 0x1\n      char data 1 0x1\n";
  EXPECT_EQ(Describe(&tree), "TextAsset Base -1 0x8000\n  string m_Name -1 0x8001\n" + kArray +
                                 "  string m_Script -1 0x8001\n" + kArray + "  string m_PathName -1 0x8001\n" + kArray);
  const TypeTree* script = FindTypeTreeNodeByPath(tree, "m_Script");
  EXPECT_EQ(script->m_ByteOffset, OffsetOf(asset, &asset->GetScript()));
  // Indices run depth-first: Base 0, m_Name 1, its Array 2, size 3, data 4, then m_Script 5.
  EXPECT_EQ(script->m_Index, 5);

  TypelessTestObject* typeless = Make<TypelessTestObject>();
  GenerateTypeTree(*typeless, &tree);
  // Unlike a vector, typeless data has no separate Array node; the named node itself is the array.
  EXPECT_EQ(Describe(FindTypeTreeNodeByPath(tree, "m_Blob")),
            "TypelessData m_Blob -1 0x4000 []\n  SInt32 size 4 0x0\n  UInt8 data 1 0x0\n");
  EXPECT_EQ(tree.m_MetaFlag & kMetaChildAligns, kMetaChildAligns);
}

TEST_F(TypeTreeTest, GameObjectAndComponentDescribeTheirStoredFields) {
  Korvo::GameObject* gameObject = Make<Korvo::GameObject>();
  TypeTree tree;
  // Transfers through an explicit TypeTreeTransfer instead of GenerateTypeTree, with the object
  // address and size as the offset base.
  TypeTreeTransfer transfer(tree, 0, gameObject, sizeof(Korvo::GameObject));
  TransferObjectTypeTree(*gameObject, transfer);
  // The 0x10061 flags of m_Component reach every node below it. The pair size 12 is 4 for the key
  // plus 8 for the PPtr.
  EXPECT_EQ(Describe(&tree),
            "GameObject Base -1 0x8000\n"
            "  vector m_Component -1 0x10061\n"
            "    Array Array -1 0x10061 []\n"
            "      SInt32 size 4 0x10061\n"
            "      pair data 12 0x10061\n"
            "        SInt32 first 4 0x10061\n"
            "        PPtr<Component> second 8 0x10061\n"
            "          SInt32 m_FileID 4 0x10061\n"
            "          SInt32 m_PathID 4 0x10061\n"
            "  UInt32 m_Layer 4 0x0\n"
            "  string m_Name -1 0x8000\n"
            "    Array Array -1 0x4000 []\n"
            "      SInt32 size 4 0x0\n"
            "      char data 1 0x0\n"
            "  UInt16 m_Tag 2 0x0\n"
            "  UInt8 m_IsActive 1 0x1\n");
  EXPECT_EQ(tree.m_Version, 3);

  Korvo::Component* component = Make<Korvo::Component>();
  TypeTree componentTree;
  TypeTreeTransfer componentTransfer(componentTree, 0, component, sizeof(Korvo::Component));
  TransferObjectTypeTree(*component, componentTransfer);
  // The component has a fixed size of 8, and its root flag is 0 because nothing below it aligns.
  EXPECT_EQ(Describe(&componentTree),
            "Component Base 8 0x0\n  PPtr<GameObject> m_GameObject 8 0x10061\n"
            "    SInt32 m_FileID 4 0x10061\n    SInt32 m_PathID 4 0x10061\n");
}

TEST_F(TypeTreeTest, AlignOnANodeWithoutChildrenOnlyMovesThePosition) {
  TypeTree tree;
  TypeTreeTransfer transfer(tree, 0, nullptr, 0);
  transfer.BeginTransfer("Base", "Empty", nullptr, 0);
  // Aligning before any child exists sets no flag on the parent.
  transfer.Align();
  EXPECT_EQ(tree.m_MetaFlag, 0u);
  int32_t value = 0;
  transfer.Transfer(value, "m_Value");
  transfer.Align();
  transfer.EndTransfer();
  // The second Align marks the last child (0x4000) and its parent (0x8000).
  EXPECT_EQ(Describe(&tree), "Empty Base 4 0x8000\n  SInt32 m_Value 4 0x4000\n");
  EXPECT_EQ(tree.m_Children.front().m_ByteOffset, -1);  // no object address given
  // After EndTransfer no node stays active.
  EXPECT_EQ(transfer.GetActiveNode(), nullptr);
}

TEST_F(TypeTreeTest, FindByPathMatchesWholeFieldNames) {
  TextAsset* asset = Make<TextAsset>();
  TypeTree tree;
  GenerateTypeTree(*asset, &tree);
  EXPECT_EQ(FindTypeTreeNodeByPath(tree, "m_Name"), &tree.m_Children.front());
  EXPECT_EQ(FindTypeTreeNodeByPath(tree, "m_Name.Array.size")->m_Type, "SInt32");
  // A prefix, an empty path, a trailing dot, a path past a leaf, the root's own name and a longer
  // name all fail, so matching is by whole name and starts below the root.
  for (const char* missing : {"m_Nam", "", "m_Name.", "m_Name.Array.size.x", "Base", "m_Names"})
    EXPECT_EQ(FindTypeTreeNodeByPath(tree, missing), nullptr) << missing;
}

TEST_F(TypeTreeTest, CopiedTreesAreRootsWhoseChildrenPointAtTheCopy) {
  FixedTestObject* object = Make<FixedTestObject>();
  TypeTree tree;
  GenerateTypeTree(*object, &tree);
  TypeTree copy = tree;
  EXPECT_EQ(Describe(&copy), Describe(&tree));
  const TypeTree* x = FindTypeTreeNodeByPath(copy, "m_Position.x");
  // The copy's children point to nodes in the copy, not in the tree they were copied from.
  EXPECT_EQ(x->m_Father, FindTypeTreeNodeByPath(copy, "m_Position"));
  EXPECT_EQ(x->m_Father->m_Father, &copy);
  // Reset empties the tree and restores size -1 and version 1, the values of an empty tree.
  tree.Reset();
  EXPECT_TRUE(tree.m_Children.empty());
  EXPECT_EQ(tree.m_ByteSize, -1);
  EXPECT_EQ(tree.m_Version, 1);
}

}  // namespace
