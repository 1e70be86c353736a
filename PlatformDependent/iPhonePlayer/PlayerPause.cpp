/*
 * Holds the installed pause host in an InstalledHost slot that answers the neutral recording host
 * while none is set.
 */
#include "PlatformDependent/iPhonePlayer/PlayerPause.h"

#include "Runtime/Utilities/InstalledHost.h"

namespace {
InstalledHost<PlayerPauseHost> gPlayerPause;
}

void SetPlayerPauseHost(PlayerPauseHost* host) { gPlayerPause.Set(host); }

PlayerPauseHost& GetPlayerPauseHost() { return gPlayerPause.Get(); }
