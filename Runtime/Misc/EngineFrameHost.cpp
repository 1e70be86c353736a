/*
 * Keeps the installed frame host in a file-local InstalledHost; the getter and setter forward to
 * it.
 */
#include "Runtime/Misc/EngineFrameHost.h"

#include "Runtime/Utilities/InstalledHost.h"

namespace {

InstalledHost<EngineFrameHost> gEngineFrameHost;

}  // namespace

EngineFrameHost& GetEngineFrameHost() { return gEngineFrameHost.Get(); }

void SetEngineFrameHost(EngineFrameHost* host) { gEngineFrameHost.Set(host); }
