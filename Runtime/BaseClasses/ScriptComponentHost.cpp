/*
 * Keeps the installed script-component host in one file-local InstalledHost; the two functions
 * read it and replace it.
 */
#include "Runtime/BaseClasses/ScriptComponentHost.h"

#include "Runtime/Utilities/InstalledHost.h"

namespace {

InstalledHost<ScriptComponentHost> gScriptComponentHost;

}  // namespace

ScriptComponentHost& GetScriptComponentHost() { return gScriptComponentHost.Get(); }

void SetScriptComponentHost(ScriptComponentHost* host) { gScriptComponentHost.Set(host); }
