/*
 * Keeps a registry of every live culler, so that flushing and slot removal reach them all. Cull
 * extracts the frustum planes, moves the far plane per layer and lets the scene call CullCallback
 * for each node. The callback acquires slots, appends visible ones to the camera's list and queues
 * those that want OnWillRenderObject. Cull sends those messages only after the scene walk has
 * finished. m_WillRenderList points at Cull's local vector only while culling, which is how
 * ForgetSlot can null entries while scripts run.
 */
#include "Runtime/Camera/Culler.h"

#include <algorithm>
#include <set>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Utilities/LogAssert.h"

namespace {

std::set<Culler*>& Cullers() {
  static std::set<Culler*> cullers;
  return cullers;
}

const char kFlushMessage[] =
    "Flushing Culler but we havent completed rendering. Are you setting material.shader inside of a Render call?";

}  // namespace

Culler::Culler(VisibleList& visibleList) : m_VisibleList(visibleList) { Cullers().insert(this); }

Culler::~Culler() {
  Flush();
  Cullers().erase(this);
}

void Culler::Cull(const Vector3f& position, const Matrix4x4f& worldToClip, uint32_t cullingMask,
                  const float* layerDistances, int frame, bool usePVS) {
  // A nested Cull would overwrite m_WillRenderList and clear m_IsCulling under the outer call.
  if (m_IsCulling) {
    ErrorString("Recursive culling with the same camera is not possible");
    return;
  }
  Scene* scene = GetScene();
  std::vector<SceneSlot*> willRender;
  m_IsCulling = true;
  m_WillRenderList = &willRender;
  if (cullingMask != 0 && scene) {
    Plane planes[6];
    ExtractProjectionPlanes(worldToClip, planes);
    float layerFar[32];
    // layerDistances must hold 32 values, one per layer bit; each one shifts the far plane for
    // that layer only.
    for (int layer = 0; layer < 32; ++layer) layerFar[layer] = planes[5].distance + layerDistances[layer];
    scene->Cull(position, planes, cullingMask, layerFar, &Culler::CullCallback, this, frame, usePVS);
  }
  // Scripts run from here on: an entry whose renderer they remove is nulled.
  for (size_t i = 0; i < willRender.size(); ++i)
    if (SceneSlot* slot = willRender[i]) slot->node->renderer->SendWillRenderObject();
  m_WillRenderList = nullptr;
  m_IsCulling = false;
}

void Culler::CullCallback(void* userData, SceneNode& node, const Plane*, int frame, bool prepared) {
  Culler& culler = *static_cast<Culler*>(userData);
  // Only unprepared nodes acquire a slot; a prepared node just has its existing slot appended.
  if (!prepared) {
    if (Scene* scene = GetScene()) scene->AcquireSceneSlot(node, frame);
    // "OnBecameVisible" may have taken the renderer out of the scene.
    if (!node.slot) return;
    if (node.slot->wantsWillRenderObject && culler.m_WillRenderList) culler.m_WillRenderList->push_back(node.slot);
  }
  if (node.slot) culler.m_VisibleList.push_back(node.slot);
}

void Culler::Flush() {
  // A single culler complains only when it still holds entries, while FlushAll complains whenever
  // rendering is under way.
  if (GetCameraRenderDepth() != 0 && !m_VisibleList.empty()) ErrorString(kFlushMessage);
  m_VisibleList.clear();
}

void Culler::FlushAll() {
  if (GetCameraRenderDepth() != 0) ErrorString(kFlushMessage);
  for (Culler* culler : Cullers()) culler->Flush();
  // The scene's slots are released only after every visible list has been emptied.
  if (Scene* scene = GetScene()) scene->ReleaseAllSlots();
}

void Culler::ForgetSlot(const SceneSlot* slot) {
  for (Culler* culler : Cullers()) {
    VisibleList& visible = culler->m_VisibleList;
    // Every copy of the slot is erased, not only the first.
    visible.erase(std::remove(visible.begin(), visible.end(), slot), visible.end());
    if (culler->m_WillRenderList)
      std::replace(culler->m_WillRenderList->begin(), culler->m_WillRenderList->end(),
                   const_cast<SceneSlot*>(slot), static_cast<SceneSlot*>(nullptr));
  }
}
