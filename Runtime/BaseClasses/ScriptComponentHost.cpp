#include "Runtime/BaseClasses/ScriptComponentHost.h"

namespace {

ScriptComponentHost* gInstalledHost = nullptr;

}  // namespace

ScriptComponentHost& GetScriptComponentHost() {
  static ScriptComponentHost neutralHost;
  return gInstalledHost ? *gInstalledHost : neutralHost;
}

void SetScriptComponentHost(ScriptComponentHost* host) { gInstalledHost = host; }
