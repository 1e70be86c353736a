#include "Runtime/Misc/EngineLifecycleHost.h"

#include "Runtime/Utilities/InstalledHost.h"

namespace {

InstalledHost<EngineLifecycleHost> gHost;

}  // namespace

EngineLifecycleHost& GetEngineLifecycleHost() { return gHost.Get(); }

void SetEngineLifecycleHost(EngineLifecycleHost* host) { gHost.Set(host); }
