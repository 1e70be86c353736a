#include "Runtime/Misc/EngineFrameHost.h"

#include "Runtime/Utilities/InstalledHost.h"

namespace {

InstalledHost<EngineFrameHost> gHost;

}  // namespace

EngineFrameHost& GetEngineFrameHost() { return gHost.Get(); }

void SetEngineFrameHost(EngineFrameHost* host) { gHost.Set(host); }
