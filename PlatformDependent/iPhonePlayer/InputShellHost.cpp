/*
 * Provides the installed InputShellHost, whose default methods add views to the platform shell's
 * key window and size the application frame from the screen manager.
 */
#include "PlatformDependent/iPhonePlayer/InputShellHost.h"

#include "Platform/Shell/Shell.h"
#include "PlatformDependent/iPhonePlayer/PlatformShell.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Utilities/InstalledHost.h"

namespace {
InstalledHost<InputShellHost> gInputShellHost;
}

void InputShellHost::AddSubviewToRootView(shell::View& view) {
  GetPlatformShell().GetApplication().AddSubviewToKeyWindow(view);
}

shell::Rect InputShellHost::GetApplicationFrame() {
  shell::Rect frame;
  if (const ScreenManager* screen = GetScreenManagerPtr()) {
    const float scale = GetScreenScale();
    // Pixels divided by the screen scale: 640 by 960 at scale 2 gives 320 by 480; with no screen
    // manager the frame keeps its default values.
    frame.width = static_cast<float>(screen->GetWidth()) / scale;
    frame.height = static_cast<float>(screen->GetHeight()) / scale;
  }
  return frame;
}

InputShellHost& GetInputShellHost() { return gInputShellHost.Get(); }

void SetInputShellHost(InputShellHost* host) { gInputShellHost.Set(host); }
