/*
 * Hands out the single process-wide main screen, made on first call.
 */
#include "Platform/Shell/MainScreen.h"

namespace shell {

MainScreen& MainScreen::Get() {
  static MainScreen screen;
  return screen;
}

}  // namespace shell
