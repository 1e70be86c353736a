/*
 * Forwards each AppShellEngine call to the matching engine function, and installs two hosts
 * through which the player and touch input call back into an AppController. Settings reads fall
 * back to defaults when no player settings exist, and finishing is skipped when there is no
 * graphics device. InstallAppShellHosts keeps the hosts in function statics and registers raw
 * pointers to them with the engine, so each installation replaces the previous one.
 */
#include "Classes/EngineShellBindings.h"

#include "Classes/AppController.h"
#include "Classes/EAGLView.h"
#include "Classes/KorvoViewController.h"
#include "Classes/iPhone_GlesSupport.h"
#include "PlatformDependent/iPhonePlayer/InputShellHost.h"
#include "PlatformDependent/iPhonePlayer/MotionSensors.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "PlatformDependent/iPhonePlayer/iPhoneKeyboard.h"
#include "PlatformDependent/iPhonePlayer/iPhoneVideo.h"
#include "Platform/Shell/Device.h"
#include "Platform/Shell/MainScreen.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/PlayerShellHost.h"

void EngineShellBindings::KorvoStartEngine(const std::string& bundlePath) { ::KorvoStartEngine(bundlePath.c_str()); }
void EngineShellBindings::UpdateMotionAndTouches() { ::UpdateMotionAndTouches(); }
void EngineShellBindings::UpdateMoviePlayback() { UpdateMoviePlayerContexts(); }
void EngineShellBindings::PlayerStep() { ::PlayerStep(); }
void EngineShellBindings::PlayerPause(bool paused) { ::PlayerPause(paused); }
void EngineShellBindings::PlayerShutdown() { ::PlayerShutdown(); }

void EngineShellBindings::ProcessTouches(const shell::TouchSet& touches, const shell::TouchSet& allTouches) {
  ::ProcessTouches(touches, allTouches);
}

void EngineShellBindings::SetAcceleration(float x, float y, float z, double timestamp) {
  ::SetAcceleration(x, y, z, timestamp);
}

void EngineShellBindings::InitKeyboard() { ::InitKeyboard(); }
void EngineShellBindings::KeyboardWillRotate() { ::KeyboardWillRotate(); }
void EngineShellBindings::KeyboardDidRotate() { ::KeyboardDidRotate(); }

int EngineShellBindings::GetScreenOrientation() { return ::GetScreenOrientation(); }
// The shell's int orientation is cast straight to the engine's ScreenOrientation.
void EngineShellBindings::RequestScreenOrientation(int orientation) {
  ::RequestScreenOrientation(static_cast<ScreenOrientation>(orientation));
}
bool EngineShellBindings::IsOrientationEnabled(int bit) { return ::IsOrientationEnabled(bit); }

bool EngineShellBindings::GetUseOSAutorotation() {
  const PlayerSettings* settings = GetPlayerSettings();
  return settings && settings->GetUseOSAutorotation();
}

bool EngineShellBindings::GetUse32BitDisplayBuffer() {
  const PlayerSettings* settings = GetPlayerSettings();
  return settings && settings->GetUse32BitDisplayBuffer();
}

int EngineShellBindings::GetTargetResolution() {
  const PlayerSettings* settings = GetPlayerSettings();
  return settings ? settings->GetTargetResolution() : 0;
}

void EngineShellBindings::FinishRendering() {
  // Finish runs only when a graphics device exists, so a rotation before the device is created
  // finishes nothing.
  if (IsGfxDevice()) GetGfxDevice().Finish();
}

void EngineShellBindings::QueryFramebufferExtensions() { ::QueryFramebufferExtensions(); }

int EngineShellBindings::GetAntiAliasingSamples(int defaultSamples) { return ::GetAntiAliasingSamples(defaultSamples); }

namespace {

class AppPlayerShellHost : public PlayerShellHost {
 public:
  explicit AppPlayerShellHost(AppController& controller) : m_Controller(controller) {}
  bool CreateGLView(void*& window, int& width, int& height, int& api) override {
    return m_Controller.CreateGLView(window, width, height, api);
  }
  void PresentMainSurface() override { m_Controller.PresentMainSurface(); }
  // The controller pointer reaches the engine untyped, as void*.
  void* GetRootViewController() override { return m_Controller.GetRootViewController(); }
  void SetMoviePlayingFlag(bool playing) override { m_Controller.SetMoviePlayingFlag(playing); }

 private:
  AppController& m_Controller;
};

class AppInputShellHost : public InputShellHost {
 public:
  explicit AppInputShellHost(AppController& controller) : m_Controller(controller) {}
  float GetScreenScale() override { return m_Controller.GetScreenScale(); }
  bool SetGLViewMultipleTouchEnabled(bool enabled) override {
    // Answers false while the controller has no view, which is before CreateGLView has set the
    // root controller.
    EAGLView* view = m_Controller.GetGLView();
    if (!view) return false;
    view->SetMultipleTouchEnabled(enabled);
    return true;
  }
  shell::Rect GetMainScreenBounds() override { return shell::MainScreen::Get().GetBounds(); }
  bool IsGeneratingDeviceOrientationNotifications() override {
    return shell::Device::Current().IsGeneratingDeviceOrientationNotifications();
  }
  void BeginGeneratingDeviceOrientationNotifications() override {
    shell::Device::Current().BeginGeneratingDeviceOrientationNotifications();
  }
  void EndGeneratingDeviceOrientationNotifications() override {
    shell::Device::Current().EndGeneratingDeviceOrientationNotifications();
  }
  int GetDeviceOrientation() override { return shell::Device::Current().GetOrientation(); }

 private:
  AppController& m_Controller;
};

}  // namespace

void InstallAppShellHosts(AppController* controller) {
  // Function statics keep the hosts alive between calls; each call destroys the previous pair.
  static std::unique_ptr<AppPlayerShellHost> player;
  static std::unique_ptr<AppInputShellHost> input;
  // The engine's pointers are cleared before the old hosts are freed, so none of them is left
  // pointing at a destroyed host, and a null controller leaves everything cleared.
  SetPlayerShellHost(nullptr);
  SetInputShellHost(nullptr);
  SetMovieViewListener(nullptr);
  player.reset();
  input.reset();
  if (!controller) return;
  player = std::make_unique<AppPlayerShellHost>(*controller);
  input = std::make_unique<AppInputShellHost>(*controller);
  SetPlayerShellHost(player.get());
  SetInputShellHost(input.get());
  // The listener looks up whichever player host is installed when a movie is shown or hidden, so
  // the flag reaches the current controller's m_MoviePlaying.
  SetMovieViewListener([](bool shown) { GetPlayerShellHost().SetMoviePlayingFlag(shown); });
}
