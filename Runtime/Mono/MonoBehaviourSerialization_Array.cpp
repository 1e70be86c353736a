// Arrays and generic lists of script fields: every backend copies between
// the managed array and a temporary engine array of the element type, which
// is what the backend sees. A list and an array of the same element type are
// stored alike.
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Mono/MonoBehaviourSerialization.h"
#include "Runtime/Mono/MonoCommonClasses.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/ScriptFieldKinds.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

namespace {

// Or-ed into a field's flags by TransferArray when ClassifyScriptArrayElement reports a bool
// element, so every backend receives the same flags for the same field.
constexpr TransferMetaFlags kBoolArrayFlag = 0x0100;

// Where the array of a field lives: in the script object, or in a list's
// backing-array field with the list's count beside it.
struct ResolvedScriptArray {
  // The object that holds arrayField: the script instance for a plain array, or the list object
  // for a list.
  MonoObject* owner = nullptr;
  MonoClassField* arrayField = nullptr;
  MonoObject* list = nullptr;  // null for a plain array
  // The list's int count field; used only when list is set.
  MonoClassField* countField = nullptr;
  // The element class, taken from the array type; for a list, from the type of its backing array.
  MonoClass* element = nullptr;
};

// The backing-array field of the core library's one-parameter generic
// list, found by the runtime's own names; null for any other class.
MonoClassField* FindListItemsField(MonoClass* klass, MonoClassField** countField) {
  // Only a class from the core library's image named exactly "List`1" qualifies, so a script class
  // of that name in another assembly is not treated as a list.
  if (!klass || mono_class_get_image(klass) != mono_get_corlib()) return nullptr;
  if (std::strcmp(mono_class_get_name(klass), "List`1") != 0) return nullptr;
  MonoClassField* items = mono_class_get_field_from_name(klass, "_items");
  MonoClassField* size = mono_class_get_field_from_name(klass, "_size");
  // Both fields must exist with the expected layout (a 32-bit int count and a one-dimensional
  // array of items); otherwise the class is not a list and the field is skipped instead of being
  // read with the wrong layout.
  if (!items || !size || mono_type_get_type(mono_field_get_type(size)) != MONO_TYPE_I4) return nullptr;
  if (mono_type_get_type(mono_field_get_type(items)) != MONO_TYPE_SZARRAY) return nullptr;
  *countField = size;
  return items;
}

// False when the field is neither an array nor a list. A null list field
// gets a new list (stored by the caller once the elements are transferred).
bool ResolveScriptArrayField(const ScriptTransferContext& context, const ScriptFieldInfo& info,
                             ResolvedScriptArray& resolved) {
  MonoType* type = mono_field_get_type(info.field);
  MonoClass* klass = mono_class_from_mono_type(type);
  // A one-dimensional array field is owned by the script instance itself and has no count field,
  // so ElementCount falls back to the array length.
  if (mono_type_get_type(type) == MONO_TYPE_SZARRAY) {
    resolved.owner = context.instance;
    resolved.arrayField = info.field;
    resolved.element = mono_class_get_element_class(klass);
    return resolved.element != nullptr;
  }
  MonoClassField* countField = nullptr;
  MonoClassField* items = FindListItemsField(klass, &countField);
  if (!items) return false;
  MonoObject* list = GetObjectField(context.instance, info.field);
  // A list is made here only so that there is somewhere to put the elements; TransferArray stores
  // it into the field after the transfer, and drops it when the element kind is skipped.
  if (!list) list = NewConstructedObject(klass);
  if (!list) return false;
  resolved.owner = list;
  resolved.list = list;
  resolved.arrayField = items;
  resolved.countField = countField;
  resolved.element = mono_class_get_element_class(mono_class_from_mono_type(mono_field_get_type(items)));
  return resolved.element != nullptr;
}

// Null when the field holds no array; ElementCount then gives 0, so writers touch no elements.
MonoArray* GetArray(const ResolvedScriptArray& resolved) {
  return reinterpret_cast<MonoArray*>(GetObjectField(resolved.owner, resolved.arrayField));
}

// The count field's address inside the list object, found from the field offset so it can be read
// and written in place. It is null for a plain array, and that is how ElementCount and StoreArray
// tell the two cases apart.
int32_t* CountSlot(const ResolvedScriptArray& resolved) {
  if (!resolved.list) return nullptr;
  return reinterpret_cast<int32_t*>(reinterpret_cast<uint8_t*>(resolved.list) + mono_field_get_offset(resolved.countField));
}

// The list's count (within its backing array) or the array's length.
int32_t ElementCount(const ResolvedScriptArray& resolved, MonoArray* array) {
  const int32_t length = array ? int32_t(mono_array_length(array)) : 0;
  // The count is clamped to [0, array length]. For example, a count of 7 with a backing array of 4
  // gives 4, and a count of -1 gives 0, so writers never index past the array.
  if (const int32_t* count = CountSlot(resolved)) return *count < 0 ? 0 : (*count > length ? length : *count);
  return length;
}

// Stores a new array and sets a list's count to its length.
void StoreArray(const ResolvedScriptArray& resolved, MonoArray* array) {
  SetObjectField(resolved.owner, resolved.arrayField, array);
  // A list's count becomes the new array's full length, so after reading 3 elements the list has a
  // 3-long backing array and a count of 3, with no spare capacity.
  if (int32_t* count = CountSlot(resolved)) *count = array ? int32_t(mono_array_length(array)) : 0;
}

// stride is the managed element size in bytes. Value elements are addressed by it, not by sizeof
// of the engine type.
uint8_t* ElementAddress(MonoArray* array, int stride, int32_t index) {
  return reinterpret_cast<uint8_t*>(mono_array_addr_with_size(array, stride, uintptr_t(index)));
}

void SetArrayReference(MonoArray* array, int32_t index, MonoObject* value) {
  // Reference stores go through the GC write barrier rather than a plain pointer write, so the
  // collector sees the reference the array now holds.
  mono_gc_wbarrier_set_arrayref(array, mono_array_addr_with_size(array, sizeof(void*), uintptr_t(index)), value);
}

// Reading a reference slot needs no barrier, so the pointer-sized slot is read directly.
MonoObject* GetArrayReference(MonoArray* array, int32_t index) {
  return *reinterpret_cast<MonoObject**>(mono_array_addr_with_size(array, sizeof(void*), uintptr_t(index)));
}

// The "vector" / "Array" / "data" nodes with a data node of that type name.
template <class Element>
void DescribeArray(TypeTreeTransfer& transfer, const char* name, const char* type, TransferMetaFlags flags,
                   const char* elementType) {
  // Builds the node shape the other backends produce: a node named after the field, an "Array"
  // node with size 0, and one "data" node whose children describe a default element.
  transfer.BeginTransfer(name, type, nullptr, flags);
  int32_t size = 0;
  transfer.BeginArrayTransfer("Array", "Array", size, kNoTransferFlags);
  Element element{};
  transfer.BeginTransfer("data", elementType, nullptr, kNoTransferFlags);
  if constexpr (std::is_same<Element, PPtr<Object>>::value)
    transfer.TransferPPtr(element);
  else
    SerializeTraits<Element>::Transfer(element, transfer);
  transfer.EndTransfer();
  transfer.EndTransferVariableSize();
  transfer.EndTransfer();
}

// Values stored as an engine type T of the managed element's size.
template <class T, class TransferFunction>
void TransferValueArray(const ResolvedScriptArray& resolved, const char* name, TransferMetaFlags flags, bool isBool,
                        TransferFunction& transfer) {
  const int stride = mono_class_array_element_size(resolved.element);
  // When the managed element size differs from sizeof(T), every backend transfers nothing for the
  // field, so all four stay in step. For example, an 8-byte managed element checked against
  // int32_t is skipped.
  if (stride != int(sizeof(T))) return;
  if constexpr (std::is_same<TransferFunction, TypeTreeTransfer>::value) {
    // Only int arrays get an explicit vector/Array/data description. Other value types are
    // described through TransferStandIn from an empty std::vector<T>.
    if constexpr (std::is_same<T, int32_t>::value) {
      DescribeArray<int32_t>(transfer, name, "vector", flags, "int");
    } else {
      std::vector<T> empty;
      transfer.TransferStandIn(empty, name, flags);
    }
  } else if constexpr (std::is_same<TransferFunction, BinaryWriteTransfer>::value) {
    MonoArray* array = GetArray(resolved);
    std::vector<T> values(size_t(ElementCount(resolved, array)));
    // Only the list's count is copied, not its spare capacity. A plain byte copy works because the
    // managed element and T have the same size.
    for (size_t i = 0; i < values.size(); ++i) std::memcpy(&values[i], ElementAddress(array, stride, int32_t(i)), sizeof(T));
    transfer.Transfer(values, name, flags);
  } else if constexpr (std::is_same<TransferFunction, BinaryReadTransfer>::value) {
    std::vector<T> values;
    transfer.Transfer(values, name, flags);
    // Reading always builds a new managed array of exactly the stored count and replaces the old
    // one; the old contents are not reused.
    MonoArray* array = mono_array_new(mono_domain_get(), resolved.element, values.size());
    if (!array) return;
    for (size_t i = 0; i < values.size(); ++i) {
      if constexpr (std::is_same<T, uint8_t>::value)
        if (isBool) values[i] = values[i] != 0;
      std::memcpy(ElementAddress(array, stride, int32_t(i)), &values[i], sizeof(T));
    }
    StoreArray(resolved, array);
  }
  (void)isBool;
}

template <class TransferFunction>
void TransferStringArray(const ResolvedScriptArray& resolved, const char* name, TransferMetaFlags flags,
                         TransferFunction& transfer) {
  if constexpr (std::is_same<TransferFunction, TypeTreeTransfer>::value) {
    std::vector<std::string> empty;
    transfer.TransferStandIn(empty, name, flags);
  } else if constexpr (std::is_same<TransferFunction, BinaryWriteTransfer>::value) {
    MonoArray* array = GetArray(resolved);
    std::vector<std::string> texts(size_t(ElementCount(resolved, array)));
    for (size_t i = 0; i < texts.size(); ++i)
      texts[i] = MonoStringToCpp(reinterpret_cast<MonoString*>(GetArrayReference(array, int32_t(i))));
    transfer.Transfer(texts, name, flags);
  } else if constexpr (std::is_same<TransferFunction, BinaryReadTransfer>::value) {
    std::vector<std::string> texts;
    transfer.Transfer(texts, name, flags);
    // As with values, a new array of the stored count replaces the old one, and each string goes
    // in through the write barrier.
    MonoArray* array = mono_array_new(mono_domain_get(), resolved.element, texts.size());
    if (!array) return;
    for (size_t i = 0; i < texts.size(); ++i)
      SetArrayReference(array, int32_t(i), reinterpret_cast<MonoObject*>(CreateMonoStringOrEmpty(texts[i])));
    StoreArray(resolved, array);
  }
}

template <class TransferFunction>
void TransferReferenceArray(const ResolvedScriptArray& resolved, const char* name, TransferMetaFlags flags,
                            TransferFunction& transfer) {
  if constexpr (std::is_same<TransferFunction, TypeTreeTransfer>::value) {
    char typeName[320];
    // The element type is written "PPtr<$" + the element class name + ">", cut to fit the 320-byte
    // buffer.
    MakeScriptPPtrTypeName(typeName, sizeof(typeName), resolved.element);
    DescribeArray<PPtr<Object>>(transfer, name, "vector", flags, typeName);
    return;
  } else {
    MonoArray* array = GetArray(resolved);
    std::vector<PPtr<Object>> references;
    // Writing and remapping start from the instance IDs of the current managed references; reading
    // starts empty and takes its size from the stream.
    if constexpr (!std::is_same<TransferFunction, BinaryReadTransfer>::value) {
      references.resize(size_t(ElementCount(resolved, array)));
      for (size_t i = 0; i < references.size(); ++i)
        references[i].SetInstanceID(WrapperInstanceID(GetArrayReference(array, int32_t(i))));
    }
    bool store = true;
    // The remap backend visits each reference in place with the field's flags pushed. The result
    // is stored only when the transfer writes back; the other backends store it only when reading.
    if constexpr (std::is_same<TransferFunction, PPtrRemapTransfer>::value) {
      transfer.PushMetaFlag(flags);
      for (PPtr<Object>& reference : references) transfer.TransferPPtr(reference);
      transfer.PopMetaFlag();
      store = transfer.IsWritingBack();
    } else {
      transfer.Transfer(references, name, flags);
      store = transfer.IsReading();
    }
    if (!store) return;
    // A new array is built from the resulting IDs by StoredReferenceToWrapper, checked against the
    // element class; the same reported flag is passed for every element.
    MonoArray* result = mono_array_new(mono_domain_get(), resolved.element, references.size());
    if (!result) return;
    bool reported = false;
    for (size_t i = 0; i < references.size(); ++i)
      SetArrayReference(result, int32_t(i),
                        StoredReferenceToWrapper(references[i].GetInstanceID(), resolved.element, name, &reported));
    StoreArray(resolved, result);
  }
}

// Elements of a class that stores nothing take no bytes: up to this many are
// taken on trust, beyond it each must still be backed by one byte.
constexpr uint64_t kMaxUnbackedElements = uint64_t(1) << 20;

// A bounded count of nested elements: each stored element takes at least
// the element class's smallest stored size, so more than the bytes left
// allow cannot be right.
bool ReadNestedCount(BinaryReadTransfer& transfer, int32_t& count, uint64_t elementSize) {
  transfer.TransferBasicData(count);
  CacheReader& reader = transfer.GetCacheReader();
  // A negative count is reported and set to 0, so the caller's loop runs zero times.
  if (count < 0) {
    reader.ReportNegativeCount();
    count = 0;
    return false;
  }
  // For example, with an element size of 8, a count of 1000 needs 8000 readable bytes. With a size
  // of 0, a count of 1000 needs none, but a count of 2^20 + 1 needs that many bytes.
  const uint64_t needed = elementSize > 0 ? uint64_t(count) * elementSize
                          : uint64_t(count) <= kMaxUnbackedElements ? 0
                                                                      : uint64_t(count);
  // When the stream cannot back the count, the count becomes 0 and no elements are created.
  if (!reader.CheckReadable(needed)) {
    count = 0;
    return false;
  }
  return true;
}

template <class TransferFunction>
void TransferNestedArray(const ScriptTransferContext& context, const ResolvedScriptArray& resolved, const char* name,
                         TransferMetaFlags flags, TransferFunction& transfer) {
  // Each element is walked as a depth-1-deeper instance of the element class. Private-field
  // handling comes from the element class's own attributes, not from the outer class.
  ScriptTransferContext element = context;
  element.klass = resolved.element;
  element.serializePrivate = HasSerializePrivateVariables(resolved.element, *context.common);
  element.depth = context.depth + 1;
  if constexpr (std::is_same<TransferFunction, TypeTreeTransfer>::value) {
    transfer.BeginTransfer(name, mono_class_get_name(resolved.element), nullptr, flags);
    int32_t size = 0;
    transfer.BeginArrayTransfer("Array", "Array", size, kNoTransferFlags);
    transfer.BeginTransfer("data", "Generic Mono", nullptr, kNoTransferFlags);
    // Described from an object that is never constructed nor stored.
    element.instance = mono_object_new(mono_domain_get(), resolved.element);
    if (element.instance) TransferScriptFields(element, transfer);
    transfer.EndTransfer();
    transfer.EndTransferVariableSize();
    transfer.EndTransfer();
    return;
  } else {
    MonoArray* array = GetArray(resolved);
    int32_t count = ElementCount(resolved, array);
    if constexpr (std::is_same<TransferFunction, BinaryWriteTransfer>::value) {
      // The writer stores the count as a single value, and the fields of each element then follow
      // inline with no per-element header.
      transfer.TransferBasicData(count);
    } else if constexpr (std::is_same<TransferFunction, BinaryReadTransfer>::value) {
      // The count read here is bounded by SmallestStoredSize of the element class before any array
      // is allocated.
      ReadNestedCount(transfer, count, SmallestStoredSize(element));
      // An existing array whose length already equals the count is reused, so its element objects
      // are kept and their fields overwritten; otherwise a new array of null slots is stored.
      if (!array || int32_t(mono_array_length(array)) != count) {
        array = mono_array_new(mono_domain_get(), resolved.element, uintptr_t(count));
        if (!array) return;
        SetObjectField(resolved.owner, resolved.arrayField, array);
      }
      // A list's count is set here directly, because this path stores the array with
      // SetObjectField rather than StoreArray.
      if (int32_t* slot = CountSlot(resolved)) *slot = count;
    } else {
      // The remap backend transfers no count. The pushed flags apply to the references found
      // inside each element.
      transfer.PushMetaFlag(flags);
    }
    for (int32_t i = 0; i < count; ++i) {
      MonoObject* item = GetArrayReference(array, i);
      // A null slot, whether in a new array or a null element met while writing, gets a newly
      // constructed object stored into the array before its fields are walked. If construction
      // fails, the loop stops.
      if (!item) {
        item = NewConstructedObject(resolved.element);
        if (!item) break;
        SetArrayReference(array, i, item);
      }
      element.instance = item;
      TransferScriptFields(element, transfer);
    }
    if constexpr (std::is_same<TransferFunction, PPtrRemapTransfer>::value) transfer.PopMetaFlag();
  }
}

template <class TransferFunction>
void TransferArray(const ScriptTransferContext& context, const ScriptFieldInfo& info, TransferFunction& transfer) {
  ResolvedScriptArray resolved;
  if (!ResolveScriptArrayField(context, info, resolved)) return;
  bool isBool = false;
  // The classifier sets isBool, which adds kBoolArrayFlag to the flags and turns on the 0/1
  // normalisation for byte arrays.
  const ScriptFieldKind kind = ClassifyScriptArrayElement(context, resolved.element, info.name, isBool);
  const TransferMetaFlags flags = info.flags | (isBool ? kBoolArrayFlag : 0);
  const char* name = info.name;
  switch (kind) {
    case ScriptFieldKind::kInt: TransferValueArray<int32_t>(resolved, name, flags, false, transfer); break;
    case ScriptFieldKind::kFloat: TransferValueArray<float>(resolved, name, flags, false, transfer); break;
    case ScriptFieldKind::kUInt8: TransferValueArray<uint8_t>(resolved, name, flags, isBool, transfer); break;
    case ScriptFieldKind::kString: TransferStringArray(resolved, name, flags, transfer); break;
    case ScriptFieldKind::kVector2: TransferValueArray<Vector2f>(resolved, name, flags, false, transfer); break;
    case ScriptFieldKind::kVector3: TransferValueArray<Vector3f>(resolved, name, flags, false, transfer); break;
    case ScriptFieldKind::kVector4: TransferValueArray<Vector4f>(resolved, name, flags, false, transfer); break;
    case ScriptFieldKind::kQuaternion: TransferValueArray<Quaternionf>(resolved, name, flags, false, transfer); break;
    case ScriptFieldKind::kMatrix: TransferValueArray<Matrix4x4f>(resolved, name, flags, false, transfer); break;
    case ScriptFieldKind::kColor: TransferValueArray<ColorRGBA>(resolved, name, flags, false, transfer); break;
    case ScriptFieldKind::kColor32: TransferValueArray<ColorRGBA32>(resolved, name, flags, false, transfer); break;
    case ScriptFieldKind::kRect: TransferValueArray<Rectf>(resolved, name, flags, false, transfer); break;
    case ScriptFieldKind::kLayerMask: TransferValueArray<ScriptBitField>(resolved, name, flags, false, transfer); break;
    case ScriptFieldKind::kReference: TransferReferenceArray(resolved, name, flags, transfer); break;
    case ScriptFieldKind::kNested: TransferNestedArray(context, resolved, name, flags, transfer); break;
    default: return;  // a list made for a skipped field is dropped
  }
  // The list, whether it existed before or was made by ResolveScriptArrayField, is written back to
  // the field only after a kind that transfers something.
  if (resolved.list) SetObjectField(context.instance, info.field, resolved.list);
}

}  // namespace

// One entry point per backend, each forwarding to the same template, so array resolution and
// element classification are shared by all four.
void TransferScriptArray(const ScriptTransferContext& context, const ScriptFieldInfo& info, TypeTreeTransfer& transfer) {
  TransferArray(context, info, transfer);
}
void TransferScriptArray(const ScriptTransferContext& context, const ScriptFieldInfo& info,
                         BinaryWriteTransfer& transfer) {
  TransferArray(context, info, transfer);
}
void TransferScriptArray(const ScriptTransferContext& context, const ScriptFieldInfo& info,
                         BinaryReadTransfer& transfer) {
  TransferArray(context, info, transfer);
}
void TransferScriptArray(const ScriptTransferContext& context, const ScriptFieldInfo& info, PPtrRemapTransfer& transfer) {
  TransferArray(context, info, transfer);
}
