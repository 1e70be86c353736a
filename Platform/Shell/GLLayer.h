#pragma once
// The stand-in of the OpenGL ES layer a view owns: its bounds in points, the
// content scale, and the drawable properties the context reads when it gives
// a renderbuffer storage from the layer.

namespace shell {

enum class DrawableColorFormat { kRGBA8, kRGB565 };

struct GLLayer {
  float x = 0, y = 0, width = 0, height = 0;
  float contentsScale = 1;
  bool opaque = false;
  bool retainedBacking = false;
  DrawableColorFormat colorFormat = DrawableColorFormat::kRGBA8;
};

}  // namespace shell
