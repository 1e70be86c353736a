#include "PlatformDependent/iPhonePlayer/GUIEventHost.h"

#include "Runtime/Utilities/InstalledHost.h"

namespace {
InstalledHost<GUIEventHost> gGUIEventHost;
}

GUIEventHost& GetGUIEventHost() { return gGUIEventHost.Get(); }

void SetGUIEventHost(GUIEventHost* host) { gGUIEventHost.Set(host); }
