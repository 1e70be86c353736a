#pragma once
// RenderManager: the global manager (slot 6) that owns the live cameras and
// the order in which they render: off-screen cameras first, then on-screen
// ones, each list in ascending depth (equal depths in the order they were
// last added). Changes asked for while a render step runs are queued and
// applied after it. It also keeps the window rectangles the cameras render
// into and the viewport of the camera set up last. No stored fields of its
// own. Main thread only.
#include <list>
#include <map>

#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Math/Rect.h"

class Camera;
class Renderable;

class RenderManager : public GlobalGameManager {
  REGISTER_DERIVED_CLASS(RenderManager, GlobalGameManager)
  DECLARE_OBJECT_SERIALIZE(RenderManager)

 public:
  typedef std::list<PPtr<Camera>> CameraContainer;

  RenderManager(BaseAllocator* allocator, ObjectCreationMode mode);
  ~RenderManager() override;

  // The window rectangle the on-screen cameras render into, and the second
  // rectangle (the window rectangle again when none is given); on-screen
  // cameras with an implicit aspect recompute it.
  void SetWindowRect(const Rectf& rect);
  void SetWindowRect(const Rectf& rect, const Rectf& secondary);
  const Rectf& GetWindowRect() const { return m_WindowRect; }
  const Rectf& GetSecondaryWindowRect() const { return m_SecondaryWindowRect; }

  // Inserts in depth order (queued while a render step runs).
  void AddCamera(Camera* camera);
  // Removes (queued while a render step runs); the current camera moves to
  // the first on-screen camera at once when it was this one.
  void RemoveCamera(Camera* camera);
  void ApplyDelayedCameraChanges();
  // The frame's render steps: off-screen cameras, then on-screen ones.
  void RenderOffscreenCameras();
  void RenderCameras();

  Camera* GetCurrentCamera() const { return m_CurrentCamera; }
  void SetCurrentCamera(Camera* camera) { m_CurrentCamera = camera; }
  const RectInt& GetCurrentViewport() const { return m_CurrentViewport; }
  void SetCurrentViewport(const RectInt& viewport) { m_CurrentViewport = viewport; }
  const CameraContainer& GetOnscreenCameras() const { return m_Cameras; }
  const CameraContainer& GetOffscreenCameras() const { return m_OffScreenCameras; }
  bool IsInsideRenderOrCull() const { return m_InsideRenderOrCull; }

  // Objects the render loop draws at their queue, ascending; equal queues
  // keep their insertion order.
  typedef std::multimap<int, Renderable*> Renderables;
  void AddRenderable(Renderable* renderable, int queue) { m_Renderables.emplace(queue, renderable); }
  // Every entry holding the pointer.
  void RemoveRenderable(Renderable* renderable);
  const Renderables& GetRenderables() const { return m_Renderables; }

  // Behaviours that want "OnRenderObject" after each camera's scene; a node
  // leaves by unlinking itself. The call made for each is a function slot
  // that the scripting host installs (null restores the neutral one, which
  // does nothing).
  typedef void (*RenderObjectCall)(Behaviour& behaviour);
  static void SetRenderObjectCall(RenderObjectCall call);
  void AddOnRenderObject(BehaviourListNode& node) { m_OnRenderObjectCallbacks.PushBack(node); }
  // Calls every listed behaviour once. The list is moved aside and each node
  // goes back before its call, so behaviours that scripts disable, destroy
  // or add meanwhile only change the lists.
  void InvokeOnRenderObject();

 private:
  void RenderCameraList(CameraContainer& cameras);

  Camera* m_CurrentCamera = nullptr;
  CameraContainer m_Cameras;
  CameraContainer m_OffScreenCameras;
  CameraContainer m_CamerasToAdd;
  CameraContainer m_CamerasToRemove;
  bool m_InsideRenderOrCull = false;
  Rectf m_WindowRect{0, 0, 128, 128};
  Rectf m_SecondaryWindowRect{0, 0, 128, 128};
  RectInt m_CurrentViewport{0, 0, 128, 128};
  Renderables m_Renderables;
  BehaviourList m_OnRenderObjectCallbacks;
};

// The manager of slot 6; null before "mainData" has been preloaded.
RenderManager* GetRenderManager();

template <class TransferFunction>
void RenderManager::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
}
