#pragma once
// The AR kit's null wrapper, the default until one is installed: it tracks
// nothing and shows no camera picture, and keeps only the last of what it
// was asked, so a test (or a look in a debugger) can tell what the shell did.
#include <string>

#include "Platform/ARKit/QCARKorvoPlayer.h"

class NullARKit : public QCARKorvoPlayer {
 public:
  void QCARInit(const char* orientationName) override;
  void QCARPause(bool paused) override { m_Paused = paused; }
  void QCARLoadTracker() override { m_TrackerLoaded = true; }
  void QCARNotifyCreated(int width, int height) override;
  void destroy() override { m_Destroyed = true; }

  // Empty until QCARInit.
  const std::string& GetOrientationName() const { return m_OrientationName; }
  bool IsPaused() const { return m_Paused; }
  bool IsTrackerLoaded() const { return m_TrackerLoaded; }
  // 0 x 0 until QCARNotifyCreated.
  int GetSurfaceWidth() const { return m_SurfaceWidth; }
  int GetSurfaceHeight() const { return m_SurfaceHeight; }
  bool IsDestroyed() const { return m_Destroyed; }

 private:
  std::string m_OrientationName;
  bool m_Paused = false;
  bool m_TrackerLoaded = false;
  int m_SurfaceWidth = 0;
  int m_SurfaceHeight = 0;
  bool m_Destroyed = false;
};
