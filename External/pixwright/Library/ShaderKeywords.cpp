/*
 * Keeps a lazily created name-to-index map of shader keywords. It is seeded on first use with the
 * built-in names in the listed order and capped at 31 entries; Destroy deletes it so the next use
 * seeds it again.
 */
#include "External/pixwright/Library/ShaderKeywords.h"

#include <map>
#include <memory>

namespace {

const int kMaxKeywords = 31;
const char* const kBuiltinKeywords[] = {
    "SPOT",          "DIRECTIONAL",    "DIRECTIONAL_COOKIE",    "POINT",          "POINT_COOKIE", "SHADOWS_OFF",
    "SHADOWS_DEPTH", "SHADOWS_SCREEN", "SHADOWS_CUBE",          "SHADOWS_SOFT",   "SHADOWS_SPLIT_SPHERES",
    "SHADOWS_NATIVE", "LIGHTMAP_OFF",  "LIGHTMAP_ON",           "VERTEXLIGHT_ON", "SOFTPARTICLES_ON"};

std::unique_ptr<std::map<std::string, int>>& TheTable() {
  static std::unique_ptr<std::map<std::string, int>> table;
  return table;
}

}  // namespace

int ShaderKeywordTable::GetOrCreate(const std::string& name) {
  std::unique_ptr<std::map<std::string, int>>& table = TheTable();
  if (!table) {
    table.reset(new std::map<std::string, int>());
    // The table is non-null at this point, so these recursive calls seed names 0 to 15 without
    // seeding again.
    for (const char* builtin : kBuiltinKeywords) GetOrCreate(builtin);
  }
  auto found = table->find(name);
  if (found != table->end()) return found->second;
  // When full, the index 31 is returned and the name is not stored, so every later unknown name
  // also gets 31.
  if (int(table->size()) >= kMaxKeywords) return kMaxKeywords;
  const int index = int(table->size());
  table->emplace(name, index);
  return index;
}

void ShaderKeywordTable::Destroy() { TheTable().reset(); }
