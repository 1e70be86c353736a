#pragma once
// ScreenManager: what the engine knows about the screen (size, the
// orientation shown and the one asked for, the orientations automatic
// rotation may turn to, cursor and focus). A plain object with one global
// instance, made by the platform's CreateScreenManager at engine start-up.
// This base answers as a screen that nothing can change; the platform's
// subclass does the work. Main thread only.
#include <vector>

// 0 unset, 1 portrait, 2 portrait upside down, 3 landscape left, 4 landscape
// right, 5 automatic. An orientation's bit in the allowed-rotation mask is
// 1 << (orientation - 1).
enum ScreenOrientation : int {
  kScreenOrientationUnset = 0,
  kPortrait = 1,
  kPortraitUpsideDown = 2,
  kLandscapeLeft = 3,
  kLandscapeRight = 4,
  kAutoRotation = 5,
};

class ScreenManager {
 public:
  struct Resolution {
    int width = 0;
    int height = 0;
    int refreshRate = 0;
  };

  ScreenManager() = default;
  virtual ~ScreenManager() = default;
  ScreenManager(const ScreenManager&) = delete;
  ScreenManager& operator=(const ScreenManager&) = delete;

  // Applies a pending resolution request (end of every player-loop step).
  virtual void Update();
  // Answers whether the resolution was applied; the base applies nothing.
  virtual bool SetResolution(int width, int height, bool fullScreen, int refreshRate);
  virtual std::vector<Resolution> GetResolutions() const { return {}; }
  virtual Resolution GetCurrentResolution() const { return Resolution{GetWidth(), GetHeight(), 0}; }
  virtual bool GetShowCursor() const { return true; }
  virtual void SetShowCursor(bool) {}
  virtual bool GetLockCursor() const { return false; }
  virtual void SetLockCursor(bool) {}
  virtual float GetSleepTimeout() const { return 0.0f; }
  virtual void SetSleepTimeout(float) {}
  virtual int GetWidth() const { return m_Width; }
  virtual int GetHeight() const { return m_Height; }
  virtual bool IsFullScreen() const { return m_FullScreen; }
  // The orientation the screen shows.
  virtual ScreenOrientation GetScreenOrientation() const { return m_ScreenOrientation; }
  virtual void SetScreenOrientation(ScreenOrientation orientation) { m_ScreenOrientation = orientation; }
  virtual void SetSize(int width, int height);

  void SetCursorInsideWindow(bool inside);
  void SetIsFocused(bool focused);
  bool GetIsFocused() const { return m_Focused; }
  bool GetCursorInsideWindow() const { return m_CursorInside; }
  // bit is an orientation's mask bit (1, 2, 4, 8).
  void SetAllowedOrientation(int bit, bool allowed);
  int GetAllowedOrientations() const { return m_AllowedOrientations; }
  // The orientation asked for (5 = automatic), stored as given.
  ScreenOrientation GetRequestedOrientation() const { return m_RequestedOrientation; }
  void SetRequestedOrientation(ScreenOrientation orientation) { m_RequestedOrientation = orientation; }
  // Kept until the next Update applies it.
  void RequestSetResolution(int width, int height, bool fullScreen, int refreshRate);

 private:
  int m_PendingWidth = -1;
  int m_PendingHeight = -1;
  int m_PendingRefreshRate = -1;
  bool m_PendingFullScreen = false;
  bool m_Focused = true;
  bool m_CursorInside = false;
  bool m_FullScreen = false;
  int m_Width = 0;
  int m_Height = 0;
  int m_AllowedOrientations = 0;
  ScreenOrientation m_ScreenOrientation = kPortrait;
  ScreenOrientation m_RequestedOrientation = kScreenOrientationUnset;
};

// The global screen manager; null before CreateScreenManager and after
// ReleaseScreenManager.
ScreenManager* GetScreenManagerPtr();
// The same, for callers that run only while it exists.
ScreenManager& GetScreenManager();
// Makes manager (owned from now on) the global one, deleting any before it;
// null deletes the current one.
void SetScreenManager(ScreenManager* manager);

// Entry points of the application shell. GetScreenOrientation answers the
// requested orientation (0 without a screen manager); RequestScreenOrientation
// hands over the orientation the view now shows; IsOrientationEnabled tells
// whether automatic rotation may turn to the orientation of that mask bit.
ScreenOrientation GetScreenOrientation();
void RequestScreenOrientation(ScreenOrientation orientation);
bool IsOrientationEnabled(int bit);
