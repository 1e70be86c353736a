/*
 * The installed shell host lives in an InstalledHost; GetPlayerShellHost reads it and
 * SetPlayerShellHost replaces it.
 */
#include "Runtime/Misc/PlayerShellHost.h"

#include "Runtime/Utilities/InstalledHost.h"

namespace {

InstalledHost<PlayerShellHost> gPlayerShellHost;

}  // namespace

PlayerShellHost& GetPlayerShellHost() { return gPlayerShellHost.Get(); }

void SetPlayerShellHost(PlayerShellHost* host) { gPlayerShellHost.Set(host); }
