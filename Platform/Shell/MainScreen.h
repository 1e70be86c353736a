#pragma once
// The main screen: its bounds in points and its scale (pixels per point).
// The player sets them from the display it opened; without one there is no
// main screen and its bounds are zero. Main thread.
#include "Platform/Shell/Application.h"

namespace shell {

class MainScreen {
 public:
  static MainScreen& Get();

  bool Exists() const { return m_Exists; }
  // Zero when there is no main screen.
  Rect GetBounds() const { return m_Exists ? m_Bounds : Rect{}; }
  float GetScale() const { return m_Exists ? m_Scale : 1.0f; }
  void Set(const Rect& bounds, float scale) {
    m_Bounds = bounds, m_Scale = scale, m_Exists = true;
  }
  void Clear() { m_Exists = false; }

 private:
  Rect m_Bounds;
  float m_Scale = 1.0f;
  bool m_Exists = false;
};

}  // namespace shell
