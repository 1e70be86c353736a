#include "Runtime/Shaders/ShaderKeywords.h"

#include "External/pixwright/Library/ShaderKeywords.h"

uint32_t& GlobalShaderKeywords() {
  static uint32_t mask = 0;
  return mask;
}

// The table never answers 32 or more; such an index would change no bit.
void EnableGlobalShaderKeyword(const std::string& name) {
  const int index = ShaderKeywordTable::GetOrCreate(name);
  if (index >= 0 && index < 32) GlobalShaderKeywords() |= 1u << index;
}

void DisableGlobalShaderKeyword(const std::string& name) {
  const int index = ShaderKeywordTable::GetOrCreate(name);
  if (index >= 0 && index < 32) GlobalShaderKeywords() &= ~(1u << index);
}
