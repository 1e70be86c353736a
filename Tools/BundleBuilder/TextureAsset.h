#pragma once
// Texture2D assets for the bundle builder: an object entry of class
// "Texture2D" may carry "image" instead of its pixel fields:
//
//   {"class": "Texture2D", "pathID": 5, "fields": {"m_Name": "Checker"},
//    "image": {"png": "Tools/BundleBuilder/samples/game/logo.png",   // or:
//              "generate": {"pattern": "checker", "width": 64, "height": 64,
//                           "cell": 8, "colors": [[255, 0, 0, 255], [255, 255, 255, 255]]},
//              "format": "ETC_RGB4",   // a format name or value
//              "mipmap": true}}
//
// Patterns: "solid" (colors[0]), "checker" (cells of cell pixels in the two
// colours), "gradient" (colors[0] at the left to colors[1] at the right),
// "nineslice" (a frame "border" pixels wide in colors[0] around colors[1]),
// "symbol" (the "shape" in colors[0] over colors[1]: "bars", "arrows",
// "frame", "diamond", "star", "corners", "cross", "ring" or "dot", drawn
// over the whole image).
// A PNG path is taken relative to the working folder. The builder fills
// m_Width, m_Height, m_TextureFormat, m_MipMap, m_CompleteImageSize,
// m_ImageCount, m_TextureDimension and "image data": level 0 from the
// image (the PNG's bottom row is row 0), the mip levels halved from it,
// each level converted to the format, ETC_RGB4 encoded block by block.
// Formats: Alpha8, ARGB4444, RGB24, RGBA32, ARGB32, RGB565, ETC_RGB4.
#include <cstdint>
#include <string>
#include <vector>

#include "Tools/Shared/TypeTreeValueCodec.h"

// Sets the pixel fields of a Texture2D description from image into fields.
// False with a reason for an unreadable PNG, a bad generator, an unknown or
// unsupported format, or a size outside 1..10000.
bool BuildTextureFields(const OrderedJson& image, OrderedJson& fields, std::string& error);

// The RGBA pixels (row 0 first, the PNG's bottom row) of a PNG file.
bool ReadPngRGBA(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba, std::string& error);
