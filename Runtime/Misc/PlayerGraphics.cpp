// The player's use of the graphics device: its creation through the shell's
// view (the player is the device's host), the frame's begin, end and present,
// and the screen manager's sizes as the render manager's window.
#include <chrono>

#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceHost.h"
#include "Runtime/Graphics/MatrixStack.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerHosts.h"
#include "Runtime/Misc/PlayerShellHost.h"
#include "Runtime/Misc/PlayerState.h"

namespace {

class PlayerGfxDeviceHost : public GfxDeviceHost {
 public:
  GfxDevice* CreateMainWindowAndDevice() override { return ::CreateMainWindowAndDevice(); }
  void PresentFrame() override { ::PresentFrame(); }
};

}  // namespace

void PlayerScreenSizeListener::ScreenSizeApplied(int width, int height) {
  if (RenderManager* renderManager = GetRenderManager())
    renderManager->SetWindowRect(Rectf(0.0f, 0.0f, float(width), float(height)));
}

GfxDevice* CreateMainWindowAndDevice() {
  void* window = nullptr;
  int width = 0;
  int height = 0;
  int api = 0;
  if (!GetPlayerShellHost().CreateGLView(window, width, height, api)) return nullptr;
  // Touch input: SetMainWindow (window) once touch input keeps the window.
  SetScreenSize(width, height);
  if (RenderManager* render = GetRenderManager())
    render->SetWindowRect(Rectf(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)));
  return api == 1 ? CreateGfxDeviceGLES() : nullptr;
}

bool PlayerInitializeGfxDevice() {
  static PlayerGfxDeviceHost host;
  SetGfxDeviceHost(&host);
  ResetMatrixStacks();
  return InitializeGfxDevice();
}

bool PlayerHasGfxDevice() { return IsGfxDevice(); }

bool PlayerGfxIsValidState() { return IsGfxDevice() && GetGfxDevice().IsValidState(); }

void PlayerGfxBeginFrame() {
  if (IsGfxDevice()) GetGfxDevice().BeginFrame();
}

void PlayerGfxEndFrame() {
  if (IsGfxDevice()) GetGfxDevice().EndFrame();
}

void PlayerGfxPresentFrame() {
  if (!IsGfxDevice()) return;
  // Real time, whatever clock the game runs on: this is the driver's cost.
  const auto start = std::chrono::steady_clock::now();
  GetGfxDevice().PresentFrame();
  GfxDeviceStats& stats = GetGfxDevice().GetFrameStats();
  stats.SetPresentSeconds(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  stats.ResetFrame();
}
