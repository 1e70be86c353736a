/*
 * Maps texture format values to the names the tools use, in both directions, through one table
 * searched linearly.
 */
#include "Tools/Shared/TextureFormatNames.h"

#include "Runtime/Graphics/TextureFormat.h"

namespace {

struct FormatName {
  int format;
  const char* name;
};
// Both lookups take the first matching entry, so adding a format means adding one entry here.
const FormatName kFormatNames[] = {
    {kTexFormatAlpha8, "Alpha8"},         {kTexFormatARGB4444, "ARGB4444"},       {kTexFormatRGB24, "RGB24"},
    {kTexFormatRGBA32, "RGBA32"},         {kTexFormatARGB32, "ARGB32"},           {kTexFormatRGB565, "RGB565"},
    {kTexFormatDXT1, "DXT1"},             {kTexFormatDXT3, "DXT3"},               {kTexFormatDXT5, "DXT5"},
    {kTexFormatPVRTC_RGB2, "PVRTC_RGB2"}, {kTexFormatPVRTC_RGBA2, "PVRTC_RGBA2"}, {kTexFormatPVRTC_RGB4, "PVRTC_RGB4"},
    {kTexFormatPVRTC_RGBA4, "PVRTC_RGBA4"}, {kTexFormatETC_RGB4, "ETC_RGB4"},     {kTexFormatATC_RGB4, "ATC_RGB4"},
    {kTexFormatATC_RGBA8, "ATC_RGBA8"},
};

}  // namespace

// The match is exact and case-sensitive, so "rgba32" gives -1.
int TextureFormatFromName(const std::string& name) {
  for (const FormatName& entry : kFormatNames)
    if (name == entry.name) return entry.format;
  return -1;
}

const char* TextureFormatName(int format) {
  for (const FormatName& entry : kFormatNames)
    if (format == entry.format) return entry.name;
  return "?";
}

