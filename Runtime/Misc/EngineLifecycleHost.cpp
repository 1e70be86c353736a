#include "Runtime/Misc/EngineLifecycleHost.h"

namespace {

EngineLifecycleHost* gInstalledHost = nullptr;

}  // namespace

EngineLifecycleHost& GetEngineLifecycleHost() {
  static EngineLifecycleHost neutralHost;
  return gInstalledHost ? *gInstalledHost : neutralHost;
}

void SetEngineLifecycleHost(EngineLifecycleHost* host) { gInstalledHost = host; }
