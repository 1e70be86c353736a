#include "Runtime/BaseClasses/ScriptComponentHost.h"

#include "Runtime/Utilities/InstalledHost.h"

namespace {

InstalledHost<ScriptComponentHost> gHost;

}  // namespace

ScriptComponentHost& GetScriptComponentHost() { return gHost.Get(); }

void SetScriptComponentHost(ScriptComponentHost* host) { gHost.Set(host); }
