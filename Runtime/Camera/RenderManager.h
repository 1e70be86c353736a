#pragma once
// RenderManager: the global manager (slot 6) that owns the live cameras and
// the order in which they render, and the window rectangles the cameras
// render into. It stores no fields of its own.
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Math/Rect.h"

class RenderManager : public GlobalGameManager {
  REGISTER_DERIVED_CLASS(RenderManager, GlobalGameManager)
  DECLARE_OBJECT_SERIALIZE(RenderManager)

 public:
  RenderManager(BaseAllocator* allocator, ObjectCreationMode mode) : GlobalGameManager(allocator, mode) {}
  ~RenderManager() override = default;

  // The window rectangle the on-screen cameras render into, and the second
  // rectangle (the window rectangle again when none is given).
  void SetWindowRect(const Rectf& rect);
  void SetWindowRect(const Rectf& rect, const Rectf& secondary);
  const Rectf& GetWindowRect() const { return m_WindowRect; }
  const Rectf& GetSecondaryWindowRect() const { return m_SecondaryWindowRect; }

 private:
  Rectf m_WindowRect;
  Rectf m_SecondaryWindowRect;
};

// The manager of slot 6; null before "mainData" has been preloaded.
RenderManager* GetRenderManager();

template <class TransferFunction>
void RenderManager::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
}
