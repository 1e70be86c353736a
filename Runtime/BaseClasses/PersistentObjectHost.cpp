/*
 * Holds the installed persistent-object host in one file-local InstalledHost; the getter and
 * setter only forward to it.
 */
#include "Runtime/BaseClasses/PersistentObjectHost.h"

#include "Runtime/Utilities/InstalledHost.h"

namespace {

InstalledHost<PersistentObjectHost> gPersistentObjectHost;

}  // namespace

PersistentObjectHost& GetPersistentObjectHost() { return gPersistentObjectHost.Get(); }

void SetPersistentObjectHost(PersistentObjectHost* host) { gPersistentObjectHost.Set(host); }
