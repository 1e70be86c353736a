#include "Runtime/BaseClasses/ManagedObjectHost.h"

#include "Runtime/Utilities/InstalledHost.h"

namespace {

InstalledHost<ManagedObjectHost> gHost;

}  // namespace

ManagedObjectHost& GetManagedObjectHost() { return gHost.Get(); }

void SetManagedObjectHost(ManagedObjectHost* host) { gHost.Set(host); }
