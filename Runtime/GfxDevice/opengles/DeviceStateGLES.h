#pragma once
// The device's cache of the GL state it has set. This first form holds the
// texture id counter; the state setters and their cached values join it as
// the device grows.
#include <atomic>

struct DeviceStateGLES {
  // Never reset: texture ids stay unique for the process.
  std::atomic<int> textureIDCounter{0};
};
