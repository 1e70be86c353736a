#include "Runtime/Camera/PhysicsRaycastHost.h"

#include "Runtime/Utilities/InstalledHost.h"

namespace {

InstalledHost<PhysicsRaycastHost> gHost;

}  // namespace

PhysicsRaycastHost& GetPhysicsRaycastHost() { return gHost.Get(); }

void SetPhysicsRaycastHost(PhysicsRaycastHost* host) { gHost.Set(host); }
