#include "PlatformDependent/iPhonePlayer/GUIEventHost.h"

#include "Runtime/Utilities/InstalledHost.h"

namespace {
InstalledHost<GUIEventHost> gHost;
}

GUIEventHost& GetGUIEventHost() { return gHost.Get(); }

void SetGUIEventHost(GUIEventHost* host) { gHost.Set(host); }
