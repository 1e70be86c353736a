#pragma once
// Names of the texture formats in the tools' descriptions and dumps.
#include <string>

// The texture format value of a name ("RGBA32", "ETC_RGB4", ...); -1 when unknown.
int TextureFormatFromName(const std::string& name);
// The name of a texture format value ("?" when it has none).
const char* TextureFormatName(int format);
