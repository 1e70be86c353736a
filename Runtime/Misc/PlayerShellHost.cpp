#include "Runtime/Misc/PlayerShellHost.h"

#include "Runtime/Utilities/InstalledHost.h"

namespace {

InstalledHost<PlayerShellHost> gHost;

}  // namespace

PlayerShellHost& GetPlayerShellHost() { return gHost.Get(); }

void SetPlayerShellHost(PlayerShellHost* host) { gHost.Set(host); }
