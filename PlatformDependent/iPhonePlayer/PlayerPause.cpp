#include "PlatformDependent/iPhonePlayer/PlayerPause.h"

namespace {
PlayerPauseHost* gHost = nullptr;
}

void SetPlayerPauseHost(PlayerPauseHost* host) { gHost = host; }

PlayerPauseHost& GetPlayerPauseHost() {
  static PlayerPauseHost neutral;
  return gHost ? *gHost : neutral;
}
