// libFuzzer target: the input is parsed as shader text, once for this
// device and once for a platform whose sub-programs are skipped. Whatever
// the text, the parse ends with a result or with messages; any crash, hang,
// sanitizer report or leak fails.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "External/pixwright/Library/RunParser.h"
#include "External/pixwright/Library/ShaderErrors.h"
#include "External/pixwright/Library/ShaderPlatform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  const int platforms[] = {Pixwright::kProgramPlatformGLES, 1};
  for (const int platform : platforms) {
    Pixwright::ShaderErrors errors;
    std::unique_ptr<Pixwright::ParserShader> shader = Pixwright::RunParser(text, size, platform, errors);
    // A failed parse always says why.
    if (!shader && !errors.HasErrors()) std::abort();
  }
  return 0;
}
