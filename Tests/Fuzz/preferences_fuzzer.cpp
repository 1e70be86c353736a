// libFuzzer target: the input is the player's preferences file. It is read
// as at start-up (the structure check, then the property-list library); any
// crash, stack overflow, sanitizer report or leak fails.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "Platform/Shell/PropertyListUserDefaults.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = [] {
    const char* folder = std::getenv("TMPDIR");
    return std::string(folder && *folder ? folder : "/tmp") + "/korvo-preferences-fuzz-" + std::to_string(::getpid());
  }();
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return 0;
  const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
  std::fclose(file);
  if (!written) return 0;
  std::map<std::string, shell::DefaultsValue> values;
  std::string problem;
  (void)shell::PropertyListUserDefaults::ReadFile(path, values, problem);
  return 0;
}
