/*
 * Keeps the base screen manager's state and owns the single global instance. RequestSetResolution
 * only stores a request; the next Update passes it to the virtual SetResolution, which a platform
 * subclass overrides. The free functions at the end reach the global instance, and the ones that
 * test for it answer a default when none is set.
 */
#include "Runtime/Graphics/ScreenManager.h"

#include <memory>

namespace {

std::unique_ptr<ScreenManager> gScreenManager;

}  // namespace

void ScreenManager::Update() {
  // A request needs both sides. They are cleared after the call whether SetResolution applied it
  // or not, so a refused request is never retried.
  if (m_PendingWidth != -1 && m_PendingHeight != -1) {
    SetResolution(m_PendingWidth, m_PendingHeight, m_PendingFullScreen, m_PendingRefreshRate);
    m_PendingWidth = -1;
    m_PendingHeight = -1;
  }
}

bool ScreenManager::SetResolution(int, int, bool, int) { return false; }

void ScreenManager::SetSize(int width, int height) {
  m_Width = width;
  m_Height = height;
}

void ScreenManager::SetCursorInsideWindow(bool inside) {
  m_CursorInside = inside;
  // Re-applies the current cursor visibility, so a subclass sees the new inside-window state
  // through its SetShowCursor.
  SetShowCursor(GetShowCursor());
}

void ScreenManager::SetIsFocused(bool focused) {
  m_Focused = focused;
  // Losing focus always unlocks the cursor; regaining it locks nothing again.
  if (!focused) SetLockCursor(false);
}

void ScreenManager::SetAllowedOrientation(int bit, bool allowed) {
  if (allowed)
    m_AllowedOrientations |= bit;
  else
    m_AllowedOrientations &= ~bit;
}

void ScreenManager::RequestSetResolution(int width, int height, bool fullScreen, int refreshRate) {
  m_PendingWidth = width;
  m_PendingHeight = height;
  m_PendingFullScreen = fullScreen;
  m_PendingRefreshRate = refreshRate;
}

ScreenManager* GetScreenManagerPtr() { return gScreenManager.get(); }

// Dereferences without a check, so it is valid only between SetScreenManager with a manager and
// its release.
ScreenManager& GetScreenManager() { return *gScreenManager; }

void SetScreenManager(ScreenManager* manager) { gScreenManager.reset(manager); }

ScreenOrientation GetScreenOrientation() {
  return gScreenManager ? gScreenManager->GetRequestedOrientation() : kScreenOrientationUnset;
}

void RequestScreenOrientation(ScreenOrientation orientation) {
  if (gScreenManager) gScreenManager->SetScreenOrientation(orientation);
}

bool IsOrientationEnabled(int bit) {
  return gScreenManager && (gScreenManager->GetAllowedOrientations() & bit) != 0;
}
