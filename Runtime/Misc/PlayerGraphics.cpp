// The player's use of the graphics device: its creation through the shell's
// view, the frame's begin, end and present. The device comes with the
// graphics subsystem's device module; until that module is linked in, no
// device exists and the loop skips every device step.
#include "Runtime/Camera/RenderManager.h"
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerShellHost.h"
#include "Runtime/Misc/PlayerState.h"

GfxDevice* CreateMainWindowAndDevice() {
  void* window = nullptr;
  int width = 0;
  int height = 0;
  int api = 0;
  if (!GetPlayerShellHost().CreateGLView(window, width, height, api)) return nullptr;
  // Input: SetMainWindow (window) once touch input exists.
  SetScreenSize(width, height);
  if (RenderManager* render = GetRenderManager())
    render->SetWindowRect(Rectf(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)));
  // Graphics: CreateGfxDeviceGLES () when api is 1, once the device module exists.
  return nullptr;
}

bool PlayerInitializeGfxDevice() { return false; }
bool PlayerHasGfxDevice() { return false; }
bool PlayerGfxIsValidState() { return false; }
void PlayerGfxBeginFrame() {}
void PlayerGfxEndFrame() {}
void PlayerGfxPresentFrame() {}
void PlayerGfxSetQualityReady() {}
