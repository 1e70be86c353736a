#pragma once
// Renderer: the component base of everything the cameras draw. It holds the
// material list (references; renderer-owned copies are made on request),
// the static-batching subset list, and decides whether the renderer is in
// the scene: removals happen at once, insertions wait for the next
// UpdateDirtyRenderers pass so that enabling, loading and activating many
// renderers costs one insertion each. Main thread only.
#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Filters/RendererCullingOwner.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferMetaFlags.h"

class Material;
class Transform;

class Renderer : public Korvo::Component, public BaseRenderer {
  REGISTER_DERIVED_ABSTRACT_CLASS(Renderer, Korvo::Component)
  DECLARE_OBJECT_SERIALIZE(Renderer)

 public:
  Renderer(BaseAllocator* allocator, ObjectCreationMode mode, uint8_t kind);
  ~Renderer() override;
  static void InitializeClass();
  static void CleanupClass() {}

  void PostLoad(int mode) override;
  void CheckConsistency() override;
  // A renderer added to a game object starts with one empty material slot.
  void ContextualReset() override;
  // Deactivation of the game object: out of the scene at once.
  void Deactivate(int operation) override;
  void SupportedMessagesDidChange(uint32_t mask) override;
  // Brings the scene node up to date: inserts, refreshes or removes.
  virtual void UpdateSceneNode();

  // ---- Materials
  int GetMaterialCount() const override { return static_cast<int>(m_Materials.size()); }
  PPtr<Material> GetMaterial(int index) const override { return m_Materials[size_t(index)]; }
  void SetMaterialCount(int count);
  // The caller has made the list long enough.
  void SetMaterial(PPtr<Material> material, int index);
  // A material this renderer owns for the slot: the slot's own when it
  // already is one, else a " (Instance)" copy (of the default material for
  // an empty slot), stored in the slot.
  Material* GetInstantiatedMaterial(int index, bool quiet);
  const std::vector<PPtr<Material>>& GetMaterials() const { return m_Materials; }

  // ---- Static batching
  int GetSubmeshIndex(int materialIndex) const override;
  int GetSubsetIndex(int materialIndex) const { return GetSubmeshIndex(materialIndex); }
  const std::vector<uint32_t>& GetSubsetIndices() const { return m_SubsetIndices; }
  void SetSubsetIndices(const std::vector<uint32_t>& indices);
  void SetStaticBatchRoot(PPtr<Transform> root) { m_StaticBatchRoot = root; }
  bool IsPartOfStaticBatch() const { return !m_SubsetIndices.empty(); }

  // ---- Scene membership
  bool GetEnabled() const { return m_Enabled; }
  void SetEnabled(bool enabled);
  bool GetVisible() const { return m_Visible; }
  void SetVisible(bool visible);
  bool IsVisibleInScene() const;
  void SetPendingSceneUpdate(bool pending);
  bool IsPendingSceneUpdate() const { return m_PendingLink.IsInList(); }
  bool IsBoundsDirty() const { return m_BoundsDirty; }
  bool IsLayerDirty() const { return m_LayerDirty; }
  void BoundsChanged();
  void LayerChanged();
  void OnTransformChanged(int mask);
  void OnLayersChanged();

  // ---- Transform
  // The game object's transform; for a statically batched renderer its
  // batch root, or a shared identity transform when the root is gone.
  Transform& GetRenderTransform() const;
  Matrix4x4f GetLocalToWorldMatrix() const;
  void GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const override;
  Matrix4x4f GetTransformWorldMatrix() const override;
  Matrix4x4f GetTransformWorldToLocalNoScale() const override;
  void FillSceneSlot(SceneSlot& slot, int flags) const override;
  bool WantsWillRenderObject() const override;
  void SendWillRenderObject() override;
  void BecameVisible() override;
  void BecameInvisible() override;
  int GetLayer() const override;
  // The animation that culls by this renderer (null for none); not owned.
  RendererCullingOwner* GetCullingOwner() const { return m_CullingOwner; }
  void SetCullingOwner(RendererCullingOwner* owner) { m_CullingOwner = owner; }

  // The global list of renderers waiting for a scene update.
  typedef List<Renderer> PendingList;
  static PendingList& GetPendingList();

 protected:
  std::vector<PPtr<Material>> m_Materials;
  std::vector<uint32_t> m_SubsetIndices;
  PPtr<Transform> m_StaticBatchRoot;
  bool m_Enabled = true;
  bool m_Visible = true;
  bool m_BoundsDirty = false;
  bool m_LayerDirty = false;

 private:
  ListNode<Renderer> m_PendingLink{this};
  RendererCullingOwner* m_CullingOwner = nullptr;
};

// Runs each pending renderer's scene update once; renderers queued while it
// runs wait for the next pass only when they were queued behind the walk.
void UpdateDirtyRenderers();
// The hidden identity transform that statically batched renderers without a
// root draw with; made on first use, destroyed by the release.
Transform& GetIdentityTransform();
void ReleaseIdentityTransform();
// The bounds of the game object's first visible renderer, else of its
// filter's mesh; a zero box and false otherwise.
bool CalculateLocalAABB(Korvo::GameObject& gameObject, AABB& out);
bool CalculateWorldAABB(Korvo::GameObject& gameObject, AABB& out);

template <class TransferFunction>
void Renderer::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  transfer.Transfer(m_Enabled, "m_Enabled", kHideInEditorMask);
  transfer.Transfer(m_CastShadows, "m_CastShadows");
  transfer.Transfer(m_ReceiveShadows, "m_ReceiveShadows");
  uint8_t lightmapIndex = GetLightmapIndexRaw();
  transfer.Transfer(lightmapIndex, "m_LightmapIndex", kHideInEditorMask);
  if (transfer.IsReading()) SetLightmapIndexInt(lightmapIndex == 255 ? -1 : lightmapIndex);
  transfer.Transfer(m_LightmapTilingOffset, "m_LightmapTilingOffset", kHideInEditorMask);
  transfer.Transfer(m_Materials, "m_Materials", kMetaKeepReference);
  transfer.Transfer(m_SubsetIndices, "m_SubsetIndices", kHideInEditorMask);
  transfer.Transfer(m_StaticBatchRoot, "m_StaticBatchRoot", kHideInEditorMask);
}
