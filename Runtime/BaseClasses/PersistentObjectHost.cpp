#include "Runtime/BaseClasses/PersistentObjectHost.h"

namespace {

PersistentObjectHost* gInstalledHost = nullptr;

}  // namespace

PersistentObjectHost& GetPersistentObjectHost() {
  // Never destroyed: objects may be destroyed by other static destructors.
  static PersistentObjectHost* const neutralHost = new PersistentObjectHost;
  return gInstalledHost ? *gInstalledHost : *neutralHost;
}

void SetPersistentObjectHost(PersistentObjectHost* host) { gInstalledHost = host; }
