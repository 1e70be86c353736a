#pragma once
// Shader keywords: names with small indices 0..30 (16 fixed built-ins
// first) and the global mask of enabled keywords that selects program
// variants. Main thread only.
#include <cstdint>
#include <string>

enum { kMaxShaderKeywords = 31 };

namespace ShaderKeywordTable {
// The index of the name, registering it when new; 31 (owned by no stored
// keyword, not stored) once 31 names are held.
int GetOrCreate(const std::string& name);
// Deletes the table; the next GetOrCreate makes it again with the built-ins.
void Destroy();
}  // namespace ShaderKeywordTable

// Bit i set: keyword i enabled.
uint32_t& GlobalShaderKeywords();
// What scripts' Shader.EnableKeyword and Shader.DisableKeyword do.
void EnableGlobalShaderKeyword(const std::string& name);
void DisableGlobalShaderKeyword(const std::string& name);
