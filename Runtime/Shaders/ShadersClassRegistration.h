#pragma once
// Registers the classes of the shader library (ScriptMapper) with the class
// registry. Called once by the start-up registration, before
// InitializeAllClasses.
void RegisterShadersClasses();
