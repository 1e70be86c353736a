// Cube and volume textures on OpenGL ES 1.1: the capability record reports
// neither, so their textures keep their pixels and never reach the device.
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Utilities/LogAssert.h"

void GfxDevice::UploadTextureCube(unsigned int, const uint8_t*, int, int, int, int) {
  ErrorString("Cube textures are not supported by OpenGLES!");
}

void GfxDevice::UploadTexture3D(unsigned int, const uint8_t*, int, int, int, int, int) {
  ErrorString("3D textures are not supported by OpenGLES!");
}
