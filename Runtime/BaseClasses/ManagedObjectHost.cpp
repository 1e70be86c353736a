#include "Runtime/BaseClasses/ManagedObjectHost.h"

namespace {

ManagedObjectHost* gInstalledHost = nullptr;

}  // namespace

ManagedObjectHost& GetManagedObjectHost() {
  // Never destroyed: objects may be destroyed by other static destructors.
  static ManagedObjectHost* const neutralHost = new ManagedObjectHost;
  return gInstalledHost ? *gInstalledHost : *neutralHost;
}

void SetManagedObjectHost(ManagedObjectHost* host) { gInstalledHost = host; }
