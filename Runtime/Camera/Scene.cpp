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
  CleanupPVS();
  // Renderers outlive a level only as far as their links: release slots
  // silently and unlink every node.
  for (NodeArray& nodes : m_Nodes) {
    while (!nodes.empty()) {
      if (SceneNode* node = nodes.back().node)
        RemoveRenderer(*node);
      else
        nodes.pop_back();
    }
  }
}

void Scene::AddRenderer(BaseRenderer& renderer) {
  SceneNode& node = renderer.GetSceneNode();
  renderer.GetWorldAABB(node.bounds);
  node.slot = nullptr;
  node.renderer = &renderer;
  node.layer = renderer.GetLayer();
  if (node.scene) node.scene->UnlinkNode(node);
  LinkNode(node, false);
}

void Scene::LinkNode(SceneNode& node, bool isStatic) {
  NodeArray& nodes = m_Nodes[isStatic];
  node.scene = this;
  node.isStatic = isStatic;
  node.index = static_cast<int>(nodes.size());
  nodes.push_back(Entry{node.bounds, static_cast<uint32_t>(node.layer & 31), &node});
}

void Scene::UnlinkNode(SceneNode& node) {
  if (node.scene != this) {
    if (node.scene) node.scene->UnlinkNode(node);
    return;
  }
  NodeArray& nodes = m_Nodes[node.isStatic];
  const size_t index = static_cast<size_t>(node.index);
  if (m_WalkDepth > 0) {
    // A walk is reading the array by position: leave a hole.
    nodes[index].node = nullptr;
    ++m_Holes;
    if (node.isStatic) ++m_StaticHoles;
  } else {
    if (index + 1 != nodes.size()) {
      nodes[index] = nodes.back();
      nodes[index].node->index = static_cast<int>(index);
    }
    nodes.pop_back();
  }
  node.scene = nullptr;
  node.index = -1;
  node.isStatic = false;
}

void Scene::EndWalk() {
  if (--m_WalkDepth > 0 || m_Holes == 0) return;
  for (NodeArray& nodes : m_Nodes) CloseHoles(nodes);
  m_Holes = m_StaticHoles = 0;
}

void Scene::CloseHoles(NodeArray& nodes) {
  size_t kept = 0;
  for (size_t i = 0; i < nodes.size(); ++i) {
    if (!nodes[i].node) continue;
    nodes[kept] = nodes[i];
    nodes[kept].node->index = static_cast<int>(kept);
    ++kept;
  }
  nodes.resize(kept);
}

void Scene::RemoveRenderer(SceneNode& node) {
  if (node.scene && node.scene != this) {
    node.scene->RemoveRenderer(node);
    return;
  }
  if (node.slot) {
    node.slot->flags |= kSceneSlotRemoved;
    ReleaseSceneSlot(node);
  }
  if (node.staticIndex >= 0 && static_cast<size_t>(node.staticIndex) < m_StaticObjectTable.size())
    m_StaticObjectTable[node.staticIndex] = nullptr;
  UnlinkNode(node);
  node.staticIndex = -1;
}

void Scene::UpdateRendererBounds(SceneNode& node) {
  node.renderer->GetWorldAABB(node.bounds);
  if (node.scene == this) m_Nodes[node.isStatic][node.index].bounds = node.bounds;
  if (node.slot) node.slot->flags |= kSceneSlotMatrixDirty | kSceneSlotBoundsDirty;
}

void Scene::UpdateRendererLayer(SceneNode& node) {
  node.layer = node.renderer->GetLayer();
  if (node.scene == this) m_Nodes[node.isStatic][node.index].layer = static_cast<uint32_t>(node.layer & 31);
}

void Scene::StampSlot(SceneSlot& slot, int frame) {
  if (frame != m_StampFrame) {
    m_StampFrame = frame;
    m_StampedSlots = 0;
  }
  if (slot.frameStamp != static_cast<int16_t>(frame)) ++m_StampedSlots;
  slot.frameStamp = static_cast<int16_t>(frame);
}

void Scene::AcquireSceneSlot(SceneNode& node, int frame) {
  if (SceneSlot* slot = node.slot) {
    StampSlot(*slot, frame);
    const int dirty = slot->flags & (kSceneSlotMatrixDirty | kSceneSlotBoundsDirty);
    if (dirty) {
      node.renderer->FillSceneSlot(*slot, dirty);
      slot->flags = static_cast<uint16_t>(slot->flags & ~dirty);
    }
    return;
  }
  SceneSlot* slot = new (m_SlotPool.Allocate()) SceneSlot;
  ++m_LiveSlots;
  // Stamped apart from any stamp the new slot's zero could equal.
  slot->frameStamp = static_cast<int16_t>(static_cast<int16_t>(frame) ^ 1);
  StampSlot(*slot, frame);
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
  --m_LiveSlots;
  if (slot->frameStamp == static_cast<int16_t>(m_StampFrame)) --m_StampedSlots;
  slot->~SceneSlot();
  m_SlotPool.Deallocate(slot);
  if (!removed) node.renderer->BecameInvisible();
}

void Scene::CullNodeList(NodeArray& nodes, Plane* planes, uint32_t cullingMask, const float* layerFarDistances,
                         CullCallback callback, void* userData, int frame, int cell) {
  // "OnBecameVisible" may take any renderer out of the scene (this one, the
  // next, the one before) or add new ones: during the walk a removal leaves
  // a hole and an addition goes after the end the walk started with, and
  // the array is read by position because it may grow.
  BeginWalk();
  const size_t end = nodes.size();
  for (size_t i = 0; i < end; ++i) {
    const Entry& entry = nodes[i];
    if ((cullingMask & (1u << entry.layer)) == 0 || !entry.node) continue;
    planes[5].distance = layerFarDistances[entry.layer];
    if (!IntersectAABBFrustum(entry.bounds, planes)) continue;
    if (!PassesPVS(entry.bounds, cell)) continue;
    callback(userData, *entry.node, planes, frame, false);
  }
  EndWalk();
}

void Scene::Cull(const Vector3f& position, const Plane* inPlanes, uint32_t cullingMask,
                 const float* layerFarDistances, CullCallback callback, void* userData, int frame, bool usePVS) {
  ++m_CullDepth;
  if (m_StaticTableDirty) {
    m_StaticTableDirty = false;
    RebuildStaticObjectTable();
  }
  Plane planes[6];
  for (int i = 0; i < 6; ++i) planes[i] = inPlanes[i];
  const int cell = usePVS ? FindPVSCell(position) : -1;
  if (cell >= 0)
    CullStaticFromPVS(cell, planes, cullingMask, layerFarDistances, callback, userData, frame);
  else
    CullNodeList(m_Nodes[1], planes, cullingMask, layerFarDistances, callback, userData, frame, -1);
  CullNodeList(m_Nodes[0], planes, cullingMask, layerFarDistances, callback, userData, frame, cell);
  CullAnimations(planes, cullingMask, layerFarDistances, cell);
  --m_CullDepth;
}

bool Scene::BoxPassesPVS(const AABB& box, int cell) const {
  if (cell < 0 || !m_DecodedPVS) return true;
  const Vector3f& c = box.GetCenter();
  const Vector3f& e = box.GetExtent();
  return PVSIsBoxVisible(*m_DecodedPVS, cell, Vector3f(c.x - e.x, c.y - e.y, c.z - e.z),
                         Vector3f(c.x + e.x, c.y + e.y, c.z + e.z));
}

void Scene::AddAnimation(AnimationCullingRecord& record) {
  record.m_VisibleThisFrame = false;
  m_Animations.PushBack(record.m_CullingLink);
}

void Scene::CullAnimations(Plane* planes, uint32_t cullingMask, const float* layerFarDistances, int cell) {
  // Becoming visible updates the animation at once, whose event handlers
  // may destroy any animation: each record goes back before it is told.
  List<AnimationCullingRecord> pending;
  pending.Swap(m_Animations);
  while (!pending.empty()) {
    AnimationCullingRecord& record = *pending.front().GetData();
    m_Animations.PushBack(record.m_CullingLink);
    if (record.m_VisibleThisFrame) continue;
    const int layer = record.GetCullingLayer() & 31;
    if ((cullingMask & (1u << layer)) == 0) continue;
    planes[5].distance = layerFarDistances[layer];
    const AABB box = record.GetCullingWorldAABB();
    if (!IntersectAABBFrustum(box, planes) || !BoxPassesPVS(box, cell)) continue;
    record.m_VisibleThisFrame = true;
    record.SetBoundsVisible(true);
  }
}

void Scene::EndFrameAnimationCulling() {
  // Each record goes back before it is told, so records that unlink
  // themselves (or others) are safe.
  List<AnimationCullingRecord> pending;
  pending.Swap(m_Animations);
  while (!pending.empty()) {
    AnimationCullingRecord& record = *pending.front().GetData();
    m_Animations.PushBack(record.m_CullingLink);
    const bool seen = record.m_VisibleThisFrame;
    record.m_VisibleThisFrame = false;
    if (!seen) record.SetBoundsVisible(false);
  }
}

void Scene::CullStaticFromPVS(int cell, Plane* planes, uint32_t cullingMask, const float* layerFarDistances,
                              CullCallback callback, void* userData, int frame) {
  const DecodedPVS& pvs = *m_DecodedPVS;
  const int count = PVSCountVisible(pvs, cell);
  if (count <= 0) return;
  uint32_t stackBuffer[2000 / sizeof(uint32_t)];
  std::unique_ptr<uint32_t[]> heapBuffer;
  uint32_t* ids = stackBuffer;
  if (static_cast<size_t>(count) * sizeof(uint32_t) >= sizeof(stackBuffer)) {
    heapBuffer.reset(new uint32_t[count]);
    ids = heapBuffer.get();
  }
  PVSListVisible(pvs, cell, ids);
  for (int i = 0; i < count; ++i) {
    // Ids come from the level's data: only those inside the table name a node.
    if (ids[i] >= m_StaticObjectTable.size()) continue;
    SceneNode* node = m_StaticObjectTable[ids[i]];
    if (!node) continue;
    if ((cullingMask & (1u << (node->layer & 31))) == 0) continue;
    planes[5].distance = layerFarDistances[node->layer & 31];
    if (!IntersectAABBFrustum(node->bounds, planes)) continue;
    callback(userData, *node, planes, frame, false);
  }
}

void Scene::PostLoad(int mode) {
  Super::PostLoad(mode);
  CleanupPVS();
  if (!m_PVSData.empty()) {
    m_DecodedPVS.reset(new DecodedPVS);
    DecodePVS(m_PVSData.data(), m_PVSData.size(), *m_DecodedPVS);
  }
  m_StaticTableDirty = true;
}

void Scene::CleanupPVS() {
  m_DecodedPVS.reset();
  MakeStaticNodesDynamic();
  m_StaticObjectTable.clear();
}

void Scene::RebuildStaticObjectTable() {
  // Nodes that were static and are no longer covered go back to the dynamic array.
  MakeStaticNodesDynamic();
  m_StaticObjectTable.assign(m_PVSObjectsArray.size(), nullptr);
  for (size_t i = 0; i < m_PVSObjectsArray.size(); ++i) {
    // Every renderer component carries the scene's view of it.
    BaseRenderer* renderer = dynamic_cast<BaseRenderer*>(m_PVSObjectsArray[i].Deref());
    if (!renderer) continue;
    SceneNode& node = renderer->GetSceneNode();
    // Only a renderer in the scene, and each once.
    if (node.scene != this || node.staticIndex != -1) continue;
    UnlinkNode(node);
    LinkNode(node, true);
    node.staticIndex = static_cast<int>(i);
    m_StaticObjectTable[i] = &node;
  }
}

int Scene::FindPVSCell(const Vector3f& position) const {
  return m_DecodedPVS ? PVSFindCell(*m_DecodedPVS, position) : -1;
}

void Scene::MakeStaticNodesDynamic() {
  NodeArray& nodes = m_Nodes[1];
  for (size_t i = nodes.size(); i-- > 0;) {
    if (i >= nodes.size()) continue;
    SceneNode* node = nodes[i].node;
    if (!node) continue;
    node->staticIndex = -1;
    UnlinkNode(*node);
    LinkNode(*node, false);
  }
}

void Scene::ReleaseUnseenIn(NodeArray& nodes, int frame) {
  // "OnBecameInvisible" may remove renderers: they leave holes until the end.
  BeginWalk();
  const size_t end = nodes.size();
  for (size_t i = 0; i < end; ++i) {
    SceneNode* node = nodes[i].node;
    if (node && node->slot && node->slot->frameStamp != static_cast<int16_t>(frame)) ReleaseSceneSlot(*node);
  }
  EndWalk();
}

void Scene::ReleaseUnseenSlots(int frame) {
  // Every held slot stamped in this frame: nothing is unseen.
  if (frame == m_StampFrame && m_StampedSlots == m_LiveSlots) return;
  ReleaseUnseenIn(m_Nodes[1], frame);
  ReleaseUnseenIn(m_Nodes[0], frame);
}

void Scene::ReleaseAllSlots() {
  BeginWalk();
  for (NodeArray* nodes : {&m_Nodes[1], &m_Nodes[0]}) {
    const size_t end = nodes->size();
    for (size_t i = 0; i < end; ++i)
      if (SceneNode* node = (*nodes)[i].node) ReleaseSceneSlot(*node);
  }
  EndWalk();
}
