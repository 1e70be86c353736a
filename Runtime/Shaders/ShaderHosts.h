#pragma once
// The engine's side of the shader library's seams: shader lookups through
// the script mapper.

// Once per process is enough, again is harmless.
void InstallShaderLibraryHosts();
