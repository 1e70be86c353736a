/*
 * Drives the application shell. Launching starts the engine with the bundle, each Repaint runs one
 * engine frame on the main thread, and a detached pacing thread posts Repaint through the run loop
 * and waits for it. The engine, surface, application, run loop and clock come by reference in
 * Services and must outlive the controller. CreateGLView builds the window, view and context the
 * engine draws into, and ResizeGLSurface and PresentSurface rebuild and show that surface.
 * CheckOrientationChange, run inside every Repaint, turns the view and rebuilds the surface when
 * the aspect changes, while activity changes pause and resume both the QCARKorvoPlayer instance
 * and the engine.
 */
#include "Classes/AppController.h"

#include <cmath>
#include <cstdio>
#include <thread>

#include "Classes/EAGLView.h"
#include "Classes/FramePacing.h"
#include "Classes/KorvoViewController.h"
#include "Classes/OrientationTables.h"
#include "Platform/ARKit/QCARKorvoPlayer.h"
#include "Platform/Shell/Device.h"
#include "Platform/Shell/InfoPlist.h"
#include "Platform/Shell/MainScreen.h"
#include "Platform/Shell/NotificationCenter.h"

namespace {

// The file name GL errors and failed presents are reported under.
const char* const kSourceFile = "Classes/AppController.cpp";

// Repaints between forced accelerometer registrations while no sample has arrived; at the 1/60 s
// pacing that is about 1.5 s.
constexpr int kWatchdogPeriod = 90;

}  // namespace

AppController::AppController(Services services)
    : m_Engine(services.engine),
      m_Surface(services.surface),
      m_Application(services.application),
      m_RunLoop(services.runLoop),
      m_Clock(services.clock),
      m_BundlePath(std::move(services.bundlePath)),
      m_StartThread(std::move(services.startThread)) {
  // A null starter is replaced here so startKorvo can always call m_StartThread; the default
  // detaches the thread, which is never joined.
  if (!m_StartThread)
    m_StartThread = [](std::function<void()> body) { std::thread(std::move(body)).detach(); };
}

AppController::~AppController() {
  // Deleting the buffers needs the shell's context current, so they are destroyed before the
  // context is dropped.
  if (m_Surface.HasContext()) {
    DestroySurfaceWithContext();
    m_Surface.DropContext();
  }
  // m_Controller does not own the controller (the window does), so it is cleared before the owning
  // window is released.
  m_Controller = nullptr;
  m_Window.reset();
}

EAGLView* AppController::GetGLView() const {
  return m_Controller ? static_cast<EAGLView*>(m_Controller->GetView()) : nullptr;
}

void AppController::registerAccelerometer() {
  shell::Accelerometer& accelerometer = shell::Accelerometer::Shared();
  // Clearing the delegate first and setting it again after the interval re-attaches this object on
  // every call, including the watchdog's repeats.
  accelerometer.SetDelegate(nullptr);
  accelerometer.SetUpdateInterval(1.0 / 60.0);
  accelerometer.SetDelegate(this);
}

void AppController::accelerometerDidAccelerate(const shell::AccelerometerSample& acceleration) {
  m_Engine.SetAcceleration(static_cast<float>(acceleration.x), static_cast<float>(acceleration.y),
                           static_cast<float>(acceleration.z), acceleration.timestamp);
  // Marks the accelerometer as working, which stops the watchdog in Repaint for as long as the
  // delegate stays set.
  m_SampleSeen = true;
}

void AppController::Repaint() {
  // Post-increment: observers see 0 for the first Repaint and 1 for the second.
  const int frame = m_FrameIndex++;
  if (m_Observer) m_Observer->WillRepaint(frame);
  // Terminated while the frame was announced (an input script's quit).
  if (m_Application.IsTerminating()) return;
  // A movie pauses the player: its starts and ends come from here.
  m_Engine.UpdateMoviePlayback();
  m_Engine.UpdateMotionAndTouches();
  m_Engine.PlayerStep();
  // Orientation is checked after the player step, so an orientation requested during this frame is
  // applied before the next one.
  CheckOrientationChange();
  // Until a sample has arrived (or whenever the delegate was taken away),
  // re-register every 90 frames, starting with the first.
  if (!m_SampleSeen || shell::Accelerometer::Shared().GetDelegate() == nullptr) {
    // The counter starts at 0, so the first Repaint registers; it is then set to 90 and drops to
    // 89 in the same frame, reaching 0 ninety frames later. Example: with no sample arriving,
    // registrations happen at frames 0, 90 and 180.
    if (m_WatchdogCounter < 1) {
      std::puts("-> force accelerometer registration");
      registerAccelerometer();
      m_WatchdogCounter = kWatchdogPeriod;
    }
    --m_WatchdogCounter;
  }
  if (m_Observer) m_Observer->DidRepaint(frame);
}

void AppController::startRendering() {
  // Posting waits until the frame has run: never more than one tick in flight.
  RunFramePacing(
      m_Clock, [this] { m_RunLoop.PerformAndWait([this] { Repaint(); }); }, [] { return true; });
}

void AppController::startKorvo() {
  // Set before the engine starts because CreateGLView reads it to ask for full-screen layout; any
  // system version at or above 3.0 counts.
  m_OS30 = shell::CompareVersions(shell::Device::Current().GetSystemVersion(), "3.0") >= 0;
  m_Engine.KorvoStartEngine(m_BundlePath);
  m_Engine.QueryFramebufferExtensions();
  registerAccelerometer();
  m_Engine.InitKeyboard();
  // The pacing thread starts only after the engine, extensions, accelerometer and keyboard are set
  // up, since every tick it posts runs Repaint.
  m_StartThread([this] { startRendering(); });
  Repaint();
  Repaint();
}

void AppController::applicationDidFinishLaunching() {
  std::puts("-> applicationDidFinishLaunching()");
  shell::Device& device = shell::Device::Current();
  if (!device.IsGeneratingDeviceOrientationNotifications()) device.BeginGeneratingDeviceOrientationNotifications();
  const std::string orientation = shell::MainBundleInfo().GetInterfaceOrientation();
  // The interface orientation read from the bundle's info is handed to the AR player before the
  // engine starts.
  QCARKorvoPlayer::getInstance().QCARInit(orientation.c_str());
  startKorvo();
}

void AppController::applicationDidEnterBackground() { std::puts("-> applicationDidEnterBackground()"); }

void AppController::applicationWillEnterForeground() { std::puts("-> applicationWillEnterForeground()"); }

void AppController::applicationDidBecomeActive() {
  std::puts("-> applicationDidBecomeActive()");
  // The first activation after launch follows no resign: nothing to resume.
  if (m_Resigned) {
    QCARKorvoPlayer::getInstance().QCARPause(false);
    m_Engine.PlayerPause(false);
  }
  m_Resigned = false;
}

void AppController::applicationWillResignActive() {
  std::puts("-> applicationDidResignActive()");
  // Both players are paused before the surface is presented once more; m_Resigned then lets the
  // next activation resume them.
  QCARKorvoPlayer::getInstance().QCARPause(true);
  m_Engine.PlayerPause(true);
  PresentSurface();
  m_Resigned = true;
}

void AppController::applicationDidReceiveMemoryWarning() { std::puts("WARNING -> applicationDidReceiveMemoryWarning()"); }

void AppController::applicationWillTerminate() {
  std::puts("-> applicationWillTerminate()");
  QCARKorvoPlayer::getInstance().destroy();
  m_Engine.PlayerShutdown();
}

bool AppController::CreateGLView(void*& window, int& width, int& height, int& api) {
  const shell::Rect bounds = shell::MainScreen::Get().GetBounds();
  m_Window = std::make_unique<shell::Window>(m_Application, bounds);
  auto view = std::make_shared<EAGLView>(m_Engine, bounds);
  auto controller = std::make_unique<KorvoViewController>(*this);
  if (m_OS30) controller->SetWantsFullScreenLayout(true);
  controller->SetView(view);
  // The window takes ownership of the controller and m_Controller keeps only a non-owning pointer,
  // while the view is shared by the controller and the window's subviews.
  m_Controller = controller.get();
  m_Window->SetRootViewController(std::move(controller));
  m_Window->AddSubview(view);

  if (!m_Engine.GetUseOSAutorotation()) {
    // The framework then asks the controller about the device's present
    // orientation, which primes the pending autorotation.
    m_OSAutorotationOff = true;
    shell::NotificationCenter::Default().Post(shell::kDeviceOrientationDidChangeNotification);
  }

  if (!m_Surface.HasContext()) {
    // An existing context is reused; otherwise API 2 is tried before 1, skipping any the engine
    // rejects, and the first that creates wins. With EngineShellBindings only API 1 is accepted.
    for (int tried : {2, 1}) {
      if (m_Engine.IsGLESAPISupported(tried) && m_Surface.CreateContext(tried)) break;
    }
    if (!m_Surface.HasContext()) return false;
  }
  // A context that cannot be made current is dropped, so the next call starts again with a fresh
  // one.
  if (!m_Surface.MakeContextCurrent()) {
    m_Surface.DropContext();
    return false;
  }
  const bool rgba8 = m_Engine.GetUse32BitDisplayBuffer();
  // Depth is always 16-bit here; the sample count comes from the engine with 0 as its fallback.
  InitGLSurface(*view, rgba8, true, m_Engine.GetAntiAliasingSamples(0));
  m_Surface.Viewport(static_cast<int>(m_Surface.GetSurfaceWidth()), static_cast<int>(m_Surface.GetSurfaceHeight()));
  m_Window->MakeKeyAndVisible();

  // window receives the Window object, not the view; width and height are pixels after any scale
  // ResizeGLSurface applied.
  window = m_Window.get();
  width = static_cast<int>(m_Surface.GetSurfaceWidth());
  height = static_cast<int>(m_Surface.GetSurfaceHeight());
  api = m_Surface.GetContextAPI();
  m_GLViewCreated = true;
  return true;
}

bool AppController::AllocateRenderbufferFromLayer(const shell::GLLayer& layer) {
  return m_Surface.AllocateRenderbufferFromLayer(layer);
}

bool AppController::InitGLSurface(EAGLView& view, bool rgba8, bool depth16, int samples) {
  m_Surface.InitSurfaceRecord(rgba8, depth16, samples);
  shell::GLLayer& layer = *view.GetLayer();
  layer.opaque = true;
  layer.retainedBacking = false;
  layer.colorFormat = m_Engine.GetUse32BitDisplayBuffer() ? shell::DrawableColorFormat::kRGBA8
                                                           : shell::DrawableColorFormat::kRGB565;
  // Always answers true; the buffers themselves are made by ResizeGLSurface.
  ResizeGLSurface(view);
  return true;
}

void AppController::ResizeGLSurface(shell::UIView& view) {
  shell::GLLayer* layer = view.GetLayer();
  float width = layer ? std::roundf(layer->width) : 0.0f;
  float height = layer ? std::roundf(layer->height) : 0.0f;
  const int targetResolution = m_Engine.GetTargetResolution();
  // Target resolutions 0 and 2 draw at the screen's native scale; any other keeps point size and
  // leaves m_ScreenScale as it was. Example: a 320x480 layer at scale 2 gives a 640x960 surface.
  if (targetResolution == 0 || targetResolution == 2) {
    const float scale = shell::MainScreen::Get().GetScale();
    view.SetContentScaleFactor(scale);
    width = std::roundf(width * scale);
    height = std::roundf(height * scale);
    SetScreenScale(scale);
  }
  m_Surface.SetSurfaceSize(width, height);
  if (layer) m_Surface.CreateSurfaceColorBuffer(*layer);
  // When the surface support reports no multisampling, the sample count is zeroed before the depth
  // and MSAA buffers are made, so no MSAA buffer is requested.
  if (!m_Surface.IsMultisampleAvailable()) m_Surface.SetSurfaceSampleCount(0);
  m_Surface.CreateSurfaceDepthAndMSAABuffers();
  m_Surface.BindColorRenderbuffer();
  m_Surface.CheckGLError(kSourceFile, __LINE__);
  QCARKorvoPlayer& kit = QCARKorvoPlayer::getInstance();
  // The tracker is loaded and told the pixel size every time the surface is rebuilt, including
  // after a rotation.
  kit.QCARLoadTracker();
  kit.QCARNotifyCreated(static_cast<int>(width), static_cast<int>(height));
}

void AppController::PresentSurface() {
  // While CheckOrientationChange fills the rebuilt surface, every present the engine asks for is
  // skipped.
  if (m_SuppressPresent) return;
  void* previous = m_Surface.GetCurrentContext();
  // When another context is current, the shell's is made current for the present, and the previous
  // one (possibly none) is put back afterwards.
  const bool other = !m_Surface.IsContextCurrent();
  if (other) m_Surface.MakeContextCurrent();
  m_Surface.ResolveAndDiscardSurface();
  m_Surface.BindColorRenderbuffer();
  m_Surface.CheckGLError(kSourceFile, __LINE__);
  if (!m_Surface.PresentRenderbuffer()) std::printf("failed to present renderbuffer (%s:%i)\n", kSourceFile, __LINE__);
  m_Surface.UpdateSurfaceSampleCount();
  if (other) m_Surface.RestoreContext(previous);
}

void AppController::DestroySurfaceWithContext() {
  void* previous = m_Surface.GetCurrentContext();
  const bool other = !m_Surface.IsContextCurrent();
  if (other) m_Surface.MakeContextCurrent();
  m_Surface.DestroySurfaceBuffers();
  if (other) m_Surface.RestoreContext(previous);
}

bool AppController::GetPendingOrientationChange(int& orientation) {
  int o = m_Engine.GetScreenOrientation();
  // 5 is the automatic request, and the pending autorotation the controller stored is used
  // instead. Example: engine 5, pending 3, shown 1 gives 3 and true; pending 0, or pending equal
  // to shown, gives false.
  if (o == 5) o = m_PendingAutorotation;
  orientation = o;
  return o != 0 && o != m_ShellOrientation;
}

void AppController::CheckOrientationChange() {
  shell::UIView* view = m_Controller ? m_Controller->GetView() : nullptr;
  int o = 0;
  if (!GetPendingOrientationChange(o)) return;
  // Nothing here animates, so the two transactions around the turn have
  // nothing to group; the keyboard is still told before and after.
  m_Engine.FinishRendering();
  m_Engine.KeyboardWillRotate();
  if (view) {
    view->SetTransform(GetOrientationTransform(o));
    view->SetBounds(GetOrientationBounds(o));
  }
  // The status bar takes only 1 to 4; any other orientation, such as 5, falls back to 1.
  m_Application.SetStatusBarOrientation(o >= 1 && o <= 4 ? o : 1);
  m_Engine.RequestScreenOrientation(o);
  // Only a change between landscape and portrait rebuilds the surface; m_ShellOrientation still
  // holds the old orientation here, which is what makes this comparison work.
  if (view && IsLandscapeOrientation(o) != IsLandscapeOrientation(m_ShellOrientation)) {
    DestroySurfaceWithContext();
    ResizeGLSurface(*view);
    // Two frames into the rebuilt surface without showing them; the explicit
    // present then shows the newer one.
    m_SuppressPresent = true;
    m_Engine.PlayerStep();
    m_Engine.PlayerStep();
    m_Engine.FinishRendering();
    m_SuppressPresent = false;
    PresentSurface();
  }
  m_Engine.KeyboardDidRotate();
  // Stored last, so GetPendingOrientationChange answers false until a different orientation is
  // requested.
  m_ShellOrientation = o;
}
