/*
 * Declares the object classes that serialization tests write, read and remap, their class ids, and
 * a fixture that creates them and destroys them afterwards. Each class's Transfer template calls
 * Super::Transfer and then lists its fields in the order every backend visits them, tagging
 * reference fields with the meta flags that remapping tests check. NewTestObject and
 * SerializeObjectTest::Make create instances through the registry; Make also records them in
 * m_Objects so TearDown destroys them. TypelessTestObject's Transfer also branches on the transfer
 * type when reading.
 */
#pragma once
// Small object classes registered only in the test process (ids 182-199),
// each shaped for one group of serialization rules.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Misc/TextAsset.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/TransferMetaFlags.h"

enum SerializeTestClassID : int {
  CLASS_LayoutTestObject = 182,
  CLASS_ReferenceTestObject = 183,
  CLASS_ShapeTestObject = 184,
  CLASS_FixedTestObject = 185,
  CLASS_TypelessTestObject = 186,
};

// Creates an object of T through the registry (a new run-time id).
template <class T>
T* NewTestObject() {
  // The static_cast relies on the registry creating an object of T's class for
  // T::GetClassIDStatic().
  return static_cast<T*>(Object::CreateInstance(T::GetClassIDStatic()));
}

// Base of the serialization test fixtures: the registry filled, and the
// objects made with Make destroyed after each test.
class SerializeObjectTest : public ::testing::Test {
 protected:
  void SetUp() override;
  // Destroys every object made through Make, in creation order, then empties the list.
  void TearDown() override {
    for (Object* object : m_Objects) DestroySingleObject(object);
    m_Objects.clear();
  }
  template <class T>
  T* Make() {
    T* object = NewTestObject<T>();
    m_Objects.push_back(object);
    return object;
  }

  // Raw pointers kept only so TearDown can destroy them.
  std::vector<Object*> m_Objects;
};

// Fields placed for the alignment rules: a bool directly followed by a
// float, a string whose length word starts unaligned, a byte array, and a
// single byte at the end.
class LayoutTestObject : public NamedObject {
  REGISTER_DERIVED_CLASS(LayoutTestObject, NamedObject)
  DECLARE_OBJECT_SERIALIZE(LayoutTestObject)
 public:
  LayoutTestObject(BaseAllocator* allocator, ObjectCreationMode mode) : NamedObject(allocator, mode) {}
  void PostLoad(int mode) override { postLoadMode = mode; }

  // Holds the mode last passed to PostLoad; -1 means PostLoad has not run.
  int postLoadMode = -1;  // not serialized
  bool m_Flag = false;
  float m_Value = 0.0f;
  std::string m_Text;
  std::vector<uint8_t> m_Bytes;
  uint8_t m_Last = 0;
};

template <class TransferFunction>
void LayoutTestObject::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  // The order of these calls fixes the stream layout; reordering them moves every byte after.
  transfer.Transfer(m_Flag, "m_Flag");
  transfer.Transfer(m_Value, "m_Value");
  transfer.Transfer(m_Text, "m_Text");
  transfer.Transfer(m_Bytes, "m_Bytes");
  transfer.Transfer(m_Last, "m_Last");
}

// A small record holding a reference of its own.
struct ReferenceRecord {
  DECLARE_SERIALIZE_RECORD(ReferenceRecord)
  PPtr<Object> m_Inner;  // kMetaInternalReference
  int32_t m_Count = 0;
};

template <class TransferFunction>
void ReferenceRecord::Transfer(TransferFunction& transfer) {
  // Flagged internal here; m_Record is transferred strong, so remapping sees strong ORed with
  // internal for this field.
  transfer.Transfer(m_Inner, "m_Inner", kMetaInternalReference);
  transfer.Transfer(m_Count, "m_Count");
}

// One reference per remapping rule, plus references inside containers and a
// record.
class ReferenceTestObject : public EditorExtension {
  REGISTER_DERIVED_CLASS(ReferenceTestObject, EditorExtension)
  DECLARE_OBJECT_SERIALIZE(ReferenceTestObject)
 public:
  ReferenceTestObject(BaseAllocator* allocator, ObjectCreationMode mode) : EditorExtension(allocator, mode) {}

  PPtr<Object> m_Plain;
  PPtr<Object> m_Strong;      // kMetaStrongReference
  PPtr<Object> m_Internal;    // kMetaInternalReference
  PPtr<Object> m_Keep;        // kMetaKeepReference
  PPtr<Object> m_Clearable;   // kMetaClearableReference
  ImmediatePtr<Object> m_Immediate;              // strong
  std::vector<PPtr<Object>> m_List;              // strong
  std::map<int, PPtr<Object>> m_Map;             // strong
  int32_t m_Number = 0;
  ReferenceRecord m_Record;                      // strong
};

template <class TransferFunction>
void ReferenceTestObject::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  transfer.Transfer(m_Plain, "m_Plain");
  transfer.Transfer(m_Strong, "m_Strong", kMetaStrongReference);
  transfer.Transfer(m_Internal, "m_Internal", kMetaInternalReference);
  transfer.Transfer(m_Keep, "m_Keep", kMetaKeepReference);
  transfer.Transfer(m_Clearable, "m_Clearable", kMetaClearableReference);
  transfer.Transfer(m_Immediate, "m_Immediate", kMetaStrongReference);
  // The container's flag covers every element, so each list entry, a null one included, is
  // reported as strong.
  transfer.Transfer(m_List, "m_List", kMetaStrongReference);
  // Map values are visited through copies, so remapping with write-back leaves them unchanged.
  transfer.Transfer(m_Map, "m_Map", kMetaStrongReference);
  transfer.Transfer(m_Number, "m_Number");
  transfer.Transfer(m_Record, "m_Record", kMetaStrongReference);
}

// A negative member in a signed enum and a top-bit member in an unsigned one cover both sign
// extremes of enum storage.
enum TestSignedEnum : int32_t { kTestSignedA = -1, kTestSignedB = 7 };
enum TestUnsignedEnum : uint32_t { kTestUnsignedA = 1, kTestUnsignedB = 0x80000000u };

// One field of every standard shape the type-tree backend knows.
class ShapeTestObject : public EditorExtension {
  REGISTER_DERIVED_CLASS(ShapeTestObject, EditorExtension)
  DECLARE_OBJECT_SERIALIZE(ShapeTestObject)
 public:
  ShapeTestObject(BaseAllocator* allocator, ObjectCreationMode mode)
      : EditorExtension(allocator, mode), m_Heap(new Vector3f(0.0f, 0.0f, 0.0f)) {}

  int32_t m_Int = 0;
  Vector3f m_Position;
  Quaternionf m_Rotation;
  ColorRGBA32 m_Color;
  AABB m_Bounds;
  Matrix4x4f m_Matrix;
  std::vector<int32_t> m_Ints;
  std::string m_Label;
  std::map<std::string, int32_t> m_Lookup;
  std::pair<int32_t, float> m_Pair;
  PPtr<TextAsset> m_Text;
  Rectf m_Rect;
  ColorRGBA m_Tint;
  Vector2f m_Uv;
  Vector4f m_Plane;
  double m_Double = 0.0;
  int16_t m_Short = 0;
  uint16_t m_UShort = 0;
  char m_Char = 0;
  TestSignedEnum m_SignedEnum = kTestSignedA;
  TestUnsignedEnum m_UnsignedEnum = kTestUnsignedA;
  uint32_t m_Unnumbered = 0;        // kMetaUnnumbered
  std::unique_ptr<Vector3f> m_Heap;  // storage outside the object
};

template <class TransferFunction>
void ShapeTestObject::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  transfer.Transfer(m_Int, "m_Int");
  transfer.Transfer(m_Position, "m_Position");
  transfer.Transfer(m_Rotation, "m_Rotation");
  transfer.Transfer(m_Color, "m_Color");
  transfer.Transfer(m_Bounds, "m_Bounds");
  transfer.Transfer(m_Matrix, "m_Matrix");
  transfer.Transfer(m_Ints, "m_Ints");
  transfer.Transfer(m_Label, "m_Label");
  transfer.Transfer(m_Lookup, "m_Lookup");
  transfer.Transfer(m_Pair, "m_Pair");
  transfer.Transfer(m_Text, "m_Text");
  transfer.Transfer(m_Rect, "m_Rect");
  transfer.Transfer(m_Tint, "m_Tint");
  transfer.Transfer(m_Uv, "m_Uv");
  transfer.Transfer(m_Plane, "m_Plane");
  transfer.Transfer(m_Double, "m_Double");
  transfer.Transfer(m_Short, "m_Short");
  transfer.Transfer(m_UShort, "m_UShort");
  transfer.Transfer(m_Char, "m_Char");
  transfer.Transfer(m_SignedEnum, "m_SignedEnum");
  transfer.Transfer(m_UnsignedEnum, "m_UnsignedEnum");
  transfer.Transfer(m_Unnumbered, "m_Unnumbered", kMetaUnnumbered);
  // Transfers the pointed-to Vector3f, not the pointer.
  transfer.Transfer(*m_Heap, "m_Heap");
}

// Only fixed-size fields; the second bool is followed by an explicit Align.
class FixedTestObject : public EditorExtension {
  REGISTER_DERIVED_CLASS(FixedTestObject, EditorExtension)
  DECLARE_OBJECT_SERIALIZE(FixedTestObject)
 public:
  FixedTestObject(BaseAllocator* allocator, ObjectCreationMode mode) : EditorExtension(allocator, mode) {}

  int32_t m_A = 0;
  float m_B = 0.0f;
  Vector3f m_Position;
  bool m_Flag = false;
};

template <class TransferFunction>
void FixedTestObject::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  // Sets version 5 for this class before any of its fields are transferred.
  TransferSetVersion(transfer, 5);
  transfer.Transfer(m_A, "m_A");
  transfer.Transfer(m_B, "m_B");
  transfer.Transfer(m_Position, "m_Position");
  transfer.Transfer(m_Flag, "m_Flag");
  // Aligns the stream after the trailing one-byte bool.
  transfer.Align();
}

// Typeless data and arrays that a reader may take from a resource image.
class TypelessTestObject : public EditorExtension {
  REGISTER_DERIVED_CLASS(TypelessTestObject, EditorExtension)
  DECLARE_OBJECT_SERIALIZE(TypelessTestObject)
 public:
  TypelessTestObject(BaseAllocator* allocator, ObjectCreationMode mode) : EditorExtension(allocator, mode) {}

  int32_t m_ImageSlot = -1;  // the resource image the reader selects, -1 for none
  std::vector<uint8_t> m_Blob;
  std::vector<float> m_Floats;
  std::vector<int32_t> m_Ints;
};

template <class TransferFunction>
void TypelessTestObject::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  transfer.Transfer(m_ImageSlot, "m_ImageSlot");
  // The blob is an int32 size followed by raw bytes; when reading, the vector is resized to the
  // size just read before TransferTypelessData fills it, so data() points at enough room.
  int32_t size = static_cast<int32_t>(m_Blob.size());
  transfer.TransferTypeless(&size, "m_Blob");
  if (transfer.IsReading()) m_Blob.resize(static_cast<size_t>(size));
  transfer.TransferTypelessData(size, m_Blob.data());
  // Only the binary reader selects an image; a slot outside 0 to kResourceImageSlotCount - 1,
  // including -1, selects none.
  if constexpr (std::is_same<TransferFunction, BinaryReadTransfer>::value) {
    if (m_ImageSlot >= 0 && m_ImageSlot < kResourceImageSlotCount)
      transfer.SetResourceImage(transfer.GetResourceImageGroup().resourceImages[m_ImageSlot]);
  }
  // These arrays follow SetResourceImage, while m_Blob comes before it.
  transfer.Transfer(m_Floats, "m_Floats");
  transfer.Transfer(m_Ints, "m_Ints");
}
