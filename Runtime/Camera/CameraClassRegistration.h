#pragma once
// Registers the classes of the camera library (RenderManager, Scene,
// RenderSettings, HaloManager) with the class registry. Called once by the
// start-up registration, before InitializeAllClasses.
void RegisterCameraClasses();
