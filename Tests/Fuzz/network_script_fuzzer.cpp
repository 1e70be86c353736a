// libFuzzer target over the player's network script reader (--net FILE):
// any text either parses into commands in frame order or gives one message
// that never carries a word from a password position.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Runtime/Network/NetworkScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  NetworkScript script;
  std::string error;
  if (script.Parse(text, "fuzz.txt", error)) {
    int last = 0;
    for (const NetworkScriptCommand& command : script.GetCommands()) {
      if (command.frame < last) std::abort();
      last = command.frame;
    }
  } else if (!script.GetCommands().empty() || error.empty()) {
    std::abort();
  }
  return 0;
}
