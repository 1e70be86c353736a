#pragma once
// The table of native functions that scripts reach by platform invoke, in
// registration order: the social plug-ins' Game Center (43), Facebook (16)
// and Twitter (8) bindings, then the augmented-reality kit's wrapper (35).
// The functions are exported from the player executable under their names.
#include <vector>

#define KORVO_EXPORT __attribute__((visibility("default"), used))

struct PlatformInvokeSymbol {
  const char* name;
  void* address;
};

const std::vector<PlatformInvokeSymbol>& GetPlatformInvokeSymbols();
