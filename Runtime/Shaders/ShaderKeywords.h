#pragma once
// The global mask of enabled shader keywords (bit i: keyword i of the shader
// library's keyword table), which selects program variants. Main thread only.
#include <cstdint>
#include <string>

uint32_t& GlobalShaderKeywords();
// What scripts' Shader.EnableKeyword and Shader.DisableKeyword do.
void EnableGlobalShaderKeyword(const std::string& name);
void DisableGlobalShaderKeyword(const std::string& name);
