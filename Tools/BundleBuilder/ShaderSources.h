#pragma once
// Shader assets from shader text files: a description object of class
// "Shader" may name its text with "shaderFile" (a path relative to the
// description's folder) instead of giving "m_Script". The text is parsed
// with the engine's own parser; one that does not parse fails the build
// with the parser's messages and their lines.
//
//   {"class": "Shader", "pathID": 7, "shaderFile": "resources/Normal-Diffuse.shader"}
//
// The object's "m_Name" becomes the name the text gives the shader unless
// the fields name it.
#include <string>

#include "Tools/Shared/TypeTreeValueCodec.h"

// Replaces every "shaderFile" in the description (at any depth) by the
// text. False with a reason naming the file for a file that cannot be read
// or a text that does not parse.
bool ResolveShaderSources(OrderedJson& description, const std::string& folder, std::string& error);
