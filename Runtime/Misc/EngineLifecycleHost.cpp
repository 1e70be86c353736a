/*
 * Keeps the installed lifecycle host in a file-local InstalledHost; the getter and setter forward
 * to it.
 */
#include "Runtime/Misc/EngineLifecycleHost.h"

#include "Runtime/Utilities/InstalledHost.h"

namespace {

InstalledHost<EngineLifecycleHost> gEngineLifecycleHost;

}  // namespace

EngineLifecycleHost& GetEngineLifecycleHost() { return gEngineLifecycleHost.Get(); }

void SetEngineLifecycleHost(EngineLifecycleHost* host) { gEngineLifecycleHost.Set(host); }
