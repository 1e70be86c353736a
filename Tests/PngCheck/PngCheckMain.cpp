// korvo-png-check IMAGE.png EXPECTED.txt
// Checks a PNG file that a run of the player wrote against the pixels a test
// expects of it. EXPECTED.txt holds the image's width and height on its
// first line, then one line per pixel: x, y counted from the bottom row (as
// frames are read back), the red, green and blue bytes, and a description.
// Each channel may be off by 2. Prints one line per mismatch; exit status 0
// when every pixel matches, 1 otherwise.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "Tests/Support/PngReader.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s IMAGE.png EXPECTED.txt\n", argv[0]);
    return 2;
  }
  const Png png = ReadPng(argv[1]);
  if (!png.read) {
    std::printf("%s: not an 8-bit RGB PNG file\n", argv[1]);
    return 1;
  }
  std::ifstream expected(argv[2]);
  int width = 0, height = 0;
  if (!(expected >> width >> height)) {
    std::printf("%s: no size line\n", argv[2]);
    return 1;
  }
  if (width != png.width || height != png.height) {
    std::printf("%s is %dx%d, expected %dx%d\n", argv[1], png.width, png.height, width, height);
    return 1;
  }
  int checked = 0, failed = 0;
  std::string line;
  std::getline(expected, line);
  while (std::getline(expected, line)) {
    std::istringstream fields(line);
    int x = 0, y = 0, rgb[3] = {0, 0, 0};
    if (!(fields >> x >> y >> rgb[0] >> rgb[1] >> rgb[2])) continue;
    std::string what;
    std::getline(fields, what);
    if (x < 0 || y < 0 || x >= width || y >= height) {
      std::printf("pixel (%d, %d)%s is outside the image\n", x, y, what.c_str());
      ++failed;
      continue;
    }
    // PNG rows run from the top.
    const unsigned char* pixel = png.At(x, height - 1 - y);
    ++checked;
    for (int c = 0; c < 3; ++c) {
      if (std::abs(pixel[c] - rgb[c]) > 2) {
        std::printf("pixel (%d, %d)%s is (%d, %d, %d), expected (%d, %d, %d)\n", x, y, what.c_str(), pixel[0],
                    pixel[1], pixel[2], rgb[0], rgb[1], rgb[2]);
        ++failed;
        break;
      }
    }
  }
  if (checked == 0) {
    std::printf("%s: no pixels to check\n", argv[2]);
    return 1;
  }
  std::printf("%s: %d pixels checked, %d wrong\n", argv[1], checked, failed);
  return failed == 0 ? 0 : 1;
}
