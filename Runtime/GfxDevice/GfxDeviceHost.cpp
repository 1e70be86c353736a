#include "Runtime/GfxDevice/GfxDeviceHost.h"

#include "Runtime/Utilities/InstalledHost.h"

namespace {

InstalledHost<GfxDeviceHost> gHost;

}  // namespace

GfxDeviceHost& GetGfxDeviceHost() { return gHost.Get(); }

void SetGfxDeviceHost(GfxDeviceHost* host) { gHost.Set(host); }
