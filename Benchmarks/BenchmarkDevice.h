#pragma once
// The engine's OpenGL ES device for benchmarks that draw, over the tests'
// headless context, started quietly (its capability lines would repeat for
// every run of a benchmark).
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceHost.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/GLSupport/GLESTestContext.h"

// False when there is no context or the device does not start.
inline bool StartBenchmarkDevice() {
  static class : public GfxDeviceHost {
   public:
    GfxDevice* CreateMainWindowAndDevice() override { return CreateGfxDeviceGLES(); }
  } host;
  if (!EnsureTestGLContext()) return false;
  SetGfxDeviceHost(&host);
  const ConsoleSink previous = SetConsoleSink([](const char*) {});
  const bool started = InitializeGfxDevice();
  SetConsoleSink(previous);
  return started;
}

inline void StopBenchmarkDevice() {
  DestroyGfxDevice();
  SetGfxDeviceHost(nullptr);
}
