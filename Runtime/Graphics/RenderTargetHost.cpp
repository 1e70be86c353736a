/*
 * Stores the single installed host, and the getter and setter only forward to this InstalledHost
 * holder.
 */
#include "Runtime/Graphics/RenderTargetHost.h"

#include "Runtime/Utilities/InstalledHost.h"

namespace {

InstalledHost<RenderTargetHost> gRenderTargetHost;

}  // namespace

RenderTargetHost& GetRenderTargetHost() { return gRenderTargetHost.Get(); }

void SetRenderTargetHost(RenderTargetHost* host) { gRenderTargetHost.Set(host); }
