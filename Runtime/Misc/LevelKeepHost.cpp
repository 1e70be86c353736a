#include "Runtime/Misc/LevelKeepHost.h"

#include "Runtime/Utilities/InstalledHost.h"

namespace {

InstalledHost<LevelKeepHost> gHost;

}  // namespace

LevelKeepHost& GetLevelKeepHost() { return gHost.Get(); }

void SetLevelKeepHost(LevelKeepHost* host) { gHost.Set(host); }
