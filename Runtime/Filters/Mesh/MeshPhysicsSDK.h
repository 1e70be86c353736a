#pragma once
// Handed in by: Runtime/Dynamics/PhysicsManager.cpp (when the kit starts;
// taken back at shutdown).
// The physics kit's SDK, for the meshes' collision slots: making kit meshes
// from cooked streams and releasing them. Null (before the hand-over, or
// when the kit did not start): nothing is made, and the slots stay empty.
#include "Platform/PhysicsKit/PhysicsKit.h"

void SetMeshPhysicsSDK(physkit::SDK* sdk);
physkit::SDK* GetMeshPhysicsSDK();
