#include "Runtime/BaseClasses/PersistentObjectHost.h"

#include "Runtime/Utilities/InstalledHost.h"

namespace {

InstalledHost<PersistentObjectHost> gHost;

}  // namespace

PersistentObjectHost& GetPersistentObjectHost() { return gHost.Get(); }

void SetPersistentObjectHost(PersistentObjectHost* host) { gHost.Set(host); }
