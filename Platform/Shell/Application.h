#pragma once
// The application object's services beside the ones Shell offers: the key
// window's views (as plain frames; nothing is drawn), the status bar, and
// opening URLs in another application. The player runs headless unless it
// was started with a window; only then are http and https URLs handed to
// the desktop's opener ("xdg-open", started directly, no shell involved).
#include <functional>
#include <string>
#include <vector>

namespace shell {

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
};

class Application;

// A view of the key window: a frame and whether it is shown.
class View {
 public:
  explicit View(const Rect& frame) : m_Frame(frame) {}
  virtual ~View();
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  const Rect& GetFrame() const { return m_Frame; }
  void SetFrame(const Rect& frame) { m_Frame = frame; }
  bool IsInWindow() const { return m_Window != nullptr; }
  void RemoveFromSuperview();

 private:
  friend class Application;
  Rect m_Frame;
  Application* m_Window = nullptr;
};

enum class OpenURLResult { kOpened, kNotInWindowMode, kRefused, kFailed };

// The application delegate: what the application object tells it about
// launching, activity and termination. Every method runs on the main thread.
class ApplicationDelegate {
 public:
  virtual ~ApplicationDelegate() = default;
  virtual void applicationDidFinishLaunching() {}
  virtual void applicationDidBecomeActive() {}
  virtual void applicationWillResignActive() {}
  virtual void applicationDidEnterBackground() {}
  virtual void applicationWillEnterForeground() {}
  virtual void applicationDidReceiveMemoryWarning() {}
  virtual void applicationWillTerminate() {}
};

class Application {
 public:
  // Starts the opener with the URL as its one argument; true when started.
  using URLOpener = std::function<bool(const std::string& url)>;

  Application();
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  void SetWindowMode(bool window) { m_WindowMode = window; }
  bool IsWindowMode() const { return m_WindowMode; }

  // Views stay owned by their creators; a view removes itself when destroyed.
  void AddSubviewToKeyWindow(View& view);
  const std::vector<View*>& GetKeyWindowViews() const { return m_Views; }

  // Not owned; set by ApplicationMain.
  void SetDelegate(ApplicationDelegate* delegate) { m_Delegate = delegate; }
  ApplicationDelegate* GetDelegate() const { return m_Delegate; }
  // The delegate's applicationWillTerminate, then the process ends through
  // the exit handler with status 0 (std::exit unless a test replaced it).
  // Runs once; later calls do nothing.
  void Terminate();
  using ExitHandler = std::function<void(int status)>;
  void SetExitHandler(ExitHandler handler) { m_Exit = std::move(handler); }
  bool IsTerminating() const { return m_Terminating; }

  // 1..4 as the interface orientations; 1 at launch.
  void SetStatusBarOrientation(int orientation) { m_StatusBarOrientation = orientation; }
  int GetStatusBarOrientation() const { return m_StatusBarOrientation; }

  void SetStatusBarHidden(bool hidden) { m_StatusBarHidden = hidden; }
  bool IsStatusBarHidden() const { return m_StatusBarHidden; }

  // Hands http and https URLs to the opener in window mode; any other
  // scheme is refused, and without a window nothing is opened.
  OpenURLResult OpenURL(const std::string& url);
  // Replaces the desktop opener (tests); null restores it.
  void SetURLOpener(URLOpener opener);

 private:
  friend class View;
  void Remove(View& view);

  bool m_WindowMode = false;
  bool m_StatusBarHidden = true;
  bool m_Terminating = false;
  int m_StatusBarOrientation = 1;
  ApplicationDelegate* m_Delegate = nullptr;
  ExitHandler m_Exit;
  std::vector<View*> m_Views;
  URLOpener m_Opener;
};

}  // namespace shell
