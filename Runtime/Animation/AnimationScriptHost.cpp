/*
 * Keeps the process-wide animation script host in one InstalledHost holder, which Get reads and
 * Set replaces.
 */
#include "Runtime/Animation/AnimationScriptHost.h"

#include "Runtime/Utilities/InstalledHost.h"

namespace {

InstalledHost<AnimationScriptHost> gAnimationScriptHost;

}  // namespace

AnimationScriptHost& GetAnimationScriptHost() { return gAnimationScriptHost.Get(); }

void SetAnimationScriptHost(AnimationScriptHost* host) { gAnimationScriptHost.Set(host); }
