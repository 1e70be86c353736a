#include "Runtime/Camera/Scene.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Math/Intersection.h"
#include "Runtime/Serialize/ObjectSerialize.h"

IMPLEMENT_CLASS(Scene)
IMPLEMENT_OBJECT_SERIALIZE(Scene)

Scene* GetScene() { return static_cast<Scene*>(GetManagerFromContext(ManagerContext::kScene)); }

Scene::Scene(BaseAllocator* allocator, ObjectCreationMode mode)
    : LevelGameManager(allocator, mode), m_SlotPool(true, "SceneSlot", sizeof(SceneSlot), 64 * 1024) {}

Scene::~Scene() {
  // Renderers outlive a level only as far as their links: release slots
  // silently and unlink every node.
  for (List<SceneNode>* nodes : {&m_StaticNodes, &m_DynamicNodes}) {
    while (!nodes->empty()) {
      SceneNode& node = *nodes->front().GetData();
      RemoveRenderer(node);
    }
  }
}

void Scene::AddRenderer(BaseRenderer& renderer) {
  SceneNode& node = renderer.GetSceneNode();
  renderer.GetWorldAABB(node.bounds);
  node.slot = nullptr;
  node.renderer = &renderer;
  node.layer = renderer.GetLayer();
  m_DynamicNodes.PushBack(node.link);
}

void Scene::RemoveRenderer(SceneNode& node) {
  if (node.slot) {
    node.slot->flags |= kSceneSlotRemoved;
    ReleaseSceneSlot(node);
  }
  node.link.RemoveFromList();
  node.staticIndex = -1;
}

void Scene::UpdateRendererBounds(SceneNode& node) {
  node.renderer->GetWorldAABB(node.bounds);
  if (node.slot) node.slot->flags |= kSceneSlotMatrixDirty | kSceneSlotBoundsDirty;
}

void Scene::UpdateRendererLayer(SceneNode& node) { node.layer = node.renderer->GetLayer(); }

void Scene::AcquireSceneSlot(SceneNode& node, int frame) {
  if (SceneSlot* slot = node.slot) {
    slot->frameStamp = static_cast<int16_t>(frame);
    const int dirty = slot->flags & (kSceneSlotMatrixDirty | kSceneSlotBoundsDirty);
    if (dirty) {
      node.renderer->FillSceneSlot(*slot, dirty);
      slot->flags = static_cast<uint16_t>(slot->flags & ~dirty);
    }
    return;
  }
  SceneSlot* slot = new (m_SlotPool.Allocate()) SceneSlot;
  slot->frameStamp = static_cast<int16_t>(frame);
  slot->node = &node;
  node.slot = slot;
  node.renderer->FillSceneSlot(*slot, kSceneSlotMatrixDirty | kSceneSlotBoundsDirty);
  node.renderer->BecameVisible();
}

void Scene::ReleaseSceneSlot(SceneNode& node) {
  SceneSlot* slot = node.slot;
  if (!slot) return;
  node.slot = nullptr;
  const bool removed = (slot->flags & kSceneSlotRemoved) != 0;
  // A renderer leaving the scene may still be listed by a culler (culled
  // earlier this frame, drawn later): no list may keep its slot. Unseen
  // slots are in no list (lists only hold slots stamped by their last cull).
  if (removed) Culler::ForgetSlot(slot);
  slot->~SceneSlot();
  m_SlotPool.Deallocate(slot);
  if (!removed) node.renderer->BecameInvisible();
}

void Scene::CullNodeList(List<SceneNode>& nodes, Plane* planes, uint32_t cullingMask, const float* layerFarDistances,
                         CullCallback callback, void* userData, int frame) {
  for (auto it = nodes.begin(); it != nodes.end();) {
    SceneNode& node = *it;
    ++it;  // the callback may take the node out of the scene
    if ((cullingMask & (1u << (node.layer & 31))) == 0) continue;
    planes[5].distance = layerFarDistances[node.layer & 31];
    if (!IntersectAABBFrustum(node.bounds, planes)) continue;
    callback(userData, node, planes, frame, false);
  }
}

void Scene::Cull(const Plane* inPlanes, uint32_t cullingMask, const float* layerFarDistances, CullCallback callback,
                 void* userData, int frame) {
  ++m_CullDepth;
  Plane planes[6];
  for (int i = 0; i < 6; ++i) planes[i] = inPlanes[i];
  // Precomputed visibility narrows the static pass once it is decoded; the
  // static nodes are culled like the dynamic ones meanwhile.
  CullNodeList(m_StaticNodes, planes, cullingMask, layerFarDistances, callback, userData, frame);
  CullNodeList(m_DynamicNodes, planes, cullingMask, layerFarDistances, callback, userData, frame);
  --m_CullDepth;
}

void Scene::ReleaseUnseenIn(List<SceneNode>& nodes, int frame) {
  // Each node goes back before it is handled, so releases that unlink it are safe.
  List<SceneNode> pending;
  pending.Swap(nodes);
  while (!pending.empty()) {
    SceneNode& node = *pending.front().GetData();
    nodes.PushBack(node.link);
    if (node.slot && node.slot->frameStamp != static_cast<int16_t>(frame)) ReleaseSceneSlot(node);
  }
}

void Scene::ReleaseUnseenSlots(int frame) {
  ReleaseUnseenIn(m_StaticNodes, frame);
  ReleaseUnseenIn(m_DynamicNodes, frame);
}

void Scene::ReleaseAllSlots() {
  for (List<SceneNode>* nodes : {&m_StaticNodes, &m_DynamicNodes}) {
    List<SceneNode> pending;
    pending.Swap(*nodes);
    while (!pending.empty()) {
      SceneNode& node = *pending.front().GetData();
      nodes->PushBack(node.link);
      ReleaseSceneSlot(node);
    }
  }
}
