// libFuzzer target: the input is shader text built into a runtime shader
// on the headless OpenGL ES device (pass states, texture combiners, program
// variants, fallbacks and UsePass lookups that find nothing), then
// destroyed. Seeded with the bundle's shader texts and the parser's
// fixtures. Any crash, sanitizer report (the float-to-integer conversions
// of the pass state among them) or leak fails.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "External/pixwright/Library/IntShader.h"
#include "External/pixwright/Library/RunParser.h"
#include "External/pixwright/Library/ShaderBuilder.h"
#include "External/pixwright/Library/ShaderErrors.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceHost.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/GLSupport/GLESTestContext.h"

namespace {

void DiscardConsole(const char*) {}

class Host : public GfxDeviceHost {
 public:
  GfxDevice* CreateMainWindowAndDevice() override { return CreateGfxDeviceGLES(); }
};

void EnsureStarted() {
  static const bool started = [] {
    SetConsoleSink(&DiscardConsole);
    if (!EnsureTestGLContext()) std::abort();
    static Host host;
    SetGfxDeviceHost(&host);
    if (!InitializeGfxDevice()) std::abort();
    Pixwright::Initialize();
    return true;
  }();
  (void)started;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EnsureStarted();
  Pixwright::ShaderErrors errors;
  std::unique_ptr<Pixwright::ParserShader> parsed;
  Pixwright::IntShader* built =
      Pixwright::CreateShaderFromSource(reinterpret_cast<const char*>(data), size, parsed, errors);
  if (built) built->ChooseSubShaders();
  delete built;
  return 0;
}
