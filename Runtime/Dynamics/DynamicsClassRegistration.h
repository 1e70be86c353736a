#pragma once
// Registers the classes of the physics library (the manager, rigid bodies,
// colliders, joints, constant forces and character controllers) with the
// class registry. Called once by the start-up registration, before
// InitializeAllClasses.
void RegisterDynamicsClasses();
