#pragma once
// The application delegate and accelerometer delegate: launching hands the
// bundle to the engine, one Repaint is one engine frame, the frame-pacing
// thread posts Repaint to the main thread once per 1/60 s, interface
// orientation changes are applied to the view and the surface, and the
// application's activity and termination reach the player. It also owns the
// window, the view controller, the context and the surface, and offers the
// engine its window and present callbacks. Main thread, except the pacing
// thread's body (startRendering), which only reads the clock, posts and
// sleeps.
#include <functional>
#include <memory>
#include <string>

#include "Classes/AppShellEngine.h"
#include "Classes/AppShellSurface.h"
#include "Platform/Shell/Accelerometer.h"
#include "Platform/Shell/Application.h"
#include "Platform/Shell/FrameClock.h"
#include "Platform/Shell/RunLoop.h"
#include "Platform/Shell/Window.h"

class EAGLView;
class KorvoViewController;

class AppController : public shell::ApplicationDelegate, public shell::AccelerometerDelegate {
 public:
  // Starts a detached thread running body; the player's starts a real
  // thread, a test may keep the body instead.
  using ThreadStarter = std::function<void(std::function<void()> body)>;

  struct Services {
    AppShellEngine& engine;
    AppShellSurface& surface;
    shell::Application& application;
    shell::RunLoop& runLoop;
    shell::FrameClock& clock;
    std::string bundlePath;
    ThreadStarter startThread;  // null: a detached std::thread
  };

  // Told around every Repaint (the player's input script, frame count,
  // screenshots and the simulated clock hang here); frame counts Repaints
  // from 0.
  class FrameObserver {
   public:
    virtual ~FrameObserver() = default;
    virtual void WillRepaint(int frame) = 0;
    virtual void DidRepaint(int frame) = 0;
  };

  explicit AppController(Services services);
  // dealloc: the surface destroyed with the context current, the context
  // and the window released.
  ~AppController() override;
  AppController(const AppController&) = delete;
  AppController& operator=(const AppController&) = delete;

  void SetFrameObserver(FrameObserver* observer) { m_Observer = observer; }

  // The delegate's methods.
  void registerAccelerometer();
  void Repaint();
  void startRendering();
  void startKorvo();
  void applicationDidFinishLaunching() override;
  void applicationDidEnterBackground() override;
  void applicationWillEnterForeground() override;
  void applicationDidBecomeActive() override;
  void applicationWillResignActive() override;
  void applicationDidReceiveMemoryWarning() override;
  void applicationWillTerminate() override;
  void accelerometerDidAccelerate(const shell::AccelerometerSample& acceleration) override;

  // The callbacks offered to the engine. CreateGLView answers false when no
  // context could be made for API 2 or 1 or it cannot be made current.
  bool CreateGLView(void*& window, int& width, int& height, int& api);
  void PresentMainSurface() { PresentSurface(); }
  bool AllocateRenderbufferFromLayer(const shell::GLLayer& layer);
  KorvoViewController* GetRootViewController() const { return m_Controller; }
  void SetMoviePlayingFlag(bool playing) { m_MoviePlaying = playing; }
  void SetScreenScale(float scale) { m_ScreenScale = scale; }
  float GetScreenScale() const { return m_ScreenScale; }

  // The shell's helpers.
  bool InitGLSurface(EAGLView& view, bool rgba8, bool depth16, int samples);
  void ResizeGLSurface(shell::UIView& view);
  void PresentSurface();
  void DestroySurfaceWithContext();
  bool GetPendingOrientationChange(int& orientation);
  void CheckOrientationChange();

  // The shell's state (the view controller reads and writes it; tests look).
  AppShellEngine& GetEngine() { return m_Engine; }
  shell::Window* GetWindow() const { return m_Window.get(); }
  EAGLView* GetGLView() const;
  int GetShellOrientation() const { return m_ShellOrientation; }
  void SetShellOrientation(int orientation) { m_ShellOrientation = orientation; }
  int GetPendingAutorotation() const { return m_PendingAutorotation; }
  void SetPendingAutorotation(int orientation) { m_PendingAutorotation = orientation; }
  bool IsOSAutorotationOff() const { return m_OSAutorotationOff; }
  bool IsMoviePlaying() const { return m_MoviePlaying; }
  bool IsGLViewCreated() const { return m_GLViewCreated; }
  bool IsOS30() const { return m_OS30; }
  bool IsResigned() const { return m_Resigned; }
  int GetWatchdogCounter() const { return m_WatchdogCounter; }
  int GetFrameIndex() const { return m_FrameIndex; }

 private:
  AppShellEngine& m_Engine;
  AppShellSurface& m_Surface;
  shell::Application& m_Application;
  shell::RunLoop& m_RunLoop;
  shell::FrameClock& m_Clock;
  const std::string m_BundlePath;
  ThreadStarter m_StartThread;
  FrameObserver* m_Observer = nullptr;

  std::unique_ptr<shell::Window> m_Window;
  KorvoViewController* m_Controller = nullptr;
  bool m_OS30 = false;
  int m_ShellOrientation = 1;
  int m_PendingAutorotation = 0;
  bool m_OSAutorotationOff = false;
  bool m_MoviePlaying = false;
  bool m_SuppressPresent = false;
  bool m_GLViewCreated = false;
  bool m_SampleSeen = false;
  int m_WatchdogCounter = 0;
  bool m_Resigned = false;
  float m_ScreenScale = 1.0f;
  int m_FrameIndex = 0;
};
