#include "Runtime/Shaders/ShaderKeywords.h"

#include "External/pixwright/Library/ShaderKeywords.h"

uint32_t& GlobalShaderKeywords() {
  static uint32_t mask = 0;
  return mask;
}

namespace {

// A full table answers 31 for every further name: that index names no stored
// keyword, so it must switch no bit (else all the overflowing keywords would
// share one).
constexpr int kStoredKeywordLimit = 31;

bool SelectsABit(int index) { return index >= 0 && index < kStoredKeywordLimit; }

}  // namespace

void EnableGlobalShaderKeyword(const std::string& name) {
  const int index = ShaderKeywordTable::GetOrCreate(name);
  if (SelectsABit(index)) GlobalShaderKeywords() |= 1u << index;
}

void DisableGlobalShaderKeyword(const std::string& name) {
  const int index = ShaderKeywordTable::GetOrCreate(name);
  if (SelectsABit(index)) GlobalShaderKeywords() &= ~(1u << index);
}
