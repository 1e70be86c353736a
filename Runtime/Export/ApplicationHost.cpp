/*
 * Keeps the installed application host in a file-local InstalledHost and forwards the getter and
 * installer to it.
 */
#include "Runtime/Export/ApplicationHost.h"

#include "Runtime/Utilities/InstalledHost.h"

namespace {

InstalledHost<ApplicationHost> gApplicationHost;

}  // namespace

ApplicationHost& GetApplicationHost() { return gApplicationHost.Get(); }

void SetApplicationHost(ApplicationHost* host) { gApplicationHost.Set(host); }
