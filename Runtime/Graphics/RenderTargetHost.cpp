#include "Runtime/Graphics/RenderTargetHost.h"

#include "Runtime/Utilities/InstalledHost.h"

namespace {

InstalledHost<RenderTargetHost> gHost;

}  // namespace

RenderTargetHost& GetRenderTargetHost() { return gHost.Get(); }

void SetRenderTargetHost(RenderTargetHost* host) { gHost.Set(host); }
