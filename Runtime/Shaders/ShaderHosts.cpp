/*
 * Installs the engine's shader lookups into the shader library through the script mapper.
 */
#include "Runtime/Shaders/ShaderHosts.h"

#include "Runtime/Shaders/ScriptMapper.h"

void InstallShaderLibraryHosts() { InstallShaderLookup(); }
