/*
 * Keeps the one capability record as a function-local static built on first call.
 */
#include "Runtime/GfxDevice/GraphicsCaps.h"

GraphicsCaps& GetGraphicsCaps() {
  static GraphicsCaps caps;
  return caps;
}
