#include "PlatformDependent/iPhonePlayer/PlayerPause.h"

namespace {
PlayerPauseHost* gPlayerPause = nullptr;
}

void SetPlayerPauseHost(PlayerPauseHost* host) { gPlayerPause = host; }

PlayerPauseHost& GetPlayerPauseHost() {
  static PlayerPauseHost neutral;
  return gPlayerPause ? *gPlayerPause : neutral;
}
