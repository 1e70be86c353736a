/*
 * Stores the process-wide physics raycast host in one InstalledHost slot; the getter and setter
 * only forward to it.
 */
#include "Runtime/Camera/PhysicsRaycastHost.h"

#include "Runtime/Utilities/InstalledHost.h"

namespace {

InstalledHost<PhysicsRaycastHost> gPhysicsRaycastHost;

}  // namespace

PhysicsRaycastHost& GetPhysicsRaycastHost() { return gPhysicsRaycastHost.Get(); }

void SetPhysicsRaycastHost(PhysicsRaycastHost* host) { gPhysicsRaycastHost.Set(host); }
