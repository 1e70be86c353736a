#pragma once
// Registers the classes of the camera library (RenderManager, Scene,
// RenderSettings, HaloManager) with the class registry. Called once by the
// start-up registration, before InitializeAllClasses.
void RegisterCameraClasses();

// The flare asset, the lens-flare and halo components and the halo layer:
// they have class ids, constructors and transfer functions but the player's
// class list leaves them out, so the player does not load them from its
// data. The tools register them (before CompleteClassRegistration) so that
// fixtures can hold them.
void RegisterUnlistedCameraClasses();
