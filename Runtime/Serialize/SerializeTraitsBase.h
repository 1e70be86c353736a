#pragma once
// How each field type is transferred. A transfer function calls
// transfer.Transfer(field, "m_Name", flags); the backend asks
// SerializeTraits<T> for the type name and lets it describe the field's
// members, so one transfer body serves every backend.
//
// Each traits class offers:
//   GetTypeString()       the type name recorded in type trees
//   Transfer(data, t)     visits the members through the backend t
//   kMightContainPPtr     false lets the remap backend skip the field
//   kIsBasicType          a fixed-size value copied as its bytes
//   kMinimumByteSize      the least bytes one value occupies when stored
//                         (0 for records: MinimumStoredSize measures them)
//
// A record type with its own transfer body declares it with
// DECLARE_SERIALIZE_RECORD(TypeName) and defines
// template <class TransferFunction> void Type::Transfer(TransferFunction&).
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Runtime/Serialize/TransferMetaFlags.h"

#define DECLARE_SERIALIZE_RECORD(TypeName)                      \
 public:                                                        \
  static const char* GetTypeString() { return #TypeName; }     \
  template <class TransferFunction>                             \
  void Transfer(TransferFunction& transfer);

// A value the transfer body makes up for the stored form, not a field of the
// object: the type-tree backend describes it without pointing into it (see
// TypeTreeTransfer::TransferStandIn); every other backend transfers it as is.
template <class TransferFunction, class T>
auto TransferStandIn(TransferFunction& transfer, T& value, const char* name, TransferMetaFlags metaFlags, int)
    -> decltype(transfer.TransferStandIn(value, name, metaFlags), void()) {
  transfer.TransferStandIn(value, name, metaFlags);
}
template <class TransferFunction, class T>
void TransferStandIn(TransferFunction& transfer, T& value, const char* name, TransferMetaFlags metaFlags, long) {
  transfer.Transfer(value, name, metaFlags);
}
template <class TransferFunction, class T>
void TransferStandIn(TransferFunction& transfer, T& value, const char* name,
                     TransferMetaFlags metaFlags = kNoTransferFlags) {
  TransferStandIn(transfer, value, name, metaFlags, 0);
}

// Records: types with a Transfer member and a GetTypeString.
template <class T, class Enable = void>
struct SerializeTraits {
  static const char* GetTypeString() { return T::GetTypeString(); }
  template <class TransferFunction>
  static void Transfer(T& data, TransferFunction& transfer) {
    data.Transfer(transfer);
  }
  static constexpr bool kMightContainPPtr = true;
  static constexpr bool kIsBasicType = false;
  static constexpr size_t kMinimumByteSize = 0;
};

// Fixed-size values stored as their bytes.
#define KORVO_BASIC_SERIALIZE_TRAITS(Type, TypeName)           \
  template <>                                                  \
  struct SerializeTraits<Type> {                               \
    static const char* GetTypeString() { return TypeName; }   \
    template <class TransferFunction>                          \
    static void Transfer(Type& data, TransferFunction& transfer) { \
      transfer.TransferBasicData(data);                        \
    }                                                          \
    static constexpr bool kMightContainPPtr = false;           \
    static constexpr bool kIsBasicType = true;                 \
    static constexpr size_t kMinimumByteSize = sizeof(Type);   \
  };

KORVO_BASIC_SERIALIZE_TRAITS(bool, "bool")
KORVO_BASIC_SERIALIZE_TRAITS(char, "char")
KORVO_BASIC_SERIALIZE_TRAITS(uint8_t, "UInt8")
KORVO_BASIC_SERIALIZE_TRAITS(int16_t, "SInt16")
KORVO_BASIC_SERIALIZE_TRAITS(uint16_t, "UInt16")
KORVO_BASIC_SERIALIZE_TRAITS(int32_t, "SInt32")
KORVO_BASIC_SERIALIZE_TRAITS(uint32_t, "UInt32")
KORVO_BASIC_SERIALIZE_TRAITS(float, "float")
KORVO_BASIC_SERIALIZE_TRAITS(double, "double")
#undef KORVO_BASIC_SERIALIZE_TRAITS

static_assert(sizeof(bool) == 1 && sizeof(float) == 4 && sizeof(double) == 8, "stored sizes of the basic types");

// Enumerations are kept in a 32-bit word: "int", or "unsigned int" for an
// unsigned underlying type.
template <class T>
struct SerializeTraits<T, typename std::enable_if<std::is_enum<T>::value>::type> {
  static_assert(sizeof(T) == 4, "serialized enumerations are kept in 32-bit words");
  static const char* GetTypeString() {
    return std::is_signed<typename std::underlying_type<T>::type>::value ? "int" : "unsigned int";
  }
  template <class TransferFunction>
  static void Transfer(T& data, TransferFunction& transfer) {
    transfer.TransferBasicData(data);
  }
  static constexpr bool kMightContainPPtr = false;
  static constexpr bool kIsBasicType = true;
  static constexpr size_t kMinimumByteSize = 4;
};

// string: SInt32 length, the characters, alignment to 4.
template <class Traits, class Allocator>
struct SerializeTraits<std::basic_string<char, Traits, Allocator>> {
  typedef std::basic_string<char, Traits, Allocator> Type;
  static const char* GetTypeString() { return "string"; }
  template <class TransferFunction>
  static void Transfer(Type& data, TransferFunction& transfer) {
    transfer.TransferSTLStyleArray(data);
    transfer.Align();
  }
  static constexpr bool kMightContainPPtr = false;
  static constexpr bool kIsBasicType = false;
  static constexpr size_t kMinimumByteSize = 4;
};

// vector: SInt32 count, then the elements; a vector of bytes aligns after them.
template <class T, class Allocator>
struct SerializeTraits<std::vector<T, Allocator>> {
  static_assert(!std::is_same<T, bool>::value, "vector<bool> has no element storage to transfer");
  typedef std::vector<T, Allocator> Type;
  static const char* GetTypeString() { return "vector"; }
  template <class TransferFunction>
  static void Transfer(Type& data, TransferFunction& transfer) {
    transfer.TransferSTLStyleArray(data);
    if (std::is_same<T, uint8_t>::value) transfer.Align();
  }
  static constexpr bool kMightContainPPtr = SerializeTraits<T>::kMightContainPPtr;
  static constexpr bool kIsBasicType = false;
  static constexpr size_t kMinimumByteSize = 4;
};

// pair: "first" then "second".
template <class First, class Second>
struct SerializeTraits<std::pair<First, Second>> {
  typedef std::pair<First, Second> Type;
  static const char* GetTypeString() { return "pair"; }
  template <class TransferFunction>
  static void Transfer(Type& data, TransferFunction& transfer) {
    transfer.Transfer(data.first, "first");
    transfer.Transfer(data.second, "second");
  }
  static constexpr bool kMightContainPPtr =
      SerializeTraits<First>::kMightContainPPtr || SerializeTraits<Second>::kMightContainPPtr;
  static constexpr bool kIsBasicType = false;
  static constexpr size_t kMinimumByteSize =
      SerializeTraits<First>::kMinimumByteSize + SerializeTraits<Second>::kMinimumByteSize;
};

// map and multimap: SInt32 count, then per entry "first" and "second" (an
// "Array" of "pair").
template <class MapType, class Key, class Value>
struct MapSerializeTraits {
  typedef MapType Type;
  static const char* GetTypeString() { return "map"; }
  template <class TransferFunction>
  static void Transfer(Type& data, TransferFunction& transfer) {
    transfer.TransferSTLStyleMap(data);
  }
  static constexpr bool kMightContainPPtr =
      SerializeTraits<Key>::kMightContainPPtr || SerializeTraits<Value>::kMightContainPPtr;
  static constexpr bool kIsBasicType = false;
  static constexpr size_t kMinimumByteSize = 4;
};
template <class Key, class Value, class Compare, class Allocator>
struct SerializeTraits<std::map<Key, Value, Compare, Allocator>>
    : MapSerializeTraits<std::map<Key, Value, Compare, Allocator>, Key, Value> {};
template <class Key, class Value, class Compare, class Allocator>
struct SerializeTraits<std::multimap<Key, Value, Compare, Allocator>>
    : MapSerializeTraits<std::multimap<Key, Value, Compare, Allocator>, Key, Value> {};

// The element a backend transfers for an entry of a container (a map's
// pair without the const key).
template <class T>
struct NonConstContainerValueType {
  typedef typename T::value_type value_type;
};
template <class Key, class Value, class Compare, class Allocator>
struct NonConstContainerValueType<std::map<Key, Value, Compare, Allocator>> {
  typedef std::pair<Key, Value> value_type;
};
template <class Key, class Value, class Compare, class Allocator>
struct NonConstContainerValueType<std::multimap<Key, Value, Compare, Allocator>> {
  typedef std::pair<Key, Value> value_type;
};
