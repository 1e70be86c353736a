#include "Runtime/Mono/NetworkRPCScripting.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/Net/StringCompressor.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoExceptions.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Network/NetworkLogging.h"
#include "Runtime/Network/NetworkRPC.h"
#include "Runtime/Network/NetworkStatePacker.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace {

// The managed network value types, as the engine API lays them out.
struct ManagedViewID {
  int32_t levelPrefix;
  int32_t id;
  int32_t type;
};
struct ManagedMessageInfo {
  double timestamp;
  int32_t sender;
  ManagedViewID viewID;
};

ManagedViewID ToManaged(const NetworkViewID& id) {
  return {int32_t(id.m_LevelPrefix), int32_t(id.m_ID), int32_t(id.m_Type)};
}

const CommonMonoTypes& Common() {
  static const CommonMonoTypes empty;
  MonoManager* manager = GetMonoManager();
  return manager ? manager->GetCommonClasses() : empty;
}

bool HasRPCAttribute(MonoMethod* method) {
  MonoClass* attribute = Common().rpc;
  if (!attribute || !method) return false;
  MonoCustomAttrInfo* attributes = mono_custom_attrs_from_method(method);
  if (!attributes) return false;
  const bool has = mono_custom_attrs_has_attr(attributes, attribute);
  mono_custom_attrs_free(attributes);
  return has;
}

// One argument's storage: value types are read into it and passed by
// address; objects (strings, arrays) are passed as themselves.
typedef std::array<uint64_t, 4> ArgumentSlot;
static_assert(sizeof(ManagedMessageInfo) <= sizeof(ArgumentSlot), "an argument slot holds every value type");

// Reads one argument of `type`; false when the type is not supported or the
// bits do not hold it.
bool ReadArgument(MonoType* type, net::BitStream& bits, const RPCCallInfo& info, ArgumentSlot& slot, void*& argument) {
  const CommonMonoTypes& common = Common();
  NetworkStatePacker packer(bits, true);
  void* const storage = slot.data();
  argument = storage;
  switch (mono_type_get_type(type)) {
    case MONO_TYPE_BOOLEAN: {
      bool value = false;
      packer.Serialize(value);
      *static_cast<mono_bool*>(storage) = value;
      return packer.IsOk();
    }
    case MONO_TYPE_I4: {
      int32_t value = 0;
      packer.Serialize(value);
      std::memcpy(storage, &value, sizeof value);
      return packer.IsOk();
    }
    case MONO_TYPE_R4: {
      float value = 0;
      packer.Serialize(value, 0.0f);
      std::memcpy(storage, &value, sizeof value);
      return packer.IsOk();
    }
    case MONO_TYPE_STRING: {
      std::string text;
      const uint32_t start = bits.GetReadOffset();
      if (net::StringCompressor::DecodeString(text, kMaxRPCStringLength, bits)) {
        argument = CreateMonoStringOrEmpty(text);
        return true;
      }
      // A string that cannot be decoded reaches the script as null; its bits
      // are skipped so that the arguments after it stay in place.
      argument = nullptr;
      bits.SetReadOffset(start);
      uint32_t count = 0;
      return bits.Read(count) && count <= bits.GetNumberOfUnreadBits() && bits.IgnoreBits(count);
    }
    case MONO_TYPE_SZARRAY: {
      MonoClass* element = mono_class_get_element_class(mono_class_from_mono_type(type));
      if (!element || element != common.systemByte) return false;
      int32_t length = 0;
      packer.Serialize(length);
      // The length comes from the wire: it must fit the bits that are left.
      if (!packer.IsOk() || length < 0 || uint32_t(length) > bits.GetNumberOfUnreadBits() / 8) return false;
      MonoArray* array = mono_array_new(mono_domain_get(), common.systemByte, uintptr_t(length));
      if (!array) return false;
      if (length > 0) packer.Serialize(reinterpret_cast<uint8_t*>(mono_array_addr_with_size(array, 1, 0)), length);
      argument = array;
      return packer.IsOk();
    }
    case MONO_TYPE_VALUETYPE: {
      MonoClass* klass = mono_class_from_mono_type(type);
      if (klass && klass == common.vector3) {
        Vector3f value;
        packer.Serialize(value, 0.0f);
        std::memcpy(storage, &value, sizeof value);
        return packer.IsOk();
      }
      if (klass && klass == common.quaternion) {
        Quaternionf value;
        packer.Serialize(value, 0.0f);
        std::memcpy(storage, &value, sizeof value);
        return packer.IsOk();
      }
      if (klass && klass == common.networkViewID) {
        NetworkViewID value;
        packer.Serialize(value);
        const ManagedViewID managed = ToManaged(value);
        std::memcpy(storage, &managed, sizeof managed);
        return packer.IsOk();
      }
      if (klass && klass == common.networkPlayer) {
        int32_t value = 0;
        packer.Serialize(value);
        std::memcpy(storage, &value, sizeof value);
        return packer.IsOk();
      }
      if (klass && klass == common.networkMessageInfo) {
        const ManagedMessageInfo managed{info.timestamp, info.sender, ToManaged(info.viewID)};
        std::memcpy(storage, &managed, sizeof managed);
        return true;
      }
      return false;
    }
    default:
      return false;
  }
}

class MonoNetworkRPCHost : public NetworkRPCHost {
 public:
  int CheckRPCAttribute(Korvo::Component& component, const std::string& name) override {
    MonoBehaviour* behaviour = dynamic_korvo_cast<MonoBehaviour>(&component);
    if (!behaviour) {
      NetworkError("RPC call failed because the observed object is not a script.", component.GetInstanceID());
      return -1;
    }
    if (MonoMethod* method = behaviour->FindMethod(name)) {
      if (HasRPCAttribute(method)) return 1;
      NetworkError(NetworkFormat("RPC call failed because the function '%s' in '%s' does not have the RPC attribute. "
                                 "You need to add the RPC attribute in front of the function declaration",
                                 name.c_str(), GetClassName(behaviour->GetClass()).c_str()),
                   behaviour->GetInstanceID());
      return -1;
    }
    if (behaviour->GetInstance()) return 0;
    NetworkError(NetworkFormat("RPC call failed because the script couldn't be loaded. The function was '%s'.",
                               name.c_str()),
                 behaviour->GetInstanceID());
    return -1;
  }

  bool InvokeRPC(Korvo::Component& component, const std::string& name, net::BitStream& arguments,
                 const RPCCallInfo& info) override {
    MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(component);
    MonoMethod* method = behaviour.FindMethod(name);
    MonoObject* instance = behaviour.GetInstance();
    if (!method || !instance) return false;
    return InvokeWithArguments(behaviour, method, arguments, info);
  }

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
    const int behaviourID = behaviour.GetInstanceID();
    MonoObject* exception = nullptr;
    MonoObject* result =
        mono_runtime_invoke(method, behaviour.GetInstance(), count ? values.data() : nullptr, &exception);
    if (exception) {
      LogMonoException(exception, behaviourID);
      return false;
    }
    // The method may have destroyed its behaviour.
    if (result && StillExists(behaviourID, &behaviour)) behaviour.TryCreateAndRunCoroutine(result, method);
    return true;
  }
};

MonoNetworkRPCHost& Host() {
  static MonoNetworkRPCHost host;
  return host;
}

}  // namespace

void InstallNetworkRPCScripting() { SetNetworkRPCHost(&Host()); }
void UninstallNetworkRPCScripting() { SetNetworkRPCHost(nullptr); }

void RegisterScriptRPCMethods(MonoClass* klass) {
  if (!klass || !Common().rpc) return;
  MonoClass* monoBehaviour = Common().monoBehaviour;
  for (MonoClass* walk = klass; walk && walk != monoBehaviour; walk = mono_class_get_parent(walk)) {
    void* iterator = nullptr;
    while (MonoMethod* method = mono_class_get_methods(walk, &iterator))
      if (HasRPCAttribute(method)) RegisterScriptRPCName(mono_method_get_name(method));
  }
}
