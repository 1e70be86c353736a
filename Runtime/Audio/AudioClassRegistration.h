#pragma once
// Registers the classes of the audio library (AudioManager) with the class
// registry. Called once by the start-up registration, before
// InitializeAllClasses.
void RegisterAudioClasses();
