#pragma once
// Registers the classes of the physics library (PhysicsManager) with the
// class registry. Called once by the start-up registration, before
// InitializeAllClasses.
void RegisterDynamicsClasses();
