#include "Runtime/Shaders/ShaderHosts.h"

#include "External/pixwright/Library/PassRenderHost.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Shaders/ScriptMapper.h"

namespace {

class ScenePassHost : public Pixwright::PassRenderHost {
 public:
  int GetSceneFogMode() override {
    const RenderSettings* settings = GetRenderSettings();
    return settings && settings->GetUseFog() ? int(settings->GetFogMode()) : 0;
  }
};

}  // namespace

void InstallShaderLibraryHosts() {
  static ScenePassHost passHost;
  InstallShaderLookup();
  Pixwright::SetPassRenderHost(&passHost);
}
