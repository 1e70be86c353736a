#pragma once
// The augmented-reality kit's engine wrapper as the application shell drives
// it: initialised with the interface orientation's name at launch, paused
// and resumed with the application, told when the tracker may load and when
// the drawing surface exists, destroyed at termination. The kit itself is
// not here yet: until a wrapper is installed (the kit's, or a test's) the
// null one (NullARKit.h) stands in; it only records what it is asked and
// reports nothing. Main thread.

namespace arkit {
class SimulatedARKit;
}

class QCARKorvoPlayer {
 public:
  virtual ~QCARKorvoPlayer() = default;

  // The installed wrapper, else the null one (never null): GetARKit().
  static QCARKorvoPlayer& getInstance();

  // orientationName: the property list's "UIInterfaceOrientation" value.
  virtual void QCARInit(const char* orientationName) = 0;
  virtual void QCARPause(bool paused) = 0;
  // Returns once the tracker is loaded.
  virtual void QCARLoadTracker() = 0;
  // The surface exists with this size in pixels.
  virtual void QCARNotifyCreated(int width, int height) = 0;
  virtual void destroy() = 0;
  // The kit behind the wrapper that the scripts' native entries reach;
  // null when there is none (they then report the kit absent).
  virtual arkit::SimulatedARKit* GetSimulatedKit() { return nullptr; }

  // Installs the wrapper (not owned); null restores the null wrapper.
  static void SetInstance(QCARKorvoPlayer* wrapper);
};

// The installed wrapper (never null: the null wrapper when none is installed).
QCARKorvoPlayer& GetARKit();
// The same as QCARKorvoPlayer::SetInstance.
void InstallARKit(QCARKorvoPlayer* wrapper);
