/*
 * Lets a network view have a script behaviour serialize its state. SerializeScript calls the
 * behaviour's OnSerializeNetworkView slot with two arguments: a new managed BitStream bound to the
 * native packer, and a copy of the message info. The stream stays bound only for the length of the
 * call, and the one static host is installed or removed by the two functions.
 */
#include "Runtime/Mono/NetworkScripting.h"

#include <cstddef>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/AnimationScripting.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoExceptions.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Network/NetworkScriptHost.h"
#include "Runtime/Network/NetworkView.h"

namespace {

// The managed NetworkMessageInfo is copied as this record's memory.
static_assert(sizeof(NetworkMessageInfoData) == 24 && offsetof(NetworkMessageInfoData, sender) == 8 &&
                  offsetof(NetworkMessageInfoData, viewID) == 12,
              "NetworkMessageInfo crosses to managed code as raw memory");

class NetworkScripting : public NetworkScriptHost {
 public:
  // Returns false only for a component that is not a script. A missing instance, method, stream
  // class or game object, or an inactive game object, returns true without calling.
  bool SerializeScript(Korvo::Component& component, NetworkStatePacker& packer,
                       const NetworkMessageInfoData& info) override {
    MonoBehaviour* behaviour = dynamic_korvo_cast<MonoBehaviour>(&component);
    if (!behaviour) return false;
    MonoObject* instance = behaviour->GetInstance();
    MonoMethod* method = behaviour->GetMethod(MonoScript::kSerializeNetView);
    MonoManager* manager = GetMonoManager();
    MonoClass* streamClass = manager ? manager->GetCommonClasses().bitStream : nullptr;
    if (!instance || !method || !streamClass || !behaviour->GetGameObjectPtr() ||
        !behaviour->GetGameObject().IsActive())
      return true;
    // The stream lives on past the call only as an unbound wrapper.
    MonoObject* stream = mono_object_new(mono_domain_get(), streamClass);
    if (!stream) return true;
    // The native packer is bound to the wrapper here and cleared after the call, so a stream kept
    // by script no longer reaches it.
    SetRecordPointer(stream, &packer);
    // The copy gives the runtime a writable address while info stays const.
    NetworkMessageInfoData copy = info;
    void* arguments[2] = {stream, &copy};
    const int id = behaviour->GetInstanceID();
    MonoObject* exception = nullptr;
    mono_runtime_invoke(method, instance, arguments, &exception);
    SetRecordPointer(stream, nullptr);
    // The exception is logged with the id read before the call, and serialization still counts as
    // done.
    if (exception) LogMonoException(exception, id);
    return true;
  }
};

NetworkScripting gNetworkScripting;

}  // namespace

void InstallNetworkScripting() { SetNetworkScriptHost(&gNetworkScripting); }
void UninstallNetworkScripting() { SetNetworkScriptHost(nullptr); }
