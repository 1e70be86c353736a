/*
 * Keeps the installed managed-object host in one file-level slot; GetManagedObjectHost reads it
 * and SetManagedObjectHost replaces it.
 */
#include "Runtime/BaseClasses/ManagedObjectHost.h"

#include "Runtime/Utilities/InstalledHost.h"

namespace {

InstalledHost<ManagedObjectHost> gManagedObjectHost;

}  // namespace

ManagedObjectHost& GetManagedObjectHost() { return gManagedObjectHost.Get(); }

void SetManagedObjectHost(ManagedObjectHost* host) { gManagedObjectHost.Set(host); }
