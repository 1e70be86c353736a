#pragma once
// The fields of a script component's managed instance, after its native
// part. There is no stored schema: the layout is the managed class itself,
// walked by reflection at every transfer, so the four backends must visit
// exactly the same fields in the same order with the same sizes. To keep
// them in step, which fields are taken and what kind each is gets decided
// once per field by code that knows no backend (ClassifyScriptField,
// ResolveScriptArrayField); the backends differ only in the leaf transfers.
//
// Rules of the walk: base classes first (outermost first, up to but not
// including MonoBehaviour / ScriptableObject); static, init-only and
// not-serialized fields never; non-public fields only with SerializeField
// or a class that carries SerializePrivateVariables itself; nested
// serializable classes of the loaded script assemblies down to depth 8.
#include <cstddef>
#include <cstdint>

#include "Runtime/Serialize/TransferMetaFlags.h"

struct MonoObject;
struct MonoClass;
struct MonoClassField;
struct CommonMonoTypes;
class TypeTreeTransfer;
class BinaryWriteTransfer;
class BinaryReadTransfer;
class PPtrRemapTransfer;

// The state of one walk over one managed class.
struct ScriptTransferContext {
  MonoObject* instance = nullptr;  // the object whose fields are transferred
  MonoClass* klass = nullptr;      // the class walked (a base class in the base pass)
  bool serializePrivate = false;   // the walked class carries SerializePrivateVariables
  const CommonMonoTypes* common = nullptr;
  int depth = 0;  // 0 for the script instance, +1 per nested level
};

// Transfers the script fields of instance (of its own class) at depth 0.
// Nothing without a scripting manager.
void TransferScriptInstance(MonoObject* instance, TypeTreeTransfer& transfer);
void TransferScriptInstance(MonoObject* instance, BinaryWriteTransfer& transfer);
void TransferScriptInstance(MonoObject* instance, BinaryReadTransfer& transfer);
void TransferScriptInstance(MonoObject* instance, PPtrRemapTransfer& transfer);

// The walk itself (base classes, then the class's own fields).
void TransferScriptFields(const ScriptTransferContext& context, TypeTreeTransfer& transfer);
void TransferScriptFields(const ScriptTransferContext& context, BinaryWriteTransfer& transfer);
void TransferScriptFields(const ScriptTransferContext& context, BinaryReadTransfer& transfer);
void TransferScriptFields(const ScriptTransferContext& context, PPtrRemapTransfer& transfer);

// The fewest bytes the walk stores for an object of the walked class (base
// classes included; empty strings and arrays, no alignment padding): a lower
// bound for reading counts of such objects. 0 for a class that stores nothing.
uint64_t SmallestStoredSize(const ScriptTransferContext& context);

// True when the class's own attributes hold SerializePrivateVariables.
bool HasSerializePrivateVariables(MonoClass* klass, const CommonMonoTypes& common);

// "PPtr<$" + the class's name + ">" into buffer (always terminated; cut to
// size). "PPtr<$>" for a null class.
void MakeScriptPPtrTypeName(char* buffer, size_t size, MonoClass* klass);
