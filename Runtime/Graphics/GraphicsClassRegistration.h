#pragma once
// Registers the classes of the graphics library (LightmapSettings, Texture) with the
// class registry. Called once by the start-up registration, before
// InitializeAllClasses.
void RegisterGraphicsClasses();
