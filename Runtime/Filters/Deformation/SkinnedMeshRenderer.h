#pragma once
// SkinnedMeshRenderer: draws a mesh deformed by bone transforms. It owns a
// vertex buffer (client memory) that the skinned vertices are written into,
// and keeps the skinned bounds in m_AABB. Renderers that need skinning this
// frame (visible, kept up to date off screen, or with dirty bounds) are on a
// global update list; once a frame UpdateAllSkinnedMeshes prepares one skin
// job per listed renderer on the main thread, runs the jobs on the job
// scheduler's workers, waits, and applies the results on the main thread. A
// renderer drawn or measured before that skins at once on the main thread.
//
// While the jobs run, each reads only its renderer's skin source, the
// mesh's influences and bind poses, and writes only its renderer's vertex
// buffer and m_AABB: nothing else may touch those until the wait returns.
#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/Filters/Deformation/SkinVertices.h"
#include "Runtime/Filters/Renderer.h"

class JobScheduler;
class Mesh;
class VBO;

class SkinnedMeshRenderer : public Renderer {
  REGISTER_DERIVED_CLASS(SkinnedMeshRenderer, Renderer)
  DECLARE_OBJECT_SERIALIZE(SkinnedMeshRenderer)

 public:
  typedef List<SkinnedMeshRenderer> UpdateList;

  SkinnedMeshRenderer(BaseAllocator* allocator, ObjectCreationMode mode);
  ~SkinnedMeshRenderer() override;
  static void InitializeClass();
  static void CleanupClass();

  void Reset() override;
  void PostLoad(int mode) override;
  // A stored quality other than 0, 1, 2 or 4 would skin nothing: it is
  // reported once and becomes 0 (the quality level's choice).
  void CheckConsistency() override;
  void Deactivate(int operation) override;
  void UpdateSceneNode() override;

  void Render(int subsetIndex, const ChannelBindingSet& channels) override;
  // Both skin at once first when the bounds are dirty.
  void GetLocalAABB(AABB& out) const override;
  void GetWorldAABB(AABB& out) const override;
  // The slot's matrix has no scale (the skinned vertices carry it).
  void FillSceneSlot(SceneSlot& slot, int flags) const override;

  void SetSharedMesh(PPtr<Mesh> mesh);
  // The referenced mesh, loaded when needed; null when there is none.
  Mesh* GetSharedMesh() const;
  Mesh* GetCachedMesh() const { return m_CachedMesh; }
  // Replaces the bones; nothing else is refreshed (the bounds stay).
  void SetBones(const std::vector<PPtr<Transform>>& bones);
  const std::vector<PPtr<Transform>>& GetBones() const { return m_Bones; }
  void UpdateCachedMesh();
  void UpdateListMembership(bool active);
  bool IsInUpdateList() const { return m_UpdateLink.IsInList(); }
  // m_Quality, or the current quality level's blend weights when it is 0
  // (2 without quality settings).
  int GetBonesPerVertex() const;
  int GetQuality() const { return m_Quality; }
  void SetUpdateWhenOffscreen(bool update) { m_UpdateWhenOffscreen = update; }
  bool GetUpdateWhenOffscreen() const { return m_UpdateWhenOffscreen; }
  const AABB& GetSkinnedBounds() const { return m_AABB; }
  bool IsSkinnedBoundsDirty() const { return m_DirtyAABB; }
  uint32_t GetBufferChannels() const { return m_BufferChannels; }
  VBO* GetVBO() const { return m_VBO; }

  // Fills the job for the requested channels (main thread); false, with the
  // bounds set to the zero box, when there is nothing to skin.
  bool PrepareSkinJob(uint32_t requestedChannels, SkinMeshInfo& job, int mode);
  // Closes the vertex stream and takes the bounds over (main thread).
  void ApplySkinJobResult(SkinMeshInfo& job);
  void SkinImmediately(uint32_t requestedChannels, int mode);

  // The per-frame pass over the update list, on the global job scheduler
  // (inline without one) or on the one given.
  static void UpdateAllSkinnedMeshes();
  static void UpdateAllSkinnedMeshes(JobScheduler* scheduler);
  static UpdateList& GetUpdateList();

  void OnBecameVisible();
  void OnBecameInvisible();
  void OnDidModifyMesh();
  void OnDidModifyMeshDelete();

 private:
  friend class SkinnedMeshRendererTestAccess;
  void SetZeroBounds();

  int32_t m_Quality = 0;
  bool m_UpdateWhenOffscreen = false;
  PPtr<Mesh> m_Mesh;
  std::vector<PPtr<Transform>> m_Bones;
  AABB m_AABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
  bool m_DirtyAABB = true;

  Mesh* m_CachedMesh = nullptr;
  bool m_VisibleFlag = false;
  bool m_BecameVisible = false;
  bool m_MeshDirty = false;
  VBO* m_VBO = nullptr;
  uint32_t m_BufferChannels = 0;
  uint32_t m_MissingChannels = 0;
  std::vector<uint8_t> m_SkinSource;
  int m_SourceStride = 0;
  ListNode<Object> m_MeshUserLink{this};
  ListNode<SkinnedMeshRenderer> m_UpdateLink{this};
};

template <class TransferFunction>
void SkinnedMeshRenderer::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  TransferSetVersion(transfer, 2);
  transfer.Transfer(m_Quality, "m_Quality", kMetaSetting);
  transfer.Transfer(m_UpdateWhenOffscreen, "m_UpdateWhenOffscreen", kMetaSetting);
  transfer.Align();
  transfer.Transfer(m_Mesh, "m_Mesh");
  transfer.Transfer(m_Bones, "m_Bones", kHideInEditorMask);
  transfer.Transfer(m_AABB, "m_AABB", kHideInEditorMask);
  transfer.Transfer(m_DirtyAABB, "m_DirtyAABB", kHideInEditorMask);
}
