/*
 * Keeps the live cameras in two lists, off-screen (cameras with a target texture) and on-screen,
 * each in ascending depth. While a render step walks a list, add and remove requests go into two
 * pending lists, and ApplyDelayedCameraChanges replays them once the step has ended. Each render
 * step makes every listed camera current in turn, then culls and renders the enabled ones. It also
 * removes renderables by pointer and calls the registered "OnRenderObject" behaviours through one
 * function slot shared by every manager.
 */
#include "Runtime/Camera/RenderManager.h"

#include <iterator>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Serialize/ObjectSerialize.h"

IMPLEMENT_CLASS(RenderManager)
IMPLEMENT_OBJECT_SERIALIZE(RenderManager)

RenderManager* GetRenderManager() {
  return static_cast<RenderManager*>(GetManagerFromContext(ManagerContext::kRenderManager));
}

namespace {

void NoRenderObjectCall(Behaviour&) {}

// Never null: SetRenderObjectCall puts the neutral call back in place of null, so
// InvokeOnRenderObject calls it without a check.
RenderManager::RenderObjectCall gRenderObjectCall = &NoRenderObjectCall;

}  // namespace

RenderManager::RenderManager(BaseAllocator* allocator, ObjectCreationMode mode) : GlobalGameManager(allocator, mode) {}

// The behaviours outlive the manager only as far as their nodes.
RenderManager::~RenderManager() { m_OnRenderObjectCallbacks.Clear(); }

void RenderManager::SetRenderObjectCall(RenderObjectCall call) { gRenderObjectCall = call ? call : &NoRenderObjectCall; }

void RenderManager::InvokeOnRenderObject() {
  if (m_OnRenderObjectCallbacks.empty()) return;
  BehaviourList pending;
  pending.Swap(m_OnRenderObjectCallbacks);
  while (!pending.empty()) {
    BehaviourListNode& node = pending.front();
    // Relinking the front node into the live list takes it out of pending, which is what moves the
    // loop on. A behaviour added during a call joins the live list and is not called until the
    // next invocation.
    m_OnRenderObjectCallbacks.PushBack(node);
    gRenderObjectCall(*node.GetData());
  }
}

void RenderManager::RemoveRenderable(Renderable* renderable) {
  for (Renderables::iterator it = m_Renderables.begin(); it != m_Renderables.end();)
    it = it->second == renderable ? m_Renderables.erase(it) : std::next(it);
}

void RenderManager::SetWindowRect(const Rectf& rect) { SetWindowRect(rect, rect); }

void RenderManager::SetWindowRect(const Rectf& rect, const Rectf& secondary) {
  m_WindowRect = rect;
  m_SecondaryWindowRect = secondary;
  for (const PPtr<Camera>& entry : m_Cameras)
    if (Camera* camera = entry.Deref()) camera->UpdateAspectIfImplicit();
}

void RenderManager::AddCamera(Camera* camera) {
  const PPtr<Camera> reference(camera);
  // No list being walked may change, so any pending removal is cancelled and the add is queued
  // instead.
  if (m_InsideRenderOrCull) {
    m_CamerasToRemove.remove(reference);
    m_CamerasToAdd.push_back(reference);
    return;
  }
  // Dropping every earlier entry first makes a repeated add a move, which re-sorts a camera whose
  // depth or target texture changed.
  m_CamerasToAdd.remove(reference);
  m_CamerasToRemove.remove(reference);
  m_Cameras.remove(reference);
  m_OffScreenCameras.remove(reference);
  CameraContainer& list = camera->HasTargetTexture() ? m_OffScreenCameras : m_Cameras;
  for (auto it = list.begin(); it != list.end(); ++it) {
    Camera* other = it->Deref();
    // Inserting before the first strictly greater depth puts the camera after its equals. With
    // depths 0, 1, 2, a new depth-1 camera lands between 1 and 2. Dead references are skipped.
    if (other && other->GetDepth() > camera->GetDepth()) {
      list.insert(it, reference);
      return;
    }
  }
  list.push_back(reference);
}

void RenderManager::RemoveCamera(Camera* camera) {
  const PPtr<Camera> reference(camera);
  m_CamerasToAdd.remove(reference);
  m_CamerasToRemove.remove(reference);
  if (m_InsideRenderOrCull) {
    m_CamerasToRemove.push_back(reference);
  } else {
    m_Cameras.remove(reference);
    m_OffScreenCameras.remove(reference);
  }
  if (m_CurrentCamera == camera) {
    // The first on-screen camera that is not this one, or none.
    m_CurrentCamera = nullptr;
    // While rendering the camera is still listed: it must not stay current.
    for (const PPtr<Camera>& entry : m_Cameras) {
      Camera* first = entry.Deref();
      if (first && first != camera) {
        m_CurrentCamera = first;
        break;
      }
    }
  }
}

void RenderManager::ApplyDelayedCameraChanges() {
  const bool inside = m_InsideRenderOrCull;
  m_InsideRenderOrCull = false;
  // These are copies because the replayed RemoveCamera and AddCamera edit the pending lists.
  // Clearing the flag first makes them act at once, and the flag is restored afterwards.
  const CameraContainer removals = m_CamerasToRemove;
  m_CamerasToRemove.clear();
  for (const PPtr<Camera>& entry : removals)
    if (Camera* camera = entry.Deref()) RemoveCamera(camera);
  const CameraContainer additions = m_CamerasToAdd;
  m_CamerasToAdd.clear();
  for (const PPtr<Camera>& entry : additions)
    if (Camera* camera = entry.Deref()) AddCamera(camera);
  m_InsideRenderOrCull = inside;
}

void RenderManager::RenderCameraList(CameraContainer& cameras) {
  // The list does not change during the walk: changes are queued.
  for (const PPtr<Camera>& entry : cameras) {
    Camera* camera = entry.Deref();
    // The camera becomes current even when it is dead or disabled.
    m_CurrentCamera = camera;
    if (!camera || !camera->GetEnabled()) continue;
    camera->Cull();
    // "OnPreCull" may have disabled the camera.
    if (camera->GetEnabled()) camera->Render(kRenderFlagSetRenderTarget);
  }
}

void RenderManager::RenderOffscreenCameras() {
  m_InsideRenderOrCull = true;
  // Rendering the off-screen cameras changes the current viewport, and the viewport is put back
  // before the on-screen cameras run.
  const RectInt savedViewport = m_CurrentViewport;
  RenderCameraList(m_OffScreenCameras);
  m_CurrentViewport = savedViewport;
  m_InsideRenderOrCull = false;
  ApplyDelayedCameraChanges();
}

void RenderManager::RenderCameras() {
  m_InsideRenderOrCull = true;
  RenderCameraList(m_Cameras);
  m_InsideRenderOrCull = false;
  ApplyDelayedCameraChanges();
}
