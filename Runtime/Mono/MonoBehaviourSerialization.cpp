/*
 * Moves the stored fields of a script's managed instance through one of four transfer backends:
 * type tree, binary write, binary read and PPtr remap. GetClassFieldList classifies each class's
 * fields once with ClassifyScriptField and keeps the result for the life of the process.
 * TransferFieldsOf walks a class's base classes first, then its own fields in declaration order,
 * and hands each field kind to a leaf, string, reference, nested, curve or array helper. Nested
 * classes recurse with a depth one higher. Reading writes values back into managed memory, turning
 * stored ids into wrappers and text into managed strings. SmallestStoredSize follows the same walk
 * to add up a lower bound of the stored bytes.
 */
#include "Runtime/Mono/MonoBehaviourSerialization.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "Runtime/Animation/AnimationCurve.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Mono/AnimationScripting.h"
#include "Runtime/Mono/MonoCalls.h"
#include "Runtime/Mono/MonoExceptions.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptFieldKinds.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

namespace {

// ECMA-335 field attributes.
constexpr uint32_t kFieldAccessMask = 0x7;
constexpr uint32_t kFieldPublic = 6;
constexpr uint32_t kFieldPrivate = 1;
constexpr uint32_t kFieldFamily = 4;
constexpr uint32_t kFieldAssembly = 3;
constexpr uint32_t kFieldFamilyOrAssembly = 5;
// A field with any of these bits set is never stored, whatever its access.
constexpr uint32_t kFieldNeverStored = 0x10 | 0x20 | 0x80;  // static, init-only, not serialized
// The serializable bit of a type's attributes, tested by IsSerializableNestedClass.
constexpr uint32_t kTypeSerializable = 0x2000;

// Takes ownership of the attribute info and frees it whenever it is non-null, including when the
// attribute class is null; in that case the answer is false.
bool HasAttribute(MonoCustomAttrInfo* attributes, MonoClass* attribute) {
  if (!attributes) return false;
  const bool has = attribute && mono_custom_attrs_has_attr(attributes, attribute);
  mono_custom_attrs_free(attributes);
  return has;
}

// The error carries no instance id, so it has no object as context.
void ReportUnsupportedEnum(const char* fieldName) {
  ReportLogMessageString(std::string("Unsupported enum type: ") + fieldName, 0, "Runtime/Mono/MonoBehaviourSerialization",
                         __LINE__, kError);
}

// Value types in the order the walk tests them.
ScriptFieldKind ValueTypeKind(MonoClass* klass, const CommonMonoTypes& common) {
  // Classes are matched by identity against the common classes. Any other struct yields kSkip,
  // which callers take as the cue to test for an enum.
  if (!klass) return ScriptFieldKind::kSkip;
  if (klass == common.vector3) return ScriptFieldKind::kVector3;
  if (klass == common.vector2) return ScriptFieldKind::kVector2;
  if (klass == common.vector4) return ScriptFieldKind::kVector4;
  if (klass == common.rect) return ScriptFieldKind::kRect;
  if (klass == common.quaternion) return ScriptFieldKind::kQuaternion;
  if (klass == common.matrix4x4) return ScriptFieldKind::kMatrix;
  if (klass == common.color) return ScriptFieldKind::kColor;
  if (klass == common.color32) return ScriptFieldKind::kColor32;
  if (klass == common.layerMask) return ScriptFieldKind::kLayerMask;
  return ScriptFieldKind::kSkip;
}

// byte enums as one byte, int enums as four; anything else reported.
ScriptFieldKind EnumKind(MonoClass* klass, const char* fieldName) {
  // Only byte and int enums are stored. For example, an enum based on short is reported and
  // skipped, and a missing base type (code 0) is reported as well.
  MonoType* base = mono_class_enum_basetype(klass);
  const int code = base ? mono_type_get_type(base) : 0;
  if (code == MONO_TYPE_U1) return ScriptFieldKind::kUInt8;
  if (code == MONO_TYPE_I4) return ScriptFieldKind::kInt;
  ReportUnsupportedEnum(fieldName);
  return ScriptFieldKind::kSkip;
}

// The offset counts from the start of the object, header included, so this is meant for fields of
// a class or boxed instance.
uint8_t* FieldAddress(MonoObject* owner, MonoClassField* field) {
  return reinterpret_cast<uint8_t*>(owner) + mono_field_get_offset(field);
}

// What the walk needs of one class, decided once per class: the managed
// classes never change while the process runs (assemblies load once).
struct ClassFieldList {
  MonoClass* base = nullptr;  // the base class to walk first, or null
  bool serializePrivate = false;
  std::vector<ScriptFieldInfo> fields;  // stored kinds only, in declaration order
};

// The function's own class entry is created before it is filled, and its unique_ptr is never
// erased, so the returned reference stays valid after the lock is released. Nothing called while
// the lock is held may call back into this function, because std::mutex is not recursive.
const ClassFieldList& GetClassFieldList(MonoClass* klass, const CommonMonoTypes& common) {
  // Transfers also run on the loading thread.
  static std::mutex mutex;
  static std::unordered_map<MonoClass*, std::unique_ptr<ClassFieldList>> lists;
  std::lock_guard<std::mutex> lock(mutex);
  std::unique_ptr<ClassFieldList>& entry = lists[klass];
  if (entry) return *entry;
  entry.reset(new ClassFieldList);
  MonoClass* parent = mono_class_get_parent(klass);
  // The walk up the hierarchy stops at the engine's MonoBehaviour and ScriptableObject bases, so
  // their fields are never part of a script's stream.
  if (parent && parent != common.monoBehaviour && parent != common.scriptableObject) entry->base = parent;
  entry->serializePrivate = HasSerializePrivateVariables(klass, common);
  ScriptTransferContext context;
  context.klass = klass;
  context.serializePrivate = entry->serializePrivate;
  context.common = &common;
  void* iterator = nullptr;
  while (MonoClassField* field = mono_class_get_fields(klass, &iterator)) {
    const ScriptFieldInfo info = ClassifyScriptField(context, field);
    // Other classes stay in the list: they end a class that is too deep.
    if (info.kind != ScriptFieldKind::kSkip) entry->fields.push_back(info);
  }
  return *entry;
}

// A leaf value: the type-tree backend describes a copy (the value lives in
// managed memory, not in the native object), the others transfer in place.
template <class T, class TransferFunction>
void TransferLeaf(TransferFunction& transfer, T& value, const char* name, TransferMetaFlags flags,
                  const char* typeName = nullptr) {
  // With a type name, the type tree gets an explicit node of that type around the value's traits;
  // without one, the backend describes the copy directly.
  if constexpr (std::is_same<TransferFunction, TypeTreeTransfer>::value) {
    T copy = value;
    if (typeName) {
      transfer.BeginTransfer(name, typeName, nullptr, flags);
      SerializeTraits<T>::Transfer(copy, transfer);
      transfer.EndTransfer();
    } else {
      transfer.TransferStandIn(copy, name, flags);
    }
  } else {
    transfer.Transfer(value, name, flags);
  }
}

template <class TransferFunction>
void TransferReferenceField(const ScriptTransferContext& context, const ScriptFieldInfo& info,
                            TransferFunction& transfer) {
  // A null field gives instance id 0. The write and type-tree backends only read this PPtr, while
  // reading and written-back remaps turn the resulting id back into a wrapper checked against the
  // field's class.
  PPtr<Object> reference;
  reference.SetInstanceID(WrapperInstanceID(GetObjectField(context.instance, info.field)));
  if constexpr (std::is_same<TransferFunction, TypeTreeTransfer>::value) {
    // snprintf cuts longer class names to fit the 320-byte buffer.
    char typeName[320];
    MakeScriptPPtrTypeName(typeName, sizeof(typeName), info.klass);
    transfer.BeginTransfer(info.name, typeName, nullptr, info.flags);
    transfer.TransferPPtr(reference);
    transfer.EndTransfer();
  } else if constexpr (std::is_same<TransferFunction, PPtrRemapTransfer>::value) {
    transfer.PushMetaFlag(info.flags);
    transfer.TransferPPtr(reference);
    transfer.PopMetaFlag();
    if (transfer.IsWritingBack())
      SetObjectField(context.instance, info.field,
                     StoredReferenceToWrapper(reference.GetInstanceID(), info.klass, info.name, nullptr));
  } else {
    transfer.TransferPPtr(reference);
    if constexpr (std::is_same<TransferFunction, BinaryReadTransfer>::value)
      SetObjectField(context.instance, info.field,
                     StoredReferenceToWrapper(reference.GetInstanceID(), info.klass, info.name, nullptr));
  }
}

template <class TransferFunction>
void TransferStringField(const ScriptTransferContext& context, const ScriptFieldInfo& info, TransferFunction& transfer) {
  // Strings hold no object references, so a remap has nothing to do.
  if constexpr (std::is_same<TransferFunction, PPtrRemapTransfer>::value) {
    return;
  } else {
    std::string text;
    // Only writing reads the managed string. Reads and the type tree start from an empty string,
    // and a read then stores the loaded text as a new managed string.
    if constexpr (std::is_same<TransferFunction, BinaryWriteTransfer>::value)
      text = MonoStringToCpp(reinterpret_cast<MonoString*>(GetObjectField(context.instance, info.field)));
    TransferLeaf(transfer, text, info.name, info.flags);
    if constexpr (std::is_same<TransferFunction, BinaryReadTransfer>::value)
      SetObjectField(context.instance, info.field, CreateMonoStringOrEmpty(text));
  }
}

template <class TransferFunction>
void TransferNestedField(const ScriptTransferContext& context, const ScriptFieldInfo& info, TransferFunction& transfer) {
  // An empty nested field gets a newly constructed object even when writing or describing. When
  // none can be made, the field is skipped.
  MonoObject* nested = GetOrCreateObjectField(context.instance, info.field, info.klass);
  if (!nested) return;
  ScriptTransferContext inner = context;
  inner.instance = nested;
  inner.klass = info.klass;
  // The nested class's own attribute, not the owner's, decides whether its private fields are
  // stored.
  inner.serializePrivate = GetClassFieldList(info.klass, *context.common).serializePrivate;
  inner.depth = context.depth + 1;
  if constexpr (std::is_same<TransferFunction, TypeTreeTransfer>::value) {
    transfer.BeginTransfer(info.name, mono_class_get_name(info.klass), nullptr, info.flags);
    TransferScriptFields(inner, transfer);
    transfer.EndTransfer();
  } else if constexpr (std::is_same<TransferFunction, PPtrRemapTransfer>::value) {
    transfer.PushMetaFlag(info.flags);
    TransferScriptFields(inner, transfer);
    transfer.PopMetaFlag();
  } else {
    TransferScriptFields(inner, transfer);
  }
}

// The native curve behind a managed curve field; a null field gets a new
// constructed curve first.
AnimationCurve* GetAnimationCurveField(MonoObject* owner, const ScriptFieldInfo& info) {
  // The managed curve's record pointer is taken to be the native AnimationCurve it wraps.
  MonoObject* curve = GetOrCreateObjectField(owner, info.field, info.klass);
  return curve ? static_cast<AnimationCurve*>(GetRecordPointer(curve)) : nullptr;
}

template <class TransferFunction>
void TransferCurveField(const ScriptTransferContext& context, const ScriptFieldInfo& info, TransferFunction& transfer) {
  // The curve is fetched, or created, before the remap return, so a remap also fills an empty
  // curve field.
  AnimationCurve* curve = GetAnimationCurveField(context.instance, info);
  if constexpr (std::is_same<TransferFunction, PPtrRemapTransfer>::value) {
    return;
  } else if constexpr (std::is_same<TransferFunction, TypeTreeTransfer>::value) {
    // Without a native curve, the type tree describes a default-constructed curve.
    AnimationCurve copy;
    TransferLeaf(transfer, curve ? *curve : copy, info.name, info.flags, "AnimationCurve");
  } else if (curve) {
    transfer.Transfer(*curve, info.name, info.flags);
  } else {
    // No native curve (a failed constructor): the stored value is still consumed.
    AnimationCurve scratch;
    transfer.Transfer(scratch, info.name, info.flags);
  }
}

template <class T, class TransferFunction>
void TransferInPlace(const ScriptTransferContext& context, const ScriptFieldInfo& info, TransferFunction& transfer,
                     const char* typeName = nullptr) {
  // Reinterprets the field's managed memory as the native type. The static_assert after this
  // namespace checks some of these sizes.
  TransferLeaf(transfer, *reinterpret_cast<T*>(FieldAddress(context.instance, info.field)), info.name, info.flags,
               typeName);
}

// Calls the managed "Apply" only on an instance whose walked class is exactly the GUIStyle class,
// after its fields have been set.
void ApplyGUIStyleAfterTransfer(const ScriptTransferContext& context) {
  if (context.instance && context.common->guiStyle && context.klass == context.common->guiStyle)
    CallScriptMethodByName(context.instance, "Apply", nullptr, nullptr);
}

template <class TransferFunction>
void TransferFieldsOf(const ScriptTransferContext& context, TransferFunction& transfer) {
  const CommonMonoTypes& common = *context.common;
  const ClassFieldList& list = GetClassFieldList(context.klass, common);
  // Base-class fields come first in the stream, ahead of the derived class's own fields.
  if (list.base) {
    ScriptTransferContext base = context;
    base.klass = list.base;
    base.serializePrivate = GetClassFieldList(list.base, common).serializePrivate;
    TransferFieldsOf(base, transfer);
  }
  for (const ScriptFieldInfo& info : list.fields) {
    MonoClassField* field = info.field;
    // Below the eighth level the first nested or other class field ends the class.
    if ((info.kind == ScriptFieldKind::kNested || info.kind == ScriptFieldKind::kOtherClass) && context.depth > 7) break;
    switch (info.kind) {
      case ScriptFieldKind::kUInt8: {
        uint8_t* address = FieldAddress(context.instance, field);
        // The byte goes through a local copy. A read stores a bool back as 0 or 1, so a stored 2
        // becomes 1.
        uint8_t value = *address;
        TransferLeaf(transfer, value, info.name, info.flags);
        if constexpr (std::is_same<TransferFunction, BinaryReadTransfer>::value)
          *address = info.isBool ? uint8_t(value != 0) : value;
        // The stream is aligned after every byte field, so the next field starts on the backend's
        // boundary.
        transfer.Align();
        break;
      }
      // Int fields name their type explicitly in the type tree.
      case ScriptFieldKind::kInt: TransferInPlace<int32_t>(context, info, transfer, "int"); break;
      case ScriptFieldKind::kFloat: TransferInPlace<float>(context, info, transfer); break;
      case ScriptFieldKind::kDouble: TransferInPlace<double>(context, info, transfer); break;
      case ScriptFieldKind::kString: TransferStringField(context, info, transfer); break;
      case ScriptFieldKind::kVector2: TransferInPlace<Vector2f>(context, info, transfer); break;
      case ScriptFieldKind::kVector3: TransferInPlace<Vector3f>(context, info, transfer); break;
      case ScriptFieldKind::kVector4: TransferInPlace<Vector4f>(context, info, transfer); break;
      case ScriptFieldKind::kRect: TransferInPlace<Rectf>(context, info, transfer); break;
      case ScriptFieldKind::kQuaternion: TransferInPlace<Quaternionf>(context, info, transfer); break;
      case ScriptFieldKind::kMatrix: TransferInPlace<Matrix4x4f>(context, info, transfer); break;
      case ScriptFieldKind::kColor: TransferInPlace<ColorRGBA>(context, info, transfer); break;
      case ScriptFieldKind::kColor32: TransferInPlace<ColorRGBA32>(context, info, transfer); break;
      case ScriptFieldKind::kLayerMask: TransferInPlace<ScriptBitField>(context, info, transfer); break;
      case ScriptFieldKind::kReference: TransferReferenceField(context, info, transfer); break;
      case ScriptFieldKind::kNested: TransferNestedField(context, info, transfer); break;
      case ScriptFieldKind::kCurve: TransferCurveField(context, info, transfer); break;
      case ScriptFieldKind::kArray: TransferScriptArray(context, info, transfer); break;
      // kOtherClass and kSkip fields transfer nothing.
      default: break;
    }
  }
  // "Apply" follows every read, but a remap only when it writes references back.
  if constexpr (std::is_same<TransferFunction, BinaryReadTransfer>::value) {
    ApplyGUIStyleAfterTransfer(context);
  } else if constexpr (std::is_same<TransferFunction, PPtrRemapTransfer>::value) {
    if (transfer.IsWritingBack()) ApplyGUIStyleAfterTransfer(context);
  }
}

template <class TransferFunction>
void TransferInstance(MonoObject* instance, TransferFunction& transfer) {
  MonoManager* manager = GetMonoManager();
  // Without an instance or a Mono manager the stream is left untouched.
  if (!instance || !manager) return;
  // A load on another thread makes managed objects there.
  if (!mono_domain_get()) mono_thread_attach(mono_get_root_domain());
  ScriptTransferContext context;
  context.instance = instance;
  context.klass = mono_object_get_class(instance);
  context.common = &manager->GetCommonClasses();
  context.serializePrivate = GetClassFieldList(context.klass, *context.common).serializePrivate;
  context.depth = 0;
  TransferFieldsOf(context, transfer);
}

}  // namespace

static_assert(sizeof(Vector3f) == 12 && sizeof(Matrix4x4f) == 64 && sizeof(ColorRGBA32) == 4,
              "script value types are transferred in place");

// The template is instantiated for these four backends only; each public overload forwards to it.
void TransferScriptInstance(MonoObject* instance, TypeTreeTransfer& transfer) { TransferInstance(instance, transfer); }
void TransferScriptInstance(MonoObject* instance, BinaryWriteTransfer& transfer) { TransferInstance(instance, transfer); }
void TransferScriptInstance(MonoObject* instance, BinaryReadTransfer& transfer) { TransferInstance(instance, transfer); }
void TransferScriptInstance(MonoObject* instance, PPtrRemapTransfer& transfer) { TransferInstance(instance, transfer); }

// Entry points for nested walks: the context already names the instance, class, privacy rule and
// depth.
void TransferScriptFields(const ScriptTransferContext& context, TypeTreeTransfer& transfer) {
  TransferFieldsOf(context, transfer);
}
void TransferScriptFields(const ScriptTransferContext& context, BinaryWriteTransfer& transfer) {
  TransferFieldsOf(context, transfer);
}
void TransferScriptFields(const ScriptTransferContext& context, BinaryReadTransfer& transfer) {
  TransferFieldsOf(context, transfer);
}
void TransferScriptFields(const ScriptTransferContext& context, PPtrRemapTransfer& transfer) {
  TransferFieldsOf(context, transfer);
}

// Counts only fixed parts: a string or array adds its 4-byte length or count, curves and other
// classes add nothing, and byte fields add 1 without alignment padding. For a class with a bool,
// an int and a string this gives 1 + 4 + 4 = 9.
uint64_t SmallestStoredSize(const ScriptTransferContext& context) {
  const CommonMonoTypes& common = *context.common;
  const ClassFieldList& list = GetClassFieldList(context.klass, common);
  uint64_t size = 0;
  if (list.base) {
    ScriptTransferContext base = context;
    base.klass = list.base;
    base.serializePrivate = GetClassFieldList(list.base, common).serializePrivate;
    size += SmallestStoredSize(base);
  }
  for (const ScriptFieldInfo& info : list.fields) {
    // The walk's own depth rule: below the eighth level the first nested or
    // other class field ends the class.
    if ((info.kind == ScriptFieldKind::kNested || info.kind == ScriptFieldKind::kOtherClass) && context.depth > 7) break;
    switch (info.kind) {
      case ScriptFieldKind::kUInt8: size += 1; break;
      case ScriptFieldKind::kInt:
      case ScriptFieldKind::kFloat:
      case ScriptFieldKind::kString:  // its length
      case ScriptFieldKind::kColor32:
      case ScriptFieldKind::kLayerMask:
      case ScriptFieldKind::kArray:  // its count
        size += 4;
        break;
      case ScriptFieldKind::kDouble:
      case ScriptFieldKind::kVector2:
      case ScriptFieldKind::kReference:  // file id and path id
        size += 8;
        break;
      case ScriptFieldKind::kVector3: size += 12; break;
      case ScriptFieldKind::kVector4:
      case ScriptFieldKind::kRect:
      case ScriptFieldKind::kQuaternion:
      case ScriptFieldKind::kColor:
        size += 16;
        break;
      case ScriptFieldKind::kMatrix: size += 64; break;
      case ScriptFieldKind::kNested: {
        ScriptTransferContext nested = context;
        nested.klass = info.klass;
        // The nested class's attribute is looked up directly here, not taken from the cached list.
        nested.serializePrivate = HasSerializePrivateVariables(info.klass, common);
        nested.depth = context.depth + 1;
        size += SmallestStoredSize(nested);
        break;
      }
      default: break;
    }
  }
  return size;
}

// False for a null class or when the common classes lack the attribute class.
bool HasSerializePrivateVariables(MonoClass* klass, const CommonMonoTypes& common) {
  return klass && HasAttribute(mono_custom_attrs_from_class(klass), common.serializePrivateVariables);
}

void MakeScriptPPtrTypeName(char* buffer, size_t size, MonoClass* klass) {
  // A class Foo gives "PPtr<$Foo>", and a null class gives "PPtr<$>".
  std::snprintf(buffer, size, "PPtr<$%s>", klass ? mono_class_get_name(klass) : "");
}

// Every early return gives back the info with only its field and name filled in.
ScriptFieldInfo ClassifyScriptField(const ScriptTransferContext& context, MonoClassField* field) {
  ScriptFieldInfo info;
  info.field = field;
  info.name = mono_field_get_name(field);
  const uint32_t flags = mono_field_get_flags(field);
  // Static, init-only and non-serialized fields are refused, even when public.
  if (flags & kFieldNeverStored) return info;
  const uint32_t access = flags & kFieldAccessMask;
  // Private, internal, protected internal and protected fields are hidden. Any other access value,
  // public included, is taken.
  const bool hidden = access == kFieldPrivate || access == kFieldAssembly || access == kFieldFamilyOrAssembly ||
                      access == kFieldFamily;
  static_assert(kFieldPublic == 6, "public fields are always taken");
  // A hidden field is still stored when its class has the private-variables attribute or the field
  // has the serialize-field attribute.
  if (hidden && !context.serializePrivate &&
      !HasAttribute(mono_custom_attrs_from_field(context.klass, field), context.common->serializeField))
    return info;
  MonoType* type = mono_field_get_type(field);
  MonoClass* klass = mono_class_from_mono_type(type);
  info.klass = klass;
  switch (mono_type_get_type(type)) {
    // Bools and bytes share the byte kind and flags; isBool marks the bool so a read normalises
    // it.
    case MONO_TYPE_BOOLEAN:
      info.isBool = true;
      info.kind = ScriptFieldKind::kUInt8;
      info.flags = kScriptByteFieldFlags;
      return info;
    case MONO_TYPE_U1:
      info.kind = ScriptFieldKind::kUInt8;
      info.flags = kScriptByteFieldFlags;
      return info;
    case MONO_TYPE_I4: info.kind = ScriptFieldKind::kInt; return info;
    case MONO_TYPE_R4: info.kind = ScriptFieldKind::kFloat; return info;
    case MONO_TYPE_R8: info.kind = ScriptFieldKind::kDouble; return info;
    case MONO_TYPE_STRING: info.kind = ScriptFieldKind::kString; return info;
    // Known engine structs are matched first, then enums. Any other struct stays kSkip.
    case MONO_TYPE_VALUETYPE:
      info.kind = ValueTypeKind(klass, *context.common);
      if (info.kind == ScriptFieldKind::kSkip && mono_class_is_enum(klass)) info.kind = EnumKind(klass, info.name);
      return info;
    case MONO_TYPE_CLASS:
      // Classes with an engine class id are stored as references. A field of the class's own type
      // is skipped, because walking it would create and descend into the same class again.
      if (ManagedClassToClassID(klass) != -1) {
        info.kind = ScriptFieldKind::kReference;
      } else if (context.common->animationCurve && klass == context.common->animationCurve) {
        info.kind = ScriptFieldKind::kCurve;
      } else if (klass == context.klass) {
        info.kind = ScriptFieldKind::kSkip;
      } else {
        info.kind = IsSerializableNestedClass(klass) ? ScriptFieldKind::kNested : ScriptFieldKind::kOtherClass;
      }
      return info;
    case MONO_TYPE_GENERICINST:
    // Every generic instance counts as an array; TransferScriptArray decides what it holds.
    case MONO_TYPE_SZARRAY: info.kind = ScriptFieldKind::kArray; return info;
    default: return info;
  }
}

// Elements are tested in this order: int, float, byte, string, engine structs, bool, enum, engine
// objects, then serializable classes. Any element that matches none of these is kSkip.
ScriptFieldKind ClassifyScriptArrayElement(const ScriptTransferContext& context, MonoClass* element,
                                           const char* fieldName, bool& isBool) {
  isBool = false;
  if (!element) return ScriptFieldKind::kSkip;
  const int code = mono_type_get_type(mono_class_get_type(element));
  if (code == MONO_TYPE_I4) return ScriptFieldKind::kInt;
  if (code == MONO_TYPE_R4) return ScriptFieldKind::kFloat;
  if (code == MONO_TYPE_U1) return ScriptFieldKind::kUInt8;
  if (code == MONO_TYPE_STRING) return ScriptFieldKind::kString;
  const ScriptFieldKind value = ValueTypeKind(element, *context.common);
  if (value != ScriptFieldKind::kSkip) return value;
  if (code == MONO_TYPE_BOOLEAN) {
    isBool = true;
    return ScriptFieldKind::kUInt8;
  }
  if (code == MONO_TYPE_VALUETYPE && mono_class_is_enum(element)) return EnumKind(element, fieldName);
  if (ManagedClassToClassID(element) != -1) return ScriptFieldKind::kReference;
  if (code != MONO_TYPE_CLASS) return ScriptFieldKind::kSkip;
  // Unlike a nested field, a too deep array does not end the class's walk.
  if (context.depth > 7) return ScriptFieldKind::kSkip;
  return IsSerializableNestedClass(element) ? ScriptFieldKind::kNested : ScriptFieldKind::kSkip;
}

// A class qualifies only if it carries the serializable bit, does not come from corlib, and comes
// from an image the Mono manager knows. For example, a serializable corlib class is refused.
bool IsSerializableNestedClass(MonoClass* klass) {
  if (!klass || (mono_class_get_flags(klass) & kTypeSerializable) == 0) return false;
  MonoImage* image = mono_class_get_image(klass);
  if (image == mono_get_corlib()) return false;
  MonoManager* manager = GetMonoManager();
  return manager && manager->FindImageIndex(image) >= 0;
}

MonoObject* GetObjectField(MonoObject* owner, MonoClassField* field) {
  MonoObject* value = nullptr;
  // A null owner yields null.
  if (owner) mono_field_get_value(owner, field, &value);
  return value;
}

void SetObjectField(MonoObject* owner, MonoClassField* field, void* value) {
  // The runtime's store has the collector's write barrier.
  if (owner) mono_field_set_value(owner, field, value);
}

MonoObject* NewConstructedObject(MonoClass* klass) {
  // The new object is returned even when its default constructor throws; the exception is logged
  // with no instance as context.
  MonoObject* created = klass ? mono_object_new(mono_domain_get(), klass) : nullptr;
  if (!created) return nullptr;
  MonoException* exception = nullptr;
  CallDefaultConstructor(created, &exception);
  if (exception) LogMonoException(reinterpret_cast<MonoObject*>(exception), 0);
  return created;
}

// Only an empty field is filled; an existing object is returned unchanged.
MonoObject* GetOrCreateObjectField(MonoObject* owner, MonoClassField* field, MonoClass* klass) {
  MonoObject* value = GetObjectField(owner, field);
  if (value) return value;
  value = NewConstructedObject(klass);
  if (value) SetObjectField(owner, field, value);
  return value;
}

// Id 0 gives null without a lookup. With no expected class any wrapper is returned. A wrong class
// gives null and an error, logged every time when reported is null, and only once while reported
// stays true.
MonoObject* StoredReferenceToWrapper(int instanceID, MonoClass* expected, const char* fieldName, bool* reported) {
  if (instanceID == 0) return nullptr;
  MonoObject* wrapper = ScriptingObjectFromInstanceID(instanceID);
  if (!wrapper || !expected) return wrapper;
  MonoClass* actual = mono_object_get_class(wrapper);
  if (mono_class_is_subclass_of(actual, expected, false)) return wrapper;
  if (reported && *reported) return nullptr;
  if (reported) *reported = true;
  ReportLogMessageString(std::string("The object referenced by the script field '") + fieldName + "' is a " +
                             mono_class_get_name(actual) + ", not a " + mono_class_get_name(expected) +
                             "; the field is left empty.",
                         0, KORVO_FILE, __LINE__, kError, instanceID);
  return nullptr;
}

// A null wrapper gives instance id 0, the same id that stands for an empty reference.
int WrapperInstanceID(MonoObject* wrapper) { return wrapper ? GetWrapperFields(wrapper).instanceID : 0; }
