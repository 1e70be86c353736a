/*
 * Keeps the one installed LevelKeepHost in a file-local holder that the getter and setter share.
 */
#include "Runtime/Misc/LevelKeepHost.h"

#include "Runtime/Utilities/InstalledHost.h"

namespace {

InstalledHost<LevelKeepHost> gLevelKeepHost;

}  // namespace

LevelKeepHost& GetLevelKeepHost() { return gLevelKeepHost.Get(); }

void SetLevelKeepHost(LevelKeepHost* host) { gLevelKeepHost.Set(host); }
