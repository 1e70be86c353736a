// korvo-dump [--json] FILE: prints a serialized file field by field, or
// (--json) as the scene description that korvo-bundle writes back into the
// same bytes. Exits non-zero, saying which check failed, on a bad file.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "Tools/Shared/ClassLayout.h"
#include "Tools/Shared/ToolClassRegistration.h"
#include "Tools/Dump/SerializedFileDump.h"
#include "Runtime/Mono/MonoRuntime.h"

int main(int argc, char** argv) {
  const bool json = argc == 3 && std::strcmp(argv[1], "--json") == 0;
  if (!(argc == 2 && argv[1][0] != '-') && !json) {
    std::fprintf(stderr, "usage: korvo-dump [--json] FILE\n");
    return 2;
  }
  const std::string path = argv[argc - 1];

  InitializeToolClasses();
  ClassLayoutCache layouts;
  std::string error;
  if (json) {
    OrderedJson description;
    if (!DescribeSerializedFile(path, layouts, description, error)) {
      std::fprintf(stderr, "korvo-dump: %s\n", error.c_str());
      return 1;
    }
    std::cout << description.dump(2, ' ', false, OrderedJson::error_handler_t::replace) << "\n";
    return 0;
  }
  const bool good = DumpSerializedFileText(path, layouts, std::cout, error);
  std::cout.flush();
  if (!good) {
    std::fprintf(stderr, "korvo-dump: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

// The managed runtime (started for script layouts) keeps some of its own
// allocations until the process ends; leak checks cover the tool's memory.
extern "C" const char* __lsan_default_suppressions() { return KORVO_RUNTIME_OWN_LEAK_SUPPRESSIONS; }
