#pragma once
// The engine's side of the shader library's seams: shader lookups through
// the script mapper and the scene's fog for passes that follow it.

// Installs both; once per process is enough, again is harmless.
void InstallShaderLibraryHosts();
