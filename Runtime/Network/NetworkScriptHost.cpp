/*
 * Keeps the installed scripting host in one file-local holder, read and replaced through the two
 * functions declared with it.
 */
#include "Runtime/Network/NetworkScriptHost.h"

#include "Runtime/Utilities/InstalledHost.h"

namespace {
InstalledHost<NetworkScriptHost> gNetworkScriptHost;
}

NetworkScriptHost& GetNetworkScriptHost() { return gNetworkScriptHost.Get(); }
void SetNetworkScriptHost(NetworkScriptHost* host) { gNetworkScriptHost.Set(host); }
