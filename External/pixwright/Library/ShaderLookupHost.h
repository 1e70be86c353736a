#pragma once
// Installed by: Runtime/Shaders/ScriptMapper.cpp (InstallShaderLookup, through InstallShaderLibraryHosts of Runtime/Shaders/ShaderHosts.cpp, from the player's lifecycle host in Runtime/Misc/PlayerHosts.cpp).
// What the shader builder asks of the engine above it: the runtime shader
// of another shader named in a fallback, a dependency or a UsePass, parsed
// on demand. The engine's shader assets install the real lookup; until then
// nothing is found.
#include <string>

namespace Pixwright {

class IntShader;

class ShaderLookupHost {
 public:
  virtual ~ShaderLookupHost() = default;
  // The named shader's runtime shader, or null; instanceID receives the
  // shader asset's instance id (0 when none was found).
  virtual IntShader* FindIntShader(const std::string& name, int* instanceID) {
    (void)name;
    *instanceID = 0;
    return nullptr;
  }
};

// Never null: the neutral host when none is installed.
ShaderLookupHost& GetShaderLookupHost();
// Installs the host (not owned); null restores the neutral one.
void SetShaderLookupHost(ShaderLookupHost* host);

}  // namespace Pixwright
