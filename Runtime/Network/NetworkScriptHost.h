#pragma once
// Installed by: Runtime/Mono/NetworkScripting.cpp (InstallNetworkScripting, from InstallScriptingHost).
// What a network view asks of the scripting host when it observes a script
// behaviour: the script's own serializer ("OnSerializeNetworkView"), called
// with a managed stream bound to the packer for the length of the call.
// Until the scripting host installs itself no component is a script, so a
// view observing one reports the class as unsupported.
struct NetworkMessageInfoData;
class NetworkStatePacker;
namespace Korvo {
class Component;
}

class NetworkScriptHost {
 public:
  virtual ~NetworkScriptHost() = default;
  // True when `component` is a script behaviour; its state is then whatever
  // its serializer (if any) reads or writes through `packer`.
  virtual bool SerializeScript(Korvo::Component& component, NetworkStatePacker& packer,
                               const NetworkMessageInfoData& info) {
    (void)component;
    (void)packer;
    (void)info;
    return false;
  }
};

// Never null.
NetworkScriptHost& GetNetworkScriptHost();
// Not owned; null restores the neutral host.
void SetNetworkScriptHost(NetworkScriptHost* host);
