#pragma once
// Shader keyword names with their small indices: the 16 built-in keywords
// hold 0..15, further names 16..30; the table keeps at most 31 names. Main
// thread only.
#include <string>

namespace ShaderKeywordTable {
// The index of name, registering it when new; 31 (stored nowhere) once the
// table is full.
int GetOrCreate(const std::string& name);
// Deletes the table; the next GetOrCreate starts again with the built-ins.
void Destroy();
}  // namespace ShaderKeywordTable
