/*
 * Keeps the installed device host in a file-local InstalledHost that the getter and setter share.
 */
#include "Runtime/GfxDevice/GfxDeviceHost.h"

#include "Runtime/Utilities/InstalledHost.h"

namespace {

InstalledHost<GfxDeviceHost> gGfxDeviceHost;

}  // namespace

GfxDeviceHost& GetGfxDeviceHost() { return gGfxDeviceHost.Get(); }

void SetGfxDeviceHost(GfxDeviceHost* host) { gGfxDeviceHost.Set(host); }
