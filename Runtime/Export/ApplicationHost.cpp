#include "Runtime/Export/ApplicationHost.h"

#include "Runtime/Utilities/InstalledHost.h"

namespace {

InstalledHost<ApplicationHost> gHost;

}  // namespace

ApplicationHost& GetApplicationHost() { return gHost.Get(); }

void SetApplicationHost(ApplicationHost* host) { gHost.Set(host); }
