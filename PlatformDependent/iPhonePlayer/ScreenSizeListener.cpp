/*
 * Keeps the installed listener in an InstalledHost slot that answers the neutral, silent listener
 * while none is set.
 */
#include "PlatformDependent/iPhonePlayer/ScreenSizeListener.h"

#include "Runtime/Utilities/InstalledHost.h"

namespace {

InstalledHost<ScreenSizeListener> gListener;

}  // namespace

ScreenSizeListener& GetScreenSizeListener() { return gListener.Get(); }

void SetScreenSizeListener(ScreenSizeListener* listener) { gListener.Set(listener); }
