#pragma once
// What one managed field is to the script-field walk, decided without any
// backend so that all four agree (MonoBehaviourSerialization.h). Sources of
// the scripting host only.
#include <cstdint>

#include "Runtime/Serialize/SerializeTraitsBase.h"
#include "Runtime/Serialize/TransferMetaFlags.h"

struct MonoObject;
struct MonoClass;
struct MonoClassField;
struct ScriptTransferContext;
struct CommonMonoTypes;
class TypeTreeTransfer;
class BinaryWriteTransfer;
class BinaryReadTransfer;
class PPtrRemapTransfer;

enum class ScriptFieldKind {
  kSkip,      // not stored
  kUInt8,     // bool, byte, byte enum
  kInt,       // int, int enum
  kFloat,
  kDouble,
  kString,
  kVector2,
  kVector3,
  kVector4,
  kRect,
  kQuaternion,
  kMatrix,
  kColor,
  kColor32,
  kLayerMask,
  kReference,  // engine object (wrapper's instance id)
  kNested,     // serializable class of a script assembly
  kCurve,      // AnimationCurve: its native curve
  kOtherClass,  // any other class: not stored, but ends a too deep class
  kArray,      // single-dimension array or generic list
};

// Meta flags of every script field, and of bool and byte values.
constexpr TransferMetaFlags kScriptFieldFlags = 0x0800;
constexpr TransferMetaFlags kScriptByteFieldFlags = 0x0900;

struct ScriptFieldInfo {
  ScriptFieldKind kind = ScriptFieldKind::kSkip;
  MonoClassField* field = nullptr;
  const char* name = "";
  MonoClass* klass = nullptr;  // the declared class (element class for arrays)
  TransferMetaFlags flags = kScriptFieldFlags;
  bool isBool = false;
};

// The kind of a field of the walked class, whatever the depth (the walk
// applies the depth rule to kNested and kOtherClass). Reports an enum whose
// underlying type is neither byte nor int ("Unsupported enum type: <field>").
ScriptFieldInfo ClassifyScriptField(const ScriptTransferContext& context, MonoClassField* field);
// The kind of an array element of class element (field names the array for
// the enum report); kSkip for kinds that are not stored.
ScriptFieldKind ClassifyScriptArrayElement(const ScriptTransferContext& context, MonoClass* element,
                                           const char* fieldName, bool& isBool);
// The admission test of a nested class: serializable, not from the core
// library, from an assembly the scripting manager loaded.
bool IsSerializableNestedClass(MonoClass* klass);

// The value of a reference field; null for none.
MonoObject* GetObjectField(MonoObject* owner, MonoClassField* field);
void SetObjectField(MonoObject* owner, MonoClassField* field, void* value);
// A new object of the class with its parameterless constructor run (an
// exception is logged and the object used as made); null when none can be made.
MonoObject* NewConstructedObject(MonoClass* klass);
// The field's object, created, constructed and stored when null.
MonoObject* GetOrCreateObjectField(MonoObject* owner, MonoClassField* field, MonoClass* klass);

// The wrapper a stored reference stands for. A wrapper whose managed class
// does not derive from expected is refused: null, and reported unless
// *reported is set already (then it is set), so an array reports once.
MonoObject* StoredReferenceToWrapper(int instanceID, MonoClass* expected, const char* fieldName, bool* reported);
int WrapperInstanceID(MonoObject* wrapper);

// A layer mask as the engine stores it.
struct ScriptBitField {
  uint32_t m_Bits = 0;
  DECLARE_SERIALIZE_RECORD(BitField)
};
template <class TransferFunction>
void ScriptBitField::Transfer(TransferFunction& transfer) {
  transfer.Transfer(m_Bits, "m_Bits");
}

// The array and list part of the walk (MonoBehaviourSerialization_Array.cpp).
void TransferScriptArray(const ScriptTransferContext& context, const ScriptFieldInfo& info, TypeTreeTransfer& transfer);
void TransferScriptArray(const ScriptTransferContext& context, const ScriptFieldInfo& info,
                         BinaryWriteTransfer& transfer);
void TransferScriptArray(const ScriptTransferContext& context, const ScriptFieldInfo& info,
                         BinaryReadTransfer& transfer);
void TransferScriptArray(const ScriptTransferContext& context, const ScriptFieldInfo& info, PPtrRemapTransfer& transfer);
