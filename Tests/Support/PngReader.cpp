#include "Tests/Support/PngReader.h"

#include <png.h>

#include <cstdio>

namespace {

// libpng reports errors by longjmp: nothing with a destructor lives here.
bool DecodeRGB(FILE* file, Png* result) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  result->width = static_cast<int>(png_get_image_width(png, info));
  result->height = static_cast<int>(png_get_image_height(png, info));
  result->bitDepth = png_get_bit_depth(png, info);
  result->colorType = png_get_color_type(png, info);
  const bool rgb8 = result->colorType == PNG_COLOR_TYPE_RGB && result->bitDepth == 8;
  if (rgb8) {
    result->rgb.resize(static_cast<size_t>(result->width) * result->height * 3);
    for (int y = 0; y < result->height; ++y)
      png_read_row(png, &result->rgb[static_cast<size_t>(y) * result->width * 3], nullptr);
    png_read_end(png, nullptr);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return rgb8;
}

}  // namespace

Png ReadPng(const std::string& path) {
  Png result;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return result;
  result.read = DecodeRGB(file, &result);
  std::fclose(file);
  return result;
}
