#include "Runtime/Shaders/ShaderKeywords.h"

#include <map>
#include <memory>

namespace {

const char* const kBuiltinKeywords[] = {
    "SPOT",          "DIRECTIONAL",   "DIRECTIONAL_COOKIE", "POINT",          "POINT_COOKIE",    "SHADOWS_OFF",
    "SHADOWS_DEPTH", "SHADOWS_SCREEN", "SHADOWS_CUBE",      "SHADOWS_SOFT",   "SHADOWS_SPLIT_SPHERES",
    "SHADOWS_NATIVE", "LIGHTMAP_OFF", "LIGHTMAP_ON",        "VERTEXLIGHT_ON", "SOFTPARTICLES_ON"};

std::unique_ptr<std::map<std::string, int>>& Table() {
  static std::unique_ptr<std::map<std::string, int>> table;
  return table;
}

}  // namespace

int ShaderKeywordTable::GetOrCreate(const std::string& name) {
  std::unique_ptr<std::map<std::string, int>>& table = Table();
  if (!table) {
    // Made current first: the built-ins are entered through this function.
    table.reset(new std::map<std::string, int>);
    for (const char* keyword : kBuiltinKeywords) GetOrCreate(keyword);
  }
  auto found = table->find(name);
  if (found != table->end()) return found->second;
  if (table->size() >= static_cast<size_t>(kMaxShaderKeywords)) return kMaxShaderKeywords;
  const int index = static_cast<int>(table->size());
  table->emplace(name, index);
  return index;
}

void ShaderKeywordTable::Destroy() { Table().reset(); }

uint32_t& GlobalShaderKeywords() {
  static uint32_t mask = 0;
  return mask;
}

void EnableGlobalShaderKeyword(const std::string& name) {
  const int index = ShaderKeywordTable::GetOrCreate(name);
  if (index < 32) GlobalShaderKeywords() |= 1u << index;
}

void DisableGlobalShaderKeyword(const std::string& name) {
  const int index = ShaderKeywordTable::GetOrCreate(name);
  if (index < 32) GlobalShaderKeywords() &= ~(1u << index);
}
