/*
 * Holds the single global device pointer. InitializeGfxDevice replaces it with the host's new
 * device, GetGfxDevice asserts that one exists, and DestroyGfxDevice deletes it.
 */
#include "Runtime/GfxDevice/GfxDevice.h"

#include "Runtime/GfxDevice/GfxDeviceHost.h"
#include "Runtime/Utilities/LogAssert.h"

namespace {

GfxDevice* gDevice = nullptr;

}  // namespace

GfxDevice& GetGfxDevice() {
  AssertIf(gDevice == nullptr);
  return *gDevice;
}

bool IsGfxDevice() { return gDevice != nullptr; }

bool InitializeGfxDevice() {
  GfxDevice* device = GetGfxDeviceHost().CreateMainWindowAndDevice();
  if (device != gDevice) delete gDevice;
  gDevice = device;
  return gDevice != nullptr;
}

void DestroyGfxDevice() {
  delete gDevice;
  gDevice = nullptr;
}
