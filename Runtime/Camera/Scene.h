#pragma once
// Scene: the level manager (slot 17) that keeps the renderers of the level
// for culling. It stores the level's encoded precomputed visibility and the
// renderers that data covers.
#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/Camera/AnimationCullingRecord.h"
#include "Runtime/Camera/PrecomputedVisibility.h"
#include "Runtime/Camera/SceneNode.h"
#include "Runtime/Math/Plane.h"
#include "Runtime/Serialize/ClassIDPPtr.h"
#include "Runtime/Utilities/MemoryPool.h"

class Scene : public LevelGameManager {
  REGISTER_DERIVED_CLASS(Scene, LevelGameManager)
  DECLARE_OBJECT_SERIALIZE(Scene)

 public:
  typedef ClassIDPPtr<ClassID(Renderer)> RendererReference;

  // Called for every node inside the frustum and layer mask.
  typedef void (*CullCallback)(void* userData, SceneNode& node, const Plane* planes, int frame, bool prepared);

  Scene(BaseAllocator* allocator, ObjectCreationMode mode);
  ~Scene() override;

  // The renderers of the level (nodes live inside their renderers).
  void AddRenderer(BaseRenderer& renderer);
  // Releases a held slot silently and unlinks the node.
  void RemoveRenderer(SceneNode& node);
  // Takes the node out of the scene's arrays and nothing else (its slot, if
  // any, is left as it is): for a renderer that goes while no level is current.
  void UnlinkNode(SceneNode& node);
  void UpdateRendererBounds(SceneNode& node);
  void UpdateRendererLayer(SceneNode& node);
  // Every node whose layer is in the mask and whose bounds meet the six
  // planes, with each layer's far plane moved to layerFarDistances[layer].
  // With usePVS and the position inside a view cell, only what the cell sees
  // (static nodes through the cell's list, every node by its box).
  void Cull(const Vector3f& position, const Plane* planes, uint32_t cullingMask, const float* layerFarDistances,
            CullCallback callback, void* userData, int frame, bool usePVS = true);
  // Start of a frame, with the counter of the frame just finished: the
  // renderers no camera saw in it lose their slot ("became invisible").
  void ReleaseUnseenSlots(int frame);
  void ReleaseAllSlots();
  // A slot for a node found visible (the renderer fills it and, when new,
  // hears it became visible); refreshes a held one.
  void AcquireSceneSlot(SceneNode& node, int frame);
  void ReleaseSceneSlot(SceneNode& node);
  int GetNodeCount() const { return static_cast<int>(m_Nodes[0].size() + m_Nodes[1].size() - m_Holes); }

  // ---- Animations culled by bounds
  // Links the record (not seen this frame yet); Cull tests every linked
  // record not yet seen this frame, and the end of the frame tells the
  // unseen ones they are invisible and clears the marks.
  void AddAnimation(AnimationCullingRecord& record);
  void EndFrameAnimationCulling();

  // After loading: decodes the precomputed visibility (a wrong version or
  // refused data leaves none usable) and marks the static table for rebuild.
  void PostLoad(int mode) override;
  // Forgets the decoded data; every static node becomes dynamic again.
  void CleanupPVS();
  // The covered renderers that are in the scene become its static nodes.
  void RebuildStaticObjectTable();
  // The view cell of a position; -1 without decoded data.
  int FindPVSCell(const Vector3f& position) const;
  const DecodedPVS* GetDecodedPVS() const { return m_DecodedPVS.get(); }
  int GetStaticNodeCount() const { return static_cast<int>(m_Nodes[1].size() - m_StaticHoles); }
  // Tests and tools: new encoded data (decode with PostLoad).
  void SetPVSData(const std::vector<uint8_t>& data, const std::vector<RendererReference>& objects) {
    m_PVSData = data;
    m_PVSObjectsArray = objects;
  }

  const std::vector<uint8_t>& GetPVSData() const { return m_PVSData; }
  const std::vector<RendererReference>& GetPVSObjectsArray() const { return m_PVSObjectsArray; }

 private:
  // One array entry per listed node: the bounds and layer the walk tests
  // sit beside each other, so the walk reads memory in order instead of
  // chasing the renderers.
  struct Entry {
    AABB bounds;
    uint32_t layer;   // 0..31
    SceneNode* node;  // null: a hole left by a removal during a walk
  };
  typedef std::vector<Entry> NodeArray;

  void LinkNode(SceneNode& node, bool isStatic);
  void MakeStaticNodesDynamic();
  // While a walk runs, removals leave holes; the outermost walk's end closes them.
  void BeginWalk() { ++m_WalkDepth; }
  void EndWalk();
  void CloseHoles(NodeArray& nodes);
  void CullNodeList(NodeArray& nodes, Plane* planes, uint32_t cullingMask, const float* layerFarDistances,
                    CullCallback callback, void* userData, int frame, int cell);
  void ReleaseUnseenIn(NodeArray& nodes, int frame);
  void CullStaticFromPVS(int cell, Plane* planes, uint32_t cullingMask, const float* layerFarDistances,
                         CullCallback callback, void* userData, int frame);
  bool PassesPVS(const AABB& bounds, int cell) const { return BoxPassesPVS(bounds, cell); }
  bool BoxPassesPVS(const AABB& box, int cell) const;
  void CullAnimations(Plane* planes, uint32_t cullingMask, const float* layerFarDistances, int cell);

  std::vector<SceneNode*> m_StaticObjectTable;
  std::vector<RendererReference> m_PVSObjectsArray;
  NodeArray m_Nodes[2];  // dynamic, static
  int m_Holes = 0;
  int m_StaticHoles = 0;
  int m_WalkDepth = 0;
  List<AnimationCullingRecord> m_Animations;
  std::vector<uint8_t> m_PVSData;
  std::unique_ptr<DecodedPVS> m_DecodedPVS;
  int m_CullDepth = 0;
  bool m_StaticTableDirty = false;
  MemoryPool m_SlotPool;
  // Slots held, and of them those stamped by an acquisition in frame
  // m_StampFrame: when the two counts meet, no slot is unseen in that frame
  // and the sweep has nothing to release. (A stamp a wrapped frame counter
  // left equal is not counted; that only costs a sweep.)
  int m_LiveSlots = 0;
  int m_StampedSlots = 0;
  int m_StampFrame = 0;
  void StampSlot(SceneSlot& slot, int frame);
};

// The manager of slot 17; null while no level is loaded.
Scene* GetScene();

template <class TransferFunction>
void Scene::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  transfer.Transfer(m_PVSData, "m_PVSData");
  transfer.Transfer(m_PVSObjectsArray, "m_PVSObjectsArray");
}
