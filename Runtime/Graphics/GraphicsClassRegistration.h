#pragma once
// Registers the classes of the graphics library (LightmapSettings, Texture, Texture2D) with the
// class registry. Called once by the start-up registration, before
// InitializeAllClasses.
void RegisterGraphicsClasses();
