/*
 * Maps a vertex channel name to its index by case-insensitive match against six fixed names; for
 * example, "texcoord1" gives 4.
 */
#include "External/pixwright/Library/ShaderChannelName.h"

#include <string>

#include "Runtime/Utilities/Word.h"

int ParseShaderChannelName(const char* name) {
  static const char* const kNames[] = {"VERTEX", "NORMAL", "COLOR", "TEXCOORD", "TEXCOORD1", "TANGENT"};
  const std::string upper = ToUpper(std::string(name));
  for (int channel = 0; channel < 6; ++channel)
    if (upper == kNames[channel]) return channel;
  return -1;
}
