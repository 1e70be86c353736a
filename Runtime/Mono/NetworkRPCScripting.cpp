/*
 * Connects the network layer's remote calls to script behaviours. RegisterScriptRPCMethods walks a
 * script class for methods carrying the call attribute, registers their names and returns them, so
 * that CheckRPCAttribute can later ask the script's IsRPCMethod. InvokeRPC and
 * CallNetworkInstantiate both go through InvokeWithArguments. It maps each parameter type to a
 * wire kind, reads the value with ReadRPCArgument into a per-argument slot, and only then runs the
 * managed method. One host object, made on first use, is set on the network layer or cleared by
 * the two install functions.
 */
#include "Runtime/Mono/NetworkRPCScripting.h"

#include <array>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoExceptions.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Network/NetworkLogging.h"
#include "Runtime/Network/NetworkRPC.h"
#include "Runtime/Network/NetworkRPCArguments.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace {

// The managed network value types, as the engine API lays them out.
struct ManagedViewID {
  int32_t levelPrefix;
  int32_t id;
  int32_t type;
};
// ReadArgument copies this record whole into an argument slot, so its field order and sizes must
// match the managed struct exactly.
struct ManagedMessageInfo {
  double timestamp;
  int32_t sender;
  ManagedViewID viewID;
};

// Each native view ID field is narrowed to int32 for the managed layout.
ManagedViewID ToManaged(const NetworkViewID& id) {
  return {int32_t(id.m_LevelPrefix), int32_t(id.m_ID), int32_t(id.m_Type)};
}

// With no manager, a static default-made set is returned instead, so callers treat every class in
// it as possibly null, as the checks below do.
const CommonMonoTypes& Common() {
  static const CommonMonoTypes empty;
  MonoManager* manager = GetMonoManager();
  return manager ? manager->GetCommonClasses() : empty;
}

// Returns false when the attribute class is unknown or the method has no custom attributes at all;
// the attribute info is freed after the test.
bool HasRPCAttribute(MonoMethod* method) {
  MonoClass* attribute = Common().rpc;
  if (!attribute || !method) return false;
  MonoCustomAttrInfo* attributes = mono_custom_attrs_from_method(method);
  if (!attributes) return false;
  const bool has = mono_custom_attrs_has_attr(attributes, attribute);
  mono_custom_attrs_free(attributes);
  return has;
}

// One argument's storage: value types are copied into it and passed by
// address; objects (strings, arrays) are passed as themselves.
typedef std::array<uint64_t, 4> ArgumentSlot;
// Message info is the largest value copied: an 8-byte timestamp, a 4-byte sender and a 12-byte
// view ID, 24 bytes in the slot's 32.
static_assert(sizeof(ManagedMessageInfo) <= sizeof(ArgumentSlot), "an argument slot holds every value type");

// The wire form of a parameter type; false when the type has none.
bool ArgumentTypeOf(MonoType* type, RPCArgumentType& out) {
  const CommonMonoTypes& common = Common();
  switch (mono_type_get_type(type)) {
    case MONO_TYPE_BOOLEAN:
      out = kRPCArgumentBool;
      return true;
    case MONO_TYPE_I4:
      out = kRPCArgumentInt;
      return true;
    case MONO_TYPE_R4:
      out = kRPCArgumentFloat;
      return true;
    case MONO_TYPE_STRING:
      out = kRPCArgumentString;
      return true;
    // Only one-dimensional arrays whose element class is System.Byte map to the bytes kind; any
    // other element type returns false.
    case MONO_TYPE_SZARRAY: {
      MonoClass* element = mono_class_get_element_class(mono_class_from_mono_type(type));
      out = kRPCArgumentBytes;
      return element && element == common.systemByte;
    }
    case MONO_TYPE_VALUETYPE: {
      MonoClass* klass = mono_class_from_mono_type(type);
      if (!klass) return false;
      // Classes are matched by identity against the manager's common classes, and a null entry is
      // skipped so it never matches.
      const std::pair<MonoClass*, RPCArgumentType> kinds[] = {
          {common.vector3, kRPCArgumentVector3},     {common.quaternion, kRPCArgumentQuaternion},
          {common.networkViewID, kRPCArgumentViewID}, {common.networkPlayer, kRPCArgumentPlayer},
          {common.networkMessageInfo, kRPCArgumentMessageInfo},
      };
      for (const auto& kind : kinds) {
        if (kind.first && kind.first == klass) {
          out = kind.second;
          return true;
        }
      }
      return false;
    }
    default:
      return false;
  }
}

// Reads one argument of `type` into the slot (or a managed object); false
// when the type is not supported or the bits do not hold it.
bool ReadArgument(MonoType* type, net::BitStream& bits, const RPCCallInfo& info, ArgumentSlot& slot, void*& argument) {
  RPCArgumentType kind;
  RPCArgument value;
  // The parameter's type picks the wire kind, so the method signature decides how the bits are
  // parsed; a read that fails refuses the argument.
  if (!ArgumentTypeOf(type, kind) || !ReadRPCArgument(kind, bits, info, value)) return false;
  void* const storage = slot.data();
  // Value types are passed as the address of the slot; the string and bytes cases replace argument
  // with the managed object itself.
  argument = storage;
  switch (kind) {
    // Written at mono_bool width, the size the runtime reads for a bool parameter.
    case kRPCArgumentBool:
      *static_cast<mono_bool*>(storage) = value.flag;
      return true;
    // A player is passed as its integer value, the same as an int.
    case kRPCArgumentInt:
    case kRPCArgumentPlayer:
      std::memcpy(storage, &value.integer, sizeof value.integer);
      return true;
    case kRPCArgumentFloat:
      std::memcpy(storage, &value.number, sizeof value.number);
      return true;
    case kRPCArgumentVector3:
      std::memcpy(storage, &value.vector, sizeof value.vector);
      return true;
    case kRPCArgumentQuaternion:
      std::memcpy(storage, &value.rotation, sizeof value.rotation);
      return true;
    // The native view ID is rewritten as three int32 fields before the copy.
    case kRPCArgumentViewID: {
      const ManagedViewID managed = ToManaged(value.viewID);
      std::memcpy(storage, &managed, sizeof managed);
      return true;
    }
    case kRPCArgumentMessageInfo: {
      const ManagedMessageInfo managed{value.info.timestamp, value.info.sender, ToManaged(value.info.viewID)};
      std::memcpy(storage, &managed, sizeof managed);
      return true;
    }
    // A string whose text did not decode is passed as a null reference instead of failing the
    // call.
    case kRPCArgumentString:
      argument = value.textDecoded ? CreateMonoStringOrEmpty(value.text) : nullptr;
      return true;
    case kRPCArgumentBytes: {
      // A new managed byte[] of the decoded length in the current domain; with element size 1 the
      // bytes copy straight from index 0, and an empty array skips the copy.
      MonoArray* array = mono_array_new(mono_domain_get(), Common().systemByte, uintptr_t(value.bytes.size()));
      if (!array) return false;
      if (!value.bytes.empty())
        std::memcpy(mono_array_addr_with_size(array, 1, 0), value.bytes.data(), value.bytes.size());
      argument = array;
      return true;
    }
  }
  // Reached only for a kind the switch does not list.
  return false;
}

class MonoNetworkRPCHost : public NetworkRPCHost {
 public:
  // Returns 1 when the named method exists and was found with the call attribute, and 0 when the
  // live instance has no such method. It returns -1, with a logged error, for a component that is
  // not a script, a method without the attribute, or a script that has no instance.
  int CheckRPCAttribute(Korvo::Component& component, const std::string& name) override {
    MonoBehaviour* behaviour = dynamic_korvo_cast<MonoBehaviour>(&component);
    if (!behaviour) {
      NetworkError("RPC call failed because the observed object is not a script.", component.GetInstanceID());
      return -1;
    }
    if (MonoMethod* method = behaviour->FindMethod(name)) {
      const MonoScript* script = behaviour->GetScript();
      if (script && script->IsRPCMethod(method)) return 1;
      NetworkError(NetworkFormat("RPC call failed because the function '%s' in '%s' does not have the RPC attribute. "
                                 "You need to add the RPC attribute in front of the function declaration",
                                 name.c_str(), GetClassName(behaviour->GetClass()).c_str()),
                   behaviour->GetInstanceID());
      return -1;
    }
    // With no method found, a live instance yields 0 and no error; only a missing instance is
    // reported.
    if (behaviour->GetInstance()) return 0;
    NetworkError(NetworkFormat("RPC call failed because the script couldn't be loaded. The function was '%s'.",
                               name.c_str()),
                 behaviour->GetInstanceID());
    return -1;
  }

  // The static cast holds only for a script behaviour, such as one CheckRPCAttribute returned 1
  // for; returns false when the method or instance is missing.
  bool InvokeRPC(Korvo::Component& component, const std::string& name, net::BitStream& arguments,
                 const RPCCallInfo& info) override {
    MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(component);
    MonoMethod* method = behaviour.FindMethod(name);
    MonoObject* instance = behaviour.GetInstance();
    if (!method || !instance) return false;
    return InvokeWithArguments(behaviour, method, arguments, info);
  }

  // Returns 0 for a component that is not a script or a script without OnNetworkInstantiate, -1
  // when the script has no instance, and 1 once the call was attempted, even if it logged a
  // mismatch or an exception.
  int CallNetworkInstantiate(Korvo::Component& component, const RPCCallInfo& info) override {
    MonoBehaviour* behaviour = dynamic_korvo_cast<MonoBehaviour>(&component);
    if (!behaviour) return 0;
    if (!behaviour->GetInstance()) return -1;
    MonoMethod* method = behaviour->FindMethod("OnNetworkInstantiate");
    if (!method) return 0;
    // No bits: only a message-info parameter can be filled.
    net::BitStream none;
    InvokeWithArguments(*behaviour, method, none, info);
    return 1;
  }

  // Reads the method's arguments and runs it on the behaviour's instance.
  static bool InvokeWithArguments(MonoBehaviour& behaviour, MonoMethod* method, net::BitStream& arguments,
                                  const RPCCallInfo& info) {
    // Parameters are read in declaration order, one slot each, and the loop stops at the first
    // that cannot be read; a null signature counts as a mismatch. Example: for (int, string), the
    // int is copied into slots[0] with values[0] pointing at it, while values[1] holds the managed
    // string itself.
    MonoMethodSignature* signature = mono_method_signature(method);
    const uint32_t count = signature ? mono_signature_get_param_count(signature) : 0;
    std::vector<ArgumentSlot> slots(count);
    std::vector<void*> values(count, nullptr);
    bool matched = signature != nullptr;
    void* iterator = nullptr;
    for (uint32_t i = 0; matched && i < count; ++i) {
      MonoType* type = mono_signature_get_params(signature, &iterator);
      matched = type && ReadArgument(type, arguments, info, slots[i], values[i]);
    }
    const std::string className = GetClassName(behaviour.GetClass());
    if (!matched) {
      NetworkError(NetworkFormat("Failed to invoke arriving RPC method because the parameters didn't match the "
                                 "function declaration. '%s' of '%s'.",
                                 mono_method_get_name(method), className.c_str()),
                   behaviour.GetInstanceID());
      return false;
    }
    // The id is kept before invoking, so the behaviour's survival can be checked afterwards.
    const int behaviourID = behaviour.GetInstanceID();
    MonoObject* exception = nullptr;
    MonoObject* result =
        mono_runtime_invoke(method, behaviour.GetInstance(), count ? values.data() : nullptr, &exception);
    // An exception is logged against the behaviour's id and the call counts as failed.
    if (exception) {
      LogMonoException(exception, behaviourID);
      return false;
    }
    // The method may have destroyed its behaviour.
    if (result && StillExists(behaviourID, &behaviour)) behaviour.TryCreateAndRunCoroutine(result, method);
    return true;
  }
};

// One host for the whole program, built on first use.
MonoNetworkRPCHost& Host() {
  static MonoNetworkRPCHost host;
  return host;
}

}  // namespace

// The network layer keeps only this pointer; uninstall sets it back to null.
void InstallNetworkRPCScripting() { SetNetworkRPCHost(&Host()); }
void UninstallNetworkRPCScripting() { SetNetworkRPCHost(nullptr); }

// Walks from the class up through its parents and stops before the engine's behaviour base, or at
// the root when that class is unknown, so inherited attributed methods are found too. Returns an
// empty set when the class or the attribute class is missing.
std::set<MonoMethod*> RegisterScriptRPCMethods(MonoClass* klass) {
  std::set<MonoMethod*> methods;
  if (!klass || !Common().rpc) return methods;
  MonoClass* monoBehaviour = Common().monoBehaviour;
  for (MonoClass* walk = klass; walk && walk != monoBehaviour; walk = mono_class_get_parent(walk)) {
    void* iterator = nullptr;
    while (MonoMethod* method = mono_class_get_methods(walk, &iterator)) {
      if (!HasRPCAttribute(method)) continue;
      methods.insert(method);
      RegisterScriptRPCName(mono_method_get_name(method));
    }
  }
  return methods;
}
