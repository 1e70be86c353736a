/*
 * Each math type gets its traits from one macro that fixes its type name and least stored size,
 * plus an out-of-line Transfer that visits its members through the backend. The order of Transfer
 * calls in each body is the stored order of the fields, so reordering them changes the byte
 * layout. ColorRGBA32 shares the name "ColorRGBA" with the float colour; the two differ in node
 * version and stored size.
 */
#pragma once
// Serialized forms of the math value types: records of floats under the
// engine's type names. Vector3f, Vector4f, Quaternionf and the 32-bit colour
// carry kMetaCompactValue in type trees (no effect on the bytes).
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialize/SerializeTraitsBase.h"

// Transfer is only declared here and defined per type below; kMightContainPPtr is false for every
// type made by this macro, so the remap backend can skip these fields.
#define KORVO_MATH_SERIALIZE_TRAITS(Type, TypeName, Bytes)                       \
  template <>                                                                    \
  struct SerializeTraits<Type> {                                                 \
    static const char* GetTypeString() { return TypeName; }                     \
    template <class TransferFunction>                                            \
    static void Transfer(Type& data, TransferFunction& transfer);                \
    static constexpr bool kMightContainPPtr = false;                             \
    static constexpr bool kIsBasicType = false;                                  \
    static constexpr size_t kMinimumByteSize = Bytes;                            \
  };

// Bytes is four per stored float: Vector3f 3×4 = 12, Matrix4x4f 16×4 = 64, AABB two Vector3f = 24,
// while the 32-bit colour is one 4-byte word.
KORVO_MATH_SERIALIZE_TRAITS(Vector2f, "Vector2f", 8)
KORVO_MATH_SERIALIZE_TRAITS(Vector3f, "Vector3f", 12)
KORVO_MATH_SERIALIZE_TRAITS(Vector4f, "Vector4f", 16)
KORVO_MATH_SERIALIZE_TRAITS(Quaternionf, "Quaternionf", 16)
KORVO_MATH_SERIALIZE_TRAITS(ColorRGBA, "ColorRGBA", 16)
KORVO_MATH_SERIALIZE_TRAITS(ColorRGBA32, "ColorRGBA", 4)
KORVO_MATH_SERIALIZE_TRAITS(Rectf, "Rectf", 16)
KORVO_MATH_SERIALIZE_TRAITS(AABB, "AABB", 24)
KORVO_MATH_SERIALIZE_TRAITS(Matrix4x4f, "Matrix4x4f", 64)
#undef KORVO_MATH_SERIALIZE_TRAITS

template <class TransferFunction>
void SerializeTraits<Vector2f>::Transfer(Vector2f& data, TransferFunction& transfer) {
  // x then y, with no compact flag, unlike Vector3f and Vector4f.
  transfer.Transfer(data.x, "x");
  transfer.Transfer(data.y, "y");
}

template <class TransferFunction>
void SerializeTraits<Vector3f>::Transfer(Vector3f& data, TransferFunction& transfer) {
  // The flag is added before any member is visited, on this record's own transfer.
  transfer.AddMetaFlag(kMetaCompactValue);
  transfer.Transfer(data.x, "x");
  transfer.Transfer(data.y, "y");
  transfer.Transfer(data.z, "z");
}

template <class TransferFunction>
void SerializeTraits<Vector4f>::Transfer(Vector4f& data, TransferFunction& transfer) {
  transfer.AddMetaFlag(kMetaCompactValue);
  transfer.Transfer(data.x, "x");
  transfer.Transfer(data.y, "y");
  transfer.Transfer(data.z, "z");
  transfer.Transfer(data.w, "w");
}

template <class TransferFunction>
void SerializeTraits<Quaternionf>::Transfer(Quaternionf& data, TransferFunction& transfer) {
  transfer.AddMetaFlag(kMetaCompactValue);
  transfer.Transfer(data.x, "x");
  transfer.Transfer(data.y, "y");
  transfer.Transfer(data.z, "z");
  transfer.Transfer(data.w, "w");
}

template <class TransferFunction>
void SerializeTraits<ColorRGBA>::Transfer(ColorRGBA& data, TransferFunction& transfer) {
  // Four floats in r, g, b, a order, 16 bytes, with no compact flag, unlike the 32-bit colour.
  transfer.Transfer(data.r, "r");
  transfer.Transfer(data.g, "g");
  transfer.Transfer(data.b, "b");
  transfer.Transfer(data.a, "a");
}

// The four bytes r, g, b, a as one little-endian word (r lowest), in a
// node of version 2.
template <class TransferFunction>
void SerializeTraits<ColorRGBA32>::Transfer(ColorRGBA32& data, TransferFunction& transfer) {
  TransferSetVersion(transfer, 2);
  transfer.AddMetaFlag(kMetaCompactValue);
  // For example, r = 0x11, g = 0x22, b = 0x33, a = 0x44 packs to 0x44332211.
  uint32_t rgba = uint32_t(data.r) | uint32_t(data.g) << 8 | uint32_t(data.b) << 16 | uint32_t(data.a) << 24;
  // rgba is a local made up for the stored form, not a member of data, so it goes through
  // TransferStandIn; a reading backend overwrites it with the stored word.
  TransferStandIn(transfer, rgba, "rgba");
  // Unpacking always writes back: when writing, this restores the same colour; when reading, it
  // loads the stored one.
  data = ColorRGBA32(uint8_t(rgba), uint8_t(rgba >> 8), uint8_t(rgba >> 16), uint8_t(rgba >> 24));
}

template <class TransferFunction>
void SerializeTraits<Rectf>::Transfer(Rectf& data, TransferFunction& transfer) {
  transfer.Transfer(data.x, "x");
  transfer.Transfer(data.y, "y");
  transfer.Transfer(data.width, "width");
  transfer.Transfer(data.height, "height");
}

template <class TransferFunction>
void SerializeTraits<AABB>::Transfer(AABB& data, TransferFunction& transfer) {
  // Each is a Vector3f transferred through its own traits, giving 2×12 = 24 bytes.
  transfer.Transfer(data.m_Center, "m_Center");
  transfer.Transfer(data.m_Extent, "m_Extent");
}

// Stored row by row, although the matrix is held column by column.
template <class TransferFunction>
void SerializeTraits<Matrix4x4f>::Transfer(Matrix4x4f& data, TransferFunction& transfer) {
  static const char* const kNames[4][4] = {{"e00", "e01", "e02", "e03"},
                                           {"e10", "e11", "e12", "e13"},
                                           {"e20", "e21", "e22", "e23"},
                                           {"e30", "e31", "e32", "e33"}};
  // Stored order is e00, e01, e02, e03, e10 and so on; because the matrix is held by column, the
  // second stored float is row 0, column 1, not the second held one.
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column) transfer.Transfer(data.Get(row, column), kNames[row][column]);
}
