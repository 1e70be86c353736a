#pragma once
// The augmented-reality kit's engine wrapper as the application shell drives
// it: initialised with the interface orientation's name at launch, paused
// and resumed with the application, told when the tracker may load and when
// the drawing surface exists, destroyed at termination. The kit itself is
// not here yet: the default wrapper does nothing and reports nothing. A
// wrapper installed with SetInstance (the kit's, or a test's) takes its
// place. Main thread.

class QCARKorvoPlayer {
 public:
  virtual ~QCARKorvoPlayer() = default;

  // The installed wrapper, else the default one (never null).
  static QCARKorvoPlayer& getInstance();
  // Not owned; null restores the default.
  static void SetInstance(QCARKorvoPlayer* instance);

  // orientationName: the property list's "UIInterfaceOrientation" value.
  virtual void QCARInit(const char* orientationName) { (void)orientationName; }
  virtual void QCARPause(bool paused) { (void)paused; }
  // Returns once the tracker is loaded.
  virtual void QCARLoadTracker() {}
  // The surface exists with this size in pixels.
  virtual void QCARNotifyCreated(int width, int height) { (void)width, (void)height; }
  virtual void destroy() {}
};
